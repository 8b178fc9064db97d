/*
 * Turns spell checking on in the shared web context, with languages worked out from the locale
 * variables; a static flag makes later calls do nothing.
 */
#include "web/spell_checking.hpp"

#include "core/extras/spelling_languages.hpp"
#include "web/web_context.hpp"

#include <webkit2/webkit2.h>

#include <cstdlib>
#include <vector>

namespace casement::linux_backend {

namespace {

std::string_view variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

void enable_spell_checking() {
  static bool enabled = false;
  if (enabled) return;
  enabled = true;
  auto languages = detail::spelling_languages(
      {variable("LANGUAGE"), variable("LC_ALL"), variable("LC_MESSAGES"), variable("LANG")});
  // Pointers into the strings of `languages`, which must stay alive and unchanged until the call
  // below; the null ends the array.
  std::vector<const gchar*> names;
  for (const auto& language : languages) names.push_back(language.c_str());
  names.push_back(nullptr);
  WebKitWebContext* context = web_context();
  webkit_web_context_set_spell_checking_enabled(context, TRUE);
  webkit_web_context_set_spell_checking_languages(context, names.data());
}

}  // namespace casement::linux_backend
