/*
 * Translates texts through whichever functions are currently installed and does the installing.
 * The shared state is a single pointer to an unchanging set of function, getter and language:
 * installers build a new set and swap the pointer under a mutex, while tr and trget copy the
 * pointer and call through it after the mutex is released. The gettext installation backs both
 * functions with one cache that reads a domain's .mo file when that domain is first asked for. At
 * start-up the language is chosen first, because the process locale, the toolkit's texts and the
 * catalogues are all set from it.
 */
#include "tscommon/translation.h"

#include "tscommon/log.h"
#include "tscommon/mo_catalogue.h"
#include "tscommon/platform.h"

#include <algorithm>
#include <clocale>
#include <map>
#include <memory>
#include <mutex>

namespace tscommon {

namespace {

// What installation put in place. Replaced whole, never changed, so that a lookup that took a
// reference keeps a consistent set while another installation happens.
struct Installed {
  // Null means that tr hands its text back unchanged.
  std::shared_ptr<const TranslationFunction> function;
  // Null means that trget builds a function that goes through tr.
  std::shared_ptr<const FunctionGetter> getter;
  std::optional<std::string> lang;
};

// Guards the pointer below, not the set it points to; that set needs no lock because it is const.
std::mutex installed_mutex;
std::shared_ptr<const Installed> installed_state = std::make_shared<Installed>();

// Returns a copy of the pointer, so the caller's set stays alive even if replace swaps in another
// one meanwhile.
std::shared_ptr<const Installed> current() {
  std::lock_guard lock(installed_mutex);
  return installed_state;
}

// The new set is allocated before the lock is taken, so a failed allocation leaves the installed
// one in place.
void replace(Installed next) {
  auto state = std::make_shared<const Installed>(std::move(next));
  std::lock_guard lock(installed_mutex);
  installed_state = std::move(state);
}

struct LocaleEntry {
  std::string_view code;
  // Empty when there is no name to use on Windows; get_locale_name then answers absent.
  std::string_view windows;
  std::string_view other;
};

// Codes are matched whole: "pt_BR" has an entry, "pt" has none.
constexpr LocaleEntry LOCALES[] = {
    {"cs", "czy", "cs_CZ"},    {"de", "deu", "de_DE"}, {"el", "grc", "el_GR"},
    {"es", "esn", "es_ES"},    {"fr", "fra", "fr_FR"}, {"it", "ita", "it_IT"},
    {"ko", "korean", "ko_KR"}, {"nl", "nld", "nl_NL"}, {"pl_PL", "polish_poland", "pl_PL"},
    {"pt_BR", "ptb", "pt_BR"}, {"ru", "rus", "ru_RU"}, {"zh_CN", "chs", "zh_CN"},
    {"hy", "", "hy_AM"},       {"uk", "", "uk_UA"},    {"vi", "", "vi_VN"},
};

// Language codes and domains become file-name components; anything that could climb out of the
// catalogue folder or name another file is refused.
bool is_plain_name(std::string_view name) {
  // The ranges are spelled out so that the answer does not depend on the process locale, which
  // set_process_locale changes.
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '@';
  });
}

// The catalogues of one language, read on first use of each domain and kept.
class Catalogues {
public:
  // The code becomes a folder name unchecked here; install_gettext_trans runs is_plain_name on it
  // before constructing this.
  Catalogues(Path folder, std::string code) : folder_(std::move(folder)), code_(std::move(code)) {}

  // Null when the domain has no usable catalogue.
  std::shared_ptr<const MoCatalogue> get(std::string_view domain) {
    // Held during the file read as well, so two threads asking for a new domain read it once and
    // the second waits.
    std::lock_guard lock(mutex_);
    auto it = loaded_.find(domain);
    if (it != loaded_.end())
      return it->second;
    std::shared_ptr<const MoCatalogue> catalogue = load(domain);
    // A null result is stored too, so a missing or refused domain is tried, and its warning
    // logged, once per installation.
    loaded_.emplace(std::string(domain), catalogue);
    return catalogue;
  }

private:
  // Uses just the two const members, so it does not depend on the mutex that get holds.
  std::shared_ptr<const MoCatalogue> load(std::string_view domain) const {
    if (!is_plain_name(domain)) {
      log::warning("Ignoring the translation domain \"%.*s\"", static_cast<int>(domain.size()),
                   domain.data());
      return nullptr;
    }
    // For code "de" and domain "core" this is folder/de/LC_MESSAGES/core.mo.
    Path file =
        folder_ / Path(std::vector<std::string>{code_, "LC_MESSAGES", std::string(domain) + ".mo"});
    std::optional<MoCatalogue> catalogue = MoCatalogue::load(file);
    if (!catalogue)
      return nullptr;
    return std::make_shared<const MoCatalogue>(std::move(*catalogue));
  }

  const Path folder_;
  const std::string code_;
  std::mutex mutex_;
  // std::less<> lets get search with a string_view without building a string first.
  std::map<std::string, std::shared_ptr<const MoCatalogue>, std::less<>> loaded_;
};

DomainFunction unchanged() {
  return [](std::string_view text) { return std::string(text); };
}

} // namespace

