// Writes one probe a row and signature of the identification table into DIR:
// a header of spaces holding only that signature and its version byte. And
// DIR/table.tsv: for each probe its file name, type id, format id, MIME type,
// the offset and length of its signature, its version byte's offset (-1 for
// none), its text start and the four length-byte offsets, so that the checks
// of the table's copies read the table itself.
#include <cstdio>
#include <fstream>
#include <string>

#include "identify/document_types.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: identification_probes DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  std::ofstream table(dir + "/table.tsv");
  int n = 0;
  for (const pfsconv::DocumentType& type : pfsconv::DocumentTypes()) {
    for (std::string_view signature : type.signatures) {
      if (signature.empty()) continue;
      std::string bytes(type.textStart, ' ');
      bytes.replace(type.signatureAt, signature.size(), signature);
      if (type.version != 0) bytes[type.versionAt] = static_cast<char>(type.version);
      const std::string name = "probe-" + std::to_string(++n);
      std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
      table << name << '\t' << type.typeId << '\t' << type.formatId << '\t' << type.mime << '\t'
            << type.signatureAt << '\t' << signature.size() << '\t'
            << (type.version != 0 ? std::to_string(type.versionAt) : "-1") << '\t'
            << type.textStart;
      for (std::uint32_t at : type.lengthAt) table << '\t' << at;
      table << '\n';
    }
  }
  return table.good() ? 0 : 1;
}
