// The raw call log.
#include "formats/raw_generator.h"

namespace pfsconv {
namespace {

constexpr std::size_t kBlock = 1 << 16;

}  // namespace

void RawTextGenerator::Line(std::string_view call, std::string_view arguments,
                            std::string_view more) {
  // An element's calls sit two spaces further in than its open and close.
  const bool closes = call.starts_with("close") || call.starts_with("end");
  const bool opens = call.starts_with("open") || call.starts_with("start");
  if (closes && depth_ > 0) --depth_;
  log_.append(static_cast<std::size_t>(depth_) * 2, ' ');
  log_ += call;
  log_ += '(';
  log_ += arguments;
  log_ += more;
  log_ += ")\n";
  if (opens) ++depth_;
  if (out_ != nullptr && log_.size() >= kBlock) StreamTo(*out_);
}

void RawTextGenerator::StreamTo(std::ostream& out) {
  out_ = &out;
  out.write(log_.data(), static_cast<std::streamsize>(log_.size()));
  log_.clear();
}

}  // namespace pfsconv
