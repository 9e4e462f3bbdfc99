/* Stands in for the launcher's installer in the Windows update test: records the command line
 * it was started with in the file named by TARNWICK_FAKE_INSTALLER_MARKER, then ends. */
#include <stdio.h>
#include <stdlib.h>
#include <windows.h>

int main(void) {
  const wchar_t* marker = _wgetenv(L"TARNWICK_FAKE_INSTALLER_MARKER");
  if (!marker) return 2;
  wchar_t temp[MAX_PATH + 8];
  swprintf(temp, sizeof temp / sizeof temp[0], L"%ls.tmp", marker);
  FILE* out = _wfopen(temp, L"wb");
  if (!out) return 3;
  const wchar_t* line = GetCommandLineW();
  int n = WideCharToMultiByte(CP_UTF8, 0, line, -1, NULL, 0, NULL, NULL);
  char* text = (char*)malloc((size_t)n);
  WideCharToMultiByte(CP_UTF8, 0, line, -1, text, n, NULL, NULL);
  fputs(text, out);
  fclose(out);
  free(text);
  /* Appears whole or not at all, so the test never reads half a line. */
  return MoveFileExW(temp, marker, MOVEFILE_REPLACE_EXISTING) ? 0 : 4;
}
