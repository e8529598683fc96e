/* console_stop FILE BYTES PROGRAM [ARGS...]: runs PROGRAM in a console of
 * this process's making, sends the console's processes Ctrl-C once FILE
 * holds BYTES (or after a minute), and prints "status N", PROGRAM's exit
 * status: the stop a user gives a Windows console program. */
#include <stdio.h>
#include <stdlib.h>
#include <wchar.h>
#include <windows.h>

int main(void) {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argv == NULL || argc < 4) {
    fprintf(stderr, "usage: console_stop FILE BYTES PROGRAM [ARGS...]\n");
    return 2;
  }
  const wchar_t* watched = argv[1];
  const unsigned long long bytes = wcstoull(argv[2], NULL, 10);
  /* The rest of the command line as it came, from PROGRAM on. */
  const wchar_t* rest = GetCommandLineW();
  for (int skip = 0; skip < 3; ++skip) {
    const int quoted = *rest == L'"';
    rest += quoted;
    while (*rest != L'\0' && (quoted ? *rest != L'"' : *rest != L' ')) ++rest;
    rest += quoted && *rest == L'"';
    while (*rest == L' ') ++rest;
  }
  wchar_t* line = _wcsdup(rest);
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  FreeConsole();
  if (!AllocConsole()) {
    fprintf(stderr, "console_stop: no console: error %lu\n", GetLastError());
    return 2;
  }
  STARTUPINFOW start = {0};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = in;
  start.hStdOutput = out;
  start.hStdError = err;
  PROCESS_INFORMATION child = {0};
  if (!CreateProcessW(NULL, line, NULL, NULL, TRUE, 0, NULL, NULL, &start, &child)) {
    fprintf(stderr, "console_stop: cannot start %ls: error %lu\n", argv[3], GetLastError());
    return 2;
  }
  /* The event is for PROGRAM, not for us; set after the start, since a
   * child takes the setting over. */
  SetConsoleCtrlHandler(NULL, TRUE);
  for (int tick = 0; tick < 6000; ++tick) {
    if (WaitForSingleObject(child.hProcess, 10) != WAIT_TIMEOUT) break;
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (GetFileAttributesExW(watched, GetFileExInfoStandard, &data) &&
        (((unsigned long long)data.nFileSizeHigh << 32) | data.nFileSizeLow) >= bytes) {
      GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
      break;
    }
  }
  WaitForSingleObject(child.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(child.hProcess, &status);
  char text[32];
  DWORD put = 0;
  int n = snprintf(text, sizeof text, "status %lu\n", (unsigned long)status);
  WriteFile(out, text, (DWORD)n, &put, NULL);
  return 0;
}
