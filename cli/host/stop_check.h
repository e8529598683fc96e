// A caller's stop, asked on the way through a document: the question comes
// with its context, so that each conversion asks its own caller, on any
// thread, without state of its own. The shape is the C API's, whose
// caller's stop passes down as it is.
#pragma once

namespace pfsconv {

struct StopCheck {
  int (*ask)(void* context) = nullptr;  // nonzero: give up; null: never stopped
  void* context = nullptr;

  bool operator()() const { return ask != nullptr && ask(context) != 0; }
};

}  // namespace pfsconv
