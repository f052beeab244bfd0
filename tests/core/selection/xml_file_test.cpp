/*
 * Runs core::load_xml_file over one well-formed file and four inputs that must fail: unclosed
 * elements, an empty file, a folder and a path that does not exist.
 */
#include "core/selection/xml_file.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace {

TEST(XmlFile, OnlyAReadableFileOfXmlLoads) {
  testing_support::TempDir dir;
  struct Case {
    tscommon::Path path;
    bool loads;
  } cases[] = {
      {dir.create_file("good.xml", "<list><item /></list>"), true},
      {dir.create_file("broken.xml", "<list><item>"), false},
      {dir.create_file("empty.xml", ""), false},
      {dir.create_folder("folder.xml"), false},
      {dir / "missing.xml", false},
  };
  for (const auto& c : cases) {
    // A new document for each case, so nothing parsed earlier can affect the result.
    pugi::xml_document document;
    EXPECT_EQ(static_cast<bool>(core::load_xml_file(c.path, document)), c.loads) << c.path.str();
  }
}

} // namespace
