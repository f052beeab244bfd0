/*
 * Checks that a parallel loop runs its work once for each index, hands an exception of the work
 * back to the caller, and ends early with JobCancelled once its job's callback answers false.
 * Counters and flags are atomics because the work may run on several threads at once.
 */
#include "tscommon/parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

TEST(ParallelFor, RunsEveryIndexOnce) {
  std::vector<std::atomic<int>> seen(1000);
  tscommon::parallel_for(
      seen.size(), [&](size_t i) { seen[i]++; }, tscommon::nulljob());
  for (const auto& count : seen)
    EXPECT_EQ(count.load(), 1);
}

TEST(ParallelFor, AnErrorOfTheWorkPropagates) {
  EXPECT_THROW(tscommon::parallel_for(
                   100,
                   [](size_t i) {
                     if (i == 42)
                       throw std::runtime_error("unreadable");
                   },
                   tscommon::nulljob()),
               std::runtime_error);
}

TEST(ParallelFor, CancellationStopsTheWorkersAndPropagates) {
  std::atomic<bool> cancel{false};
  tscommon::Job job(1, [&](int, std::string_view) { return !cancel.load(); });
  std::atomic<int> done{0};
  EXPECT_THROW(tscommon::parallel_for(
                   1'000'000,
                   [&](size_t) {
                     cancel = true;
                     done++;
                     // The pause keeps a million calls slow enough for the cancellation to be
                     // noticed long before they are through, which the last check relies on.
                     std::this_thread::sleep_for(std::chrono::milliseconds(1));
                   },
                   job),
               tscommon::JobCancelled);
  EXPECT_LT(done.load(), 1'000'000);
}

} // namespace
