#pragma once

#include "args.hpp"

#include <casement/app.hpp>
#include <casement/command.hpp>

namespace velto {

// "open_external_url": hands the text, unchanged and unchecked, to the
// system's default handler for its scheme. Answers null, or the opener's
// error text, when the opener reports back.
void open_external_url(const casement::AppHandle& app, const OpenExternalUrlArgs& args, casement::Responder responder);

}  // namespace velto
