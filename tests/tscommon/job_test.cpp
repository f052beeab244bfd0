/*
 * Tests Job, which turns progress within weighted steps into one percentage for a callback, and
 * NullJob, which accepts the same calls without reporting. Recorder stands in for the callback: it
 * keeps the reports and, through go_on, decides whether work may continue. A sub-job fills one
 * step of its parent and reports through it, so descriptions travel up to the outermost callback
 * and a refusal comes back down as JobCancelled. iter_with_progress wraps a loop over a range in
 * one such step.
 */
#include "tscommon/job.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <list>
#include <ranges>

namespace {

using ::testing::ElementsAre;
using ::testing::Pair;
using tscommon::Job;
using tscommon::JobCancelled;
using tscommon::JobCountError;

// Records every report and answers what `go_on` holds.
struct Recorder {
  std::vector<std::pair<int, std::string>> reports;
  bool go_on = true;

  // The callback keeps a pointer to this Recorder, so the Recorder must outlive the job and stay
  // where it is. go_on is read at the time of each report and can be changed between calls.
  tscommon::JobCallback callback() {
    return [this](int progress, std::string_view desc) {
      reports.emplace_back(progress, std::string(desc));
      return go_on;
    };
  }
  // Needs at least one earlier report, as back() on an empty vector is undefined.
  int last() const { return reports.back().first; }
};

TEST(Job, MissingCallbackIsAProgrammingError) {
  try {
    Job job(1, nullptr);
    FAIL() << "a job without callback was built";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "'callback' MUST be set when creating a Job");
  }
}

TEST(Job, WeightedStepsGiveTheExactFlooredPercentage) {
  Recorder r;
  // Step one is worth 3 parts in 10, step two 7. A full first step therefore gives 30.
  Job job(std::vector<int>{3, 7}, r.callback());
  job.check_if_cancelled();
  EXPECT_EQ(r.last(), -1) << "no step started yet";
  job.start_job();
  EXPECT_EQ(r.last(), 0);
  job.set_progress(100);
  EXPECT_EQ(r.last(), 30);
  // Starting the next step counts the one before as complete, so the percentage stays at 30.
  job.start_job(200);
  EXPECT_EQ(r.last(), 30);
  job.set_progress(50);
  EXPECT_EQ(r.last(), 47); // floor((3*200 + 7*50) * 100 / (10*200))
  job.add_progress(149);
  EXPECT_EQ(r.last(), 99); // 99.65 floors to 99
  job.add_progress();
  EXPECT_EQ(r.last(), 100);
}

TEST(Job, ProgressIsClampedToTheStep) {
  Recorder r;
  Job job(2, r.callback());
  job.start_job(0); // a step of one unit
  // Clamped to the single unit, the first of two equal steps is full: 50.
  job.set_progress(5);
  EXPECT_EQ(r.last(), 50);
  job.set_progress(-3);
  EXPECT_EQ(r.last(), 0);
  job.add_progress(1);
  job.add_progress(1);
  EXPECT_EQ(r.last(), 50) << "add_progress stops at the step's maximum";
  job.add_progress(-10);
  EXPECT_EQ(r.last(), 0);
}

TEST(Job, AStepOfWeightZeroReportsNoPercentage) {
  Recorder r;
  Job job(std::vector<int>{0, 1}, r.callback());
  job.start_job(10);
  job.set_progress(5);
  // -1 means that there is no percentage to give, as the steps started so far weigh nothing.
  EXPECT_EQ(r.last(), -1);
  job.start_job(10);
  // With the second step the started weight is 1, none of it done, so a true 0 appears.
  EXPECT_EQ(r.last(), 0);
}

