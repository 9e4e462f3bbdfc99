// A headless launcher for the install-and-restart tests: one update cycle against the feed
// given in its environment, printed line by line, then the restart into what it installed.
//
//   TARNWICK_PROBE_FEED       feed address template
//   TARNWICK_PROBE_PUBKEY     Base64 of the minisign public-key file
//   TARNWICK_PROBE_DOWNLOADS  folder for downloaded packages
//   TARNWICK_PROBE_STATE      the launcher's state folder: the update is watched and its first
//                             start marked healthy; without it, neither
//   TARNWICK_TEST_EXIT_AT_START  a version: that version ends before it is started

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <string_view>

#include "platform/process_restart.hpp"
#include "update/updater.hpp"

using namespace tarnwick::update;

namespace {

const char* env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

void say(std::string_view line) { std::cout << line << std::endl; }

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string_view(argv[1]) == "--version") {
    say(TARNWICK_PROBE_VERSION);
    return 0;
  }
  if (std::string_view(env("TARNWICK_TEST_EXIT_AT_START")) == TARNWICK_PROBE_VERSION) return 70;
  say(std::string("version ") + TARNWICK_PROBE_VERSION);

  UpdaterConfig config = default_updater_config(TARNWICK_PROBE_VERSION);
  config.state_dir = env("TARNWICK_PROBE_STATE");
  if (!config.state_dir.empty()) {
    // The headless launcher's first screen is its version line.
    if (auto marked = write_health_mark(config.state_dir, TARNWICK_PROBE_VERSION); !marked)
      say("error " + marked.error());
    if (auto undone = take_rollback_notice(config.state_dir)) say("rolled back " + *undone);
  }
  config.feed_url_template = env("TARNWICK_PROBE_FEED");
  config.public_key_base64 = env("TARNWICK_PROBE_PUBKEY");
  config.download_dir = env("TARNWICK_PROBE_DOWNLOADS");
  config.http.allow_loopback_http = true;
  Updater updater(config);

  auto found = updater.check();
  if (!found) {
    say("error " + found.error());
    return 1;
  }
  if (!found->has_value()) {
    say("up-to-date");
    return 0;
  }
  const FoundUpdate& update = **found;
  say("found " + update.release.version);

  // The interface's percentage rule, so the test reads what a user would see.
  uint64_t total = 0, received = 0;
  DownloadEvents events;
  events.started = [&](std::optional<uint64_t> length) {
    total = length.value_or(0);
    say("started " + (length ? std::to_string(*length) : std::string("unknown")));
  };
  events.progress = [&](uint64_t chunk) {
    received += chunk;
    long percent =
        total > 0 ? std::lround(double(received) / double(total) * 100.0) : (received > 0 ? 1 : 0);
    say("percent " + std::to_string(percent));
  };
  events.finished = [] { say("finished"); };
  if (auto done = updater.download(update.id, events); !done) {
    say("error " + done.error());
    return 1;
  }
  if (auto installed = updater.install(update.id); !installed) {
    say("error " + installed.error());
    return 1;
  }
  say("installed");
  say("error " + tarnwick::platform::restart_process(std::vector<std::string>(argv, argv + argc)));
  return 1;
}
