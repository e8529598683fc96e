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
std::string ModifiedDate(const std::string& date) {
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch != nullptr && *epoch != '\0') {
    char* end = nullptr;
    const long long seconds = std::strtoll(epoch, &end, 10);
    if (*end == '\0' && seconds >= 0) return Utc(static_cast<time_t>(seconds));
  }
  if (!date.empty()) return date.substr(0, 19) + "Z";  // without fractions of a second
  return Utc(std::time(nullptr));
}

// A reading system lays out a content document whole before it shows its
// first page, and some refuse one past 300 KB; a document without page
// breaks would otherwise be one file (104 MB of markup from 49 MiB). At a
// paragraph's end past 256 KiB of markup, some 30 pages of prose, a new
// section begins: a 49 MiB document makes some 400.
constexpr std::uint64_t kSectionBytes = 256 * 1024;

}  // namespace

void EpubBookWriter::Begin(const DocumentInfo& info, const PageLayout&) {
  info_ = info;
  section();
}

void EpubBookWriter::Region(RegionKind, std::span<const RegionParagraph> paragraphs) {
  section().Unnamed(true);
  for (const RegionParagraph& p : paragraphs) Paragraph(p.format, false, p.runs);
  section().Unnamed(false);
}

void EpubBookWriter::End() {
  if (current_) EndSection();
}

const std::string& EpubBookWriter::ParagraphClass(const ParagraphFormat& format) {
  const std::size_t slot = format.id % kKnown;
  if (knownIds_[slot] != format.id || knownClasses_[slot] == nullptr) {
    knownIds_[slot] = format.id;
    knownClasses_[slot] = &paragraphs_.ClassOf(ParagraphCss(format));
  }
  return *knownClasses_[slot];
}

const std::string& EpubBookWriter::SpanClass(unsigned attrs) {
  attrs %= kAttributeSets;
  if (attrs & kSuper) attrs &= ~kSub;  // raised wins
  const std::string*& cls = spanClasses_[attrs];
  if (cls == nullptr) cls = &spans_.ClassOf(SpanCss(attrs));
  return *cls;
}

void EpubBookWriter::Text(std::string_view text) {
  text_ += text.size();
  section().Text(text);
}

void EpubBookWriter::Paragraph(const ParagraphFormat& format, bool breakBefore,
                               std::span<const Run> runs) {
  if (breakBefore && MaySplit()) NewSection();
  ++depth_;
  section().OpenParagraph(ParagraphClass(format));
  for (const Run& run : runs) {
    if (run.note) {
      Text("[");
      if (!run.text.empty()) Text(run.text);
      Text("]");
      continue;
    }
    section().OpenSpan(SpanClass(run.attrs));
    if (!run.text.empty()) Text(run.text);
    section().CloseSpan();
  }
  --depth_;
  section().CloseParagraph();
  if (Full()) NewSection();
}

bool EpubBookWriter::Full() const {
  return depth_ == 0 && current_ && current_->size() >= kSectionBytes;
}

EpubSection& EpubBookWriter::section() {
  if (!current_) {
    current_.emplace(static_cast<int>(sections_.size() + 1), scratch_);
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
  closer_.Close(sections_.back().member);
  current_.reset();
}

bool EpubBookWriter::Write(std::ostream& out, std::string& error) {
  if (sections_.empty()) section();  // a book has a section, if an empty one
  EndSection();
  closer_.Wait();

  EpubBook book;
  book.title = info_.title;
  book.language = info_.language;
  book.description = info_.description;
  book.modified = ModifiedDate(info_.date);
  book.generator = info_.generator;
  for (const Section& s : sections_) book.labels.push_back(s.label);

  std::string stylesheet = "body { font-family: " + std::string(face_.css) +
                           "; font-size: " + std::to_string(static_cast<int>(kFontSizePoints)) +
                           "pt; }\n";
  paragraphs_.AppendRules(stylesheet);
  spans_.AppendRules(stylesheet);
  const std::string container = ContainerXml(), nav = NavXhtml(book), ncx = NcxXml(book);

  NameBasedUuid content(kBookNamespace);
  for (std::string_view file :
       std::initializer_list<std::string_view>{container, nav, ncx, stylesheet}) {
    content.Add(file);
  }
  std::vector<const ZipMember*> members;
  for (const Section& s : sections_) members.push_back(&s.member);
  if (!ReadInOrder(
          members, scratch_.threads(), [&content](std::string_view bytes) { content.Add(bytes); },
          error)) {
    return false;
  }
  book.identifier = "urn:uuid:" + content.Finish();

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
