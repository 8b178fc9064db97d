#include "open_external.hpp"

#include <casement/url/system_handoff.hpp>
#include <opener/opener.hpp>

namespace velto {

void open_external_url(const casement::AppHandle& app, const OpenExternalUrlArgs& args, casement::Responder responder) {
  auto target = casement::url::url_for_system(args.url);
  if (!target) return responder.reject("open_external_url: " + target.error().message);
  casement::opener::open_url(app, std::move(target).value(),
                             [responder](casement::Result<void> opened) mutable { responder.settle(opened); });
}

}  // namespace velto