std::string tr(std::string_view text, std::optional<std::string_view> context) {
  std::shared_ptr<const Installed> state = current();
  if (!state->function)
    return std::string(text);
  // Runs without the mutex, so a slow catalogue read does not block other lookups of the installed
  // state.
  return (*state->function)(text, context);
}

DomainFunction trget(std::string_view domain) {
  // The fallback asks tr on each call and so follows later installations, whereas a function from
  // the getter stays as the getter made it. The domain is copied because the returned function may
  // outlive the caller's view.
  std::shared_ptr<const Installed> state = current();
  if (!state->getter)
    return [domain = std::string(domain)](std::string_view text) { return tr(text, domain); };
  return (*state->getter)(domain);
}

void set_tr(TranslationFunction function, FunctionGetter getter) {
  // Starts from the installed set so that the language, and the getter when none is given, carry
  // over. Reading and replacing lock separately, so installations must not overlap.
  Installed next = *current();
  // An empty function is stored as null, the state tr tests for; calling an empty std::function
  // would throw.
  next.function =
      function ? std::make_shared<const TranslationFunction>(std::move(function)) : nullptr;
  if (getter)
    next.getter = std::make_shared<const FunctionGetter>(std::move(getter));
  replace(std::move(next));
}

void clear_tr() {
  replace(Installed{});
}

std::optional<std::string> get_locale_name(std::string_view code) {
  auto entry = std::find_if(std::begin(LOCALES), std::end(LOCALES),
                            [code](const LocaleEntry& e) { return e.code == code; });
  if (entry == std::end(LOCALES))
    return std::nullopt;
  if (ISWINDOWS) {
    if (entry->windows.empty())
      return std::nullopt;
    return std::string(entry->windows);
  }
  // Without the Linux suffix, "de" gives plain "de_DE".
  std::string name(entry->other);
  if (ISLINUX)
    name += ".UTF-8";
  return name;
}

std::string effective_language(std::optional<std::string_view> code,
                               std::string_view system_locale_name) {
  if (code && !code->empty())
    return std::string(*code);
  // An empty system name gives an empty code, which install_gettext_trans turns into untranslated
  // texts.
  return std::string(system_locale_name.substr(0, 2));
}

bool set_process_locale(std::string_view code) {
  std::optional<std::string> name = get_locale_name(code);
  if (!name)
    return false;
  // A null answer means the locale was left as it was. LC_ALL includes LC_NUMERIC, so the reset to
  // "C" has to follow this call.
  if (!std::setlocale(LC_ALL, name->c_str())) {
    log::warning("Couldn't set locale %s", name->c_str());
    return false;
  }
  // Numbers written to files and read back with the C library must not change with the
  // language: a decimal comma would make another language's files unreadable.
  std::setlocale(LC_NUMERIC, "C");
  return true;
}

void install_gettext_trans(const Path& folder, std::string_view code) {
  Installed next;
  // Recorded before the check, so installed_lang also reports a code that is refused below.
  next.lang = std::string(code);
  if (!is_plain_name(code)) {
    if (!code.empty())
      log::warning("Ignoring the language code \"%.*s\"", static_cast<int>(code.size()),
                   code.data());
    next.function = std::make_shared<const TranslationFunction>(
        [](std::string_view text, std::optional<std::string_view>) { return std::string(text); });
    next.getter =
        std::make_shared<const FunctionGetter>([](std::string_view) { return unchanged(); });
    replace(std::move(next));
    return;
  }
  // Shared by both functions below, so a domain read through one is ready for the other; it lives
  // as long as either does.
  auto catalogues = std::make_shared<Catalogues>(folder, std::string(code));
  next.function = std::make_shared<const TranslationFunction>(
      [catalogues](std::string_view text, std::optional<std::string_view> context) {
        std::shared_ptr<const MoCatalogue> catalogue = catalogues->get(context.value_or("core"));
        return catalogue ? catalogue->translate(text) : std::string(text);
      });
  next.getter = std::make_shared<const FunctionGetter>(
      [catalogues](std::string_view domain) -> DomainFunction {
        // Looked up once here, so the returned function translates without the cache's lock and
        // keeps its catalogue after another installation.
        std::shared_ptr<const MoCatalogue> catalogue = catalogues->get(domain);
        if (!catalogue)
          return unchanged();
        return [catalogue](std::string_view text) { return catalogue->translate(text); };
      });
  replace(std::move(next));
}

std::string install_gettext_trans_under_qt(const Path& folder, std::optional<std::string_view> code,
                                           std::string_view system_locale_name,
                                           const ToolkitCatalogueLoader& load_toolkit_catalogues) {
  const std::string language = effective_language(code, system_locale_name);
  // The result is dropped on purpose: codes without a locale name, such as "en", answer false and
  // still get their catalogues.
  set_process_locale(language);
  if (load_toolkit_catalogues)
    load_toolkit_catalogues(language);
  install_gettext_trans(folder, language);
  return language;
}

std::optional<std::string> installed_lang() {
  return current()->lang;
}

} // namespace tscommon
