#pragma once
// The shape every host command shares: named, typed arguments checked before it runs,
// and a result that is either a JSON value or the message text it rejects with.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace tarnwick {

using Json = nlohmann::json;

// JSON type an argument must have; checked by the dispatcher before the command runs.
enum class ArgType { String, StringArray, Boolean, Number, Object, Any };

struct ArgSpec {
  std::string name;
  ArgType type;
  bool optional = false;
};

// A command's outcome. Rejections carry a JSON value; the program's own commands
// reject only with a string (the message shown to the user).
class CommandResult {
 public:
  static CommandResult ok(Json value = nullptr) { return CommandResult(true, std::move(value)); }
  static CommandResult error(std::string message) {
    return CommandResult(false, Json(std::move(message)));
  }

  bool is_ok() const { return ok_; }
  const Json& value() const { return payload_; }  // the value, or the rejection
  std::string error_message() const {
    return payload_.is_string() ? payload_.get<std::string>() : payload_.dump();
  }

 private:
  CommandResult(bool ok, Json payload) : ok_(ok), payload_(std::move(payload)) {}
  bool ok_;
  Json payload_;
};

// Where a command's body runs. The window keeps painting whatever a command does.
enum class CommandThread {
  Main,         // quick work that must touch the window (minimise, drag)
  GameWorker,   // the game commands: one at a time, in arrival order, on one worker
  StoreWorker,  // the settings store: one at a time, in arrival order, so the file ends
                // with the state after the last change
  Background,   // anything else that may block (files, dialogs, network): a worker pool
};

// Called when a command settles; may be called from any thread.
using Reply = std::function<void(CommandResult)>;

struct CommandSpec {
  std::string name;
  std::vector<ArgSpec> args;
  CommandThread thread = CommandThread::Background;
  // Synchronous body: returns the outcome. Used unless run_async is set.
  std::function<CommandResult(const Json& args)> run;
  // Asynchronous body for commands that settle later (a dialog, a download).
  std::function<void(const Json& args, Reply reply)> run_async;
};

// Host-to-page events ({event, payload}). Safe to call from any thread: the
// implementation hands the emission to the main loop.
class EventSink {
 public:
  virtual ~EventSink() = default;
  virtual void emit(std::string_view event, Json payload) = 0;
};

}  // namespace tarnwick
