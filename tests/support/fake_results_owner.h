#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/results/results.h"
#include "core/results/sort_keys.h"

namespace testing_support {

// A file that is never read from disk: its size is given.
inline core::FilePtr make_file(const std::string& path, std::int64_t size = 100,
                               bool is_ref = false) {
  auto file = std::make_shared<core::File>(tscommon::Path(path));
  file->set_stat(size, 0);
  file->is_ref = is_ref;
  return file;
}

// Every file matched with every later one, so that the group keeps the given order.
inline core::GroupPtr make_group(const std::vector<core::FilePtr>& files, int percentage = 100) {
  auto group = std::make_shared<core::Group>();
  for (std::size_t i = 0; i < files.size(); ++i) {
    for (std::size_t j = i + 1; j < files.size(); ++j)
      group->add_match({files[i], files[j], percentage});
  }
  return group;
}

// The coordinator as Results sees it: the sort keys, by the rules it is given.
class FakeApp : public core::ResultsOwner {
public:
  core::Results results{*this};
  core::SortKeyRules rules;

  tscommon::SortValue _get_dupe_sort_key(const core::FilePtr& dupe, const core::Group& group,
                                         std::string_view key, bool delta) override {
    return core::dupe_sort_key(results, dupe, group, key, delta, rules);
  }
  tscommon::SortValue _get_group_sort_key(const core::Group& group, std::string_view key) override {
    return core::group_sort_key(results, group, key, rules);
  }
};

} // namespace testing_support
