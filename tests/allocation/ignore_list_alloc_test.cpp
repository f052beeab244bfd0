// Replaces the global allocation functions of the whole test binary with malloc-based ones that
// count, on the calling thread, the allocations made while counting is switched on. Counting is
// off everywhere else, so the other tests see plain malloc and free.

#include "core/selection/ignore_list.h"

#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>

#include <gtest/gtest.h>

namespace {

thread_local bool counting = false;
thread_local std::size_t allocations = 0;

void* counted_malloc(std::size_t size) {
  if (counting)
    ++allocations;
  return std::malloc(size == 0 ? 1 : size);
}

void* allocate(std::size_t size) {
  if (void* p = counted_malloc(size))
    return p;
  throw std::bad_alloc();
}

// Counts the allocations made on this thread while it lives.
class AllocationCounter {
public:
  AllocationCounter() {
    allocations = 0;
    counting = true;
  }
  ~AllocationCounter() { counting = false; }
  std::size_t count() const { return allocations; }
};

} // namespace

void* operator new(std::size_t size) {
  return allocate(size);
}
void* operator new[](std::size_t size) {
  return allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return counted_malloc(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return counted_malloc(size);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}

namespace {

TEST(IgnoreListAllocation, AreIgnoredAllocatesNothing) {
  core::IgnoreList list;
  // Texts longer than the small-string buffer, so that a temporary std::string would allocate.
  const std::string prefix = "/home/someone/Music/a rather long folder name/";
  for (int i = 0; i < 100; ++i)
    list.Ignore(prefix + std::to_string(i), prefix + std::to_string(i + 1000));
  const std::string stored_first = prefix + "7";
  const std::string stored_second = prefix + "1007";
  const std::string unknown = prefix + "unknown";

  std::size_t count = 0;
  bool answers[4] = {};
  {
    AllocationCounter counter;
    answers[0] = list.AreIgnored(stored_first, stored_second);
    answers[1] = list.AreIgnored(stored_second, stored_first);
    answers[2] = list.AreIgnored(stored_first, unknown);
    answers[3] = list.AreIgnored(unknown, unknown);
    count = counter.count();
  }
  EXPECT_EQ(count, 0u);
  EXPECT_TRUE(answers[0]);
  EXPECT_TRUE(answers[1]);
  EXPECT_FALSE(answers[2]);
  EXPECT_FALSE(answers[3]);
}

// Guards the test above against a counter that counts nothing.
TEST(IgnoreListAllocation, CounterSeesTheAllocationsOfIgnore) {
  core::IgnoreList list;
  std::size_t count = 0;
  {
    AllocationCounter counter;
    list.Ignore("/a folder name long enough to be allocated", "/b");
    count = counter.count();
  }
  EXPECT_GT(count, 0u);
}

} // namespace