TEST(Job, StartingMoreStepsThanGivenRaisesJobCountError) {
  Recorder r;
  // A count of zero, an empty list and a negative count all build a job without steps; only
  // starting one fails.
  EXPECT_THROW(Job(0, r.callback()).start_job(), JobCountError);
  EXPECT_THROW(Job(std::vector<int>{}, r.callback()).start_job(), JobCountError);
  EXPECT_THROW(Job(-2, r.callback()).start_job(), JobCountError);

  Job job(std::vector<int>{1, 1}, r.callback());
  job.start_job();
  job.start_job(10);
  job.set_progress(5);
  EXPECT_THROW(job.start_job(), JobCountError);
  EXPECT_THROW(job.start_subjob(2), JobCountError);
  // The second step must still be the current one after the two refusals, and filling it completes
  // the job.
  job.set_progress(10);
  EXPECT_EQ(r.last(), 100) << "a refused step leaves the job at its last step";
}

TEST(Job, NegativeWeightIsAProgrammingError) {
  Recorder r;
  EXPECT_THROW(Job(std::vector<int>{1, -1}, r.callback()), std::logic_error);
}

TEST(Job, OnlyNonEmptyDescriptionsArePassedOn) {
  Recorder r;
  Job job(1, r.callback());
  job.start_job(10, "Reading");
  job.set_progress(1);
  job.add_progress(1, "Still reading");
  // A report without a description carries an empty text and does not repeat "Reading".
  EXPECT_THAT(r.reports, ElementsAre(Pair(0, "Reading"), Pair(10, ""), Pair(20, "Still reading")));
}

TEST(Job, FalseFromTheCallbackRaisesJobCancelledOutOfEveryReport) {
  Recorder r;
  Job job(5, r.callback());
  // Set after the job is built, since the job consults the callback anew in each call below,
  // check_if_cancelled included.
  r.go_on = false;
  EXPECT_THROW(job.check_if_cancelled(), JobCancelled);
  EXPECT_THROW(job.start_job(), JobCancelled);
  EXPECT_THROW(job.set_progress(1), JobCancelled);
  EXPECT_THROW(job.add_progress(), JobCancelled);
  EXPECT_THROW(job.start_subjob(1), JobCancelled);
}

TEST(Job, NestedSubJobsReportPercentagesOfTheWholeAndCarryDescriptionsUp) {
  Recorder r;
  Job outer(2, r.callback());
  outer.start_job();
  outer.set_progress(100);
  EXPECT_EQ(r.last(), 50);

  // The sub-job takes the outer job's second step, which covers 50 to 100. The first step is full,
  // so the report starts at 50.
  auto sub = outer.start_subjob(2, "Second half");
  EXPECT_THAT(r.reports.back(), Pair(50, "Second half"));
  sub->start_job(10);
  sub->set_progress(5); // sub at 25 %
  // 50 plus half of 25 is 62.5, floored to 62.
  EXPECT_EQ(r.last(), 62);

  // Starting deep ends the first step of sub, which puts sub at 50 % and the whole at 50 + 25 =
  // 75.
  auto deep = sub->start_subjob(std::vector<int>{1, 3});
  EXPECT_EQ(r.last(), 75); // sub at 50 %
  deep->start_job(4);
  // Half of a step worth 1 in 4 is 12.5, floored to 12. Then sub is at 50 + 12/2 = 56 and the
  // whole at 50 + 56/2 = 78.
  deep->set_progress(2, "Deep down"); // deep at 12 %, sub at 56 %
  EXPECT_THAT(r.reports.back(), Pair(78, "Deep down"));

  r.go_on = false;
  EXPECT_THROW(deep->add_progress(), JobCancelled)
      << "the outermost answer surfaces out of the innermost report";
}

TEST(Job, NoPercentageFromASubJobCountsAsZero) {
  Recorder r;
  Job outer(1, r.callback());
  // A sub-job whose only step weighs nothing gives -1; the parent must take that as 0 and not as a
  // negative amount of progress.
  auto sub = outer.start_subjob(std::vector<int>{0});
  sub->start_job();
  EXPECT_EQ(r.last(), 0);
}

