#pragma once

#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "tscommon/log.h"

// Progress and cancellation for every long operation: an operation splits its work into weighted
// steps, reports units done within the current step, and is unwound by JobCancelled out of a
// report when whoever follows the progress answers that it must stop.
namespace tscommon {

struct JobCancelled : std::exception {
  const char* what() const noexcept override { return "JobCancelled"; }
};
struct JobInProgressError : std::exception {
  const char* what() const noexcept override { return "JobInProgressError"; }
};
struct JobCountError : std::exception {
  const char* what() const noexcept override { return "JobCountError"; }
};

// Receives the overall percentage (-1 while none is available) and the description, empty when
// the report has none; answers false to cancel.
using JobCallback = std::function<bool(int progress, std::string_view desc)>;

class Job {
public:
  // `steps` steps of weight 1 (none when negative), or one step per weight. A missing callback
  // and a negative weight are programming errors (std::logic_error).
  Job(int steps, JobCallback callback);
  Job(std::vector<int> weights, JobCallback callback);
  virtual ~Job() = default;
  Job(const Job&) = delete;
  Job& operator=(const Job&) = delete;

  // Begins the next step; JobCountError when no weight remains (the job then stays at its last
  // step).
  virtual void start_job(int max_progress = 100, std::string_view desc = {});
  // Begins the next step and hands it to a sub-operation as a job of its own. The sub-job reports
  // through this job, which must outlive it.
  virtual std::unique_ptr<Job> start_subjob(int steps, std::string_view desc = {});
  virtual std::unique_ptr<Job> start_subjob(std::vector<int> weights, std::string_view desc = {});
  // Clamped to 0 .. the step's maximum.
  virtual void set_progress(int progress, std::string_view desc = {});
  virtual void add_progress(int progress = 1, std::string_view desc = {});
  // Reports without changing anything, so that work without measurable progress can be cancelled.
  virtual void check_if_cancelled();

  // Calls visit(element) for each element of `range`, reporting as it goes: one step of `count`
  // units (the range's size by default; a range without a known size needs it), `every` units at
  // a time, then the step completed. `desc_format` holds two %d placeholders, filled with the
  // elements done and the count ("%%" gives a percent sign). A visitor returning bool stops the
  // walk by answering false; the step is then left where it was. `every` below 1 is a
  // programming error (std::invalid_argument).
  template <class Range, class Visit>
  void iter_with_progress(Range&& range, Visit&& visit, const char* desc_format = nullptr,
                          int every = 1, std::optional<int> count = std::nullopt);

protected:
  Job() = default; // for NullJob

private:
  void report(std::string_view desc);
  // Fills the two %d of `desc_format`; empty without a format. Written by hand rather than with
  // printf because the format comes from translation catalogues, and a stray %s there must not
  // read arguments that do not exist.
  static std::string describe(const char* desc_format, int done, int count);

  std::deque<int> weights_;
  std::int64_t total_weight_ = 0;
  JobCallback callback_;
  std::int64_t current_weight_ = 0;
  std::int64_t passed_weight_ = 0;
  int progress_ = 0;
  int max_progress_ = 1;
};

// Accepts every operation of Job and does nothing.
class NullJob final : public Job {
public:
  NullJob() = default;
  void start_job(int = 100, std::string_view = {}) override {}
  std::unique_ptr<Job> start_subjob(int, std::string_view = {}) override;
  std::unique_ptr<Job> start_subjob(std::vector<int>, std::string_view = {}) override;
  void set_progress(int, std::string_view = {}) override {}
  void add_progress(int = 1, std::string_view = {}) override {}
  void check_if_cancelled() override {}
};

// The shared null job, default argument of every operation that takes a job.
Job& nulljob();

template <class Range, class Visit>
void Job::iter_with_progress(Range&& range, Visit&& visit, const char* desc_format, int every,
                             std::optional<int> count) {
  if (every < 1)
    throw std::invalid_argument("iter_with_progress: 'every' must be at least 1");
  int total = 0;
  if (count) {
    total = *count;
  } else if constexpr (requires { std::size(range); }) {
    total = static_cast<int>(std::size(range));
  } else {
    throw std::invalid_argument("iter_with_progress: a range without a size needs a count");
  }
  const bool quiet = dynamic_cast<NullJob*>(this) != nullptr;
  if (!quiet)
    start_job(total, describe(desc_format, 0, total));
  int done = 0;
  for (auto&& element : range) {
    if constexpr (std::is_same_v<std::invoke_result_t<Visit&, decltype(element)>, bool>) {
      if (!visit(element))
        return;
    } else {
      visit(element);
    }
    ++done;
    if (!quiet && done % every == 0)
      add_progress(every, describe(desc_format, done, total));
  }
  if (!quiet)
    set_progress(max_progress_, describe(desc_format, total, total));
}

} // namespace tscommon
