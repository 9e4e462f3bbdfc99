// Stands in, in the single-instance tests, for a program that is not this user's launcher and
// took the launcher's pipe name. Wine runs every process as the same user, so this one makes
// itself unreadable instead, as another user's process is: its process admits no one. It then
// waits for one client and says on standard output what it heard.
//   pipe_squatter.exe PIPE_NAME      prints "listening", then "heard N" (bytes received)

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <cstdio>

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 2;
  HANDLE pipe = CreateNamedPipeW(argv[1], PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096,
                                 4096, 0, nullptr);
  if (pipe == INVALID_HANDLE_VALUE) return 3;
  PSECURITY_DESCRIPTOR nobody = nullptr;
  BOOL present = FALSE, defaulted = FALSE;
  PACL empty = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P", SDDL_REVISION_1, &nobody,
                                                            nullptr) ||
      !GetSecurityDescriptorDacl(nobody, &present, &empty, &defaulted) ||
      SetSecurityInfo(GetCurrentProcess(), SE_KERNEL_OBJECT,
                      DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                      nullptr, empty, nullptr) != ERROR_SUCCESS)
    return 4;
  std::printf("listening\n");
  std::fflush(stdout);
  if (!ConnectNamedPipe(pipe, nullptr) && GetLastError() != ERROR_PIPE_CONNECTED) return 5;
  char heard[64];
  DWORD n = 0;
  if (!ReadFile(pipe, heard, sizeof heard, &n, nullptr)) n = 0;
  std::printf("heard %lu\n", n);
  return 0;
}
