// The short document every sink test plays, and readers for what comes out.
#pragma once

#include <gtest/gtest.h>
#include <librevenge/librevenge.h>
#include <zip.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "formats/sinks.h"

namespace pfsconv::sinktest {

inline librevenge::RVNGPropertyList Props(
    std::initializer_list<std::pair<const char*, const char*>> strings) {
  librevenge::RVNGPropertyList props;
  for (const auto& [name, value] : strings) props.insert(name, value);
  return props;
}

inline librevenge::RVNGPropertyList TabStop(double position, const char* type) {
  librevenge::RVNGPropertyList stop;
  stop.insert("style:position", position);
  stop.insert("style:type", type);
  if (std::string_view(type) == "char") stop.insert("style:char", ".");
  return stop;
}

// What the document builder sends: a header, a footer, indents, alignment,
// spacing, tab stops, a bold and underlined run, a superscript, a page break
// and characters that need escaping.
inline void PlaySample(librevenge::RVNGTextInterface& doc) {
  doc.setDocumentMetaData(Props({{"dc:title", "Sample & <Title>"}}));
  doc.startDocument(librevenge::RVNGPropertyList());
  librevenge::RVNGPropertyList page;
  page.insert("fo:page-width", 8.5);
  page.insert("fo:page-height", 11.0);
  page.insert("fo:margin-top", 1.0);
  page.insert("fo:margin-bottom", 1.0);
  page.insert("fo:margin-left", 1.0);
  page.insert("fo:margin-right", 1.5);
  doc.openPageSpan(page);
  doc.openHeader(Props({{"librevenge:occurrence", "all"}}));
  doc.openParagraph(librevenge::RVNGPropertyList());
  doc.insertText("Page header");
  doc.closeParagraph();
  doc.closeHeader();
  doc.openFooter(Props({{"librevenge:occurrence", "all"}}));
  doc.openParagraph(librevenge::RVNGPropertyList());
  doc.insertText("Page footer");
  doc.closeParagraph();
  doc.closeFooter();

  librevenge::RVNGPropertyList first = Props({{"fo:text-align", "left"}});
  first.insert("fo:margin-left", 0.5);
  first.insert("fo:text-indent", -0.25);
  first.insert("fo:line-height", 1.0, librevenge::RVNG_PERCENT);
  librevenge::RVNGPropertyListVector stops;
  stops.append(TabStop(1.5, "left"));
  stops.append(TabStop(3.0, "char"));
  first.insert("style:tab-stops", stops);
  doc.openParagraph(first);
  doc.insertText("Item");
  doc.insertTab();
  doc.openSpan(Props({{"fo:font-weight", "bold"},
                      {"style:text-underline-type", "single"},
                      {"style:text-underline-style", "solid"}}));
  doc.insertText("A & <B>");
  doc.closeSpan();
  doc.insertTab();
  doc.insertText("12.50");
  doc.closeParagraph();

  librevenge::RVNGPropertyList second =
      Props({{"fo:text-align", "center"}, {"fo:break-before", "page"}});
  second.insert("fo:line-height", 2.0, librevenge::RVNG_PERCENT);
  doc.openParagraph(second);
  doc.insertText("E = mc");
  doc.openSpan(Props({{"style:text-position", "super 58%"}}));
  doc.insertText("2");
  doc.closeSpan();
  doc.insertSpace();
  doc.insertText("\"quoted\"");
  doc.closeParagraph();

  doc.openParagraph(Props({{"fo:text-align", "end"}}));
  doc.insertText("Right");
  doc.closeParagraph();
  doc.closePageSpan();
  doc.endDocument();
}

inline std::string Render(std::unique_ptr<Sink> (*makeSink)()) {
  std::unique_ptr<Sink> sink = makeSink();
  if (sink == nullptr) {
    ADD_FAILURE() << "no sink";
    return {};
  }
  PlaySample(sink->document());
  std::ostringstream out;
  std::string error;
  EXPECT_TRUE(sink->finish(out, error)) << error;
  return out.str();
}

struct ZipEntry {
  std::string name;
  std::string data;
  bool stored = false;
};

// The members of a zip archive in their order; fails the test if it is not one.
inline std::vector<ZipEntry> ReadZip(const std::string& bytes) {
  std::vector<ZipEntry> entries;
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &err);
  zip_t* archive =
      source == nullptr ? nullptr : zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &err);
  if (archive == nullptr) {
    ADD_FAILURE() << "not a zip archive: " << zip_error_strerror(&err);
    if (source != nullptr) zip_source_free(source);
    zip_error_fini(&err);
    return entries;
  }
  for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
    zip_stat_t stat;
    zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat);
    ZipEntry entry{stat.name, std::string(stat.size, '\0'), stat.comp_method == ZIP_CM_STORE};
    zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
    EXPECT_NE(file, nullptr);
    if (file != nullptr) {
      EXPECT_EQ(zip_fread(file, entry.data.data(), stat.size), static_cast<zip_int64_t>(stat.size));
      zip_fclose(file);
    }
    entries.push_back(entry);
  }
  zip_discard(archive);
  zip_error_fini(&err);
  return entries;
}

