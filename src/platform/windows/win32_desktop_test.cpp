// The Win32 desktop citizenship for real (under wine on the build machine): the process's
// application user-model id, and the standard streams taken over for the log file in a
// windowed program.

#include <windows.h>
#include <shobjidl.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <mutex>
#include <string>

#include "platform/app_identity.hpp"
#include "platform/output_capture.hpp"

namespace tarnwick::platform {
namespace {

TEST(Win32AppIdentity, TheProcessCarriesTheIdTheShortcutCarries) {
  const auto set = set_application_identity("com.ostrelyn.launcher");
  ASSERT_TRUE(set) << set.error();
  PWSTR id = nullptr;
  const HRESULT read = GetCurrentProcessExplicitAppUserModelID(&id);
  // wine 8 keeps the id but does not answer this read.
  if (read == E_NOTIMPL) GTEST_SKIP() << "this system does not report the process's id back";
  ASSERT_EQ(read, S_OK);
  EXPECT_EQ(std::wstring(id), L"com.ostrelyn.launcher");
  CoTaskMemFree(id);
}

TEST(Win32OutputCapture, BothStreamsReachTheSinkInOrderUntilTheCaptureEnds) {
  std::mutex m;
  std::string out, err;
  std::string error;
  {
    auto capture = capture_output(
        [&](OutputStream s, std::string_view bytes) {
          std::lock_guard lock(m);
          (s == OutputStream::Out ? out : err) += bytes;
        },
        &error);
    ASSERT_NE(capture, nullptr) << error;
    std::printf("one on stdout\n");
    std::fprintf(stderr, "one on stderr\n");
    std::fprintf(stderr, "two on stderr\n");
  }
  std::lock_guard lock(m);
  EXPECT_EQ(out, "one on stdout\n");
  EXPECT_EQ(err, "one on stderr\ntwo on stderr\n");
  std::fprintf(stderr, "after the capture\n");
  std::fflush(stderr);
  EXPECT_EQ(err, "one on stderr\ntwo on stderr\n");
}

}  // namespace
}  // namespace tarnwick::platform
