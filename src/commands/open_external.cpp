/*
 * Starts the opening and answers later: the callback owns a copy of the responder, while a refusal
 * at hand-over is rejected at once.
 */
#include "open_external.hpp"

#include "lib/navigation.hpp"

namespace velto {

void open_external_url(const casement::AppHandle& app, const OpenExternalUrlArgs& args, casement::Responder responder) {
  auto handed = open_outside(app, args.url,
                             [responder](casement::Result<void> opened) mutable { responder.settle(opened); });
  if (!handed) responder.reject("open_external_url: " + handed.error().message);
}

}  // namespace velto