inline std::map<std::string, std::string> ByName(const std::vector<ZipEntry>& entries) {
  std::map<std::string, std::string> members;
  for (const ZipEntry& entry : entries) members[entry.name] = entry.data;
  return members;
}

// A package both formats can recognise by its first bytes: the local header
// of "mimetype", stored, with the media type right after the name.
inline void ExpectMimetypeFirst(const std::string& bytes, std::string_view media_type) {
  ASSERT_GT(bytes.size(), 38u + media_type.size());
  EXPECT_EQ(bytes.substr(0, 4), std::string("PK\3\4", 4));
  EXPECT_EQ(bytes[8] | bytes[9] << 8, 0) << "mimetype is compressed";
  size_t name_length = static_cast<unsigned char>(bytes[26]);
  size_t extra_length = static_cast<unsigned char>(bytes[28]);
  EXPECT_EQ(bytes.substr(30, name_length), "mimetype");
  EXPECT_EQ(bytes.substr(30 + name_length + extra_length, media_type.size()), media_type);
}

// Walks the tags with a stack: every element closed in order, attributes
// quoted, '&' only as a reference, no '<' in text or attributes. HTML's void
// elements need no end tag. Returns what is wrong, or nothing.
inline std::string CheckMarkup(std::string_view doc, bool html) {
  static const std::vector<std::string> kVoid = {"br", "meta", "link", "img", "hr", "input"};
  std::vector<std::string> open;
  auto check_text = [](std::string_view text) -> std::string {
    for (size_t at = text.find('&'); at != std::string_view::npos; at = text.find('&', at + 1)) {
      size_t end = text.find(';', at);
      std::string_view ref = text.substr(at + 1, end == std::string_view::npos ? 0 : end - at - 1);
      bool ok = !ref.empty() && ref.size() < 10;
      for (char c : ref) ok = ok && (std::isalnum(static_cast<unsigned char>(c)) || c == '#');
      if (!ok) return "bare & in \"" + std::string(text.substr(at, 20)) + "\"";
    }
    return {};
  };
  size_t pos = 0;
  while (pos < doc.size()) {
    size_t lt = doc.find('<', pos);
    if (std::string err = check_text(doc.substr(pos, lt - pos)); !err.empty()) return err;
    if (lt == std::string_view::npos) break;
    if (doc.compare(lt, 2, "<?") == 0 || doc.compare(lt, 2, "<!") == 0) {
      pos = doc.find('>', lt) + 1;
      continue;
    }
    // The tag ends at the first '>' outside quotes.
    size_t end = lt + 1;
    char quote = 0;
    for (; end < doc.size() && (quote != 0 || doc[end] != '>'); ++end) {
      if (quote != 0 && doc[end] == quote) {
        quote = 0;
      } else if (quote == 0 && (doc[end] == '"' || doc[end] == '\'')) {
        quote = doc[end];
      } else if (doc[end] == '<') {
        return "'<' inside tag at " + std::to_string(lt);
      }
    }
    if (end >= doc.size()) return "unterminated tag at " + std::to_string(lt);
    std::string_view tag = doc.substr(lt + 1, end - lt - 1);
    pos = end + 1;
    if (std::string err = check_text(tag); !err.empty()) return err;
    if (tag.starts_with('/')) {
      std::string name(tag.substr(1));
      if (open.empty() || open.back() != name) {
        return "</" + name + "> closes <" + (open.empty() ? "" : open.back()) + ">";
      }
      open.pop_back();
      continue;
    }
    std::string name(tag.substr(0, tag.find_first_of(" \t\n/")));
    bool self_closing = tag.ends_with('/');
    bool is_void = html && std::find(kVoid.begin(), kVoid.end(), name) != kVoid.end();
    if (!self_closing && !is_void) open.push_back(name);
    // In HTML, the raw text of <style> is not markup.
    if (html && name == "style") {
      size_t close = doc.find("</style>", pos);
      if (close == std::string_view::npos) return "unterminated <style>";
      pos = close;
    }
  }
  if (!open.empty()) return "<" + open.back() + "> never closed";
  return {};
}

}  // namespace pfsconv::sinktest
