/*
 * Exercises translation from the catalogue file up to the process locale. msgfmt turns PO text
 * into real .mo files in a temporary folder, MoCatalogue reads them, and install_gettext_trans
 * makes them answer tr and trget by language and domain. The installed functions and the locale
 * belong to the whole process, so the fixture clears the former after each test, and the tests
 * that may change the locale set it back to "C". Damaged input is made by patching a good
 * catalogue, and the texts must then come back unchanged.
 */
#include "tscommon/translation.h"

#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "tscommon/mo_catalogue.h"

#include <clocale>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

// POSIX leaves this declaration to the program. It is handed to posix_spawnp so that msgfmt runs
// with the test's own environment.
extern char** environ;

namespace {

using testing_support::LogCapture;
using testing_support::read_file;
using testing_support::TempDir;
using tscommon::MoCatalogue;
using tscommon::MoFormatError;
using tscommon::Path;

// The entries provide the lookups tested below: "Open" with and without a context, a plural pair,
// and an empty msgstr, which msgfmt leaves out of its output. The header names the charset because
// the menu entry is not plain ASCII.
const char* const FRENCH_PO = R"(msgid ""
msgstr ""
"Content-Type: text/plain; charset=UTF-8\n"
"Plural-Forms: nplurals=2; plural=(n > 1);\n"

msgid "Hello"
msgstr "Bonjour"

msgid "Open"
msgstr "Ouvrir"

msgctxt "menu"
msgid "Open"
msgstr "Ouvrir…"

msgid "%d file"
msgid_plural "%d files"
msgstr[0] "%d fichier"
msgstr[1] "%d fichiers"

msgid "Not translated"
msgstr ""
)";

// Compiles `po` with msgfmt into `mo`, in the given byte order.
void compile(const TempDir& dir, std::string_view po, const Path& mo,
             const char* endianness = "little") {
  Path source = dir.create_file("source.po", po);
  mo.parent().makedirs();
  std::string output = mo.str();
  std::string input = source.str();
  std::string order = std::string("--endianness=") + endianness;
  // The array only borrows its pointers, so the strings are named locals that live until the
  // spawn. It must end in a null pointer.
  const char* argv[] = {"msgfmt", order.c_str(), "-o", output.c_str(), input.c_str(), nullptr};
  pid_t pid;
  // posix_spawnp returns the error number itself instead of setting errno, so 0 means success. A
  // failed ASSERT in this helper leaves only the helper; the calling test carries on.
  ASSERT_EQ(::posix_spawnp(&pid, "msgfmt", nullptr, nullptr, const_cast<char**>(argv), environ), 0)
      << "msgfmt (package gettext) is needed";
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  // The exit status has a meaning only if the process exited by itself, hence the order of the two
  // tests.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "msgfmt failed on " << input;
  source.remove();
}

class TranslationTest : public ::testing::Test {
protected:
  // TrBeforeInstallationAnswersTheTextUnchanged expects no function and no language to be
  // installed, whichever test ran before it.
  void TearDown() override { tscommon::clear_tr(); }
  TempDir dir;
};

TEST_F(TranslationTest, ReadsCataloguesInBothByteOrders) {
  for (const char* order : {"little", "big"}) {
    SCOPED_TRACE(order);
    Path mo = dir / (std::string(order) + ".mo");
    compile(dir, FRENCH_PO, mo, order);
    std::optional<MoCatalogue> catalogue = MoCatalogue::load(mo);
    ASSERT_TRUE(catalogue);
    EXPECT_EQ(catalogue->translate("Hello"), "Bonjour");
    EXPECT_EQ(catalogue->translate("Open"), "Ouvrir");
    EXPECT_EQ(catalogue->translate("Open", "menu"), "Ouvrir…");
    // The context is part of the key. An unknown one falls back to the text itself, not to the
    // entry without a context, which would give "Ouvrir".
    EXPECT_EQ(catalogue->translate("Open", "toolbar"), "Open");
    // A plural entry answers its singular form, looked up by its singular text.
    EXPECT_EQ(catalogue->translate("%d file"), "%d fichier");
    EXPECT_EQ(catalogue->translate("%d files"), "%d files");
    EXPECT_EQ(catalogue->translate("Not translated"), "Not translated");
    // The catalogue's header is no translation of the empty text.
    EXPECT_EQ(catalogue->translate(""), "");
    // find reports a missing entry with a null pointer, where translate would answer its argument.
    EXPECT_EQ(catalogue->find("Unknown"), nullptr);
  }
}

