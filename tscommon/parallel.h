#pragma once

#include <cstddef>
#include <functional>

#include "tscommon/job.h"

namespace tscommon {

// The number of cores, read once.
std::size_t core_count();

// Runs work(i) for every i below `count` on `threads` threads (one per core when 0), each taking
// the next index as it finishes one. The calling thread stays with the job, checking for
// cancellation while it waits: JobCancelled stops the workers after their current item and
// propagates. The first exception out of `work` propagates the same way. `work` must be safe to run
// concurrently for different indexes.
void parallel_for(std::size_t count, const std::function<void(std::size_t)>& work, Job& j,
                  std::size_t threads = 0);

// Inside `work`: whether parallel_for is stopping (cancelled, or another item failed), so that a
// long item can give up between its steps. False anywhere else.
bool stop_requested();

} // namespace tscommon
