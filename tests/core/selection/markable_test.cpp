/*
 * Checks how core::Markable answers from two pieces of state, a set of stored objects and an
 * inverted flag. Owner supplies which objects may be marked and how many there are, and logs each
 * hook as text, so a test can compare return values, counts and notifications. With the flag off a
 * stored object is marked. With it on, a stored object is the exception and the count is the
 * markable total less the stored ones. The last tests cover shared pointers and MarkableList,
 * whose own elements are what can be marked.
 */
#include "core/selection/markable.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Records the hooks it receives; `markable` is what it lets be marked.
class Owner : public core::Markable<int> {
public:
  // Public so that a test can shrink it midway. Its size feeds the inverted count, so erasing an
  // object here changes mark_count() without any call to Markable.
  std::set<int> markable{1, 2, 3, 4};
  std::vector<std::string> calls;

  using Markable::_remove_mark_flag;

protected:
  bool _is_markable(const int& o) const override { return markable.contains(o); }
  std::size_t _get_markable_count() const override { return markable.size(); }
  void _did_mark(const int& o) override { calls.push_back("mark " + std::to_string(o)); }
  void _did_unmark(const int& o) override { calls.push_back("unmark " + std::to_string(o)); }
};

TEST(Markable, SingleOperationsAnswerWhetherTheyDidSomething) {
  Owner owner;
  EXPECT_TRUE(owner.mark(1));
  EXPECT_FALSE(owner.mark(1));
  EXPECT_TRUE(owner.is_marked(1));
  EXPECT_FALSE(owner.unmark(2));
  // Object 2 was not marked, so the toggle marks it, and true reports that something changed.
  EXPECT_TRUE(owner.mark_toggle(2));
  EXPECT_EQ(owner.mark_count(), 2u);
  EXPECT_TRUE(owner.unmark(1));
  EXPECT_FALSE(owner.is_marked(1));
  EXPECT_EQ(owner.calls, (std::vector<std::string>{"mark 1", "mark 2", "unmark 1"}));
}

TEST(Markable, RefusesObjectsThatCannotBeMarkedWithoutCallingHooks) {
  Owner owner;
  EXPECT_FALSE(owner.mark(99));
  EXPECT_FALSE(owner.mark_toggle(99));
  EXPECT_FALSE(owner.is_marked(99));
  EXPECT_TRUE(owner.calls.empty());
  // A stored object that stopped being markable still leaves the stored set.
  owner.mark(3);
  owner.markable.erase(3);
  EXPECT_FALSE(owner.is_marked(3));
  // True here means that the stored 3 was taken out, not that it is now marked; the last hook
  // confirms it.
  EXPECT_TRUE(owner.mark_toggle(3));
  EXPECT_EQ(owner.calls.back(), "unmark 3");
}

TEST(Markable, MarkAllFlipsTheFlagWithoutTouchingObjects) {
  Owner owner;
  owner.mark_all();
  EXPECT_TRUE(owner.mark_inverted());
  EXPECT_EQ(owner.mark_count(), 4u);
  for (int o : owner.markable)
    EXPECT_TRUE(owner.is_marked(o)) << o;
  EXPECT_FALSE(owner.is_marked(99));
  EXPECT_TRUE(owner.calls.empty());

  // Unmarking under the flag stores the object, and the hook is still _did_mark.
  EXPECT_TRUE(owner.unmark(2));
  EXPECT_EQ(owner.calls, (std::vector<std::string>{"mark 2"}));
  EXPECT_FALSE(owner.is_marked(2));
  // Four markable objects less the one stored exception gives 3.
  EXPECT_EQ(owner.mark_count(), 3u);
}

TEST(Markable, InvertingTwiceGivesTheSameMarks) {
  Owner owner;
  owner.mark(1);
  owner.mark(3);
  owner.mark_invert();
  // Two of four are stored, so the count is 2 before and after inverting (4 - 2). Only the
  // is_marked checks can tell the two states apart.
  EXPECT_EQ(owner.mark_count(), 2u);
  EXPECT_FALSE(owner.is_marked(1));
  EXPECT_TRUE(owner.is_marked(2));
  owner.mark_invert();
  EXPECT_TRUE(owner.is_marked(1));
  EXPECT_FALSE(owner.is_marked(2));
  EXPECT_TRUE(owner.is_marked(3));
  EXPECT_EQ(owner.mark_count(), 2u);
}

TEST(Markable, MarkNoneUnmarksEachStoredObjectOnceEvenWhenInverted) {
  for (bool inverted : {false, true}) {
    Owner owner;
    owner.mark_toggle(1);
    owner.mark_toggle(4);
    if (inverted)
      owner.mark_invert();
    owner.calls.clear();
    owner.mark_none();
    // A multiset ignores the order of the hooks but still catches one that is called twice for the
    // same object.
    std::multiset<std::string> calls(owner.calls.begin(), owner.calls.end());
    EXPECT_EQ(calls, (std::multiset<std::string>{"unmark 1", "unmark 4"})) << inverted;
    EXPECT_FALSE(owner.mark_inverted());
    EXPECT_EQ(owner.mark_count(), 0u);
  }
}

TEST(Markable, RemovingTheMarkFlagKeepsTheInvertedCountRight) {
  Owner owner;
  owner.mark_all();
  owner.unmark(1);
  EXPECT_EQ(owner.mark_count(), 3u);
  // The owner drops object 1 from its collection.
  owner.markable.erase(1);
  // The count was 4 - 1 = 3. After the erase and this call it is 3 - 0 = 3; were 1 still stored,
  // it would be 3 - 1 = 2.
  owner._remove_mark_flag(1);
  EXPECT_EQ(owner.mark_count(), 3u);
  EXPECT_EQ(owner.calls.back(), "unmark 1");
  owner.calls.clear();
  owner._remove_mark_flag(1);
  EXPECT_TRUE(owner.calls.empty());
}

TEST(Markable, IdentityIsThePointerForSharedObjects) {
  core::Markable<std::shared_ptr<int>> marks;
  auto a = std::make_shared<int>(7);
  auto b = std::make_shared<int>(7);
  marks.mark(a);
  EXPECT_TRUE(marks.is_marked(a));
  EXPECT_FALSE(marks.is_marked(b));
}

TEST(MarkableList, ElementsAreTheMarkableObjects) {
  core::MarkableList<std::string> list{"a", "b", "c"};
  list.mark_all();
  EXPECT_EQ(list.mark_count(), 3u);
  EXPECT_FALSE(list.mark("z"));
  EXPECT_FALSE(list.is_marked("z"));
  list.mark_none();
  list.mark("b");
  // Removing an element drops its mark too, so an equal string added later starts unmarked.
  list.remove("b");
  EXPECT_EQ(list.size(), 2u);
  EXPECT_EQ(list.mark_count(), 0u);
  list.push_back("b");
  EXPECT_FALSE(list.is_marked("b"));
}

} // namespace
