// The Win32 backend for real (under wine on the build machine): the system's own split of
// our command lines, DPAPI, the single-instance lock, the main loop, the environment and
// the file effects.

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <random>
#include <thread>

#include "platform/command_line.hpp"
#include "platform/environment.hpp"
#include "platform/filesystem.hpp"
#include "platform/single_instance.hpp"
#include "platform/token_protector.hpp"
#include "platform/ui_loop.hpp"
#include "platform/window.hpp"
#include "platform/win32_text.hpp"

namespace tarnwick::platform {
namespace {

// Polls every 10 ms until the condition holds or 60 seconds have passed, so tests wait on other
// threads without a fixed sleep. The condition runs at least once and may have side effects: some
// callers open a pipe in it and keep the handle of the attempt that worked.
bool eventually(const std::function<bool()>& condition) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// Mutexes, pipes and the temporary folder are shared between processes. The random number and
// process id keep parallel runs, and leftovers of an earlier one, from meeting under the same
// name.
std::string unique(const std::string& hint) {
  std::random_device random;
  return hint + "-" + std::to_string(random()) + std::to_string(GetCurrentProcessId());
}

// Element 0 is the program's path and is dropped, so the result compares directly with the
// arguments given to the builder. The array and its strings are one block, which a single
// LocalFree releases; a failed split gives null and an empty list.
std::vector<std::string> system_split(const std::string& line) {
  int count = 0;
  wchar_t** split = CommandLineToArgvW(win32::widen(line)->c_str(), &count);
  std::vector<std::string> args;
  for (int i = 1; split != nullptr && i < count; ++i) args.push_back(win32::narrow_lossy(split[i]));
  LocalFree(split);
  return args;
}

// The rows aim at the rule that backslashes are special only before a quote. Three backslashes and
// a quote inside an argument have to be written as seven backslashes and a quote, and a quoted
// folder ending in a backslash needs that one doubled, or the closing quote would be read as text.
// Empty arguments survive only if written as a pair of quotes.
TEST(Win32CommandLine, TheSystemSplitsItBackIntoTheSameArguments) {
  const std::vector<std::vector<std::string>> cases = {
      {"+connect", "play.tarnwick.fr:7777"},
      {""},
      {"", "", "x"},
      {"two words", "\ttab", "new\nline"},
      {"\"", "\"\"", "say \"hi\"", "\"quoted\""},
      {"C:\\dir with space\\", "C:\\plain\\", "\\\\server\\share\\", "\\"},
      {"a\\\"b", "a\\\\\"b", "a\\\\\\\"b c", "end\\\\"},
      {"L\xC3\xA9"
       "a",
       "\xE6\x9D\xB1\xE4\xBA\xAC", "\xF0\x9F\x8E\xAE"},
  };
  for (const auto& args : cases) {
    // The path has spaces on purpose: left unquoted, element 0 would end at "C:\Program" and the
    // rest would turn up among the arguments.
    const auto line =
        build_windows_command_line("C:\\Program Files\\Nanos World\\NanosWorld.exe", args);
    ASSERT_TRUE(line);
    EXPECT_EQ(system_split(*line), args) << *line;
  }
}

// After the round trip come the refusals: another application's name, a changed byte and text that
// was never sealed must each give nothing. An empty token must come back as an empty string,
// distinct from that failure result.
TEST(Dpapi, ProtectsForThisUserAndThisApplicationOnly) {
  auto protector = make_token_protector("com.ostrelyn.launcher");
  const std::string token = "eyJhbGciOiJIUzI1NiJ9.session-token.signature";
  const auto sealed = protector->protect(token);
  ASSERT_TRUE(sealed);
  EXPECT_EQ(sealed->find(token), std::string::npos);
  EXPECT_EQ(protector->recover(*sealed), token);

  EXPECT_EQ(make_token_protector("another.application")->recover(*sealed), std::nullopt);
  std::string damaged = *sealed;
  // XOR with a nonzero value changes the byte whatever it was, so the damage cannot be a no-op.
  damaged.back() ^= 0x5A;  // the blob's closing signature
  EXPECT_EQ(protector->recover(damaged), std::nullopt);
  EXPECT_EQ(protector->recover("tarnwick"), std::nullopt);
  EXPECT_EQ(protector->recover(*protector->protect("")), "");
}

// The lock's mutex and pipe are named after the key and this user's SID.
std::wstring lock_object_name(const std::string& key) {
  HANDLE token = nullptr;
  OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
  DWORD size = 0;
  // The first call has no buffer and serves only to learn the size; the second fills the buffer.
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::string buffer(size, '\0');
  GetTokenInformation(token, TokenUser, buffer.data(), size, &size);
  CloseHandle(token);
  wchar_t* text = nullptr;
  // The SID that TOKEN_USER points to lies in the same buffer, so the buffer has to outlive this
  // conversion.
  ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text);
  std::wstring sid = text;
  LocalFree(text);
  // Must match the name the lock builds, or the tests would open unrelated objects. For key "k"
  // the result looks like "k-S-1-5-21-7", and the access list test cuts the SID back out of it.
  return *win32::widen(key) + L"-" + sid;
}

// Walks through the whole life of the lock: a first start, two later ones that hand over to it,
// its release, and a new start that becomes the first again.
TEST(SingleInstance, ALaterStartHandsItsCommandLineToTheFirst) {
  const std::string key = unique("com.ostrelyn.launcher.test");
  std::mutex mutex;
  std::vector<Handover> received;
  auto first = acquire_single_instance(key, {{"C:\\T\\Tarnwick.exe"}, "C:\\T"}, [&](Handover h) {
    // The callback may run on a thread other than the test's, so the list is guarded here and in
    // the wait below.
    std::lock_guard lock(mutex);
    received.push_back(std::move(h));
  });
  ASSERT_EQ(first.kind, SingleInstanceResult::Kind::Primary) << first.error;

  const Handover second{
      {"C:\\T\\Tarnwick.exe", "tarnwick://boutique/success?session=\xC3\xA9t\xC3\xA9", "two words"},
      "C:\\Users\\ana"};
  // Two rounds, because one would not show that the first instance goes back to listening after a
  // handover.
  for (int i = 0; i < 2; ++i) {
    const auto later =
        acquire_single_instance(key, second, [](Handover) { ADD_FAILURE() << "not the first"; });
    EXPECT_EQ(later.kind, SingleInstanceResult::Kind::HandedOver) << later.error;
    EXPECT_FALSE(later.lock);
  }
  // An assertion rather than an expectation: the lines below index the list, which must not be
  // empty by then.
  ASSERT_TRUE(eventually([&] {
    std::lock_guard lock(mutex);
    return received.size() == 2;
  }));
  EXPECT_EQ(received[0].argv, second.argv);
  EXPECT_EQ(received[0].cwd, second.cwd);

  // Released with the first instance: the next start is the first again.
  first.lock.reset();
  auto next = acquire_single_instance(key, {{"x"}, ""}, [](Handover) {});
  EXPECT_EQ(next.kind, SingleInstanceResult::Kind::Primary) << next.error;
}

// A client that connects and never writes (a stuck or hostile process of this user) holds
// neither a later start nor the launcher's exit.
TEST(SingleInstance, ASilentClientHoldsNeitherALaterStartNorTheExit) {
  const std::string key = unique("com.ostrelyn.launcher.silent");
  std::atomic<int> received{0};
  auto first = acquire_single_instance(key, {{"x"}, ""}, [&](Handover) { ++received; });
  ASSERT_EQ(first.kind, SingleInstanceResult::Kind::Primary) << first.error;
  const std::wstring pipe_name = L"\\\\.\\pipe\\" + lock_object_name(key);
  const auto connect_silently = [&] {
    HANDLE silent = INVALID_HANDLE_VALUE;
    EXPECT_TRUE(eventually([&] {
      // The pipe may not exist yet or may be busy with another client, so the open is repeated
      // until it succeeds.
      silent = CreateFileW(pipe_name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                           OPEN_EXISTING, 0, nullptr);
      return silent != INVALID_HANDLE_VALUE;
    }));
    return silent;
  };

  // The silent client connects before the later start, so that start has to get through while a
  // connection that never sends anything is open.
  HANDLE silent = connect_silently();
  const auto later = acquire_single_instance(key, {{"y"}, ""}, [](Handover) {});
  EXPECT_EQ(later.kind, SingleInstanceResult::Kind::HandedOver) << later.error;
  EXPECT_TRUE(eventually([&] { return received == 1; }));
  CloseHandle(silent);

  silent = connect_silently();
  std::atomic<bool> released{false};
  // The release runs on its own thread so that a blocked one shows up as a timeout with a message
  // instead of hanging the whole test.
  std::thread exit([&] {
    first.lock.reset();
    released = true;
  });
  const bool ended = eventually([&] { return released.load(); });
  EXPECT_TRUE(ended) << "the lock's release waited on a client that never wrote";
  // Closed before the join: a release still waiting to read from this client sees the connection
  // break and can return.
  CloseHandle(silent);
  exit.join();
}

// A holder that takes the connection and never answers (hung, or not the launcher at all)
// gets an "unanswered" start, not one that waits for ever.
TEST(SingleInstance, AHolderThatNeverAnswersLeavesALaterStartUnanswered) {
  const std::string key = unique("com.ostrelyn.launcher.mute");
  const std::wstring name = lock_object_name(key);
  // Holding the mutex under the lock's name makes the test look like a running first instance, so
  // the start below takes the path of a later one.
  HANDLE mutex = CreateMutexW(nullptr, FALSE, (L"Local\\" + name).c_str());
  ASSERT_NE(mutex, nullptr);
  // Opened for overlapped use so that ConnectNamedPipe returns at once and this thread is free to
  // act as the watchdog. Nothing is ever read from or written to the pipe.
  HANDLE pipe =
      CreateNamedPipeW((L"\\\\.\\pipe\\" + name).c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED,
                       PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr);
  ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
  OVERLAPPED accept{};
  // The event and the OVERLAPPED belong to the pending connect, so both stay alive until it is
  // cancelled or complete; the event is closed near the end.
  accept.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ConnectNamedPipe(pipe, &accept);

  std::atomic<bool> done{false};
  SingleInstanceResult later;
  std::thread second([&] {
    later = acquire_single_instance(key, {{"y"}, ""}, [](Handover) {});
    done = true;
  });
  // Watchdog: a start that hangs fails the test; closing our end then lets it return.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(done.load()) << "the later start still waits on a holder that never answers";
  DWORD unused = 0;
  // Called without waiting, this succeeds only if a client has connected. It rules out a start
  // that gave up before it reached the pipe.
  EXPECT_TRUE(GetOverlappedResult(pipe, &accept, &unused, FALSE))
      << "the later start never reached the holder";
  CancelIoEx(pipe, &accept);
  DisconnectNamedPipe(pipe);
  CloseHandle(pipe);
  second.join();
  // Read only after the join, which guarantees that the other thread has finished writing the
  // result.
  EXPECT_EQ(later.kind, SingleInstanceResult::Kind::Unanswered) << later.error;
  CloseHandle(accept.hEvent);
  CloseHandle(mutex);
}

// What another user meets: the pipe and the mutex admit this user and the system, no one else,
// and inherit nothing that could widen that. (Wine keeps these lists but does not check them
// when a pipe or mutex is opened, and runs every process as one user: they are read here.)
TEST(SingleInstance, ThePipeAndTheMutexAdmitOnlyThisUser) {
  const std::string key = unique("com.ostrelyn.launcher.acl");
  const std::wstring name = lock_object_name(key);
  auto first = acquire_single_instance(key, {{"x"}, ""}, [](Handover) {});
  ASSERT_EQ(first.kind, SingleInstanceResult::Kind::Primary) << first.error;
  // For "k-S-1-5-21-7" the search finds index 1, and adding 1 skips the hyphen, leaving
  // "S-1-5-21-7".
  const std::wstring user = name.substr(name.rfind(L"-S-1-") + 1);

  // Turns an object's access list into SID texts in list order, to be compared as a whole.
  // Inheritance and entries other than plain allow ones add a marker text, which makes the
  // comparison fail. A list that cannot be read, or is absent and so admits everyone, yields no
  // SIDs and fails as well.
  const auto admitted = [](HANDLE object) {
    // Points into the descriptor, so only the descriptor is freed, and only after the loop has
    // finished with the entries.
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    std::vector<std::wstring> sids;
    if (GetSecurityInfo(object, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                        &dacl, nullptr, &descriptor) != ERROR_SUCCESS)
      return sids;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorControl(descriptor, &control, &revision);
    if ((control & SE_DACL_PROTECTED) == 0) sids.push_back(L"(inherits)");
    for (DWORD i = 0; dacl != nullptr && i < dacl->AceCount; ++i) {
      ACE_HEADER* ace = nullptr;
      GetAce(dacl, i, reinterpret_cast<void**>(&ace));
      if (ace->AceType != ACCESS_ALLOWED_ACE_TYPE) {
        sids.push_back(L"(not an allow entry)");
        continue;
      }
      wchar_t* text = nullptr;
      // The SID is stored inline at the end of the entry and SidStart is merely its first part, so
      // the address of that field is the SID.
      ConvertSidToStringSidW(&reinterpret_cast<ACCESS_ALLOWED_ACE*>(ace)->SidStart, &text);
      sids.push_back(text);
      LocalFree(text);
    }
    LocalFree(descriptor);
    return sids;
  };
  // S-1-5-18 is the well-known SID of the local system account. The order counts, since the
  // vectors are compared element by element.
  const std::vector<std::wstring> expected{user, L"S-1-5-18"};
  HANDLE pipe = INVALID_HANDLE_VALUE;
  ASSERT_TRUE(eventually([&] {
    pipe = CreateFileW((L"\\\\.\\pipe\\" + name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                       OPEN_EXISTING, 0, nullptr);
    return pipe != INVALID_HANDLE_VALUE;
  }));
  EXPECT_EQ(admitted(pipe), expected);
  CloseHandle(pipe);
  // READ_CONTROL is the right needed to read the access list; the mutex is not waited on or owned.
  HANDLE mutex = OpenMutexW(READ_CONTROL, FALSE, (L"Local\\" + name).c_str());
  ASSERT_NE(mutex, nullptr);
  EXPECT_EQ(admitted(mutex), expected);
  CloseHandle(mutex);
}

// Pipe names are machine-wide: were the name ever free, another user's program could create
// the pipe and receive the next start's command line. An instance stays while one is handled.
TEST(SingleInstance, ThePipeNameStaysTakenWhileAHandOverIsHandled) {
  const std::string key = unique("com.ostrelyn.launcher.held");
  const std::wstring pipe_name = L"\\\\.\\pipe\\" + lock_object_name(key);
  // Both events are manual-reset: once release is set it stays set, so the second handover passes
  // through the callback without a further signal.
  HANDLE handling = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::atomic<int> received{0};
  auto first = acquire_single_instance(key, {{"x"}, ""}, [&](Handover) {
    ++received;
    SetEvent(handling);
    // Bounded to 20 seconds, so a test that goes wrong before setting the event does not block the
    // callback for good.
    WaitForSingleObject(release, 20000);
  });
  ASSERT_EQ(first.kind, SingleInstanceResult::Kind::Primary) << first.error;
  // The name leads to the launcher's own pipe. (That no one else can then create the pipe rests
  // on its descriptor and FILE_FLAG_FIRST_PIPE_INSTANCE, neither of which wine enforces: here
  // only the name's being held can be seen.)
  const auto held_by_the_launcher = [&] {
    HANDLE pipe = CreateFileW(pipe_name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (pipe == INVALID_HANDLE_VALUE) return false;
    ULONG server = 0;
    // The first instance lives in the test process itself, so the pipe is the launcher's exactly
    // when its server has this process id.
    const bool launcher =
        GetNamedPipeServerProcessId(pipe, &server) && server == GetCurrentProcessId();
    CloseHandle(pipe);
    return launcher;
  };
  EXPECT_TRUE(eventually(held_by_the_launcher)) << "while the launcher waits for a start";

  const auto later = acquire_single_instance(key, {{"y"}, ""}, [](Handover) {});
  EXPECT_EQ(later.kind, SingleInstanceResult::Kind::HandedOver) << later.error;
  // Waits until the callback has been entered. That the later start has returned does not show
  // that its handover is being handled yet.
  ASSERT_EQ(WaitForSingleObject(handling, 20000), WAIT_OBJECT_0);
  // Tested once and not through eventually(), because a retry would hide a moment in which the
  // name was free.
  EXPECT_TRUE(held_by_the_launcher()) << "while the launcher handles a start";
  SetEvent(release);

  const auto next = acquire_single_instance(key, {{"z"}, ""}, [](Handover) {});
  EXPECT_EQ(next.kind, SingleInstanceResult::Kind::HandedOver) << next.error;
  EXPECT_TRUE(eventually([&] { return received == 2; }));
  // The lock goes before the events, since the callback uses both of their handles.
  first.lock.reset();
  CloseHandle(handling);
  CloseHandle(release);
}

// A later start says nothing to a pipe whose server does not run as its own user: here the
// stand-in's, whose user cannot be read, as another user's cannot.
TEST(SingleInstance, ALaterStartSpeaksOnlyToAServerOfItsOwnUser) {
  const std::string key = unique("com.ostrelyn.launcher.squatted");
  const std::wstring name = lock_object_name(key);
  // Stands for a first instance that already runs, so the start under test turns to the pipe
  // instead of becoming the first.
  HANDLE mutex = CreateMutexW(nullptr, FALSE, (L"Local\\" + name).c_str());
  ASSERT_NE(mutex, nullptr);

  std::wstring squatter = *win32::widen(TARNWICK_PIPE_SQUATTER);
  // Wine maps the root of the host's files to drive Z by default, so "/build/x.exe" becomes
  // "Z:/build/x.exe".
  if (squatter.starts_with(L"/")) squatter = L"Z:" + squatter;  // the build machine's files
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE read_end = nullptr, write_end = nullptr;
  ASSERT_TRUE(CreatePipe(&read_end, &write_end, &inherit, 0));
  // The pipe was created with both ends inheritable. The child needs only the write end, so the
  // read end is withdrawn before it starts.
  SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = write_end;
  PROCESS_INFORMATION info{};
  // Kept in a variable because CreateProcessW requires a command line buffer it may write to. The
  // quotes keep a program path with spaces in one piece.
  std::wstring command = L"\"" + squatter + L"\" \\\\.\\pipe\\" + name;
  ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                             &startup, &info));
  // With our copy open, reading would never reach the end of the stream after the child exits, and
  // read_line could wait for ever.
  CloseHandle(write_end);
  // Reads one byte at a time so that nothing after the line feed is consumed and the next call
  // starts at the next line. If the child ends early, it returns what has arrived so far.
  const auto read_line = [&] {
    std::string line;
    char c = 0;
    DWORD n = 0;
    while (ReadFile(read_end, &c, 1, &n, nullptr) && n == 1 && c != '\n')
      if (c != '\r') line += c;
    return line;
  };
  // The helper's pipe has to exist before the start under test looks for it.
  ASSERT_EQ(read_line(), "listening");

  const auto later = acquire_single_instance(
      key, {{"tarnwick://boutique/success?session=secret"}, ""}, [](Handover) {});
  EXPECT_EQ(read_line(), "heard 0")
      << "the start sent its command line to a server it did not check";
  // Failed, not Unanswered: the start must refuse this server by itself rather than run out of
  // time waiting for it.
  EXPECT_EQ(later.kind, SingleInstanceResult::Kind::Failed) << later.error;
  EXPECT_EQ(later.error,
            "the launcher's pipe is served by a program that does not run as this user");
  WaitForSingleObject(info.hProcess, INFINITE);
  CloseHandle(info.hProcess);
  CloseHandle(info.hThread);
  CloseHandle(read_end);
  CloseHandle(mutex);
}

// Posts 50 numbered tasks from another thread and checks their order and the thread they ran on.
// The list needs no mutex because the tasks run on the loop's thread and it is read there after
// the loop has ended.
TEST(MainLoop, RunsPostedWorkInOrderOnTheLoopThread) {
  post_to_ui([] {});  // posted before the loop exists: waits for it
  ASSERT_EQ(init_ui(), std::nullopt);
  const auto loop_thread = std::this_thread::get_id();
  std::vector<int> order;
  bool on_loop_thread = true;
  std::thread poster([&] {
    for (int i = 0; i < 50; ++i)
      post_to_ui([&, i] {
        order.push_back(i);
        on_loop_thread = on_loop_thread && std::this_thread::get_id() == loop_thread;
      });
    // Posted last from the same thread, so in an ordered queue the loop ends only after the 50
    // tasks.
    post_to_ui([] { quit_ui_loop(); });
  });
  run_ui_loop();
  poster.join();
  ASSERT_EQ(order.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(order[i], i);
  EXPECT_TRUE(on_loop_thread);
}

TEST(Window, WithoutTheWebViewSdkTheBuildSaysSoAndStillRuns) {
#if __has_include(<WebView2.h>)
  GTEST_SKIP() << "built with the WebView2 SDK";
#else
  WindowOptions options;
  options.description.label = "main";
  options.description.title = "Tarnwick";
  bool closed = false;
  WindowCallbacks callbacks;
  // Without the quit here, run_ui_loop at the end of the test would not return.
  callbacks.on_closed = [&] {
    closed = true;
    quit_ui_loop();
  };
  // Capturing starts before the window is made, because the notice about the absent web view is
  // expected from its creation onwards.
  testing::internal::CaptureStderr();
  auto made = create_window(options, std::move(callbacks));
  ASSERT_TRUE(made) << made.error();
  auto window = std::move(*made);
  EXPECT_EQ(window->label(), "main");
  window->post_to_page(R"({"event":"deep-link-urls","payload":["tarnwick://boutique/success"]})");
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("no web view"), std::string::npos) << said;
  EXPECT_NE(
      said.find(
          R"(page message: {"event":"deep-link-urls","payload":["tarnwick://boutique/success"]})"),
      std::string::npos)
      << said;
  // Closing only posts WM_CLOSE, so the callback runs, and the flag turns true, inside the loop
  // below.
  window->close();
  run_ui_loop();
  EXPECT_TRUE(closed);
#endif
}

// Keeps three states apart: a variable that is absent, one that is set but empty, and one whose
// value has no valid Unicode form.
TEST(Win32Environment, AbsentEmptyAndUnicodeValues) {
  const std::string name = unique("TARNWICK_TEST");
  const auto wide = *win32::widen(name);
  EXPECT_EQ(system_environment().get(name), std::nullopt);
  SetEnvironmentVariableW(wide.c_str(), L"");
  EXPECT_EQ(system_environment().get(name), "");
  SetEnvironmentVariableW(wide.c_str(), L"C:\\Users\\L\u00e9a\\AppData\\Local");
  EXPECT_EQ(system_environment().get(name),
            "C:\\Users\\L\xC3\xA9"
            "a\\AppData\\Local");
  // 0xD800 is the first half of a surrogate pair, here without its second half, so it has no UTF-8
  // form.
  const wchar_t lone_surrogate[] = {L'x', static_cast<wchar_t>(0xD800), 0};
  SetEnvironmentVariableW(wide.c_str(), lone_surrogate);
  EXPECT_EQ(system_environment().get(name), std::nullopt) << "not valid Unicode reads as absent";
  // A null value deletes the variable, so it does not leak into the environment seen by later
  // tests.
  SetEnvironmentVariableW(wide.c_str(), nullptr);
}

TEST(Win32Filesystem, ExistenceReadingAndCreateOnce) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / unique("tarnwick-fs");
  // A folder with a program's name, used below to show that exists() does not tell files from
  // folders.
  fs::create_directories(root / "NanosWorld.exe");
  const std::string dir = win32::narrow_lossy(root.wstring());
  const auto& files = system_filesystem();
  EXPECT_TRUE(files.exists(dir));
  EXPECT_TRUE(files.exists(dir + "\\NanosWorld.exe")) << "a folder of that name counts";
  EXPECT_FALSE(files.exists(dir + "\\missing"));
  EXPECT_FALSE(files.exists("Q:\\no\\such\\drive"));
  EXPECT_FALSE(files.exists(""));
  EXPECT_FALSE(files.exists("C:\\bad<name>?"));

  const std::string entry = dir +
                            "\\apps\\L\xC3\xA9"
                            "a.txt";
  // The "apps" folder does not exist yet, so this also checks that parent folders are made.
  EXPECT_TRUE(files.create_new_file(entry, "first"));
  // The refused second call must leave the first content in place, which the read below confirms.
  EXPECT_FALSE(files.create_new_file(entry, "second"));
  EXPECT_EQ(files.read_file(entry), "first");
  EXPECT_EQ(files.read_file(dir + "\\missing"), std::nullopt);
  // Expecting exactly one entry also proves that neither create call left its temporary file
  // behind.
  EXPECT_EQ(files.list_directory(dir + "\\apps"), std::vector<std::string>{"L\xC3\xA9"
                                                                           "a.txt"});
  fs::remove_all(root);
}

}  // namespace
}  // namespace tarnwick::platform