TEST_F(TranslationTest, TrBeforeInstallationAnswersTheTextUnchanged) {
  EXPECT_EQ(tscommon::tr("Hello"), "Hello");
  EXPECT_EQ(tscommon::tr("Hello", "ui"), "Hello");
  EXPECT_EQ(tscommon::trget("ui")("Hello"), "Hello");
  EXPECT_FALSE(tscommon::installed_lang());
}

TEST_F(TranslationTest, TrgetWithoutGetterAsksTrWithTheDomain) {
  std::vector<std::string> asked;
  // The context is recorded as "-" when absent, so the list below can tell tr without a context
  // from tr with one.
  tscommon::set_tr([&](std::string_view text, std::optional<std::string_view> context) {
    asked.push_back(std::string(text) + "|" + std::string(context.value_or("-")));
    return std::string("T");
  });
  EXPECT_EQ(tscommon::tr("a"), "T");
  EXPECT_EQ(tscommon::trget("columns")("b"), "T");
  EXPECT_EQ(asked, (std::vector<std::string>{"a|-", "b|columns"}));

  // This function answers an empty string, so "G:ui" can only have come from the getter passed
  // beside it.
  tscommon::set_tr([](std::string_view, std::optional<std::string_view>) { return std::string(); },
                   [](std::string_view domain) -> tscommon::DomainFunction {
                     // The domain is copied into the returned function, because the view may be
                     // gone by the time that function is called.
                     return [d = std::string(domain)](std::string_view) { return "G:" + d; };
                   });
  EXPECT_EQ(tscommon::trget("ui")("x"), "G:ui");
  // A later function alone leaves the getter in place.
  tscommon::set_tr(
      [](std::string_view text, std::optional<std::string_view>) { return std::string(text); });
  EXPECT_EQ(tscommon::trget("ui")("x"), "G:ui");
}

TEST_F(TranslationTest, InstallsCataloguesByDomainAndLanguage) {
  Path locale = dir / "locale";
  // Catalogues lie at language/LC_MESSAGES/domain.mo under the locale folder. The two translate
  // "Hello" differently, so the answer tells which of them was asked.
  compile(dir, FRENCH_PO, locale / "fr/LC_MESSAGES/core.mo");
  compile(dir, "msgid \"Hello\"\nmsgstr \"Salut\"\n", locale / "fr/LC_MESSAGES/ui.mo");

  tscommon::install_gettext_trans(locale, "fr");
  EXPECT_EQ(tscommon::installed_lang(), "fr");
  EXPECT_EQ(tscommon::tr("Hello"), "Bonjour");
  // The same answer as without a context: "core" is the domain used when none is given.
  EXPECT_EQ(tscommon::tr("Hello", "core"), "Bonjour");
  EXPECT_EQ(tscommon::tr("Hello", "ui"), "Salut");
  EXPECT_EQ(tscommon::trget("ui")("Hello"), "Salut");
  // No catalogue for this domain: its texts stay as they are while the others are translated.
  EXPECT_EQ(tscommon::tr("Hello", "columns"), "Hello");
  EXPECT_EQ(tscommon::trget("columns")("Hello"), "Hello");

  // A language without catalogues, and no language at all.
  for (const char* code : {"de", ""}) {
    SCOPED_TRACE(code);
    tscommon::install_gettext_trans(locale, code);
    // The code is recorded even though nothing was found for it. The French catalogues must be
    // dropped as well, or "Hello" would still give "Bonjour".
    EXPECT_EQ(tscommon::installed_lang(), code);
    EXPECT_EQ(tscommon::tr("Hello"), "Hello");
    EXPECT_EQ(tscommon::trget("ui")("Hello"), "Hello");
  }
}

TEST_F(TranslationTest, StartUpInstallsTheSettingOrTheSystemLanguage) {
  Path locale = dir / "locale";
  compile(dir, FRENCH_PO, locale / "fr/LC_MESSAGES/core.mo");
  std::vector<std::string> toolkit;
  auto load_toolkit = [&](std::string_view code) { toolkit.emplace_back(code); };

  // With no setting the system language decides, and its region is cut off: "fr_CA" becomes "fr",
  // the name of the catalogue folder.
  EXPECT_EQ(tscommon::install_gettext_trans_under_qt(locale, std::nullopt, "fr_CA", load_toolkit),
            "fr");
  EXPECT_EQ(tscommon::installed_lang(), "fr");
  EXPECT_EQ(tscommon::tr("Hello"), "Bonjour");

  // A Brazilian system without a setting: "pt" has neither a locale nor catalogues.
  EXPECT_EQ(tscommon::install_gettext_trans_under_qt(locale, "", "pt_BR", load_toolkit), "pt");
  EXPECT_EQ(tscommon::tr("Hello"), "Hello");
  // The toolkit's loader is called once per installation with the resolved code, whether or not a
  // catalogue exists for it.
  EXPECT_EQ(toolkit, (std::vector<std::string>{"fr", "pt"}));
  std::setlocale(LC_ALL, "C");
}

