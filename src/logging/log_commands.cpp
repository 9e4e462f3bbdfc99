#include "logging/log_commands.hpp"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#ifdef _WIN32
#include <process.h>
#define tw_getpid _getpid
#else
#include <unistd.h>
#define tw_getpid getpid
#endif

#include "logging/diagnostics.hpp"
#include "platform/identity.hpp"
#include "logging/log_files.hpp"
#include "platform/build_settings.hpp"
#include "platform/environment.hpp"
#include "platform/shell_open.hpp"
#include "platform/system_facts.hpp"

namespace tarnwick {

namespace {

CommandSpec open_logs_folder() {
  CommandSpec spec;
  spec.name = "app_open_logs_folder";
  spec.thread = CommandThread::Background;
  spec.run = [](const Json&) {
    const auto folder = logs_folder(kBundleId, platform::system_environment());
    if (!folder)
      return CommandResult::fail(
          "No logs folder: neither XDG_STATE_HOME, HOME nor LOCALAPPDATA is set");
    std::error_code ec;
    std::filesystem::create_directories(*folder, ec);
    // The host's own folder, not an address from the page: the shell-open scope does not apply.
    const auto text = folder->u8string();
    if (auto opened = platform::shell_open(std::string(text.begin(), text.end())); !opened)
      return CommandResult::fail("The logs folder could not be opened: " + opened.error());
    return CommandResult::ok(nullptr);
  };
  return spec;
}

// Written to standard error like every other line of the host, so the session log takes the
// secrets out of it and stamps it (logging/output_log.hpp). On the main thread: the lines keep the
// order the page wrote them in.
CommandSpec log_console() {
  CommandSpec spec;
  spec.name = "app_log_console";
  spec.thread = CommandThread::Main;
  spec.run = [](const Json& args) {
    const auto lines =
        page_console_lines(args["level"].get<std::string>(), args["text"].get<std::string>());
    if (lines.empty())
      return CommandResult::fail("app_log_console: level must be info, warn or error");
    for (const auto& line : lines) std::fprintf(stderr, "%s\n", line.c_str());
    return CommandResult::ok(nullptr);
  };
  return spec;
}

// This start's log as a text; empty when it has none.
std::string current_log_text() {
  const auto folder = logs_folder(kBundleId, platform::system_environment());
  if (!folder) return {};
  const auto file = current_log_file(*folder, static_cast<long>(tw_getpid()));
  if (!file) return {};
  std::ifstream in(*file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// On a worker: it reads the log file and asks the system. The interface adds what only it
// knows; the host redacts the whole text, the interface's lines too.
CommandSpec get_diagnostics() {
  CommandSpec spec;
  spec.name = "app_get_diagnostics";
  spec.thread = CommandThread::Background;
  spec.run = [](const Json& args) {
    const std::string log = current_log_text();
    DiagnosticFacts facts;
    facts.version = std::string(kVersion);
#ifdef _WIN32
    facts.build = "Windows, web API " + build_settings().api_base_url;
    facts.rendering = "chosen by WebView2";
#else
    facts.build = "Linux, web API " + build_settings().api_base_url;
    facts.rendering = rendering_from_log(log).value_or("not written in this start's log");
#endif
    facts.operating_system = platform::operating_system_description();
    facts.web_engine = platform::web_engine_description();
    facts.interface_facts = args["interface"].get<std::string>();
    facts.log_tail = last_lines(log, kDiagnosticLogLines);
    return CommandResult::ok(diagnostic_text(facts, current_personal_facts()));
  };
  return spec;
}

}  // namespace

std::vector<std::string> page_console_lines(std::string_view level, std::string_view text) {
  std::string prefix;
  // The page's info lines are its start-up reports ("tarnwick: first screen painted: …"), read
  // from the log by support and by the start-up measurements; its plain log lines stay out.
  if (level == "info") {
    prefix = "tarnwick: page: ";
  } else if (level == "warn") {
    prefix = "tarnwick: page warning: ";
  } else if (level == "error") {
    prefix = "tarnwick: page error: ";
  } else {
    return {};
  }
  std::vector<std::string> lines;
  std::string line = prefix;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\n' || (c == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) {
      lines.push_back(std::move(line));
      line = prefix + "  ";
    } else if (c == '\r') {
      continue;  // the CR of a CRLF
    } else {
      line += (c < 0x20 || c == 0x7f) ? ' ' : static_cast<char>(c);
    }
  }
  lines.push_back(std::move(line));
  return lines;
}

std::vector<CommandSpec> log_commands() {
  return {open_logs_folder(), log_console(), get_diagnostics()};
}

}  // namespace tarnwick
