// The --identify report of one file, as a line, a JSON object or a CSV row.
#include "identify/report.h"

#include <ctime>
#include <sstream>

#include "identify/document_types.h"
#include "identify/json.h"
#include "identify/lossless_path.h"

namespace pfsconv {
std::string JoinWarnings(const std::vector<std::string>& warnings) {
  std::string joined;
  for (const std::string& warning : warnings) joined += (joined.empty() ? "" : "; ") + warning;
  return joined;
}

std::string UtcTime(std::int64_t seconds) {
  std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return text;
}

std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

std::string IdentifyLine(const IdentifyReport& report) {
  std::string line = report.path + ": ";
  if (!report.recognised) {
    return line + (report.readable ? "not a PFS document" : report.error) +
           (report.deleted ? "; deleted" : "");
  }
  line += report.typeName + " (layout " + std::to_string(report.signature.layout);
  if (report.signature.generation != 0) {
    line += ", generation " + std::to_string(report.signature.generation);
  }
  line += ")";
  if (!report.warnings.empty()) line += "; warning: " + JoinWarnings(report.warnings);
  if (report.deleted) line += "; deleted, recovered from the disk";
  return line;
}

std::string IdentifyJson(const IdentifyReport& r) {
  const DocumentType* type = r.recognised ? FindDocumentType(r.signature.typeId) : nullptr;
  std::ostringstream o;
  o << "{\"path\":" << JsonString(r.path) << ",\"path_bytes\":" << JsonString(LosslessPath(r.path))
    << ",\"size\":";
  if (r.sizeKnown) {
    o << r.size;
  } else {
    o << "null";
  }
  o << ",\"modified\":" << JsonStringOrNull(r.modified)
    << ",\"sha256\":" << JsonStringOrNull(r.sha256)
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
    o << ",\"type\":null,\"layout\":null,\"generation\":null,\"match\":null,\"margins\":null"
         ",\"tabs\":null,\"header_lines\":null,\"footer_lines\":null";
  }
  o << ",\"warnings\":[";
  for (std::size_t i = 0; i < r.warnings.size(); ++i) {
    o << (i == 0 ? "" : ",") << JsonString(r.warnings[i]);
  }
  o << "],\"error\":" << JsonStringOrNull(r.error)
    << ",\"container\":" << JsonStringOrNull(r.container)
    << ",\"member\":" << JsonStringOrNull(r.member) << ",\"deleted\":"
    << (r.container.empty() ? "null"
        : r.deleted         ? "true"
                            : "false")
    << "}";
  return o.str();
}

std::string IdentifyCsvHeader(bool hash) {
  return std::string("filename,filesize,modified,errors,") + (hash ? "sha256," : "") +
         "namespace,id,format,version,mime,basis,warning,container,member,deleted,path_bytes";
}

std::string IdentifyCsv(const IdentifyReport& r, bool hash) {
  const DocumentType* type = r.recognised ? FindDocumentType(r.signature.typeId) : nullptr;
  std::string row = CsvField(r.path) + "," + (r.sizeKnown ? std::to_string(r.size) : "") + "," +
                    r.modified + "," + CsvField(r.error) + ",";
  if (hash) row += r.sha256 + ",";
  row += std::string(kFormatNamespace) + ",";
  const std::string where = "," + CsvField(r.container) + "," + CsvField(r.member) + "," +
                            (r.container.empty() ? ""
                             : r.deleted         ? "true"
                                                 : "false") +
                            "," + CsvField(LosslessPath(r.path));
  if (type == nullptr) {
    // As identification tools write a file that matches nothing.
    return row + "UNKNOWN,,,,,no match" + where;
  }
  std::string version = "layout " + std::to_string(r.signature.layout);
  if (r.signature.generation != 0) {
    version += ", generation " + std::to_string(r.signature.generation);
  }
  std::string basis = "byte match at " + std::to_string(r.signature.offset) + ", " +
                      std::to_string(r.signature.text.size()) + " (" + r.signature.text + ")";
  return row + std::string(type->formatId) + "," + CsvField(r.typeName) + "," + CsvField(version) +
         "," + std::string(type->mime) + "," + CsvField(basis) + "," +
         CsvField(JoinWarnings(r.warnings)) + where;
}

}  // namespace pfsconv
