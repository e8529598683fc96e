// A program outside the tree, built against an installed libpfsrvng as a
// program built on librevenge is: it prints a document's original format
// from the metadata, then its text through librevenge's text generator.
#include <libpfsrvng/libpfsrvng.h>
#include <librevenge-generators/librevenge-generators.h>
#include <librevenge-stream/librevenge-stream.h>

#include <cstdio>
#include <cstring>

namespace {

class Printed : public librevenge::RVNGTextTextGenerator {
 public:
  using RVNGTextTextGenerator::RVNGTextTextGenerator;
  void setDocumentMetaData(const librevenge::RVNGPropertyList& props) override {
    const librevenge::RVNGProperty* description = props["dc:description"];
    const char* prefix = "Original format: ";
    if (description != nullptr) {
      const librevenge::RVNGString text = description->getStr();
      if (std::strncmp(text.cstr(), prefix, std::strlen(prefix)) == 0) {
        std::printf("%s\n", text.cstr() + std::strlen(prefix));
      }
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: import_text DOCUMENT\n");
    return 2;
  }
  librevenge::RVNGFileStream input(argv[1]);
  if (!libpfsrvng::isSupported(&input)) {
    std::fprintf(stderr, "%s: not a PFS document\n", argv[1]);
    return 1;
  }
  librevenge::RVNGString text;
  Printed generator(text);
  if (!libpfsrvng::parse(&input, &generator)) {
    std::fprintf(stderr, "%s: not read\n", argv[1]);
    return 1;
  }
  std::fputs(text.cstr(), stdout);
  return 0;
}