TEST_F(TranslationTest, ALanguageCodeCannotReachOutsideTheCatalogueFolder) {
  // The catalogue lies beside the locale folder, just where "../fr" would lead, so "Bonjour" would
  // show that the code had been followed.
  compile(dir, FRENCH_PO, dir / "fr/LC_MESSAGES/core.mo");
  Path locale = dir.create_folder("locale");
  LogCapture log;
  tscommon::install_gettext_trans(locale, "../fr");
  EXPECT_EQ(tscommon::tr("Hello"), "Hello");
  EXPECT_TRUE(log.has("Ignoring the language code"));
  // A domain becomes part of a file name too, so it must not climb out of the folder either.
  EXPECT_EQ(tscommon::trget("../../fr/LC_MESSAGES/core")("Hello"), "Hello");
}

TEST_F(TranslationTest, LookupsRunOnSeveralThreadsAtOnce) {
  Path locale = dir / "locale";
  compile(dir, FRENCH_PO, locale / "fr/LC_MESSAGES/core.mo");
  compile(dir, "msgid \"Hello\"\nmsgstr \"Salut\"\n", locale / "fr/LC_MESSAGES/ui.mo");
  tscommon::install_gettext_trans(locale, "fr");
  // Each thread counts in its own element and the vector is not resized meanwhile, so the counters
  // need no lock. No lookup is made before the threads start, which puts the first use of each
  // domain under contention too.
  std::vector<int> wrong(4, 0);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < wrong.size(); ++t) {
    threads.emplace_back([&wrong, t] {
      for (int i = 0; i < 500; ++i) {
        wrong[t] += tscommon::tr("Hello") != "Bonjour";
        wrong[t] += tscommon::tr("Hello", "ui") != "Salut";
        wrong[t] += tscommon::trget("columns")("Hello") != "Hello";
      }
    });
  }
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

