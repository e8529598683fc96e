// A shared library loaded by name at run time, as a host loads the filter:
// LoadLibrary and GetProcAddress on Windows, dlopen and dlsym elsewhere.
#pragma once

#include <string>

class SharedLibrary {
 public:
  explicit SharedLibrary(const std::string& name);
  ~SharedLibrary();
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  bool loaded() const { return handle_ != nullptr; }
  // Why loading failed, for the failure message.
  const std::string& error() const { return error_; }
  // The address of an exported name, or null.
  void* Symbol(const char* name) const;

 private:
  void* handle_ = nullptr;
  std::string error_;
};
