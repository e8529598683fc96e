/*
 * Recognises a document by signatures at fixed offsets and turns the result into a report.
 * DetectSignature works on the leading bytes alone, while IdentifyFile runs the filter in
 * open-only mode and fills an IdentifyReport from the signature and save block that come back.
 * IdentifyLine and IdentifyJson then format that report without touching the file. A file that
 * cannot be read or is not recognised leaves IdentifyFile early with recognised still false, so
 * both formatters test that flag before using the document's fields.
 */
#include "identify.h"

#include <sys/stat.h>

#include <cstdio>
#include <sstream>

#include "filter_host.h"

namespace pfsconv {
namespace {

// The value 255 equals no character of the ASCII signatures, so a prefix that is too short fails
// to match instead of being read past its end.
std::uint8_t At(const std::uint8_t* prefix, std::size_t size, std::size_t offset) {
  return offset < size ? prefix[offset] : 255;
}

bool Matches(const std::uint8_t* prefix, std::size_t size, std::size_t offset, const char* text) {
  for (std::size_t i = 0; text[i] != 0; ++i) {
    if (At(prefix, size, offset + i) != static_cast<std::uint8_t>(text[i])) return false;
  }
  return true;
}

// The low byte comes first and the result is signed: 2C 01 gives 300, and FF FF gives -1.
std::int16_t Le16(const std::uint8_t* p) { return static_cast<std::int16_t>(p[0] | (p[1] << 8)); }

// Each turn clears the lowest set bit, so the loop runs once for each bit that is set: 6 becomes
// 4, then 0, which counts 2.
int BitCount(unsigned bits) {
  int n = 0;
  for (; bits != 0; bits &= bits - 1) ++n;
  return n;
}

}  // namespace

// Tests run in order and the first match wins, so the signature at offset 9 takes precedence over
// those at 641. When nothing matches, the default Signature is returned with recognised false.
Signature DetectSignature(const std::uint8_t* prefix, std::size_t size) {
  Signature s;
  auto found = [&](int layout, std::int16_t typeId, const char* text, std::uint32_t offset) {
    s.recognised = true;
    s.layout = layout;
    s.typeId = typeId;
    s.text = text;
    s.offset = offset;
    return s;
  };
  if (Matches(prefix, size, 9, "GERBILDOC")) {
    // Anything but '3' here, a missing byte included, is taken as generation 2.
    bool third = At(prefix, size, 18) == '3';
    s.generation = third ? 3 : 2;
    return found(6, third ? VW_TYPE_FIRST_CHOICE_3 : VW_TYPE_FIRST_CHOICE_2, "GERBILDOC", 9);
  }
  for (const char* text : {"WRD PC", "TYPE 2"}) {
    if (!Matches(prefix, size, 641, text)) continue;
    // Both texts share this version byte at 649, the last byte looked at, which is why
    // kSignatureSpan is 650.
    std::uint8_t version = At(prefix, size, 649);
    if (version == '1') return found(1, VW_TYPE_WRITE_A, text, 641);
    if (version == '2') return found(2, VW_TYPE_WRITE_B, text, 641);
    // The text matched but the version is neither '1' nor '2', so the file stays unrecognised.
    return s;
  }
  if (Matches(prefix, size, 641, "IBM   "))
    return found(3, VW_TYPE_WRITING_ASSISTANT, "IBM   ", 641);
  if (Matches(prefix, size, 641, "TYPE 3")) return found(4, VW_TYPE_PRO_WRITE_1, "TYPE 3", 641);
  if (Matches(prefix, size, 641, "TYPE 4")) return found(5, VW_TYPE_PRO_WRITE_2, "TYPE 4", 641);
  return s;
}

IdentifyReport IdentifyFile(const std::string& path) {
  IdentifyReport report;
  report.path = path;
  HostSettings settings;
  settings.openOnly = true;
  HostResult result = RunFilter(path, nullptr, settings);
  report.size = result.size;
  report.signature = result.signature;
  switch (result.status) {
    case HostStatus::CannotOpen: {
      struct stat st {};
      // A file that cannot be opened may still have a size to report, for instance when only read
      // permission is lacking. If this fails too, sizeKnown goes false and the JSON shows null.
      report.sizeKnown = ::stat(path.c_str(), &st) == 0;
      report.size = report.sizeKnown ? static_cast<std::uint64_t>(st.st_size) : 0;
      report.readable = false;
      report.error = "cannot open: " + result.detail;
      return report;
    }
    case HostStatus::IoError:
      report.readable = false;
      report.error = "I/O error: " + result.detail;
      return report;
    case HostStatus::NotPfs:
      // The signature copied above is dropped, so an unrecognised report carries no match.
      report.signature = Signature{};
      report.error = result.detail;  // empty unless the filter and the bytes disagree
      return report;
    case HostStatus::Converted:
    case HostStatus::Incomplete:
      break;
  }
  // Only a successful open gets here. The fields below are 16-bit values at offsets 4 to 13, so
  // the block must hold at least 14 bytes.
  const std::uint8_t* block = result.saveBlock.data();
  report.recognised = true;
  report.typeName = TypeName(result.info);
  report.leftMargin = Le16(block + 4);
  report.rightMargin = Le16(block + 6);
  unsigned flags = static_cast<std::uint16_t>(Le16(block + 10));
  // Each line has a flag bit of its own: bits 1 and 2 for the header, bits 3 and 4 for the footer.
  // Flags of 14 give two header lines and one footer line.
  report.headerLines = BitCount(flags & 6u);
  report.footerLines = BitCount(flags & 24u);
  report.tabCount = Le16(block + 12);
  return report;
}

std::string IdentifyLine(const IdentifyReport& report) {
  std::string line = report.path + ": ";
  if (!report.recognised) {
    // A readable file gets the fixed text even when the error field is set; that detail then shows
    // only in the JSON.
    return line + (report.readable ? "not a PFS document" : report.error);
  }
  line += report.typeName + " (layout " + std::to_string(report.signature.layout);
  if (report.signature.generation != 0) {
    line += ", generation " + std::to_string(report.signature.generation);
  }
  return line + ")";
}

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    // Each continue here goes on to the next byte of the outer loop; only bytes without a short
    // escape fall out of the switch.
    switch (c) {
      case '"':
        out += "\\\"";
        continue;
      case '\\':
        out += "\\\\";
        continue;
      case '\n':
        out += "\\n";
        continue;
      case '\t':
        out += "\\t";
        continue;
      case '\r':
        out += "\\r";
        continue;
      default:
        break;
    }
    if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
      continue;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
      continue;
    }
    // Keep a well-formed UTF-8 sequence; anything else becomes U+FFFD. The
    // second byte's range rules out overlong forms, surrogates and code
    // points past U+10FFFF.
    std::size_t len = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      if (c == 0xE0) low = 0xA0;
      if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      if (c == 0xF0) low = 0x90;
      if (c == 0xF4) high = 0x8F;
    }
    // A length still at 0 means the byte cannot start a sequence, and the second test catches a
    // sequence cut off by the end of the text.
    bool ok = len != 0 && i + len <= text.size();
    for (std::size_t k = 1; ok && k < len; ++k) {
      auto next = static_cast<unsigned char>(text[i + k]);
      ok = k == 1 ? next >= low && next <= high : (next & 0xC0) == 0x80;
    }
    if (ok) {
      out.append(text, i, len);
      // The loop's own increment steps over the sequence's last byte.
      i += len - 1;
    } else {
      out += "\xEF\xBF\xBD";
    }
  }
  return out + "\"";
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
    // Generation 0 means the layout has none, so it is written as null.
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
