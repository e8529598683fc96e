// The library entry routine: it stores the module handle in the one global
// word, which nothing reads. Windows calls DllMain on load, unload and thread
// notifications; on Linux the loader runs a constructor instead.
#if defined(_WIN32)

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace {

HINSTANCE gModuleHandle = nullptr;

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD, LPVOID) {
  gModuleHandle = instance;
  return TRUE;
}

#else

#include <dlfcn.h>

namespace {

void* gModuleHandle = nullptr;

__attribute__((constructor)) void LibraryEntry() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&LibraryEntry), &info) != 0) gModuleHandle = info.dli_fbase;
}

}  // namespace

#endif
