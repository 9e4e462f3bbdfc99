/*
 * Builds CommandSpecs whose bodies turn a page's request into a call on the window, the folder
 * picker, the system's link handler or the process restart, and the outcome into a CommandResult.
 * Bodies that need host state capture their own copy of HostServices, and those that touch the
 * window ask services.window() again at each run, because the window can be gone by then. Two
 * paths lead to platform::shell_open, each with its own check in front: open_external and
 * open_new_window_link.
 */
#include "host_commands/host_commands.hpp"

#include "platform/external_url.hpp"
#include "platform/identity.hpp"
#include "platform/folder_picker.hpp"
#include "platform/process_restart.hpp"
#include "platform/shell_open.hpp"

namespace tarnwick {

namespace {

CommandSpec on_window(const HostServices& services, std::string name,
                      void (platform::Window::*action)()) {
  CommandSpec spec;
  spec.name = std::move(name);
  spec.thread = CommandThread::Main;
  spec.run = [services, action](const Json&) {
    // Without a window the action is skipped and the command still succeeds with null, so a
    // request that arrives after closing is not rejected.
    if (auto* w = services.window()) (w->*action)();
    return CommandResult::ok(nullptr);
  };
  return spec;
}

}  // namespace

std::vector<CommandSpec> window_commands(const HostServices& services) {
  return {
      on_window(services, "window_minimize", &platform::Window::minimize),
      on_window(services, "window_close", &platform::Window::close),
      on_window(services, "window_start_dragging", &platform::Window::start_dragging),
      on_window(services, "window_toggle_maximize", &platform::Window::toggle_maximize),
  };
}

std::vector<CommandSpec> dialog_commands(const HostServices& services) {
  CommandSpec spec;
  spec.name = "dialog_select_folder";
  spec.thread =
      CommandThread::Main;  // the picker belongs to the window; it does not block the loop
  spec.run_async = [services](const Json&, const Reply& reply) {
    auto* w = services.window();
    // The callback holds its own copy of reply, since a reference could dangle once this body has
    // returned. A null handle means the picker has no parent window.
    platform::pick_folder(w ? w->native_handle() : nullptr, [reply](platform::FolderPick pick) {
      if (!pick.shown) {
        reply(CommandResult::fail("The folder picker could not be shown: " + pick.error));
      } else {
        // A picker that was shown but gave no path settles as a success with null; only one that
        // could not be shown rejects.
        reply(CommandResult::ok(pick.path ? Json(*pick.path) : Json(nullptr)));
      }
    });
  };
  return {spec};
}

Status open_external(const std::string& url) {
  // Must come before shell_open, which gets the address as it stands. The refusal goes back to the
  // caller unchanged.
  if (auto allowed = check_shell_open_url(url); !allowed) return allowed;
  if (auto opened = platform::shell_open(url); !opened) {
    return Status::fail("Failed to open \"" + url + "\": " + opened.error());
  }
  return ok_status();
}

Status open_new_window_link(const std::string& url) {
  if (!is_external_link(url)) {
    return Status::fail("Refused to open \"" + url +
                        "\": only http://, https://, mailto: and tel: links leave the launcher");
  }
  if (auto opened = platform::shell_open(url); !opened) {
    return Status::fail("Failed to open \"" + url + "\": " + opened.error());
  }
  return ok_status();
}

std::vector<CommandSpec> shell_commands() {
  CommandSpec spec;
  spec.name = "shell_open";
  spec.thread = CommandThread::Background;
  spec.run = [](const Json& args) {
    auto opened = open_external(args["url"].get<std::string>());
    return opened ? CommandResult::ok(nullptr) : CommandResult::fail(opened.error());
  };
  return {spec};
}

std::vector<CommandSpec> app_commands() {
  CommandSpec spec;
  spec.name = "app_get_version";
  spec.thread = CommandThread::Main;
  spec.run = [](const Json&) { return CommandResult::ok(std::string(kVersion)); };
  return {spec};
}

std::vector<CommandSpec> process_commands(const HostServices& services) {
  CommandSpec spec;
  spec.name = "process_restart";
  spec.thread = CommandThread::Main;
  spec.run = [services](const Json&) {
    // The hook may be unset, and calling an empty std::function throws. It runs first because a
    // successful restart leaves no later point in this process.
    if (services.before_restart) services.before_restart();
    // Coming back from restart_process counts as failure, and what it returns becomes the
    // rejection.
    return CommandResult::fail(platform::restart_process(services.argv));
  };
  return {spec};
}

}  // namespace tarnwick
