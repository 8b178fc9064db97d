/*
 * Maps the reason for a request, and where the focus is, to one of two steps.
 */
#include "present_policy.hpp"

namespace casement::detail {

PresentStep decide_present(PresentReason reason, bool window_active, bool another_program_active) {
  switch (reason) {
    case PresentReason::user_action:
      return PresentStep::bring_forward;
    case PresentReason::page_request:
      if (window_active || !another_program_active) return PresentStep::bring_forward;
      return PresentStep::ask_for_attention;
  }
  // A reason not listed above gets the step that leaves the focus alone.
  return PresentStep::ask_for_attention;
}

}  // namespace casement::detail
