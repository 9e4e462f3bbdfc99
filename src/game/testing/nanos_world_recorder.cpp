// Stands in for the game in tests. Writes its working folder and arguments, each as hex
// UTF-8 on its own line, to the file named by TARNWICK_RECORD (written aside, then renamed,
// so a reader never sees half of it). On Windows it writes the arguments twice: as the C
// runtime split them, then as CommandLineToArgvW splits the raw command line.
// With TARNWICK_HOLD set, it then stays alive until that file exists.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#endif

namespace {

std::string hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

#ifdef _WIN32
std::string utf8(const wchar_t* wide) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? n - 1 : 0, '\0');
  if (n > 1) WideCharToMultiByte(CP_UTF8, 0, wide, -1, out.data(), n, nullptr, nullptr);
  return out;
}

std::wstring env(const wchar_t* name) {
  wchar_t buffer[32768];
  const DWORD n = GetEnvironmentVariableW(name, buffer, 32768);
  return n > 0 && n < 32768 ? std::wstring(buffer, n) : std::wstring();
}
#endif

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
  const std::filesystem::path record = env(L"TARNWICK_RECORD");
  const std::wstring hold_text = env(L"TARNWICK_HOLD");
  std::vector<std::string> lines{hex(utf8(std::filesystem::current_path().wstring().c_str()))};
  for (int i = 1; i < argc; ++i) lines.push_back(hex(utf8(argv[i])));
  lines.push_back("split");
  int count = 0;
  wchar_t** split = CommandLineToArgvW(GetCommandLineW(), &count);
  for (int i = 1; split != nullptr && i < count; ++i) lines.push_back(hex(utf8(split[i])));
  LocalFree(split);
#else
int main(int argc, char** argv) {
  const char* record_text = std::getenv("TARNWICK_RECORD");
  const std::filesystem::path record = record_text ? record_text : "";
  const char* hold_env = std::getenv("TARNWICK_HOLD");
  const std::string hold_text = hold_env ? hold_env : "";
  std::vector<std::string> lines{hex(std::filesystem::current_path().string())};
  for (int i = 1; i < argc; ++i) lines.push_back(hex(argv[i]));
#endif
  if (record.empty()) return 2;
  std::filesystem::path temp = record;
  temp += ".part";
  if (FILE* out = std::fopen(temp.string().c_str(), "wb")) {
    for (const auto& line : lines) std::fprintf(out, "%s\n", line.c_str());
    std::fclose(out);
  }
  std::error_code ec;
  std::filesystem::rename(temp, record, ec);
  if (!hold_text.empty()) {
    const std::filesystem::path hold = hold_text;
    while (!std::filesystem::exists(hold))
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return 0;
}