TEST(Job, IterWithProgressReportsEveryNElementsThenCompletes) {
  Recorder r;
  Job job(1, r.callback());
  std::vector<int> items(250);
  int visited = 0;
  // Reports come at the start, after each 100 elements and at the end: 100/250 is 40 and 200/250
  // is 80. The last one falls between two multiples of 100 and is the completion of the step.
  job.iter_with_progress(
      items, [&](int) { ++visited; }, "Did %d/%d", 100);
  EXPECT_EQ(visited, 250);
  EXPECT_THAT(r.reports, ElementsAre(Pair(0, "Did 0/250"), Pair(40, "Did 100/250"),
                                     Pair(80, "Did 200/250"), Pair(100, "Did 250/250")));
}

TEST(Job, IterWithProgressOverNothingCompletesAOneUnitStep) {
  Recorder r;
  Job job(1, r.callback());
  job.iter_with_progress(std::vector<int>{}, [](int) {});
  // An empty range still runs as a step of one unit, so the job goes from 0 to 100 and does not
  // stay unfinished.
  EXPECT_THAT(r.reports, ElementsAre(Pair(0, ""), Pair(100, "")));
}

TEST(Job, IterWithProgressStopsWhenTheVisitorSaysSo) {
  Recorder r;
  Job job(1, r.callback());
  std::list<int> items{1, 2, 3, 4};
  std::vector<int> seen;
  // A visitor may return bool, and false ends the loop. Element 2 is visited but not counted, so
  // progress stays at 1 of 4 and the completing report is left out.
  job.iter_with_progress(items, [&](int i) {
    seen.push_back(i);
    return i < 2;
  });
  EXPECT_THAT(seen, ElementsAre(1, 2));
  EXPECT_EQ(r.last(), 25) << "the step is left where it was";
}

TEST(Job, IterWithProgressNeedsACountForARangeWithoutSize) {
  Recorder r;
  // iota(0) has no end, so the view over its first five numbers offers no size().
  auto unsized = std::views::iota(0) | std::views::take(5);
  int visited = 0;
  Job job(2, r.callback());
  // Refused before any element is visited or any step started; the count of 5 and the 50 below
  // would otherwise be higher.
  EXPECT_THROW(job.iter_with_progress(unsized, [&](int) { ++visited; }), std::invalid_argument);
  // The last two arguments are the report interval, 2, and the number of elements, 5.
  job.iter_with_progress(
      unsized, [&](int) { ++visited; }, "%d of %d (100%%)", 2, 5);
  EXPECT_EQ(visited, 5);
  EXPECT_THAT(r.reports.back(), Pair(50, "5 of 5 (100%)"));
  // An interval of zero is refused even though the count is given.
  EXPECT_THROW(job.iter_with_progress(
                   unsized, [](int) {}, nullptr, 0, 5),
               std::invalid_argument);
}

TEST(Job, DescriptionFormatIgnoresConversionsOtherThanTwoWholeNumbers) {
  Recorder r;
  Job job(1, r.callback());
  job.iter_with_progress(
      std::vector<int>{1}, [](int) {}, "%s %d %d %d");
  // The first two %d take the position and the total; the %s and the third %d stay in the text as
  // they are.
  EXPECT_THAT(r.reports.back(), Pair(100, "%s 1 1 %d"));
}

TEST(NullJob, AcceptsEverythingAndStillVisitsEveryElement) {
  Job& job = tscommon::nulljob();
  // Calls share one object, so callers may hold on to the reference.
  EXPECT_EQ(&job, &tscommon::nulljob());
  job.start_job(10, "x");
  job.set_progress(5);
  job.add_progress();
  job.check_if_cancelled();
  job.start_job(); // no step count to exceed
  auto sub = job.start_subjob(std::vector<int>{1});
  // The sub-job must be a NullJob too, otherwise its second start_job below would exceed the one
  // step given.
  ASSERT_NE(dynamic_cast<tscommon::NullJob*>(sub.get()), nullptr);
  sub->start_job();
  sub->start_job();
  int sum = 0;
  job.iter_with_progress(
      std::vector<int>{1, 2, 3}, [&](int i) { sum += i; }, "%d/%d", 2);
  // The loop still does its work: 1 + 2 + 3.
  EXPECT_EQ(sum, 6);
}

} // namespace
