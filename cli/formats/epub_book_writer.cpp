// The book's sections, tables and package.
#include "formats/epub_book_writer.h"

#include <cstdlib>
#include <ctime>

#include "formats/epub_package_documents.h"
#include "formats/name_based_uuid.h"

namespace pfsconv {
namespace {

// The namespace of our books' identifiers, whose names are the book's
// files: the same book gets the same identifier.
constexpr NameBasedUuid::Bytes kBookNamespace = {0xa5, 0xcd, 0xb1, 0xc8, 0x73, 0x3f, 0x48, 0xac,
                                                 0x8f, 0xd8, 0xbe, 0x7b, 0x0e, 0x3f, 0x8d, 0x2e};

std::string Utc(time_t t) {
  std::tm tm{};
  gmtime_r(&t, &tm);
  char date[32];
  std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return date;
}

// dcterms:modified from SOURCE_DATE_EPOCH, for reproducible builds of books;
// else the document's date, else now.
std::string ModifiedDate(const librevenge::RVNGPropertyList& metadata) {
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch != nullptr && *epoch != '\0') {
    char* end = nullptr;
    const long long seconds = std::strtoll(epoch, &end, 10);
    if (*end == '\0' && seconds >= 0) return Utc(static_cast<time_t>(seconds));
  }
  if (const librevenge::RVNGProperty* date = metadata["dc:date"]; date != nullptr) {
    const std::string given = date->getStr().cstr();
    if (!given.empty()) return given.substr(0, 19) + "Z";  // without fractions of a second
  }
  return Utc(std::time(nullptr));
}

std::string Value(const librevenge::RVNGPropertyList& props, const char* name) {
  const librevenge::RVNGProperty* p = props[name];
  return p == nullptr ? std::string() : p->getStr().cstr();
}

// A reading system lays out a content document whole before it shows its
// first page, and some refuse one past 300 KB; a document without page
// breaks would otherwise be one file (104 MB of markup from 49 MiB). At a
// paragraph's end past 256 KiB of markup, some 30 pages of prose, a new
// section begins: a 49 MiB document makes some 400.
constexpr std::uint64_t kSectionBytes = 256 * 1024;

// "column" and "auto" break no page.
bool PageBreak(const librevenge::RVNGProperty* p) {
  return p != nullptr && p->getStr() != "column" && p->getStr() != "auto";
}

}  // namespace

void EpubBookWriter::setDocumentMetaData(const librevenge::RVNGPropertyList& props) {
  metadata_ = props;
}

void EpubBookWriter::startDocument(const librevenge::RVNGPropertyList&) { section(); }

void EpubBookWriter::endDocument() {
  if (current_) EndSection();
}

void EpubBookWriter::openPageSpan(const librevenge::RVNGPropertyList&) {
  if (page_span_in_section_) NewSection();
  section();
  page_span_in_section_ = true;
}

const std::string& EpubBookWriter::KnownClasses::Of(
    std::uint32_t id, const librevenge::RVNGPropertyList& props,
    CssDeclarations (*css)(const librevenge::RVNGPropertyList&), CssClassTable& table) {
  const std::size_t slot = id % kSlots;
  if (ids_[slot] != id || classes_[slot] == nullptr) {
    ids_[slot] = id;
    classes_[slot] = &table.ClassOf(css(props));
  }
  return *classes_[slot];
}

void EpubBookWriter::openParagraph(const librevenge::RVNGPropertyList& props) {
  OpenParagraph(props, 0);
}

void EpubBookWriter::openKnownParagraph(const librevenge::RVNGPropertyList& props,
                                        std::uint32_t id) {
  OpenParagraph(props, id);
}

void EpubBookWriter::OpenParagraph(const librevenge::RVNGPropertyList& props, std::uint32_t id) {
  if (PageBreak(props["fo:break-before"]) && MaySplit()) NewSection();
  break_after_ = PageBreak(props["fo:break-after"]);
  ++depth_;
  if (ignored_) return;
  section().OpenParagraph(id != 0 ? known_paragraphs_.Of(id, props, ParagraphCss, paragraphs_)
                                  : paragraphs_.ClassOf(ParagraphCss(props)));
}

void EpubBookWriter::closeParagraph() {
  --depth_;
  if (!ignored_) section().CloseParagraph();
  if ((break_after_ && MaySplit()) || Full()) NewSection();
  break_after_ = false;
}

