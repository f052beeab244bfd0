#pragma once

#include <pugixml.hpp>

#include "tscommon/path.h"

namespace core {

// Reads an XML file of ours into `document`. Anything but a readable regular file holding XML
// (a missing file, a folder, a device, broken contents) gives a failed result and an empty
// document: a folder in the file's place would make the reader ask for a buffer of absurd size.
pugi::xml_parse_result load_xml_file(const tscommon::Path& path, pugi::xml_document& document);

} // namespace core
