// Container, package document and tables of contents.
#include "formats/epub_package_documents.h"

#include <cstdio>
#include <unordered_map>

#include "formats/xml_writer.h"

namespace pfsconv {
namespace {

constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// Counts from 1 and pads to at least four digits: index 0 gives section0001, index 9999 gives
// section10000. Manifest, spine and both tables of contents take their ids or file names from
// here, so that they agree.
std::string SectionId(std::size_t index) {
  char id[32];
  std::snprintf(id, sizeof id, "section%04zu", index + 1);
  return id;
}

std::string Title(const EpubBook& book) {
  return EscapeXmlText(book.title.empty() ? "Unknown Title" : book.title);
}

// The pieces are only views, but temporaries such as SectionId(i) in a caller's list live until
// the call has returned.
void Append(std::string& xml, std::initializer_list<std::string_view> pieces) {
  for (std::string_view piece : pieces) xml += piece;
}

// The manifest lists the files in the order of a hash table by their paths
// (filled with the first section, the tables of contents, the stylesheet
// and the other sections), the order books written so far have.
std::string Manifest(const EpubBook& book) {
  struct Item {
    std::string id, type, properties;
  };
  // Colliding paths may be listed in an order that depends on when they were inserted, so the
  // sequence of insertions below is part of the output's order.
  std::unordered_map<std::string, Item> items;
  const auto section = [&](std::size_t i) {
    items.emplace("sections/" + SectionId(i) + ".xhtml",
                  Item{SectionId(i), "application/xhtml+xml", ""});
  };
  // The first section goes in whether or not there are labels, which is why the loop over the
  // others starts at 1.
  section(0);
  items.emplace("toc.xhtml", Item{"toc.xhtml", "application/xhtml+xml", "nav"});
  items.emplace("toc.ncx", Item{"toc.ncx", "application/x-dtbncx+xml", ""});
  items.emplace("styles/stylesheet.css", Item{"stylesheet.css", "text/css", ""});
  for (std::size_t i = 1; i < book.labels.size(); ++i) section(i);
  std::string xml = "<manifest>";
  for (const auto& [href, item] : items) {
    Append(xml, {"<item href=\"", href, "\" id=\"", item.id, "\" media-type=\"", item.type, "\""});
    if (!item.properties.empty()) Append(xml, {" properties=\"", item.properties, "\""});
    xml += "/>";
  }
  return xml + "</manifest>";
}

}  // namespace

// The path named here has to match the archive member that EpubBookWriter::Write creates for the
// package document.
std::string ContainerXml() {
  return std::string(kDeclaration) +
         "<container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">"
         "<rootfiles><rootfile full-path=\"OEBPS/content.opf\" "
         "media-type=\"application/oebps-package+xml\"/></rootfiles></container>";
}

std::string PackageOpf(const EpubBook& book) {
  std::string xml(kDeclaration);
  xml +=
      "<package unique-identifier=\"unique-identifier\" version=\"3.0\" "
      "xmlns=\"http://www.idpf.org/2007/opf\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
      "xmlns:dcterms=\"http://purl.org/dc/terms/\" xmlns:opf=\"http://www.idpf.org/2007/opf\">"
      "<metadata>";
  // An element without text closes in its start tag.
  const auto element = [&xml](std::string_view open, std::string_view text,
                              std::string_view close) {
    if (text.empty()) {
      // Drops the closing '>' so that "<dc:language>" becomes "<dc:language/>"; open must
      // therefore end in '>'. It is a copy of the view, and the caller's text stays as it was.
      open.remove_suffix(1);
      Append(xml, {open, "/>"});
      return;
    }
    Append(xml, {open, EscapeXmlText(text), close});
  };
  // The element's id is what the package's unique-identifier attribute refers to, so the two must
  // change together.
  element("<dc:identifier id=\"unique-identifier\">", book.identifier, "</dc:identifier>");
  Append(xml, {"<dc:title>", Title(book), "</dc:title>"});
  if (!book.creator.empty()) element("<dc:creator>", book.creator, "</dc:creator>");
  element("<dc:language>", book.language.empty() ? "en" : book.language, "</dc:language>");
  if (!book.description.empty()) {
    element("<dc:description>", book.description, "</dc:description>");
  }
  element("<meta property=\"dcterms:modified\">", book.modified, "</meta>");
  if (!book.generator.empty()) {
    // The value stands between quotes, hence the attribute escaping instead of the one for text.
    Append(xml,
           {"<meta content=\"", EscapeXmlAttribute(book.generator), "\" name=\"generator\"/>"});
  }
  xml += "</metadata>";
  xml += Manifest(book);
  // The toc attribute holds the manifest id of the NCX file, not its path; here the two happen to
  // be spelled alike.
  xml += "<spine toc=\"toc.ncx\">";
  // The spine sets the reading order, so it follows the labels from first to last, whatever order
  // the manifest has.
  for (std::size_t i = 0; i < book.labels.size(); ++i) {
    Append(xml, {"<itemref idref=\"", SectionId(i), "\"/>"});
  }
  return xml + "</spine></package>";
}

// EpubBookWriter::Write calls this and NcxXml before the identifier exists and derives the
// identifier from their results, so neither may use book.identifier.
std::string NavXhtml(const EpubBook& book) {
  std::string xml(kDeclaration);
  xml +=
      "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:epub=\"http://www.idpf.org/2007/ops\">"
      "<head><title>";
  Append(xml, {Title(book), "</title></head><body><nav epub:type=\"toc\"><ol>"});
  for (std::size_t i = 0; i < book.labels.size(); ++i) {
    // A label is appended as it stands, so it has to arrive as finished XML text, while Title does
    // its own escaping.
    Append(xml,
           {"<li><a href=\"sections/", SectionId(i), ".xhtml\">", book.labels[i], "</a></li>"});
  }
  return xml + "</ol></nav></body></html>";
}

std::string NcxXml(const EpubBook& book) {
  std::string xml(kDeclaration);
  xml +=
      "<ncx version=\"2005-1\" xmlns=\"http://www.daisy.org/z3986/2005/ncx/\"><head>"
      "<meta content=\"\" name=\"\" scheme=\"\"/></head><docTitle><text/></docTitle><navMap>";
  for (std::size_t i = 0; i < book.labels.size(); ++i) {
    // The unpadded number serves as play order and in the navPoint's id, while the file name is
    // padded: the first entry has id section1 and points to section0001.xhtml.
    const std::string n = std::to_string(i + 1);
    Append(xml,
           {"<navPoint class=\"document\" id=\"section", n, "\" playOrder=\"", n,
            "\"><navLabel><text>", book.labels[i], "</text></navLabel><content src=\"sections/",
            SectionId(i), ".xhtml\"/></navPoint>"});
  }
  return xml + "</navMap></ncx>";
}

}  // namespace pfsconv
