#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "tscommon/path.h"

// Every text shown to the user goes through tr, by domain: "core" (the default), "columns", "ui"
// and "qtlib". Log lines are not translated.
//
// Installation happens at start-up, before other threads exist; lookups may then run on any
// thread at once (progress texts are built on the job thread).
namespace tscommon {

// (text, context) -> translated text; the context names the domain.
using TranslationFunction =
    std::function<std::string(std::string_view text, std::optional<std::string_view> context)>;
// text -> translated text in one domain.
using DomainFunction = std::function<std::string(std::string_view text)>;
// domain -> its translation function.
using FunctionGetter = std::function<DomainFunction(std::string_view domain)>;

// The installed function's translation of `text`; `text` unchanged before installation.
std::string tr(std::string_view text, std::optional<std::string_view> context = std::nullopt);

// The installed getter's function for `domain`; before one is installed, a function that asks
// tr with the domain as context.
DomainFunction trget(std::string_view domain);

// Installs the translation function and, when given, the function getter (an empty getter
// leaves the installed one in place).
void set_tr(TranslationFunction function, FunctionGetter getter = nullptr);

// Removes the installed functions and language, as before any installation. For tests.
void clear_tr();

// The locale name for a language code ("de" -> "de_DE.UTF-8" on Linux); absent for a code
// without one ("en" among them).
std::optional<std::string> get_locale_name(std::string_view code);

// The language to install: `code` when given and not empty, else the first two letters of the
// system locale's name ("pt_BR" -> "pt").
std::string effective_language(std::optional<std::string_view> code,
                               std::string_view system_locale_name);

// Sets the process locale (all categories) to the locale of `code`. Answers false, after
// logging "Couldn't set locale NAME", when the system refuses it; a code without a locale name
// changes nothing and answers false.
bool set_process_locale(std::string_view code);

// Installs translations from the compiled catalogues `folder/CODE/LC_MESSAGES/DOMAIN.mo` and
// records `code` as installed_lang. With an empty code every domain answers its texts unchanged;
// so does a domain whose catalogue is missing or damaged. Without a context, tr translates in
// "core".
void install_gettext_trans(const Path& folder, std::string_view code);

// Installs the toolkit's own translated texts for a language code (the front-end's Qt catalogues
// "qt_CODE"); a missing catalogue leaves them untranslated and is no error.
using ToolkitCatalogueLoader = std::function<void(std::string_view code)>;

// The installation at start-up, before any text is translated: an absent or empty `code` becomes
// the system language (effective_language), the process locale follows it (a refusal is logged
// and start-up goes on), `load_toolkit_catalogues` installs the toolkit's texts, then
// install_gettext_trans installs ours from `folder`. Answers the code installed.
std::string install_gettext_trans_under_qt(const Path& folder, std::optional<std::string_view> code,
                                           std::string_view system_locale_name,
                                           const ToolkitCatalogueLoader& load_toolkit_catalogues);

// The language code last installed by install_gettext_trans; absent before.
std::optional<std::string> installed_lang();

// Mark a text that is kept aside and translated where it is shown, so that the extraction of the
// catalogue templates finds it: tr_noop in "core", trc_noop in the named domain. Both answer the
// text itself.
constexpr const char* tr_noop(const char* text) {
  return text;
}
constexpr const char* trc_noop(const char* /*domain*/, const char* text) {
  return text;
}

} // namespace tscommon
