#pragma once
// The host side of the command channel: checks who speaks, what they may ask and with
// which arguments, runs the command on its thread and sends the reply back on the main
// thread. Host events leave through the same door.

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bridge/command.hpp"
#include "bridge/command_registry.hpp"
#include "bridge/permissions.hpp"
#include "bridge/workers.hpp"
#include "platform/window.hpp"

namespace tarnwick {

// Runs a task on the main thread, in posting order; safe from any thread.
using PostToMain = std::function<void(std::function<void()>)>;

class Dispatcher final : public EventSink {
 public:
  Dispatcher(const CommandRegistry& registry, const PermissionSet& permissions,
             std::string internal_origin, PostToMain post_to_main);
  // Finishes the commands already started, then joins the workers.
  ~Dispatcher() override;

  // Where host messages (JSON texts) go; main thread. What is sent while no page is
  // attached is dropped: nobody is there to hear it (a start's own deep link, a reply
  // after the window closed).
  void attach_page(std::function<void(const std::string&)> page);
  void detach_page();

  // A message from the page; main thread. Messages from any other document than the
  // main frame of the internal origin are dropped without an answer.
  void on_page_message(const platform::PageMessage& message);

  // Any thread.
  void emit(std::string_view event, Json payload) override;

  // The window has closed: drops the queued commands and waits until `deadline` for the
  // running ones. False when some still run (see WorkerPool::stop). Main thread.
  bool stop(std::chrono::steady_clock::time_point deadline);

 private:
  void send(const Json& message);  // any thread
  void run(const CommandSpec& spec, Json args, Reply reply);

  const CommandRegistry& registry_;
  const PermissionSet& permissions_;
  std::string origin_;
  PostToMain post_to_main_;
  std::shared_ptr<std::function<void(const std::string&)>> page_;  // main thread only
  std::atomic<bool> page_attached_{false};                         // read from any thread
  WorkerPool game_worker_{1};
  WorkerPool store_worker_{1};
  WorkerPool background_{4};
};

// The JSON text of a host message, ASCII only so it can be evaluated as a script literal.
std::string host_message_text(const Json& message);

}  // namespace tarnwick
