/*
 * Ties each job type to a fixed text identifier and a translated window title, and turns an
 * identifier back into its type. The identifier is what the progress window receives with a job
 * and hands to the callbacks when it ends.
 */
#include "core/app/app_mode.h"

#include <stdexcept>

#include "tscommon/translation.h"

namespace core {

std::string_view job_id(JobType type) {
  switch (type) {
  case JobType::Scan:
    return "job_scan";
  case JobType::Load:
    return "job_load";
  case JobType::Move:
    return "job_move";
  case JobType::Copy:
    return "job_copy";
  case JobType::Delete:
    return "job_delete";
  }
  throw std::invalid_argument("unknown job type");
}

JobType job_type(std::string_view id) {
  // The search asks job_id itself, so both directions agree; a type absent from this list would
  // have its identifier refused.
  for (JobType type :
       {JobType::Scan, JobType::Load, JobType::Move, JobType::Copy, JobType::Delete}) {
    if (job_id(type) == id)
      return type;
  }
  throw std::invalid_argument("unknown job identifier: " + std::string(id));
}

std::string job_title(JobType type) {
  switch (type) {
  case JobType::Scan:
    return tscommon::tr("Scanning for duplicates");
  case JobType::Load:
    return tscommon::tr("Loading");
  case JobType::Move:
    return tscommon::tr("Moving");
  case JobType::Copy:
    return tscommon::tr("Copying");
  case JobType::Delete:
    return tscommon::tr("Sending to Trash");
  }
  throw std::invalid_argument("unknown job type");
}

} // namespace core