void EpubBookWriter::openSpan(const librevenge::RVNGPropertyList& props) {
  if (!ignored_) section().OpenSpan(spans_.ClassOf(SpanCss(props)));
}

void EpubBookWriter::openKnownSpan(const librevenge::RVNGPropertyList& props, std::uint32_t id) {
  if (!ignored_) section().OpenSpan(known_spans_.Of(id, props, SpanCss, spans_));
}

void EpubBookWriter::closeSpan() {
  if (!ignored_) section().CloseSpan();
}

void EpubBookWriter::insertText(const librevenge::RVNGString& text) {
  text_ += text.size();
  if (!ignored_) section().Text(text.cstr());
}

void EpubBookWriter::insertSpace() {
  ++text_;
  if (!ignored_) section().Text("\xC2\xA0", false);
}

// Tabs are white space the reader would fold: no-break spaces, then one it may break at.
void EpubBookWriter::insertTab() {
  ++text_;
  std::string tab;
  for (int i = 0; i < 15; ++i) tab += "\xC2\xA0";
  if (!ignored_) section().Text(tab + ' ');
}

void EpubBookWriter::insertLineBreak() {
  ++text_;
  if (!ignored_) section().LineBreak();
}

bool EpubBookWriter::Full() const {
  return depth_ == 0 && !ignored_ && current_ && current_->size() >= kSectionBytes;
}

EpubSection& EpubBookWriter::section() {
  if (!current_) {
    current_.emplace(static_cast<int>(sections_.size() + 1));
    text_ = 0;
  }
  return *current_;
}

void EpubBookWriter::NewSection() {
  // The members a zip archive without extensions holds, the package's own
  // six among them: past that a page break starts no section, and the rest
  // of the text goes on in the last one, so that a million page breaks
  // cost no million files.
  constexpr std::size_t kMostSections = 0xfffe - 6;
  if (sections_.size() + 1 >= kMostSections) return;
  EndSection();
  section();
}

void EpubBookWriter::EndSection() {
  if (!current_) return;
  ZipMember member = current_->Finish();
  sections_.push_back({std::move(member), current_->label()});
  current_.reset();
  page_span_in_section_ = false;
}

bool EpubBookWriter::Write(std::ostream& out, std::string& error) {
  if (sections_.empty()) section();  // a book has a section, if an empty one
  EndSection();

  EpubBook book;
  book.title = Value(metadata_, "dc:title");
  book.creator = Value(metadata_, "meta:initial-creator");
  if (book.creator == "Unknown Author") book.creator.clear();
  book.language = Value(metadata_, "dc:language");
  book.modified = ModifiedDate(metadata_);
  book.generator = Value(metadata_, "meta:generator");
  for (const Section& s : sections_) book.labels.push_back(s.label);

  std::string stylesheet = "body { font-family: " + std::string(face_.css) +
                           "; font-size: " + std::to_string(static_cast<int>(kFontSizePoints)) +
                           "pt; }\n";
  paragraphs_.AppendRules(stylesheet);
  spans_.AppendRules(stylesheet);
  const std::string container = ContainerXml(), nav = NavXhtml(book), ncx = NcxXml(book);

  book.identifier = Value(metadata_, "dc:identifier");
  if (book.identifier.empty()) {
    NameBasedUuid content(kBookNamespace);
    for (std::string_view file :
         std::initializer_list<std::string_view>{container, nav, ncx, stylesheet}) {
      content.Add(file);
    }
    for (const Section& s : sections_) {
      s.member.Read([&content](std::string_view bytes) { content.Add(bytes); });
    }
    book.identifier = "urn:uuid:" + content.Finish();
  }

  std::vector<ZipMember> files;
  files.emplace_back("mimetype", "application/epub+zip", true);
  files.emplace_back("META-INF/container.xml", container);
  files.emplace_back("OEBPS/content.opf", PackageOpf(book));
  files.emplace_back("OEBPS/toc.xhtml", nav);
  files.emplace_back("OEBPS/toc.ncx", ncx);
  files.emplace_back("OEBPS/styles/stylesheet.css", stylesheet);
  std::vector<ZipMember*> order;
  for (ZipMember& file : files) order.push_back(&file);
  for (Section& s : sections_) order.push_back(&s.member);
  return WriteZip(order, out, error);
}

}  // namespace pfsconv
