/*
 * Turns choices for picking a group's reference into sort keys, smaller ones being preferred. A
 * factory builds a category for one result set; the category reads a value from a file and offers
 * criteria. A criterion keeps one chosen value and hands it back to its category to get a file's
 * key. combined_key folds several criteria into one key function, the kind that
 * Results::reprioritize takes. Criteria only point to their category, so the categories must
 * outlive them and the key function.
 */
#include "core/results/prioritize.h"

#include <algorithm>
#include <cctype>

#include "tscommon/translation.h"

namespace core {

using tscommon::SortValue;

// The argument has been moved from when the text is made, so the formatting reads value_, which is
// declared, and so initialised, before display_value_.
Criterion::Criterion(const CriterionCategory& category, SortValue value)
    : category_(&category), value_(std::move(value)),
      display_value_(category.format_criterion_value(value_)) {}

std::string Criterion::display() const {
  return category_->display_name() + " (" + display_value_ + ")";
}

SortValue Criterion::sort_key(File& file) const {
  return category_->sort_key(file, value_);
}

std::string CriterionCategory::display_name() const {
  return tscommon::trget("columns")(NAME());
}

std::string CriterionCategory::format_criterion_value(const SortValue& value) const {
  return value.text() ? *value.text() : std::string();
}

SortValue ValueListCategory::sort_key(File& file, const SortValue& value) const {
  return extract_value(file) == value ? 0 : 1;
}

std::vector<Criterion> ValueListCategory::criteria_list() const {
  std::vector<SortValue> values;
  // Walks whole groups, so references and filtered-out members of a visible group contribute
  // values as well.
  for (const GroupPtr& group : results().groups())
    for (const FilePtr& file : *group) {
      SortValue value = extract_value(*file);
      if (std::find(values.begin(), values.end(), value) == values.end())
        values.push_back(std::move(value));
    }
  std::stable_sort(values.begin(), values.end());
  std::vector<Criterion> criteria;
  for (SortValue& value : values)
    criteria.emplace_back(*this, std::move(value));
  return criteria;
}

std::string NumericalCategory::format_criterion_value(const SortValue& value) const {
  return tscommon::tr(value == HIGHEST ? "Highest" : tscommon::tr_noop("Lowest"));
}

SortValue NumericalCategory::sort_key(File& file, const SortValue& value) const {
  SortValue own = extract_value(file);
  // Subtracting from zero turns the largest value into the smallest key: sizes 500 and 300 become
  // -500 and -300, so 500 comes first.
  return value == HIGHEST ? SortValue(0).minus(own) : own;
}

std::vector<Criterion> NumericalCategory::criteria_list() const {
  return {Criterion(*this, HIGHEST), Criterion(*this, LOWEST)};
}

namespace {

class KindCategory : public ValueListCategory {
public:
  using ValueListCategory::ValueListCategory;
  std::string NAME() const override { return tscommon::trc_noop("columns", "Kind"); }
  SortValue extract_value(File& file) const override {
    std::string extension = file.extension();
    // Files without an extension share one value, so they get a criterion with readable text
    // instead of a blank one.
    return extension.empty() ? std::string("None") : extension;
  }
};

// Values are folder paths, compared component by component; a criterion prefers its folder and
// everything inside it.
class FolderCategory : public ValueListCategory {
public:
  using ValueListCategory::ValueListCategory;
  std::string NAME() const override { return tscommon::trc_noop("columns", "Folder"); }
  SortValue extract_value(File& file) const override { return file.folder_path(); }
  std::string format_criterion_value(const SortValue& value) const override {
    return value.path() ? value.path()->str() : std::string();
  }
  // A file in /a/b gets 0 for the criterion /a as well as for /a/b; the inherited equality test
  // would refuse it for /a.
  SortValue sort_key(File& file, const SortValue& value) const override {
    return value.path() && value.path()->contains(file.folder_path()) ? 0 : 1;
  }
};

class FilenameCategory : public CriterionCategory {
public:
  // The numbers are both the criterion values and the indexes into TEXTS, so the two must keep the
  // same order.
  enum Choice { ENDS_WITH_NUMBER = 0, DOESNT_END_WITH_NUMBER = 1, LONGEST = 2, SHORTEST = 3 };
  using CriterionCategory::CriterionCategory;
  std::string NAME() const override { return tscommon::trc_noop("columns", "Filename"); }
  SortValue extract_value(File& file) const override {
    std::string_view name = file.name();
    // Only the last extension goes: a.tar.gz gives a.tar, a name without a dot stays whole, and
    // .profile gives an empty stem.
    const std::size_t dot = name.rfind('.');
    return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
  }
  std::string format_criterion_value(const SortValue& value) const override {
    static constexpr const char* TEXTS[] = {
        tscommon::tr_noop("Ends with number"), tscommon::tr_noop("Doesn't end with number"),
        tscommon::tr_noop("Longest"), tscommon::tr_noop("Shortest")};
    for (int choice = ENDS_WITH_NUMBER; choice <= SHORTEST; ++choice)
      if (value == choice)
        return tscommon::tr(TEXTS[choice]);
    return {};
  }
  SortValue sort_key(File& file, const SortValue& value) const override {
    const std::string stem = *extract_value(file).text();
    if (value == LONGEST || value == SHORTEST) {
      // Made signed before the negation, which would wrap around on an unsigned size. Lengths of 9
      // and 4 bytes give -9 and -4 for Longest, so 9 comes first.
      const auto length = static_cast<std::int64_t>(stem.size());
      return value == LONGEST ? -length : length;
    }
    // Trailing white space is skipped, so "Take 2 " ends with a number, while "Take (2)" does not.
    // An empty or blank stem gives npos and counts as not ending with one.
    const std::size_t last = stem.find_last_not_of(" \t\n\r\f\v");
    const bool ends_with_number =
        last != std::string::npos && std::isdigit(static_cast<unsigned char>(stem[last]));
    // Comparing two flags serves both choices: "Take 2" gets 0 for ENDS_WITH_NUMBER (true == true)
    // and 1 for the opposite (false == true).
    return (value == ENDS_WITH_NUMBER) == ends_with_number ? 0 : 1;
  }
  std::vector<Criterion> criteria_list() const override {
    return {Criterion(*this, ENDS_WITH_NUMBER), Criterion(*this, DOESNT_END_WITH_NUMBER),
            Criterion(*this, LONGEST), Criterion(*this, SHORTEST)};
  }
};

class SizeCategory : public NumericalCategory {
public:
  using NumericalCategory::NumericalCategory;
  std::string NAME() const override { return tscommon::trc_noop("columns", "Size"); }
  SortValue extract_value(File& file) const override { return file.size(); }
};

class MtimeCategory : public NumericalCategory {
public:
  using NumericalCategory::NumericalCategory;
  std::string NAME() const override { return tscommon::trc_noop("columns", "Modification"); }
  SortValue extract_value(File& file) const override { return file.mtime(); }
  std::string format_criterion_value(const SortValue& value) const override {
    return tscommon::tr(value == HIGHEST ? "Newest" : tscommon::tr_noop("Oldest"));
  }
};

// The Picture category: the photo's (width, height), compared width first; Highest negates both.
class DimensionsCategory : public NumericalCategory {
public:
  using NumericalCategory::NumericalCategory;
  std::string NAME() const override { return tscommon::trc_noop("columns", "Dimensions"); }
  SortValue extract_value(File& file) const override { return file.info_value("dimensions"); }
  SortValue sort_key(File& file, const SortValue& value) const override {
    SortValue own = extract_value(file);
    const std::vector<SortValue>* sides = own.sequence();
    // A value that is not a sequence is returned unchanged, even for Highest.
    if (value != HIGHEST || !sides)
      return own;
    // (1920, 1080) and (1920, 1200) become (-1920, -1080) and (-1920, -1200): the widths tie and
    // the taller photo comes first.
    std::vector<SortValue> negated;
    negated.reserve(sides->size());
    for (const SortValue& side : *sides)
      negated.push_back(SortValue(0).minus(side));
    return negated;
  }
};

// A Music category: a numerical field that the music file class reads.
class InfoFieldCategory : public NumericalCategory {
public:
  InfoFieldCategory(Results& results, std::string name, std::string field)
      : NumericalCategory(results), name_(std::move(name)), field_(std::move(field)) {}
  std::string NAME() const override { return name_; }
  SortValue extract_value(File& file) const override { return file.info_value(field_); }

private:
  std::string name_;
  std::string field_;
};

template <class Category> CategoryFactory factory() {
  return [](Results& results) { return std::make_unique<Category>(results); };
}

CategoryFactory field_factory(std::string name, std::string field) {
  // Captured by copy, because the factory runs after this function has returned; each call copies
  // them again, so it can be called repeatedly.
  return [name, field](Results& results) {
    return std::make_unique<InfoFieldCategory>(results, name, field);
  };
}

} // namespace

std::vector<CategoryFactory> all_categories() {
  return {factory<KindCategory>(), factory<FolderCategory>(), factory<FilenameCategory>(),
          factory<SizeCategory>(), factory<MtimeCategory>()};
}

std::vector<CategoryFactory> music_categories() {
  return {factory<KindCategory>(),
          factory<FolderCategory>(),
          factory<FilenameCategory>(),
          factory<SizeCategory>(),
          field_factory(tscommon::trc_noop("columns", "Duration"), "duration"),
          field_factory(tscommon::trc_noop("columns", "Bitrate"), "bitrate"),
          field_factory(tscommon::trc_noop("columns", "Samplerate"), "samplerate"),
          factory<MtimeCategory>()};
}

std::vector<CategoryFactory> picture_categories() {
  return {factory<KindCategory>(), factory<FolderCategory>(),     factory<FilenameCategory>(),
          factory<SizeCategory>(), factory<DimensionsCategory>(), factory<MtimeCategory>()};
}

// The first criterion decides and later ones break its ties: with a kind, then Size (Highest), the
// keys (0, -500), (0, -300) and (1, -900) sort in that order. An empty list gives all files the
// same empty key.
KeyFunc combined_key(std::vector<Criterion> criteria) {
  return [criteria = std::move(criteria)](File& file) {
    std::vector<SortValue> keys;
    keys.reserve(criteria.size());
    for (const Criterion& criterion : criteria)
      keys.push_back(criterion.sort_key(file));
    return SortValue(std::move(keys));
  };
}

} // namespace core
