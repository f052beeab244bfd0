/*
 * Tracks progress through weighted steps and turns it into one overall percentage for the
 * callback. Starting a step moves the previous weight into passed_weight_ and takes the next from
 * the queue; later updates move within that step. Every report goes through report(), which throws
 * JobCancelled when the callback answers false. A sub-job feeds its percentage to its parent's
 * set_progress and so fills one parent step of 100 units.
 */
#include "tscommon/job.h"

#include <algorithm>

namespace tscommon {

// The clamp precedes the cast because a negative count would become a huge size_t.
Job::Job(int steps, JobCallback callback)
    : Job(std::vector<int>(static_cast<size_t>(std::max(steps, 0)), 1), std::move(callback)) {}

Job::Job(std::vector<int> weights, JobCallback callback)
    : weights_(weights.begin(), weights.end()), callback_(std::move(callback)) {
  if (!callback_)
    throw std::logic_error("'callback' MUST be set when creating a Job");
  for (int weight : weights_) {
    if (weight < 0)
      throw std::invalid_argument("job weights cannot be negative");
    total_weight_ += weight;
  }
}

void Job::start_job(int max_progress, std::string_view desc) {
  // Checked before anything moves, so that a refused step leaves the job at its last step.
  if (weights_.empty())
    throw JobCountError();
  passed_weight_ += current_weight_;
  current_weight_ = weights_.front();
  weights_.pop_front();
  progress_ = 0;
  // report() divides by this value, so an empty step still gets a maximum of 1.
  max_progress_ = std::max(1, max_progress);
  report(desc);
}

std::unique_ptr<Job> Job::start_subjob(int steps, std::string_view desc) {
  return start_subjob(std::vector<int>(static_cast<size_t>(std::max(steps, 0)), 1), desc);
}

std::unique_ptr<Job> Job::start_subjob(std::vector<int> weights, std::string_view desc) {
  start_job(100, desc);
  // Cancellation is answered by the outermost callback: set_progress raises JobCancelled from
  // there, through the sub-job's own report, so this callback never has to say no.
  return std::make_unique<Job>(std::move(weights), [this](int progress, std::string_view d) {
    // A sub-job that has no percentage yet passes -1, which the clamp in set_progress turns into
    // 0.
    set_progress(progress, d);
    return true;
  });
}

void Job::set_progress(int progress, std::string_view desc) {
  progress_ = std::clamp(progress, 0, max_progress_);
  report(desc);
}

void Job::add_progress(int progress, std::string_view desc) {
  // Summed in 64 bits so that a large increment cannot overflow int before it is clamped.
  const std::int64_t sum = std::int64_t{progress_} + progress;
  set_progress(static_cast<int>(std::clamp<std::int64_t>(sum, 0, max_progress_)), desc);
}

void Job::check_if_cancelled() {
  report({});
}

void Job::report(std::string_view desc) {
  int percentage = -1;
  // Before the first step, and during a step of weight 0, the percentage stays -1.
  if (current_weight_ != 0) {
    // Whole numbers only, so the percentage is exact: floor((P*M + W*p) * 100 / (T*M)).
    const std::int64_t max = max_progress_;
    // With weights 1 and 3, the second step at 50 of 100 gives 1*100 + 3*50 = 250, and 250*100 /
    // (4*100) = 62.
    const std::int64_t done = passed_weight_ * max + current_weight_ * progress_;
    percentage = static_cast<int>(done * 100 / (total_weight_ * max));
  }
  if (!callback_(percentage, desc))
    throw JobCancelled();
}

std::string Job::describe(const char* desc_format, int done, int count) {
  if (!desc_format)
    return {};
  const int values[] = {done, count};
  size_t next_value = 0;
  std::string out;
  for (const char* c = desc_format; *c; ++c) {
    // Once both values are used, a further %d is copied as plain text.
    if (c[0] == '%' && c[1] == 'd' && next_value < std::size(values)) {
      out += std::to_string(values[next_value++]);
      ++c;
    } else if (c[0] == '%' && c[1] == '%') {
      out += '%';
      ++c;
    } else {
      out += *c;
    }
  }
  return out;
}

std::unique_ptr<Job> NullJob::start_subjob(int, std::string_view) {
  return std::make_unique<NullJob>();
}

std::unique_ptr<Job> NullJob::start_subjob(std::vector<int>, std::string_view) {
  return std::make_unique<NullJob>();
}

Job& nulljob() {
  static NullJob instance;
  return instance;
}

} // namespace tscommon
