// The command channel as the page (or anything that got into the web view) can speak on it:
// the sender's address and the message text both come from the input. Checks that every
// message from outside the internal origin goes unanswered, that every answer is one JSON
// reply carrying the request's id, and that no command outside the permission set runs.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "bridge/command_registry.hpp"
#include "bridge/dispatcher.hpp"
#include "platform/external_url.hpp"
#include "platform/origin.hpp"
#include "bridge/permissions.hpp"

using namespace tarnwick;

namespace {

constexpr const char* kOrigin = "tarnwick-app://main";

std::vector<std::string> g_sent;
std::set<std::string> g_ran;

CommandSpec echo(std::string name) {
  CommandSpec spec;
  spec.name = name;
  // Main: runs inline through post_to_main below, so each input settles before the next.
  spec.thread = CommandThread::Main;
  spec.run = [name](const Json& a) {
    g_ran.insert(name);
    if (name == "shell_open") {
      if (auto allowed = check_shell_open_url(a.at("url").get<std::string>()); !allowed)
        return CommandResult::fail(allowed.error());
    }
    return CommandResult::ok(a);
  };
  return spec;
}

// The host's declared commands, plus one the permission set leaves out, each answered by an echo.
const Contract& contract() {
  static const Contract declared = [] {
    Contract c = host_contract();
    c.push_back({"process_exit", "process", {}});
    return c;
  }();
  return declared;
}

const CommandRegistry& registry() {
  static CommandRegistry r = [] {
    CommandRegistry reg(contract());
    for (const auto& command : contract()) reg.add(echo(command.name));
    return reg;
  }();
  return r;
}

Dispatcher& dispatcher() {
  static Dispatcher* d = [] {
    auto* made = new Dispatcher(registry(), launcher_permissions(), kOrigin,
                                [](std::function<void()> task) { task(); });
    made->attach_page([](const std::string& text) { g_sent.push_back(text); });
    return made;
  }();
  return *d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Input: first byte picks the sender, then "<url>\n<message>" when it asks for an own URL.
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  platform::PageMessage message;
  message.from_main_frame = (mode & 1) == 0;
  if (mode & 2) {
    auto cut = rest.find('\n');
    message.sender_url = rest.substr(0, cut);
    message.text = cut == std::string::npos ? "" : rest.substr(cut + 1);
  } else {
    message.sender_url = "tarnwick-app://main/index.html";
    message.text = rest;
  }

  g_sent.clear();
  g_ran.clear();
  dispatcher().on_page_message(message);

  const bool trusted = message.from_main_frame && is_internal_document(message.sender_url, kOrigin);
  if (!trusted && (!g_sent.empty() || !g_ran.empty())) std::abort();
  if (g_sent.size() > 1) std::abort();
  if (g_ran.count("process_exit")) std::abort();
  for (const auto& name : g_ran)
    if (!launcher_permissions().allows(name)) std::abort();
  for (const auto& text : g_sent) {
    Json reply = Json::parse(text, nullptr, false);
    if (!reply.is_object() || !reply.contains("id") || !reply.contains("ok")) std::abort();
    // Host messages are evaluated as script literals: ASCII only.
    for (unsigned char c : text)
      if (c >= 0x80) std::abort();
  }
  return 0;
}
