#pragma once

#include "args.hpp"

#include <casement/app.hpp>
#include <casement/command.hpp>

namespace velto {

// "open_external_url": hands the URL to the system's default handler for its
// scheme when the system may be handed it (web, mail and phone addresses);
// any other text is refused with a text naming its scheme, and nothing is
// opened. Answers null, or the opener's error text, when the opener reports
// back.
void open_external_url(const casement::AppHandle& app, const OpenExternalUrlArgs& args, casement::Responder responder);

}  // namespace velto
