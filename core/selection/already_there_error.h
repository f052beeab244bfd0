#pragma once

#include <stdexcept>
#include <string>

namespace core {

// What a list refuses to hold twice is already there: a folder that the selection covers, an
// expression that the exclusion list holds. Folders carry no text: the coordinator words it.
class AlreadyThereError : public std::runtime_error {
public:
  explicit AlreadyThereError(const std::string& what = "AlreadyThereError")
      : std::runtime_error(what) {}
};

} // namespace core
