#include "open_external.hpp"

#include <opener/opener.hpp>

namespace velto {

void open_external_url(const casement::AppHandle& app, const OpenExternalUrlArgs& args, casement::Responder responder) {
  casement::opener::open_url(app, args.url,
                             [responder](casement::Result<void> opened) mutable { responder.settle(opened); });
}

}  // namespace velto
