#include "core/actions/action_errors.h"

#include <string>

#include "tscommon/translation.h"

namespace core {

// The templates go through translation before FSError fills in the name, so a translator sees
// the placeholder and can move it.
ChangedSinceScanError::ChangedSinceScanError(std::string_view name)
    : FSError(tscommon::tr("'{name}' changed since the scan"), name, {}) {}

ContentsDifferError::ContentsDifferError(std::string_view name)
    : FSError(tscommon::tr("'{name}': contents differ from the reference"), name, {}) {}

ReferenceMissingError::ReferenceMissingError(std::string_view name)
    : FSError(tscommon::tr("'{name}': the reference no longer exists"), name, {}) {}

SameFileError::SameFileError(std::string_view name)
    : FSError(tscommon::tr("'{name}' is the reference itself, reached by another path"), name, {}) {
}

} // namespace core
