#pragma once
// The shape every host command's handler shares: a body that settles with a JSON value or
// the message text it rejects with. Its arguments are declared in commands.json.

#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/result.hpp"

namespace tarnwick {

using Json = nlohmann::json;

// A command's outcome: the JSON value it settles with, or the message shown to the user.
using CommandResult = Result<Json>;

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
