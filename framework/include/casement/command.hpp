#pragma once
// Page-to-native command calls.

#include <casement/result.hpp>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <variant>

namespace casement {

class AppHandle;

// Where the calling page comes from: the application's local origin, or a
// remote page known by its full URL. Established by the native side, never
// taken from the page.
struct LocalPage {};
struct RemotePage {
  std::string url;
};
using PageContext = std::variant<LocalPage, RemotePage>;

// Answers a call exactly once; later answers are ignored. A call whose last
// responder goes away unanswered is rejected with `unanswered`, when given,
// so that no page waits for ever.
class Responder {
 public:
  // The answer's value; its object keys go to the page in the order it holds them.
  using Sink = std::function<void(bool ok, nlohmann::ordered_json value)>;
  explicit Responder(Sink sink, std::string unanswered = {});

  void resolve(nlohmann::json value);
  // For an answer whose object keys must reach the page in a given order.
  void resolve_ordered(nlohmann::ordered_json value);
  void reject(std::string message);

  // The one way to answer from an outcome: a failure is rejected with its
  // message; a success resolves with null, or with the value.
  void settle(const Result<void>& outcome) {
    if (outcome) {
      resolve(nullptr);
    } else {
      reject(outcome.error().message);
    }
  }
  template <class T>
  void settle(Result<T> outcome) {
    if (outcome) {
      resolve(std::move(outcome).value());
    } else {
      reject(outcome.error().message);
    }
  }

 private:
  struct State;
  std::shared_ptr<State> state_;
};

struct CommandCall {
  std::string name;
  nlohmann::json args = nlohmann::json::object();
  std::string window_label;
  PageContext page;
  Responder responder;
};

// The application's command handler, given the running application. Returns
// whether it took the call; a call not taken is refused with
// "Command <name> not found".
using CommandHandler = std::function<bool(AppHandle&, CommandCall&)>;

}  // namespace casement
