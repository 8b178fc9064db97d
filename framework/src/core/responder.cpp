#include <casement/command.hpp>

#include <atomic>

namespace casement {

struct Responder::State {
  Sink sink;
  std::string unanswered;
  std::atomic<bool> answered = false;

  ~State() {
    if (!unanswered.empty()) answer(false, std::move(unanswered));
  }

  void answer(bool ok, nlohmann::ordered_json value) {
    if (answered.exchange(true)) return;
    // The sink goes with its answer: what it holds is not kept for as long
    // as copies of the responder live.
    Sink once = std::move(sink);
    sink = nullptr;
    if (once) once(ok, std::move(value));
  }
};

Responder::Responder(Sink sink, std::string unanswered) : state_(std::make_shared<State>()) {
  state_->sink = std::move(sink);
  state_->unanswered = std::move(unanswered);
}

void Responder::resolve(nlohmann::json value) { state_->answer(true, nlohmann::ordered_json(value)); }

void Responder::resolve_ordered(nlohmann::ordered_json value) { state_->answer(true, std::move(value)); }

void Responder::reject(std::string message) { state_->answer(false, std::move(message)); }

}  // namespace casement
