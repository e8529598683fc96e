/*
 * Loads the library in the constructor and keeps it until the destructor, so addresses from Symbol
 * must not be used after that. A failed load does not throw: the handle stays null and error_
 * holds the reason.
 */
#include "kit/shared_library.h"

#if defined(_WIN32)

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

SharedLibrary::SharedLibrary(const std::string& name) {
  handle_ = reinterpret_cast<void*>(LoadLibraryA(name.c_str()));
  if (handle_ == nullptr) error_ = "LoadLibrary error " + std::to_string(GetLastError());
}

SharedLibrary::~SharedLibrary() {
  if (handle_ != nullptr) FreeLibrary(static_cast<HMODULE>(handle_));
}

void* SharedLibrary::Symbol(const char* name) const {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

#else

#include <dlfcn.h>

SharedLibrary::SharedLibrary(const std::string& name) {
  // RTLD_NOW makes unresolved functions fail here, not at their first call.
  handle_ = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) error_ = dlerror();
}

SharedLibrary::~SharedLibrary() {
  if (handle_ != nullptr) dlclose(handle_);
}

void* SharedLibrary::Symbol(const char* name) const { return dlsym(handle_, name); }

#endif
