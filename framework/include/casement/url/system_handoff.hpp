#pragma once
// The one rule for URLs that web content may have the system open: web,
// mail and phone addresses (http, https, mailto, tel). Every path that hands
// a page's URL to the system's default handler asks this rule first; any
// other scheme (file, smb, ftp, a program's own scheme, ...) is dropped.

#include <casement/result.hpp>
#include <casement/url/url.hpp>

#include <string_view>

namespace casement::url {

// Whether the system may be handed `url`.
bool may_hand_to_system(const Url& url);

// `text` as the URL to hand to the system (its serialization is what is
// handed over), or an error that names what is wrong: "the URL is not
// valid", or "the scheme \"smb\" is not opened outside; only http, https,
// mailto and tel are".
casement::Result<Url> url_for_system(std::string_view text);

}  // namespace casement::url
