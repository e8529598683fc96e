// Replaying recorded calls.
#include "odfgen/text_relay.h"

namespace pfsconv {

void CallRecorder::Replay(librevenge::RVNGTextInterface& to) const {
  for (const auto& call : calls_) call(to);
}

}  // namespace pfsconv
