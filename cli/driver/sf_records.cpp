// siegfried's shapes: sf -json (one document: a header naming the tool and
// its signatures, then "files") and sf -csv (a row a match). A member of a
// container is "container#path inside", a nested container's path after a
// further '#', and each container named on the command line or found in a
// walk gets its own row first, as sf -z gives one.
#include <ctime>
#include <set>
#include <sstream>

#include "driver/identify_records.h"
#include "driver/version.h"
#include "identify/document_types.h"
#include "identify/json.h"
#include "platform/files.h"

namespace pfsconv {
namespace {

// The release of that tool whose output this shape follows: readers check
// it to know matches by "ns" and "id". The tool that wrote the file is the
// identifier named in the header.
constexpr std::string_view kShapeVersion = "1.11.1";

// The fields of one match, in sf's order.
struct Match {
  std::string ns, id, format, version, mime, formatClass, basis, warning;
};

// sf's basis of a byte match: one sequence "at OFFSET, LENGTH", more as a list.
std::string Basis(const IdentifyReport& r, const DocumentType* type) {
  const std::string at = std::to_string(r.signature.offset);
  const std::string length = std::to_string(r.signature.text.size());
  if (type == nullptr || type->version == 0) return "byte match at " + at + ", " + length;
  return "byte match at [[" + at + " " + length + "] [" + std::to_string(type->versionAt) + " 1]]";
}

Match MatchOf(const IdentifyReport& r) {
  Match m;
  m.ns = std::string(kFormatNamespace);
  std::string warning = JoinWarnings(r.warnings);
  const auto add = [&warning](const std::string& more) {
    warning += (warning.empty() ? "" : "; ") + more;
  };
  const DocumentType* type = r.recognised ? FindDocumentType(r.signature.typeId) : nullptr;
  if (type != nullptr) {
    m.id = std::string(type->formatId);
    m.format = r.typeName;
    m.mime = std::string(type->mime);
    m.formatClass = std::string(kDocumentClass);
    m.basis = Basis(r, type);
  } else {
    m.id = "UNKNOWN";
    warning = "no match" + (warning.empty() ? "" : "; " + warning);
  }
  if (r.deleted) add("deleted, recovered from the disk");
  m.warning = warning;
  return m;
}

// The member's name in sf's form, "disk.zip#LETTERS/BRIEF.PFS".
std::string SfName(const IdentifyReport& r) {
  if (r.container.empty()) return r.path;
  std::string inside = r.member;
  for (std::size_t at = 0; (at = inside.find("!/", at)) != std::string::npos;) {
    inside.replace(at, 2, "#");
  }
  return r.container + "#" + inside;
}

// A field as Go's encoding/csv writes it: quoted when it holds the
// separator, a quote or a line end, or starts with a space.
std::string GoCsvField(const std::string& text) {
  const bool quote = text.find_first_of(",\"\r\n") != std::string::npos ||
                     (!text.empty() && (text[0] == ' ' || text[0] == '\t')) || text == "\\.";
  if (!quote) return text;
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

class SfRecords : public IdentifyRecords {
 public:
  SfRecords(bool json, const HashChoice* hash) : json_(json), hash_(hash) {}

  std::string Head() override {
    if (!json_) {
      return std::string("filename,filesize,modified,errors,") +
             (hash_ ? std::string(hash_->name) + "," : "") +
             "namespace,id,format,version,mime,class,basis,warning\n";
    }
    const std::string built = FilterBuildTime();
    return "{\"siegfried\":" + JsonString(std::string(kShapeVersion)) +
           ",\"scandate\":" + JsonString(UtcTime(std::time(nullptr))) +
           ",\"signature\":\"pfsfilter-droid.xml\",\"created\":" + JsonString(built) +
           ",\"identifiers\":[{\"name\":" + JsonString(std::string(kFormatNamespace)) +
           ",\"details\":" +
           JsonString("pfsconv " PFSCONV_VERSION "; libpfsfilter " PFSCONV_VERSION ", built " +
                      built) +
           "}],\"files\":[";
  }

  std::string Row(const IdentifyReport& r) override {
    std::string text;
    if (!r.container.empty() && containers_.insert(r.container).second) {
      text += File(ContainerReport(r), true);
    }
    return text + File(r, false);
  }

  std::string Tail() override { return json_ ? "]}\n" : ""; }

 private:
  // The container itself: no document, its members after it.
  IdentifyReport ContainerReport(const IdentifyReport& member) const {
    IdentifyReport c;
    c.path = member.container;
    platform::FileFacts facts;
    if (platform::Facts(c.path, facts)) {
      c.size = facts.size;
      c.modified = UtcTime(facts.modified);
    }
    if (hash_) {
      std::string ignored;
      c.digest = FileHexDigest(c.path, ignored, hash_->kind).value_or("");
    }
    c.warnings.push_back("container: " + member.containerKind + ", its members follow");
    return c;
  }

  std::string File(const IdentifyReport& r, bool container) {
    const std::string name = container ? r.path : SfName(r);
    const std::string size = std::to_string(r.sizeKnown ? r.size : 0);
    // A file that could not be read has no match, as sf gives an error none.
    const bool matched = r.readable;
    const Match m = MatchOf(r);
    if (!json_) {
      std::string row =
          GoCsvField(name) + "," + size + "," + r.modified + "," + GoCsvField(r.error) + ",";
      if (hash_) row += r.digest + ",";
      if (!matched) return row + ",,,,,,,\n";
      for (const std::string* field :
           {&m.ns, &m.id, &m.format, &m.version, &m.mime, &m.formatClass, &m.basis}) {
        row += GoCsvField(*field) + ",";
      }
      return row + GoCsvField(m.warning) + "\n";
    }
    std::ostringstream o;
    if (files_++ != 0) o << ",";
    o << "{\"filename\":" << JsonString(name) << ",\"filesize\": " << size
      << ",\"modified\":" << JsonString(r.modified) << ",\"errors\": " << JsonString(r.error)
      << ",";
    if (hash_) o << JsonString(std::string(hash_->name)) << ":" << JsonString(r.digest) << ",";
    o << "\"matches\": [";
    if (matched) {
      o << "{\"ns\":" << JsonString(m.ns) << ",\"id\":" << JsonString(m.id)
        << ",\"format\":" << JsonString(m.format) << ",\"version\":" << JsonString(m.version)
        << ",\"mime\":" << JsonString(m.mime) << ",\"class\":" << JsonString(m.formatClass)
        << ",\"basis\":" << JsonString(m.basis) << ",\"warning\":" << JsonString(m.warning) << "}";
    }
    o << "]}";
    return o.str();
  }

  bool json_;
  const HashChoice* hash_;
  std::set<std::string> containers_;  // those given a row already
  std::size_t files_ = 0;
};

}  // namespace

std::unique_ptr<IdentifyRecords> MakeSfRecords(bool json, const HashChoice* hash) {
  return std::make_unique<SfRecords>(json, hash);
}

}  // namespace pfsconv
