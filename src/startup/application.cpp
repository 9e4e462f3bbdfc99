#include "startup/application.hpp"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "bridge/command_registry.hpp"
#include "bridge/contract.hpp"
#include "bridge/dispatcher.hpp"
#include "bridge/events.hpp"
#include "bridge/permissions.hpp"
#include "bridge/workers.hpp"
#include "startup/context_thread.hpp"
#include "serving/csp.hpp"
#include "links/deep_links.hpp"
#include "host_commands/host_commands.hpp"
#include "platform/identity.hpp"
#include "serving/interface_server.hpp"
#include "serving/packed_files.hpp"
#include "links/second_start.hpp"
#include "logging/session_log.hpp"
#include "startup/usage.hpp"
#include "platform/build_settings.hpp"
#include "platform/environment.hpp"
#include "platform/process_restart.hpp"
#include "platform/single_instance.hpp"
#include "platform/start_refusal.hpp"
#include "platform/token_protector.hpp"
#include "platform/ui_loop.hpp"
#include "platform/window.hpp"
#ifndef _WIN32
#include "platform/gl_probe.hpp"
#include "platform/malloc_tuning.hpp"
#include "platform/rendering_fallback.hpp"
#include "platform/rendering_memory.hpp"
#endif

namespace tarnwick {

namespace {

constexpr std::size_t kContextStack = 8u << 20;
// Once the window has closed, how long the work still running may take to end (an aborted
// download removing its partial file, a store write) before the process leaves without it.
constexpr std::chrono::milliseconds kWindingDown{500};

// Switches for the test machinery; only builds configured for tests know them, a product
// build takes them for unknown arguments.
struct TestSwitches {
  bool automation =
      false;  // a WebDriver session: no single-instance lock, the driver may control the window
  bool keep_lock = false;  // beside --automation: keep the lock, to drive the instance a second
                           // start hands over to
};

TestSwitches test_switches([[maybe_unused]] const std::vector<std::string>& args) {
  TestSwitches switches;
#ifdef TARNWICK_TEST_MACHINERY
  for (std::size_t i = 1; i < args.size(); ++i) {
    switches.automation = switches.automation || args[i] == "--automation";
    switches.keep_lock = switches.keep_lock || args[i] == "--single-instance";
  }
#endif
  return switches;
}

// What a start that may not run tells the user, French first.
std::string refused_start_message(platform::SingleInstanceResult::Kind kind,
                                  const std::string& why) {
  if (kind == platform::SingleInstanceResult::Kind::Unanswered) {
    return "Tarnwick est déjà ouvert mais ne répond pas : fermez-le, puis relancez Tarnwick.\n"
           "Tarnwick is already open but does not answer: close it, then start Tarnwick again.\n(" +
           why + ")";
  }
  return "Tarnwick n'a pas pu vérifier qu'il n'est pas déjà ouvert, il ne démarre donc pas.\n"
         "Tarnwick could not check whether it is already open, so it does not start.\n(" +
         why + ")";
}

// What the preparation thread builds before anything runs.
struct Context {
  platform::WindowOptions window;
  std::unique_ptr<InterfaceServer> server;
};

[[noreturn]] void fatal(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
  std::_Exit(1);
}

std::string working_directory() {
  std::error_code ec;
  auto cwd = std::filesystem::current_path(ec);
  return ec ? std::string() : cwd.string();
}

}  // namespace

int run_application(int argc, char** argv, const ApplicationParts& parts) {
  std::vector<std::string> args(argv, argv + argc);
  // 1. What is answered without a window: installers, packages and support ask which version
  // is installed.
  if (args.size() == 2 && args[1] == "--version") {
    std::printf("%s\n", std::string(kVersion).c_str());
    return 0;
  }
  if (args.size() == 2 && (args[1] == "--help" || args[1] == "-h")) {
    std::fputs(usage_text().c_str(), stdout);
    return 0;
  }
  const TestSwitches switches = test_switches(args);
#ifndef _WIN32
  // 2. Linux's graphics, before any thread exists. A machine whose graphics once failed the
  // web view starts with the fallback it was given; it goes into the environment before any
  // thread could read it.
  const std::optional<std::string> remembered_rendering =
      platform::apply_remembered_rendering_fallback(kBundleId, platform::system_environment());
  // A start that will paint without compositing starts the toolkit and the web view without
  // GL (platform/rendering_memory.hpp); their variables go in before any thread reads them.
  platform::prepare_rendering(kBundleId, platform::system_environment());
  // Only the first window needs the answer: the probe runs beside everything until then. It
  // forks, so it starts before any thread does.
  platform::start_rendering_mode_probe();
  // The web view's processes inherit the allocator's and the script engine's settings from the
  // environment.
  platform::apply_malloc_tuning(platform::system_environment());
  platform::apply_script_engine_tuning(platform::system_environment());
#endif

  // 3. Everything the components share, for the life of the process.
  std::unique_ptr<platform::Window> window;
  std::unique_ptr<platform::SingleInstanceLock> lock;
  settings::SettingsAccess settings(
      settings::default_settings_file(kBundleId, platform::system_environment()), [] {
        return std::shared_ptr<platform::TokenProtector>(
            platform::make_token_protector(std::string(kBundleId)));
      });
  CommandRegistry registry(host_contract());
  Dispatcher dispatcher(registry, launcher_permissions(), internal_origin(), platform::post_to_ui);
  WorkerPool link_opener(1);
  // Asked to stop when the window closes: update transfers end at once.
  std::stop_source closing;

  HostServices services;
  services.window = [&window] { return window.get(); };
  services.settings = &settings;
  services.argv = args;
  services.before_restart = [&] {
    settings.save_if_open();
    lock.reset();
  };

  // 4. The components' commands, in their providers' order.
  const CommandContext command_context{services, dispatcher, closing.get_token()};
  for (const auto& provide : parts.commands) {
    for (auto& spec : provide(command_context)) registry.add(std::move(spec));
  }

  // 5. The context, prepared on a thread of its own with a large stack.
  Context context;
  bool prepared = run_on_thread_with_stack(kContextStack, [&context] {
    context.window.description = main_window_description();
    context.window.internal_scheme = std::string(kInternalScheme);
    context.window.internal_host = std::string(kInternalHost);
    context.window.internal_origin = internal_origin();
    context.window.app_id = std::string(kBundleId);
    context.window.app_version = std::string(kVersion);
    context.server = std::make_unique<InterfaceServer>(packed_interface(), std::string(kEntryPage),
                                                       content_security_policy(build_settings()));
  });
  if (!prepared) fatal("unable to create thread with 8MiB stack");
  context.window.automation = switches.automation;

  // 6. One launcher per user: a later start hands over and ends before any window exists.
  // WebDriver sessions run side by side, so they skip the lock, unless one asks to keep it
  // to drive the instance a second start hands over to.
  bool took_over = false;
  if (!switches.automation || switches.keep_lock) {
    auto acquired = platform::acquire_single_instance(
        std::string(kBundleId), platform::Handover{args, working_directory()},
        [&window, &dispatcher](platform::Handover handover) {
          platform::post_to_ui([&window, &dispatcher, handover = std::move(handover)] {
            handle_second_start(window.get(), dispatcher, handover);
          });
        });
    switch (acquired.kind) {
      case platform::SingleInstanceResult::Kind::HandedOver:
        return 0;
      case platform::SingleInstanceResult::Kind::Primary:
        lock = std::move(acquired.lock);
        took_over = acquired.took_over;
        break;
      case platform::SingleInstanceResult::Kind::Unanswered:
      case platform::SingleInstanceResult::Kind::Failed:
        // A second, unlocked launcher would share the settings file with the first and lose
        // this start's link: better no window, nothing written and a clear message.
        platform::report_start_refusal(refused_start_message(acquired.kind, acquired.error));
        return 1;
    }
  }

  // 7. This start's log, once it is known to be the one that stays. On Linux it also hears the web
  // view's processes: when they say their graphics failed, the launcher starts again once with
  // WebKitGTK's fallback renderer (platform/rendering_fallback.hpp).
  std::unique_ptr<SessionLog> session_log;
#ifndef _WIN32
  std::atomic<bool> graphics_failed{false};
  session_log = start_session_log(platform::system_environment(), [&](std::string_view line) {
    const auto failure = platform::graphics_failure(line);
    if (!failure || graphics_failed.exchange(true)) return;
    platform::post_to_ui([&, reason = std::string(*failure)] {
      platform::start_again_with_rendering_fallback(kBundleId, platform::system_environment(),
                                                    reason, args, [&] {
                                                      services.before_restart();
                                                      session_log.reset();
                                                    });
    });
  });
  if (remembered_rendering) std::fprintf(stderr, "%s\n", remembered_rendering->c_str());
#else
  session_log = start_session_log(platform::system_environment());
#endif

  // 8. The deep-link component announces the link this start was given. No page exists
  // yet, so nobody hears it: a starting link has no effect of its own.
  if (auto link = current_link_from_command_line(args))
    emit::deep_link_new_url(dispatcher, {*link});

  // 9. The window.
  if (auto err = platform::init_ui()) fatal("error while running tarnwick application: " + *err);
  platform::WindowCallbacks callbacks;
  InterfaceServer* server = context.server.get();
  callbacks.serve = [server](const std::string& path) { return server->serve(path); };
  callbacks.on_message = [&dispatcher](const platform::PageMessage& m) {
    dispatcher.on_page_message(m);
  };
  callbacks.on_new_window = [&link_opener](const std::string& url) {
    link_opener.post([url] {
      if (auto opened = open_new_window_link(url); !opened)
        std::fprintf(stderr, "tarnwick: %s\n", opened.error().c_str());
    });
  };
  callbacks.on_restart = [&services] {
    services.before_restart();
    std::fprintf(stderr, "tarnwick: %s\n", platform::restart_process(services.argv).c_str());
  };
  callbacks.on_closed = [&dispatcher] {
    dispatcher.detach_page();
    platform::quit_ui_loop();
  };
  auto made = platform::create_window(context.window, std::move(callbacks));
  if (!made) fatal("error while running tarnwick application: " + made.error());
  window = std::move(*made);
  platform::Window* page = window.get();
  dispatcher.attach_page([page](const std::string& text) { page->post_to_page(text); });
  // This start replaced a launcher that died: the link it carries (a payment's return) was
  // meant for that one, so this start delivers it as a second start would have.
  if (took_over) {
    if (auto kept = kept_deep_links(args); !kept.empty()) emit::deep_link_urls(dispatcher, kept);
  }

  // 10. The start-up step (ApplicationParts::startup_step), before the loop serves the window.
  if (parts.startup_step) parts.startup_step();

  // 11. Until the window closes. Then nothing outlives it: the lock goes first, so a start
  // from now on becomes the launcher itself; transfers are aborted, queued work dropped,
  // and running work gets a moment to end.
  platform::run_ui_loop();
  lock.reset();
  closing.request_stop();
  dispatcher.detach_page();
  const auto deadline = std::chrono::steady_clock::now() + kWindingDown;
  const bool settled = dispatcher.stop(deadline) && link_opener.stop(deadline);
  settings.save_if_open();
  window.reset();
  if (!settled) {
    // A game command still waiting on the system: its result has nobody left to hear it.
    session_log.reset();
    std::fflush(nullptr);
    std::_Exit(0);
  }
  return 0;
}

}  // namespace tarnwick
