#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/files/file.h"
#include "core/results/results.h"
#include "tscommon/sort_value.h"

namespace core {

class CriterionCategory;

// One choice of a category: its value, shown as display_value, and the key it gives each file
// (smaller is better).
class Criterion {
public:
  Criterion(const CriterionCategory& category, tscommon::SortValue value);

  const CriterionCategory& category() const { return *category_; }
  const tscommon::SortValue& value() const { return value_; }
  const std::string& display_value() const { return display_value_; }
  // "Size (Highest)": the category's name and the display value.
  std::string display() const;
  tscommon::SortValue sort_key(File& file) const;

private:
  const CriterionCategory* category_;
  tscommon::SortValue value_;
  std::string display_value_;
};

// A way of choosing references: what value a file has for it, and the criteria it offers.
// Created with the results, whose visible groups value lists are drawn from.
class CriterionCategory {
public:
  explicit CriterionCategory(Results& results) : results_(results) {}
  virtual ~CriterionCategory() = default;
  CriterionCategory(const CriterionCategory&) = delete;
  CriterionCategory& operator=(const CriterionCategory&) = delete;

  // The untranslated name; display_name() translates it in the "columns" domain.
  virtual std::string NAME() const { return "Undefined"; }
  std::string display_name() const;
  virtual tscommon::SortValue extract_value(File& file) const = 0;
  virtual std::string format_criterion_value(const tscommon::SortValue& value) const;
  virtual tscommon::SortValue sort_key(File& file, const tscommon::SortValue& value) const = 0;
  virtual std::vector<Criterion> criteria_list() const = 0;

protected:
  Results& results() const { return results_; }

private:
  Results& results_;
};

// One criterion per distinct value among the files of the visible groups, ascending; a file
// whose value equals the criterion's gets 0, others 1.
class ValueListCategory : public CriterionCategory {
public:
  using CriterionCategory::CriterionCategory;
  tscommon::SortValue sort_key(File& file, const tscommon::SortValue& value) const override;
  std::vector<Criterion> criteria_list() const override;
};

// Highest (0) then Lowest (1); the key is the file's value, negated for Highest.
class NumericalCategory : public CriterionCategory {
public:
  static constexpr int HIGHEST = 0;
  static constexpr int LOWEST = 1;
  using CriterionCategory::CriterionCategory;
  std::string format_criterion_value(const tscommon::SortValue& value) const override;
  tscommon::SortValue sort_key(File& file, const tscommon::SortValue& value) const override;
  std::vector<Criterion> criteria_list() const override;
};

using CategoryFactory = std::function<std::unique_ptr<CriterionCategory>(Results&)>;

// The Standard mode's categories: Kind, Folder, Filename, Size, Modification.
std::vector<CategoryFactory> all_categories();
// The Music mode's: Kind, Folder, Filename, Size, Duration, Bitrate, Samplerate, Modification.
std::vector<CategoryFactory> music_categories();
// The Picture mode's: Kind, Folder, Filename, Size, Dimensions, Modification.
std::vector<CategoryFactory> picture_categories();

// The key of a list of criteria: the sequence of their keys, compared in the list's order.
KeyFunc combined_key(std::vector<Criterion> criteria);

} // namespace core
