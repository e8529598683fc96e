// For the libodfgen reference: a recorder that replays librevenge's calls
// later, and a relay that passes them on.
#pragma once

#include <librevenge/librevenge.h>

#include <functional>
#include <vector>

#include "text_calls.h"

namespace pfsconv {

// Keeps every call, with copies of its arguments, to play it again later.
class CallRecorder : public librevenge::RVNGTextInterface {
 public:
  void Replay(librevenge::RVNGTextInterface& to) const;
  void Clear() { calls_.clear(); }

#define PFSCONV_RECORD_P(name)                                                           \
  void name(const librevenge::RVNGPropertyList& props) override {                        \
    calls_.emplace_back([props](librevenge::RVNGTextInterface& to) { to.name(props); }); \
  }
#define PFSCONV_RECORD_V(name)                                                 \
  void name() override {                                                       \
    calls_.emplace_back([](librevenge::RVNGTextInterface& to) { to.name(); }); \
  }
#define PFSCONV_RECORD_S(name)                                                         \
  void name(const librevenge::RVNGString& text) override {                             \
    calls_.emplace_back([text](librevenge::RVNGTextInterface& to) { to.name(text); }); \
  }
  PFSCONV_TEXT_CALLS(PFSCONV_RECORD_P, PFSCONV_RECORD_V, PFSCONV_RECORD_S)
#undef PFSCONV_RECORD_P
#undef PFSCONV_RECORD_V
#undef PFSCONV_RECORD_S

 private:
  std::vector<std::function<void(librevenge::RVNGTextInterface&)>> calls_;
};

// Passes every call on to out(); subclasses override the calls they change.
class TextRelay : public librevenge::RVNGTextInterface {
 public:
  explicit TextRelay(librevenge::RVNGTextInterface& target) : target_(target) {}

#define PFSCONV_RELAY_P(name) \
  void name(const librevenge::RVNGPropertyList& props) override { out().name(props); }
#define PFSCONV_RELAY_V(name) \
  void name() override { out().name(); }
#define PFSCONV_RELAY_S(name) \
  void name(const librevenge::RVNGString& text) override { out().name(text); }
  PFSCONV_TEXT_CALLS(PFSCONV_RELAY_P, PFSCONV_RELAY_V, PFSCONV_RELAY_S)
#undef PFSCONV_RELAY_P
#undef PFSCONV_RELAY_V
#undef PFSCONV_RELAY_S

 protected:
  librevenge::RVNGTextInterface& target() { return target_; }
  virtual librevenge::RVNGTextInterface& out() { return target_; }

 private:
  librevenge::RVNGTextInterface& target_;
};

}  // namespace pfsconv
