#pragma once
// The one rule for URLs that web content may have the system open: web,
// mail and phone addresses (http, https, mailto, tel). Every path that hands
// a page's URL to the system's default handler asks this rule first; any
// other scheme (file, smb, ftp, a program's own scheme, ...) is dropped.

#include <casement/result.hpp>
#include <casement/url/url.hpp>

#include <string>
#include <string_view>

namespace casement::url {

// Whether the system may be handed `url`.
bool may_hand_to_system(const Url& url);

// The text to hand to the system for `text`, or an error that names what is
// wrong: "the URL is not valid", or "the scheme \"smb\" is not opened
// outside; only http, https, mailto and tel are".
//
// The text goes over unchanged when the system cannot read it otherwise than
// the rule did: it starts with the scheme that was checked and holds no
// control character (which URL parsers drop or trim, so that "ht\ttps:" is
// "https:" to one reader and no URL to another). Otherwise the URL as parsed
// is handed over.
casement::Result<std::string> url_for_system(std::string_view text);

}  // namespace casement::url
