// The --identify report of one file, as a line, a JSON object or a CSV row.
#include "identify/report.h"

#include <ctime>
#include <sstream>

#include "identify/document_types.h"
#include "identify/json.h"
#include "identify/lossless_path.h"

namespace pfsconv {
// Renders one identification report as a readable line, a JSON object or a CSV row, with helpers
// that join warnings, format times and quote fields. The JSON and CSV forms look up the document
// type by the signature's id and put null or an empty field where a value does not apply. The CSV
// header and row are built separately, so their columns must be kept in step by hand, and the same
// hash choice must be passed to both.
std::string JoinWarnings(const std::vector<std::string>& warnings) {
  std::string joined;
  for (const std::string& warning : warnings) joined += (joined.empty() ? "" : "; ") + warning;
  return joined;
}

std::string UtcTime(std::int64_t seconds) {
  std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  // Fills the local tm in UTC, which is what the literal Z in the format below promises.
  gmtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return text;
}

std::string CsvField(const std::string& text) {
  // Only a comma, a quote or a line break forces quoting; other text goes out unchanged.
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  // A quote inside the field is doubled, so a"b comes out as "a""b".
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

std::string IdentifyLine(const IdentifyReport& report) {
  std::string line = report.path + ": ";
  if (!report.recognised) {
    // An unreadable file shows its error in place of the verdict, since its type was not
    // determined.
    return line + (report.readable ? "not a PFS document" : report.error) +
           (report.deleted ? "; deleted" : "");
  }
  line += report.typeName + " (layout " + std::to_string(report.signature.layout);
  // Generation 0 means that the layout has none, so it is left out.
  if (report.signature.generation != 0) {
    line += ", generation " + std::to_string(report.signature.generation);
  }
  line += ")";
  if (!report.warnings.empty()) line += "; warning: " + JoinWarnings(report.warnings);
  if (report.deleted) line += "; deleted, recovered from the disk";
  return line;
}

std::string IdentifyJson(const IdentifyReport& r) {
  // Null for an unrecognised file, which makes both format_id and mime null below.
  const DocumentType* type = r.recognised ? FindDocumentType(r.signature.typeId) : nullptr;
  std::ostringstream o;
  // The path is written twice: JsonString turns bad bytes into U+FFFD, while path_bytes escapes
  // them first and so can be decoded to the original.
  o << "{\"path\":" << JsonString(r.path) << ",\"path_bytes\":" << JsonString(LosslessPath(r.path))
    << ",\"size\":";
  if (r.sizeKnown) {
    o << r.size;
  } else {
    o << "null";
  }
  // The digest's key is the name of its kind, such as md5, and stays present with null when there
  // is no digest.
  o << ",\"modified\":" << JsonStringOrNull(r.modified) << ",\"" << HashChoiceOf(r.hashKind).name
    << "\":" << JsonStringOrNull(r.digest)
    << ",\"recognised\":" << (r.recognised ? "true" : "false");
  o << ",\"format_id\":" << (type ? JsonString(std::string(type->formatId)) : "null")
    << ",\"mime\":" << (type ? JsonString(std::string(type->mime)) : "null");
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
  } else {
    // These keys must match those of the branch above, so that a record has the same keys whether
    // or not the file was recognised.
    o << ",\"type\":null,\"layout\":null,\"generation\":null,\"match\":null,\"margins\":null"
         ",\"tabs\":null,\"header_lines\":null,\"footer_lines\":null";
  }
  o << ",\"warnings\":[";
  for (std::size_t i = 0; i < r.warnings.size(); ++i) {
    o << (i == 0 ? "" : ",") << JsonString(r.warnings[i]);
  }
  // Outside a container deleted is null rather than false, because the question does not arise
  // there.
  o << "],\"error\":" << JsonStringOrNull(r.error)
    << ",\"container\":" << JsonStringOrNull(r.container)
    << ",\"member\":" << JsonStringOrNull(r.member) << ",\"deleted\":"
    << (r.container.empty() ? "null"
        : r.deleted         ? "true"
                            : "false")
    << "}";
  return o.str();
}

std::string IdentifyCsvHeader(const HashChoice* hash) {
  return std::string("path,path_bytes,size,modified,") +
         (hash ? std::string(hash->name) + "," : "") +
         "recognised,format_id,mime,type,layout,generation,match.signature,match.offset,"
         "margins.left,margins.right,tabs,header_lines,footer_lines,warnings,error,container,"
         "member,deleted";
}

std::string IdentifyCsv(const IdentifyReport& r, const HashChoice* hash) {
  const DocumentType* type = r.recognised ? FindDocumentType(r.signature.typeId) : nullptr;
  std::string row = CsvField(r.path) + "," + CsvField(LosslessPath(r.path)) + "," +
                    (r.sizeKnown ? std::to_string(r.size) : "") + "," + r.modified + ",";
  // Tests the same pointer as the header does; a null hash drops the column from both, while an
  // empty digest still leaves its field.
  if (hash) row += r.digest + ",";
  row += std::string(r.recognised ? "true" : "false") + ",";
  if (type != nullptr) {
    row += std::string(type->formatId) + "," + std::string(type->mime) + ",";
  } else {
    // Two empty fields, for format_id and mime.
    row += ",,";
  }
  if (r.recognised) {
    // Adds the trailing comma itself, so the calls below can be chained without separators.
    const auto number = [](long n) { return std::to_string(n) + ","; };
    row += CsvField(r.typeName) + "," + number(r.signature.layout) +
           (r.signature.generation != 0 ? number(r.signature.generation) : ",") +
           CsvField(r.signature.text) + "," + number(r.signature.offset) + number(r.leftMargin) +
           number(r.rightMargin) + number(r.tabCount) + number(r.headerLines) +
           number(r.footerLines);
  } else {
    // Ten commas for the ten columns from type to footer_lines; a column added above needs one
    // more here.
    row += ",,,,,,,,,,";
  }
  // The last field, deleted, has no comma after it and is empty for a file outside a container.
  return row + CsvField(JoinWarnings(r.warnings)) + "," + CsvField(r.error) + "," +
         CsvField(r.container) + "," + CsvField(r.member) + "," +
         (r.container.empty() ? ""
          : r.deleted         ? "true"
                              : "false");
}

}  // namespace pfsconv
