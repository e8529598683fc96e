// The library entry routine. On Linux the loader runs a constructor instead
// of a DLL entry point; it stores the module handle in the one global word.
#include <dlfcn.h>

namespace {

// The module handle; written on load and read by nothing.
void* gModuleHandle = nullptr;

__attribute__((constructor)) void LibraryEntry() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&LibraryEntry), &info) != 0) gModuleHandle = info.dli_fbase;
}

}  // namespace
