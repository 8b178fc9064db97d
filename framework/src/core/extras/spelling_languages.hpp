#pragma once
// The languages to check spelling in, from the locale's variables as a
// program reads them: LANGUAGE (a list by priority), then LC_ALL,
// LC_MESSAGES and LANG, whichever is set first.

#include <string>
#include <string_view>
#include <vector>

namespace casement::detail {

struct LocaleVariables {
  std::string_view language;
  std::string_view lc_all;
  std::string_view lc_messages;
  std::string_view lang;
};

// Dictionary names such as "de_DE", in order, without repeats: codeset and
// modifier dropped ("de_DE.UTF-8@euro" is "de_DE"), "C" and "POSIX"
// skipped. "en_US" when the locale names no language.
std::vector<std::string> spelling_languages(const LocaleVariables& locale);

}  // namespace casement::detail
