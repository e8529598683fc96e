// The --identify report of one file, as a line or as a JSON object.
#include "identify/report.h"

#include <sstream>

#include "identify/json.h"

namespace pfsconv {

std::string IdentifyLine(const IdentifyReport& report) {
  std::string line = report.path + ": ";
  if (!report.recognised) {
    return line + (report.readable ? "not a PFS document" : report.error);
  }
  line += report.typeName + " (layout " + std::to_string(report.signature.layout);
  if (report.signature.generation != 0) {
    line += ", generation " + std::to_string(report.signature.generation);
  }
  return line + ")";
}

std::string IdentifyJson(const IdentifyReport& r) {
  std::ostringstream o;
  o << "{\"path\":" << JsonString(r.path) << ",\"size\":";
  if (r.sizeKnown) {
    o << r.size;
  } else {
    o << "null";
  }
  o << ",\"recognised\":" << (r.recognised ? "true" : "false");
  if (r.recognised) {
    o << ",\"type\":" << JsonString(r.typeName) << ",\"layout\":" << r.signature.layout
      << ",\"generation\":";
    if (r.signature.generation != 0) {
      o << r.signature.generation;
    } else {
      o << "null";
    }
    o << ",\"match\":{\"signature\":" << JsonString(r.signature.text)
      << ",\"offset\":" << r.signature.offset << "}"
      << ",\"margins\":{\"left\":" << r.leftMargin << ",\"right\":" << r.rightMargin << "}"
      << ",\"tabs\":" << r.tabCount << ",\"header_lines\":" << r.headerLines
      << ",\"footer_lines\":" << r.footerLines;
  }
  o << ",\"error\":";
  if (r.error.empty()) {
    o << "null";
  } else {
    o << JsonString(r.error);
  }
  o << "}";
  return o.str();
}

}  // namespace pfsconv
