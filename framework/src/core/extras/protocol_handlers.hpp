#pragma once
// Pages' own handlers of URL schemes (navigator.registerProtocolHandler),
// which the engine does not keep: the rules a browser applies to a
// registration, the record kept in the settings file, and the address a
// handed-over link opens.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace casement::detail {

// Who may register: documents of `origin` only, for these schemes only.
struct HandlerRules {
  std::string origin;  // "https://mail.example.com"
  std::span<const std::string> schemes;
};

// A registration a browser would take: the scheme in lower case and the
// handler's address made absolute against the document's.
struct HandlerRegistration {
  std::string scheme;
  std::string url_template;
};

// A refusal as the page sees it: the DOMException's name and its message.
struct HandlerRefusal {
  std::string exception;
  std::string message;
};

// The checks of the web's registerProtocolHandler for a call from the
// document at `document_url` whose origin the engine computed as
// `document_origin` ("null" when opaque), then the application's rules.
std::variant<HandlerRegistration, HandlerRefusal> normalize_protocol_handler(std::string_view scheme,
                                                                             std::string_view url,
                                                                             std::string_view document_url,
                                                                             std::string_view document_origin,
                                                                             const HandlerRules& rules);

// The settings file's key: {"protocol-handlers": {"mailto": "https://…%s…"}}.
inline constexpr std::string_view protocol_handlers_key = "protocol-handlers";

// The template kept for `scheme`; none when missing or damaged.
std::optional<std::string> read_protocol_handler(std::string_view settings, std::string_view scheme);

// `settings` with the template of `scheme` set (or removed when none); other
// keys stay, a damaged text is replaced.
std::string with_protocol_handler(std::string_view settings, std::string_view scheme,
                                  const std::optional<std::string>& url_template);

// A mail link without the fields that would name files to attach
// ("attach", "attachment", "attachments", in any case or encoding); other
// links as they are.
std::string without_attachments(std::string_view link);

// The handler's address for `link`: the template's first "%s" replaced by
// the whole link, percent-encoded (only A-Z a-z 0-9 - . _ ~ stay).
std::string handler_target(std::string_view url_template, std::string_view link);

}  // namespace casement::detail
