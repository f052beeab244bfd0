/*
 * Lets pugixml load only a path that isfile accepts, and itself answers file-not-found for the
 * rest.
 */
#include "core/selection/xml_file.h"

namespace core {

pugi::xml_parse_result load_xml_file(const tscommon::Path& path, pugi::xml_document& document) {
  if (!path.isfile()) {
    pugi::xml_parse_result result;
    result.status = pugi::status_file_not_found;
    return result;
  }
  return document.load_file(path.str().c_str());
}

} // namespace core
