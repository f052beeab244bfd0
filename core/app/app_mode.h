#pragma once

// core/app: the application coordinator and what it is built from: the application modes, the
// jobs it runs, the view it talks to, and the options it hands to scans and file operations.

#include <string>
#include <string_view>

namespace core {

// Stored in the preferences by number: the values must not change.
enum class AppMode : int { Standard = 0, Music = 1, Picture = 2 };

// The long operations the coordinator runs on the worker thread.
enum class JobType { Scan, Load, Move, Copy, Delete };

// "job_scan", "job_load"...: how the progress window names the job.
std::string_view job_id(JobType type);
// The job type of an identifier given by job_id; std::invalid_argument for any other text.
JobType job_type(std::string_view id);
// "Scanning for duplicates"...: the progress window's title, translated.
std::string job_title(JobType type);

// Where copies and moves go, stored in the preferences by number.
enum class DestType : int { Direct = 0, Relative = 1, Absolute = 2 };

} // namespace core
