/*
 * Builds the outcomes of a start and turns a hand-over into JSON text and back. Each factory sets
 * only the fields its outcome uses and leaves the others at their defaults.
 */
#include "platform/single_instance.hpp"

#include <nlohmann/json.hpp>

namespace tarnwick::platform {

SingleInstanceResult SingleInstanceResult::primary(std::unique_ptr<SingleInstanceLock> lock,
                                                   bool took_over) {
  SingleInstanceResult r;
  r.kind = Kind::Primary;
  r.lock = std::move(lock);
  r.took_over = took_over;
  return r;
}

SingleInstanceResult SingleInstanceResult::handed_over() {
  SingleInstanceResult r;
  r.kind = Kind::HandedOver;
  return r;
}

SingleInstanceResult SingleInstanceResult::unanswered(std::string how) {
  SingleInstanceResult r;
  r.kind = Kind::Unanswered;
  r.error = std::move(how);
  return r;
}

SingleInstanceResult SingleInstanceResult::failed(std::string why) {
  SingleInstanceResult r;
  r.kind = Kind::Failed;
  r.error = std::move(why);
  return r;
}

std::string handover_message(const Handover& handover) {
  const nlohmann::json message{{"argv", handover.argv}, {"cwd", handover.cwd}};
  // An indent of -1 keeps the message on one line. The replace handler is needed because the
  // default one throws on invalid UTF-8.
  return message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<Handover> parse_handover_message(std::string_view text) {
  // With exceptions off, malformed text yields a discarded value, which is not an object and so
  // fails the next check.
  const auto message = nlohmann::json::parse(text, nullptr, false);
  if (!message.is_object() || !message.contains("argv") || !message["argv"].is_array() ||
      !message.contains("cwd") || !message["cwd"].is_string())
    return std::nullopt;
  Handover handover;
  for (const auto& arg : message["argv"]) {
    // One argument that is not a string rejects the whole message, so no shortened command line is
    // returned.
    if (!arg.is_string()) return std::nullopt;
    handover.argv.push_back(arg.get<std::string>());
  }
  handover.cwd = message["cwd"].get<std::string>();
  return handover;
}

}  // namespace tarnwick::platform
