// The Windows updater under wine: a loopback feed, a download verified against signatures made
// by the real minisign on the build machine, and the installer started in quiet mode.
#ifdef _WIN32

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/base64.hpp"
#include "update/updater.hpp"
#include "platform/win32_text.hpp"

namespace tarnwick::update {
namespace {

namespace fs = std::filesystem;

// Paths of the build machine seen from wine, whose drive Z: is the Unix root.
fs::path fixture(const std::string& name) {
  std::string dir = FIXTURES_DIR;
  // `/build/fixtures` becomes `Z:/build/fixtures`; a path that does not begin with a slash is used
  // as it is.
  if (!dir.empty() && dir[0] == '/') dir = "Z:" + dir;
  return fs::path(dir) / name;
}

// Binary mode keeps line ends and control bytes as they are; text mode on Windows would alter the
// installer, and neither its size nor its signature would match. A file that cannot be opened
// reads as an empty string.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The process id keeps runs at the same time apart, and the counter keeps calls within one run
// apart: two calls for `install` may end in `-install-0` and `-install-1`.
fs::path temp_dir(const std::string& name) {
  static int n = 0;
  wchar_t base[MAX_PATH];
  GetTempPathW(MAX_PATH, base);
  fs::path dir = fs::path(base) / ("tarnwick-update-" + std::to_string(GetCurrentProcessId()) +
                                   "-" + name + "-" + std::to_string(n++));
  fs::create_directories(dir);
  return dir;
}

// One request at a time on 127.0.0.1, a port of the system's choosing.
class Server {
 public:
  using Handler = std::function<std::string(const std::string& path)>;
  // `hold` runs after an answer is sent and before the connection ends.
  explicit Server(Handler handler, std::function<void(const std::string& path)> hold = {})
      : handler_(std::move(handler)), hold_(std::move(hold)) {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    // The port stays zero, which asks the system for a free one; getsockname below reads back
    // which it was.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    listen(listener_, 8);
    int len = sizeof addr;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // Started last, when the listener and both callbacks are in place. A client that connects
    // before the first accept waits in the listen queue.
    thread_ = std::thread([this] { loop(); });
  }
  // Closing the listener makes a waiting accept fail, which ends the loop. The join waits for an
  // exchange still under way, so a `hold` that blocks must be let go before the server is
  // destroyed. WSACleanup comes after the thread has finished with its sockets.
  ~Server() {
    stopping_ = true;
    closesocket(listener_);
    thread_.join();
    WSACleanup();
  }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  void loop() {
    while (!stopping_) {
      SOCKET s = accept(listener_, nullptr, nullptr);
      if (s == INVALID_SOCKET) return;
      std::string request;
      char buf[4096];
      // Reads up to the blank line that ends the headers; a request body is not looked for. A
      // client that leaves early breaks off the reading, and the handler may then get an empty
      // path.
      while (request.find("\r\n\r\n") == std::string::npos) {
        int n = recv(s, buf, sizeof buf, 0);
        if (n <= 0) break;
        request.append(buf, size_t(n));
      }
      std::istringstream line(request);
      std::string method, path;
      // `GET /setup.exe HTTP/1.1` gives the path `/setup.exe`.
      line >> method >> path;
      std::string answer = handler_(path);
      // send may take fewer bytes than offered, so the rest is sent from `at` on. An error, such
      // as a client that was killed, ends the answer without failing the server.
      for (size_t at = 0; at < answer.size();) {
        int n = send(s, answer.data() + at, int(answer.size() - at), 0);
        if (n <= 0) break;
        at += size_t(n);
      }
      if (hold_) hold_(path);
      // Ends the sending side first, then reads until the client closes. Closing a socket with
      // unread input can reset the connection and lose the tail of the answer.
      shutdown(s, SD_SEND);
      while (recv(s, buf, sizeof buf, 0) > 0) {}
      closesocket(s);
    }
  }
  Handler handler_;
  // May be empty. A blocking one keeps the connection open behind an incomplete body, so the
  // client sees a stalled transfer instead of a broken one.
  std::function<void(const std::string& path)> hold_;
  SOCKET listener_;
  int port_ = 0;
  // Set by the destroying thread and read by the server's own.
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

// `Connection: close` matches the loop above, which serves one request per connection.
std::string http(int status, const std::string& body) {
  return "HTTP/1.1 " + std::to_string(status) +
         " X\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" +
         body;
}

// Both signatures are over the same setup.exe, one in minisign's prehashed form and one in its
// legacy form. Key and signatures are Base64 of the whole minisign files, the form in which the
// config and the feed carry them.
struct Fixture {
  std::string installer = read_file(fixture("setup.exe"));
  std::string key = platform::base64_encode(read_file(fixture("update.pub")));
  std::string signature = platform::base64_encode(read_file(fixture("setup.exe.minisig")));
  std::string legacy_signature =
      platform::base64_encode(read_file(fixture("setup-legacy.exe.minisig")));
};

// Leaves `after_installer_started` unset, whose default ends the process, so a test that installs
// must set its own. `executable` is not needed, since on Windows the installer does the replacing.
UpdaterConfig config_for(const Server& server, const Fixture& f, const fs::path& dir) {
  UpdaterConfig config;
  config.feed_url_template =
      server.base() + "/api/updates/launcher/{{target}}/{{arch}}/{{current_version}}";
  config.public_key_base64 = f.key;
  config.current_version = "1.0.51";
  config.target = "windows";
  config.download_dir = dir / "downloads";
  config.http.allow_loopback_http = true;
  config.http.stall_timeout = std::chrono::seconds(5);
  return config;
}

TEST(WindowsUpdate, DownloadsVerifiesAndRunsTheInstallerQuietly) {
  Fixture f;
  ASSERT_FALSE(f.installer.empty()) << fixture("setup.exe");
  for (bool legacy : {false, true}) {
    SCOPED_TRACE(legacy ? "legacy" : "prehashed");
    fs::path dir = temp_dir("install");
    // Declared before the server because the handler refers to it for as long as the server lives.
    std::string base;
    Server server([&](const std::string& path) {
      // Matching the full path proves that all three placeholders were filled in; anything else
      // gets a 404 and fails the check.
      if (path == "/api/updates/launcher/windows/x86_64/1.0.51") {
        // The feed form with a `platforms` table, keyed by target and architecture. The other
        // tests here use the flat form with `url` and `signature` at the top.
        nlohmann::json feed = {{"version", "1.0.52"},
                               {"platforms",
                                {{"windows-x86_64",
                                  {{"url", base + "/setup.exe"},
                                   {"signature", legacy ? f.legacy_signature : f.signature}}}}}};
        return http(200, feed.dump());
      }
      if (path == "/setup.exe") return http(200, f.installer);
      return http(404, "");
    });
    // The port is known only once the server runs. Nothing is requested before check(), so the
    // handler does not see the empty value.
    base = server.base();
    const fs::path marker = dir / "installer-ran.txt";
    // Set in this process and inherited by the installer, which writes its command line to that
    // file. The folder is new in each pass, so a marker from the first cannot satisfy the second.
    SetEnvironmentVariableW(L"TARNWICK_FAKE_INSTALLER_MARKER", marker.wstring().c_str());

    bool handed_over = false;
    UpdaterConfig config = config_for(server, f, dir);
    // Replaces the default, which would end the test process here.
    config.after_installer_started = [&] { handed_over = true; };
    Updater updater(config);
    auto found = updater.check();
    ASSERT_TRUE(found) << found.error();
    ASSERT_TRUE(found->has_value());
    EXPECT_EQ((*found)->release.version, "1.0.52");

    std::optional<uint64_t> total;
    uint64_t received = 0;
    bool finished = false;
    DownloadEvents events;
    events.started = [&](std::optional<uint64_t> length) { total = length; };
    // Chunks are added up; the sum has to equal both the announced length and the installer's
    // size.
    events.progress = [&](uint64_t chunk) { received += chunk; };
    events.finished = [&] { finished = true; };
    auto downloaded = updater.download((*found)->id, events);
    ASSERT_TRUE(downloaded) << downloaded.error();
    EXPECT_EQ(total, f.installer.size());
    EXPECT_EQ(received, f.installer.size());
    EXPECT_TRUE(finished);

    auto installed = updater.install((*found)->id);
    ASSERT_TRUE(installed) << installed.error();
    EXPECT_TRUE(handed_over);
    // The installer runs on its own; wait for the line it leaves behind.
    for (int i = 0; i < 1200 && !fs::exists(marker); ++i) Sleep(50);
    // The wait above lasts at most 1200 times 50 ms, one minute. If no marker appeared, this reads
    // an empty string and the expectations below fail.
    std::string command_line = read_file(marker);
    EXPECT_NE(command_line.find("-setup.exe"), std::string::npos) << command_line;
    // The process id is the test's own, because the Updater runs inside it; the configured `/S
    // /RELAUNCH` follows it.
    EXPECT_NE(
        command_line.find(" /WAITPID=" + std::to_string(GetCurrentProcessId()) + " /S /RELAUNCH"),
        std::string::npos)
        << command_line;
    // Into the running launcher's own folder: last on the line and unquoted, as NSIS reads it.
    wchar_t self[MAX_PATH];
    // The test executable plays the running launcher, so its folder is the one the installer must
    // be given.
    const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
    const auto folder =
        platform::win32::narrow_lossy(fs::path(std::wstring(self, n)).parent_path().wstring());
    EXPECT_TRUE(command_line.ends_with(" /RELAUNCH /D=" + folder)) << command_line;
  }
}

TEST(WindowsUpdate, RefusesTamperedInstallersAndBadFeeds) {
  Fixture f;
  std::string tampered = f.installer;
  // One flipped bit leaves the length as it was, so only the signature can tell the file apart.
  tampered[tampered.size() / 2] ^= 0x01;
  struct Case {
    const char* name;
    int feed_status;
    std::string package;
    // Looked for anywhere in the error, so the parts that change from run to run can be left out.
    const char* message;
  };
  const Case cases[] = {
      {"tampered", 200, tampered, "the update signature does not match the downloaded file"},
      {"feed 404", 404, "", "the update feed answered with HTTP status 404"},
      {"truncated", 200, "", "the update request to"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path dir = temp_dir("refuse");
    std::string base;
    Server server([&](const std::string& path) {
      if (path.starts_with("/api/updates/")) {
        if (c.feed_status != 200) return http(c.feed_status, "");
        return http(200, nlohmann::json{{"version", "1.0.52"},
                                        {"url", base + "/setup.exe"},
                                        {"signature", f.signature}}
                             .dump());
      }
      if (c.package.empty())  // announces the whole installer, sends a tenth of it
        return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(f.installer.size()) +
               "\r\nConnection: close\r\n\r\n" + f.installer.substr(0, f.installer.size() / 10);
      return http(200, c.package);
    });
    base = server.base();
    Updater updater(config_for(server, f, dir));
    auto found = updater.check();
    // Folds check and download into one outcome, since a bad feed fails in the first and a bad
    // package in the second. The empty `{}` leaves all callbacks unset, which download has to cope
    // with.
    Status outcome = found ? (found->has_value() ? updater.download((*found)->id, {})
                                                 : Status::fail("no update"))
                           : Status::fail(found.error());
    ASSERT_FALSE(outcome);
    EXPECT_NE(outcome.error().find(c.message), std::string::npos) << outcome.error();
    // Covers the truncated case too, whose answer carries no ETag. The test of a killed launcher
    // below sends one and expects its partial file to stay.
    EXPECT_TRUE(!fs::exists(dir / "downloads") || fs::is_empty(dir / "downloads"));
  }
}

// Runs the headless updater with the given environment and reads its output line by line.
class Probe {
 public:
  // The variables are set in this process, and the child inherits them because CreateProcessW gets
  // no environment of its own.
  explicit Probe(const std::vector<std::pair<std::wstring, std::wstring>>& environment) {
    for (const auto& [name, value] : environment)
      SetEnvironmentVariableW(name.c_str(), value.c_str());
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE write_end = nullptr;
    CreatePipe(&read_end_, &write_end, &inherit, 0);
    // The pipe was created with both ends inheritable; the child is to have only the writing one.
    SetHandleInformation(read_end_, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = write_end;
    startup.hStdError = write_end;
    // Quoted because the path may contain spaces, and kept in a string of its own because
    // CreateProcessW may write to the command line it is given.
    std::wstring command = L"\"" + fixture_exe().wstring() + L"\"";
    started_ = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                              &startup, &process_);
    // The child holds its own copy. While this one stayed open, ReadFile would not report the end
    // of the output after the child is gone, and read_until would wait forever.
    CloseHandle(write_end);
  }
  // Closing the handles does not end the child; that takes kill().
  ~Probe() {
    if (started_) {
      CloseHandle(process_.hProcess);
      CloseHandle(process_.hThread);
    }
    CloseHandle(read_end_);
  }
  bool started() const { return started_; }
  // Everything printed up to the first line starting with `prefix` or telling an error.
  std::string read_until(const std::string& prefix) {
    char c = 0;
    DWORD n = 0;
    std::string line;
    // Reads one byte at a time, so nothing behind the wanted line is taken out of the pipe. It
    // blocks until the child prints, and stops when the writing end is closed. A last line without
    // a line feed is not added to the output.
    while (ReadFile(read_end_, &c, 1, &n, nullptr) && n == 1) {
      if (c == '\r') continue;
      if (c != '\n') {
        line += c;
        continue;
      }
      output_ += line + "\n";
      if (line.starts_with(prefix) || line.starts_with("error")) break;
      line.clear();
    }
    return output_;
  }
  // TerminateProcess gives the child no chance to clean up, which is the point of the test. It
  // returns before the process is gone, so the wait makes sure its files are closed before the
  // folder is read.
  void kill() {
    TerminateProcess(process_.hProcess, 9);
    WaitForSingleObject(process_.hProcess, INFINITE);
  }

 private:
  static fs::path fixture_exe() {
    std::string exe = PROBE_EXE;
    if (!exe.empty() && exe[0] == '/') exe = "Z:" + exe;
    return fs::path(exe);
  }
  HANDLE read_end_ = nullptr;
  PROCESS_INFORMATION process_{};
  bool started_ = false;
  std::string output_;
};

// A launcher that ends mid-download without running any clean-up (killed, or leaving through
// _Exit while its transfer thread is still blocked in WinHTTP) leaves what it received for the
// next start to resume, never a package counted as verified.
TEST(WindowsUpdate, ALauncherEndedMidDownloadKeepsOnlyItsPartialFile) {
  Fixture f;
  fs::path dir = temp_dir("ended");
  // A manual-reset event, so once set it stays set and lets every later hold through as well.
  HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);  // left to the process's end
  std::string base;
  Server server(
      [&](const std::string& path) {
        if (path.starts_with("/api/updates/"))
          return http(200, nlohmann::json{{"version", "1.0.52"},
                                          {"url", base + "/setup.exe"},
                                          {"signature", f.signature}}
                               .dump());
        // The whole installer announced, half of it sent, then nothing until the test lets go.
        return "HTTP/1.1 200 OK\r\nETag: \"v1\"\r\nContent-Length: " +
               std::to_string(f.installer.size()) + "\r\nConnection: close\r\n\r\n" +
               f.installer.substr(0, f.installer.size() / 2);
      },
      [&](const std::string& path) {
        // Only the package's connection is held; the feed answer ends normally, or check would not
        // get past it.
        if (path == "/setup.exe") WaitForSingleObject(release, INFINITE);
      });
  // Declared after the server and so destroyed before it: the event is set before the server joins
  // its thread. Otherwise the join would never return, also when an ASSERT leaves the test early.
  struct LetGo {
    HANDLE event;
    ~LetGo() { SetEvent(event); }
  } let_go{release};
  base = server.base();
  const fs::path downloads = dir / "downloads";
  Probe probe(
      {{L"TARNWICK_PROBE_FEED",
        platform::win32::widen(base + "/api/updates/{{target}}/{{current_version}}").value()},
       {L"TARNWICK_PROBE_PUBKEY", platform::win32::widen(f.key).value()},
       {L"TARNWICK_PROBE_DOWNLOADS", downloads.wstring()}});
  ASSERT_TRUE(probe.started());
  // The first progress line shows that the transfer is under way. An error line ends the wait too,
  // hence the check that follows.
  const std::string output = probe.read_until("percent");
  ASSERT_NE(output.find("percent"), std::string::npos) << output;

  probe.kill();
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(downloads))
    left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  // Only the partial data and its record may be there. A file named plainly
  // `tarnwick-1.0.52-windows-x86_64-setup.exe` would mean that half an installer had been taken
  // for a verified package.
  EXPECT_EQ(left,
            (std::vector<std::string>{"tarnwick-1.0.52-windows-x86_64-setup.exe.partial",
                                      "tarnwick-1.0.52-windows-x86_64-setup.exe.partial.json"}));
}

}  // namespace
}  // namespace tarnwick::update

#endif
