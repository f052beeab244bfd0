/*
 * Tests that widget texts pass through the installed translation under the "qtlib" domain, and
 * that placeholders are filled in order. The translation used here puts the domain in front of the
 * text, so the expected strings show which way a text went.
 */
#include "qtlib/trans.h"

#include <gtest/gtest.h>

#include "qtlib/search_edit.h"
#include "tscommon/translation.h"

namespace {

// Removes the installed translation when the test ends, whatever happens.
struct InstalledTranslation {
  InstalledTranslation() {
    tscommon::set_tr([](std::string_view text, auto) { return std::string(text); },
                     [](std::string_view domain) -> tscommon::DomainFunction {
                       // Copied into a string that the returned function holds, since the domain
                       // is only a view and may be gone when that function is called.
                       const std::string prefix = "[" + std::string(domain) + "] ";
                       return
                           [prefix](std::string_view text) { return prefix + std::string(text); };
                     });
  }
  ~InstalledTranslation() { tscommon::clear_tr(); }
};

TEST(Translation, WidgetTextsAreTranslatedInTheQtlibDomain) {
  // Without an installed translation the text comes back as it is, so this has to run before the
  // next line.
  EXPECT_EQ(qtlib::tr("Search..."), QStringLiteral("Search..."));
  const InstalledTranslation installed;
  EXPECT_EQ(qtlib::tr("Clear List"), QStringLiteral("[qtlib] Clear List"));
  EXPECT_EQ(qtlib::SearchEdit().inactiveText(), QStringLiteral("[qtlib] Search..."));
}

TEST(Translation, FillReplacesPlaceholdersInOrderAndNeverRefillsAValue) {
  // The "{}" inside the first value is not a placeholder, so "b" goes to the second one of the
  // pattern.
  EXPECT_EQ(qtlib::fill(QStringLiteral("{} of {}"), {"a {}", "b"}), QStringLiteral("a {} of b"));
  // A placeholder without a value stays, and a value without a placeholder is ignored.
  EXPECT_EQ(qtlib::fill(QStringLiteral("About {}"), {}), QStringLiteral("About {}"));
  EXPECT_EQ(qtlib::fill(QStringLiteral("x"), {"unused"}), QStringLiteral("x"));
}

} // namespace