// Little-endian words of a catalogue, patched in place.
void put_word(std::string& bytes, size_t offset, std::uint32_t value) {
  // memcpy avoids an unaligned access. The value is written in the host's byte order, which agrees
  // with the file only on a little-endian machine.
  std::memcpy(bytes.data() + offset, &value, sizeof value);
}
std::uint32_t word(const std::string& bytes, size_t offset) {
  std::uint32_t value;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

// A label for the failure trace and a change made in place to a copy of the good catalogue.
struct Damage {
  const char* what;
  std::function<void(std::string&)> apply;
};

TEST_F(TranslationTest, DamagedCataloguesAnswerTextsUnchanged) {
  Path good = dir / "good.mo";
  compile(dir, FRENCH_PO, good);
  const std::string bytes = read_file(good);
  // The untouched bytes must parse, or the rejections below would prove nothing.
  ASSERT_NO_THROW(MoCatalogue::parse(bytes));
  // Words 12 and 16 of the header hold the offsets of the tables of original and translated
  // strings. A table entry is a length followed by an offset, eight bytes in all, so +8 and +12
  // below are the length and offset of the second entry.
  const std::uint32_t originals = word(bytes, 12);
  const std::uint32_t translations = word(bytes, 16);
  const std::uint32_t size = static_cast<std::uint32_t>(bytes.size());

  // Several rows aim at arithmetic as well as bounds. A table at 0xfffffff0 plus 16 bytes wraps to
  // 0 in 32 bits, and a length of 0xffffffff added to any nonzero offset wraps to just below it,
  // so a check done in 32 bits would let both through.
  const Damage damages[] = {
      {"empty", [](std::string& b) { b.clear(); }},
      {"shorter than the header", [](std::string& b) { b.resize(20); }},
      {"truncated in the strings", [](std::string& b) { b.resize(b.size() / 2 + 30); }},
      {"cut before the last NUL", [](std::string& b) { b.pop_back(); }},
      {"wrong magic", [](std::string& b) { b[0] = 'X'; }},
      {"unknown revision", [](std::string& b) { put_word(b, 4, 2u << 16); }},
      {"huge string count", [](std::string& b) { put_word(b, 8, 0x7fffffff); }},
      {"table past the end", [](std::string& b) { put_word(b, 12, 0xfffffff0); }},
      {"string offset past the end",
       [=](std::string& b) { put_word(b, originals + 12, size + 10); }},
      {"string length past the end",
       [=](std::string& b) { put_word(b, translations + 8, 0xffffffff); }},
      {"string offset at the very end", [=](std::string& b) { put_word(b, originals + 12, size); }},
      {"overlapping strings",
       [=](std::string& b) {
         // Gives the second entry the length and offset of the first, so that both describe the
         // same bytes.
         put_word(b, originals + 8, word(b, originals));
         put_word(b, originals + 12, word(b, originals + 4));
       }},
      {"string inside the table",
       [=](std::string& b) {
         // Three bytes of the table and the zero high byte of a length as their NUL.
         put_word(b, translations + 8, 3);
         // This string lies within the file and ends in a NUL, so only a check against the tables
         // themselves can reject it.
         put_word(b, translations + 12, originals);
       }},
      {"unterminated string",
       [=](std::string& b) {
         // The stored length leaves out the terminating NUL, so offset + length is the NUL's own
         // position.
         std::uint32_t length = word(b, translations + 8);
         std::uint32_t offset = word(b, translations + 12);
         b[offset + length] = 'x';
       }},
  };
  Path locale = dir / "locale";
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.what);
    // Each round starts from the good bytes, so that one damage does not hide behind another.
    std::string damaged = bytes;
    damage.apply(damaged);
    EXPECT_THROW(MoCatalogue::parse(damaged), MoFormatError);
    dir.create_file("locale/xx/LC_MESSAGES/core.mo", damaged);
    // Made anew each round, so an earlier message cannot satisfy the check. parse throws to its
    // caller, while installing the same file turns the failure into this log line. The log is read
    // after the lookup, so it does not matter which of the two steps reads the file.
    LogCapture log;
    tscommon::install_gettext_trans(locale, "xx");
    EXPECT_EQ(tscommon::tr("Hello"), "Hello");
    EXPECT_TRUE(log.has("Ignoring the damaged catalogue")) << ::testing::PrintToString(log.lines());
  }
}

struct LocaleCase {
  const char* code;
  // Absent for codes that have no locale name, such as "en" and a bare "pt".
  std::optional<std::string> name;
};

TEST(LocaleTest, MapsLanguageCodesToLocaleNames) {
  const LocaleCase cases[] = {
      {"de", "de_DE.UTF-8"},    {"pt_BR", "pt_BR.UTF-8"}, {"pl_PL", "pl_PL.UTF-8"},
      {"zh_CN", "zh_CN.UTF-8"}, {"hy", "hy_AM.UTF-8"},    {"vi", "vi_VN.UTF-8"},
      {"en", std::nullopt},     {"pt", std::nullopt},     {"", std::nullopt},
  };
  for (const LocaleCase& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(tscommon::get_locale_name(c.code), c.name);
  }
}

TEST(LocaleTest, AnAbsentLanguageBecomesTheSystemLanguage) {
  // An absent and an empty setting count as the same; a real one wins over the system language.
  EXPECT_EQ(tscommon::effective_language(std::nullopt, "pt_BR"), "pt");
  EXPECT_EQ(tscommon::effective_language("", "pt_BR"), "pt");
  EXPECT_EQ(tscommon::effective_language("de", "pt_BR"), "de");
  // "pt" has no locale name, so nothing is set.
  EXPECT_FALSE(tscommon::set_process_locale("pt"));
}

TEST(LocaleTest, SettingTheProcessLocaleKeepsNumbersPlainOrLogsTheFailure) {
  LogCapture log;
  // The German locale may not be installed on the machine, so either outcome passes as long as it
  // is reported consistently.
  bool set = tscommon::set_process_locale("de");
  if (set) {
    // Numbers stay in the "C" format: under German rules printf would write 1.5 as "1,5" and
    // strtod would stop at the point.
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    EXPECT_STREQ(std::setlocale(LC_MESSAGES, nullptr), "de_DE.UTF-8");
  } else {
    EXPECT_TRUE(log.has("Couldn't set locale de_DE.UTF-8"));
  }
  std::setlocale(LC_ALL, "C");
}

} // namespace
