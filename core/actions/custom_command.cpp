/*
 * Turns the user's command template into an argument list. The template is split into words first
 * and the placeholders are filled in afterwards, so blanks or quotes in a path cannot change the
 * number of arguments.
 */
#include "core/actions/custom_command.h"

namespace core {
namespace {

std::vector<std::string> split_words(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false;
  bool quoted = false;
  for (char c : text) {
    if (c == '"') {
      quoted = !quoted;
      // A quote alone starts a word, so "" yields an empty argument, while a run of blanks yields
      // none.
      in_word = true;
    } else if (c == ' ' && !quoted) {
      if (in_word)
        words.push_back(std::move(word));
      word.clear();
      in_word = false;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (in_word)
    words.push_back(std::move(word));
  return words;
}

std::string substitute(std::string_view word, std::string_view selected,
                       std::string_view reference) {
  std::string out;
  for (std::size_t i = 0; i < word.size(); ++i) {
    // A "%" before any other character, or at the end, is copied as it stands.
    if (word[i] == '%' && i + 1 < word.size() && (word[i + 1] == 'd' || word[i + 1] == 'r')) {
      out += word[i + 1] == 'd' ? selected : reference;
      ++i;
    } else {
      out += word[i];
    }
  }
  return out;
}

} // namespace

CustomCommand prepare_custom_command(std::string_view command_template, std::string_view selected,
                                     std::string_view reference) {
  CustomCommand command;
  for (const std::string& word : split_words(command_template))
    command.arguments.push_back(substitute(word, selected, reference));
  // With "/opt/my tool/run" in quotes the command starts in /opt/my tool; a quoted bare name such
  // as "diff" has no folder to give.
  if (!command.arguments.empty() && command_template.starts_with('"') &&
      command.arguments.front().find('/') != std::string::npos)
    command.working_folder = tscommon::Path(command.arguments.front()).parent();
  return command;
}

} // namespace core
