// The short document every sink test plays, and readers for what comes out.
#pragma once

#include <gtest/gtest.h>
#include <librevenge/librevenge.h>
#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <zip.h>

#include <functional>
#include <map>
#include <regex>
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

inline std::string RenderPlayed(std::unique_ptr<Sink> (*makeSink)(const Typeface&),
                                const std::function<void(librevenge::RVNGTextInterface&)>& play,
                                bool proportional = false) {
  std::unique_ptr<Sink> sink = makeSink(ChooseTypeface(proportional));
  if (sink == nullptr) {
    ADD_FAILURE() << "no sink";
    return {};
  }
  play(sink->document());
  std::ostringstream out;
  std::string error;
  EXPECT_TRUE(sink->finish(out, error)) << error;
  return out.str();
}

inline std::string Render(std::unique_ptr<Sink> (*makeSink)(const Typeface&),
                          void (*play)(librevenge::RVNGTextInterface&), bool proportional = false) {
  return RenderPlayed(makeSink, play, proportional);
}

inline std::string Render(std::unique_ptr<Sink> (*makeSink)(const Typeface&),
                          bool proportional = false) {
  return Render(makeSink, PlaySample, proportional);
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

// What libxml2 reports while it parses `doc`, one message a line.
inline std::string ParseErrors(std::string_view doc, bool html) {
  std::string errors;
  xmlSetStructuredErrorFunc(&errors, [](void* context, xmlErrorPtr error) {
    // HTML5's sectioning elements are unknown to libxml2's HTML parser.
    if (error->code == XML_HTML_UNKNOWN_TAG) return;
    *static_cast<std::string*>(context) += std::to_string(error->line) + ": " + error->message;
  });
  const int size = static_cast<int>(doc.size());
  xmlDocPtr parsed =
      html ? htmlReadMemory(doc.data(), size, nullptr, "UTF-8",
                            HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING)
           : xmlReadMemory(doc.data(), size, nullptr, nullptr,
                           XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (parsed == nullptr && errors.empty()) errors = "no document";
  xmlFreeDoc(parsed);
  xmlSetStructuredErrorFunc(nullptr, nullptr);
  return errors;
}

// What is wrong with the markup, or nothing. XML must be well formed. HTML
// must pass libxml2's HTML parser and, with its void elements closed the XML
// way, be well formed too: every element closed in order, no bare '&' or '<'.
inline std::string CheckMarkup(std::string_view doc, bool html) {
  if (!html) return ParseErrors(doc, false);
  std::string errors = ParseErrors(doc, true);
  static const std::regex kVoid("<(br|meta|link|img|hr|input)(\\s[^>]*)?>");
  std::string closed = std::regex_replace(std::string(doc), kVoid, "<$1$2/>");
  return errors + ParseErrors(closed, false);
}

}  // namespace pfsconv::sinktest
