// An EPUB 3 book: libepubgen writes the files, we zip them.
#include <libepubgen/libepubgen.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "formats/sinks.h"
#include "formats/text_relay.h"
#include "formats/typeface.h"
#include "formats/xml_writer.h"
#include "formats/zip_writer.h"

namespace pfsconv {
namespace {

// Stands for the book's identifier until the content is known.
constexpr std::string_view kIdentifierMark = "urn:uuid:pfsconv-identifier";

// dcterms:modified from SOURCE_DATE_EPOCH, for reproducible builds of books.
std::optional<std::string> ReproducibleDate() {
  const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
  if (epoch == nullptr || *epoch == '\0') return std::nullopt;
  char* end = nullptr;
  long long seconds = std::strtoll(epoch, &end, 10);
  if (*end != '\0' || seconds < 0) return std::nullopt;
  auto t = static_cast<time_t>(seconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char date[32];
  std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return std::string(date);
}

// A name-based identifier: the same text gives the same book.
class ContentIdentifier {
 public:
  void Add(std::string_view content) {
    for (unsigned char c : content) {
      a_ = (a_ ^ c) * 0x100000001b3ull;
      b_ = (b_ ^ c) * 0x100000001b3ull + 1;
    }
  }
  std::string str() const {
    char id[64];
    std::snprintf(id, sizeof id, "urn:uuid:%08x-%04x-5%03x-%04x-%012llx",
                  static_cast<unsigned>(a_ >> 32), static_cast<unsigned>((a_ >> 16) & 0xffff),
                  static_cast<unsigned>(a_ & 0xfff), static_cast<unsigned>(0x8000 | (b_ >> 50)),
                  static_cast<unsigned long long>(b_ & 0xffffffffffffull));
    return id;
  }

 private:
  uint64_t a_ = 0xcbf29ce484222325ull, b_ = 0x84222325cbf29ce4ull;
};

// A section's first six words, for the table of contents.
std::string FirstWords(const std::string& xhtml) {
  std::string text;
  std::size_t body = xhtml.find("<body");
  bool inTag = false;
  for (std::size_t i = body == std::string::npos ? 0 : body; i < xhtml.size(); ++i) {
    char c = xhtml[i];
    if (c == '<') inTag = true;
    if (!inTag) text += c;
    if (c == '>') {
      inTag = false;
      text += ' ';
    }
  }
  std::string words;
  int count = 0;
  std::size_t at = 0;
  while (count < 6 && at < text.size()) {
    std::size_t start = text.find_first_not_of(" \t\n", at);
    // No-break spaces part words too.
    while (start != std::string::npos && text.compare(start, 2, "\xC2\xA0") == 0)
      start = text.find_first_not_of(" \t\n", start + 2);
    if (start == std::string::npos) break;
    std::size_t end = start;
    while (end < text.size() && text[end] != ' ' && text[end] != '\t' && text[end] != '\n' &&
           text.compare(end, 2, "\xC2\xA0") != 0)
      ++end;
    words += (words.empty() ? "" : " ") + text.substr(start, end - start);
    ++count;
    at = end;
  }
  return words;
}

class EpubZipPackage : public libepubgen::EPUBPackage {
 public:
  explicit EpubZipPackage(const Typeface& face) : face_(face) {}
  void openXMLFile(const char* name) override {
    Begin(name);
    xml_ = XmlWriter();
    xml_.Declaration();
  }
  void openElement(const char* name, const librevenge::RVNGPropertyList& attributes) override {
    // The generator's stand-in author: these documents name none.
    if (std::string_view(name) == "dc:creator") {
      in_creator_ = true;
      creator_.clear();
      return;
    }
    const librevenge::RVNGProperty* property = attributes["property"];
    in_modified_ = date_ && property != nullptr && property->getStr() == "dcterms:modified";
    date_written_ = false;
    xml_.Open(name, attributes);
  }
  void closeElement(const char* name) override {
    if (in_creator_) {
      in_creator_ = false;
      if (creator_ != "Unknown Author") {
        xml_.Open("dc:creator", librevenge::RVNGPropertyList());
        xml_.Text(creator_);
        xml_.Close("dc:creator");
      }
      return;
    }
    in_modified_ = false;
    xml_.Close(name);
  }
  void insertCharacters(const librevenge::RVNGString& characters) override {
    if (in_creator_) {
      creator_ += characters.cstr();
    } else if (!in_modified_) {
      xml_.Text(characters.cstr());
    } else if (!date_written_) {
      xml_.Text(*date_);
      date_written_ = true;
    }
  }
  void closeXMLFile() override { End(xml_.str()); }

  // The typeface first, so that the generator's own rules come after it.
  void openCSSFile(const char* name) override {
    Begin(name);
    data_ += "body { font-family: " + std::string(face_.css) +
             "; font-size: " + std::to_string(static_cast<int>(kFontSizePoints)) + "pt; }\n";
  }
  void insertRule(const librevenge::RVNGString& selector,
                  const librevenge::RVNGPropertyList& properties) override {
    data_ += selector.cstr();
    data_ += " {";
    librevenge::RVNGPropertyList::Iter i(properties);
    for (i.rewind(); i.next();) {
      data_ += ' ';
      data_ += i.key();
      data_ += ": ";
      data_ += i()->getStr().cstr();
      data_ += ';';
    }
    data_ += " }\n";
  }
  void closeCSSFile() override { End(data_); }

  void openBinaryFile(const char* name) override { Begin(name); }
  void insertBinaryData(const librevenge::RVNGBinaryData& data) override {
    data_.append(reinterpret_cast<const char*>(data.getDataBuffer()), data.size());
  }
  void closeBinaryFile() override { End(data_); }

  void openTextFile(const char* name) override { Begin(name); }
  void insertText(const librevenge::RVNGString& characters) override { data_ += characters.cstr(); }
  void insertLineBreak() override { data_ += '\n'; }
  void closeTextFile() override { End(data_); }

  // The table of contents names each section by its first words instead of
  // "Section N".
  void NameSections() {
    for (File& file : files_) {
      if (file.name != "OEBPS/toc.xhtml" && file.name != "OEBPS/toc.ncx") continue;
      for (const auto& [section, words] : firstWords_) {
        // "sections/section0001.xhtml" is "Section 1".
        const std::string number =
            std::to_string(std::stoi(section.substr(section.size() - 10, 4)));
        const std::string label = "Section " + number;
        const std::string xhtmlLink = "href=\"" + section + "\">" + label + "<";
        if (std::size_t at = file.data.find(xhtmlLink); at != std::string::npos) {
          file.data.replace(at, xhtmlLink.size(), "href=\"" + section + "\">" + words + "<");
        }
        const std::string ncxLabel =
            "<text>" + label + "</text></navLabel><content src=\"" + section;
        if (std::size_t at = file.data.find(ncxLabel); at != std::string::npos) {
          file.data.replace(at, ncxLabel.size(),
                            "<text>" + words + "</text></navLabel><content src=\"" + section);
        }
      }
    }
  }

  // Writes the book to out, each file let go of once it is compressed.
  bool Write(std::ostream& out, std::string& error) {
    NameSections();
    ContentIdentifier content;
    for (const File& file : files_) {
      if (file.zipped) {
        file.zipped->Read([&content](std::string_view bytes) { content.Add(bytes); });
      } else if (file.data.find(kIdentifierMark) == std::string::npos) {
        content.Add(file.data);
      }
    }
    const std::string identifier = content.str();
    std::vector<ZipMember> members;
    members.reserve(files_.size() + 1);
    members.emplace_back("mimetype", "application/epub+zip", true);
    for (File& file : files_) {
      if (file.zipped) {
        members.push_back(std::move(*file.zipped));
        continue;
      }
      for (size_t at; (at = file.data.find(kIdentifierMark)) != std::string::npos;) {
        file.data.replace(at, kIdentifierMark.size(), identifier);
      }
      members.emplace_back(file.name, file.data);
      std::string().swap(file.data);
    }
    std::vector<ZipMember*> order;
    for (ZipMember& member : members) order.push_back(&member);
    return WriteZip(order, out, error);
  }

 private:
  struct File {
    std::string name;
    std::string data;                 // what is still to be completed or looked at
    std::optional<ZipMember> zipped;  // or the file, compressed as it came
  };

  void Begin(const char* name) {
    name_ = name;
    data_.clear();
  }
  // The sections, the bulk of the book, are compressed at once: nothing in
  // them changes, and the table of contents needs only their first words.
  // One that brings the identifier's stand-in in its text stays whole, so
  // that it gets replaced.
  void End(const std::string& data) {
    const bool section = name_.rfind("OEBPS/sections/section", 0) == 0;
    if (section) {
      if (std::string words = FirstWords(data); !words.empty()) {
        firstWords_[name_.substr(6)] = words;  // without "OEBPS/"
      }
    }
    if (section && data.find(kIdentifierMark) == std::string::npos) {
      files_.push_back({name_, {}, ZipMember(name_, data)});
    } else {
      files_.push_back({name_, data, std::nullopt});
    }
  }

  const Typeface& face_;
  std::vector<File> files_;
  std::map<std::string, std::string> firstWords_;  // section file, its first words
  std::string name_, data_;
  XmlWriter xml_;
  const std::optional<std::string> date_ = ReproducibleDate();
  bool in_modified_ = false;
  bool in_creator_ = false;
  std::string creator_;
  bool date_written_ = false;
};

// Gives the book an identifier derived from its content when the document
// brings none, instead of libepubgen's random one.
class EpubRelay : public ReadingOrderRelay {
 public:
  using ReadingOrderRelay::ReadingOrderRelay;

  // libepubgen stamps the book with the time through localtime(), whose
  // result is shared by all threads: books written side by side by -j
  // workers take turns here.
  void endDocument() override {
    static std::mutex clock;
    std::lock_guard lock(clock);
    ReadingOrderRelay::endDocument();
  }

 protected:
  librevenge::RVNGPropertyList Metadata(const librevenge::RVNGPropertyList& given) override {
    librevenge::RVNGPropertyList metadata(given);
    if (metadata["dc:identifier"] == nullptr) {
      metadata.insert("dc:identifier", std::string(kIdentifierMark).c_str());
    }
    return metadata;
  }
};

class EpubSink : public Sink {
 public:
  explicit EpubSink(const Typeface& face) : package_(face) {}
  librevenge::RVNGTextInterface& document() override { return spaced_; }
  bool finish(std::ostream& out, std::string& error) override { return package_.Write(out, error); }

 private:
  EpubZipPackage package_;
  libepubgen::EPUBTextGenerator generator_{&package_, 30};
  EpubRelay relay_{generator_};
  TabsAsSpacesRelay spaced_{relay_};
};

}  // namespace

std::unique_ptr<Sink> MakeEpubSink(const Typeface& face) {
  return std::make_unique<EpubSink>(face);
}

}  // namespace pfsconv
