// The short document every sink test plays, and readers for what comes out.
#pragma once

#include <gtest/gtest.h>
#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <zip.h>

#include <cctype>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "formats/sinks.h"
#include "model/text_document.h"

namespace pfsconv::sinktest {

// A paragraph format of the sample, its id given by the caller.
inline ParagraphFormat Format(std::uint32_t id, Align align = Align::kLeft,
                              std::int32_t marginLeft = 0, std::int32_t indent = 0,
                              std::int32_t spacing = 240, std::vector<TabStop> tabs = {}) {
  ParagraphFormat f;
  f.id = id;
  f.align = align;
  f.marginLeft = marginLeft;
  f.indent = indent;
  f.spacing = spacing;
  f.tabs = std::make_shared<const std::vector<TabStop>>(std::move(tabs));
  return f;
}

// The document's metadata and a letter page with a wider right margin.
inline void BeginSample(TextDocument& doc, const char* title = "Sample & <Title>") {
  DocumentInfo info;
  info.title = title;
  info.language = "und";
  info.generator = "pfsconv test";
  PageLayout page;
  page.marginRight = 1.5;
  doc.Begin(info, page);
}

// What the model sends: a header, a footer, indents, alignment, spacing,
// tab stops, a bold and underlined run, a superscript, a page break and
// characters that need escaping.
inline void PlaySample(TextDocument& doc) {
  BeginSample(doc);
  const ParagraphFormat plain = Format(1);
  const Run header[] = {{0, "Page header", false}};
  const Run footer[] = {{0, "Page footer", false}};
  const RegionParagraph headerParagraph[] = {{plain, header}};
  const RegionParagraph footerParagraph[] = {{plain, footer}};
  doc.Region(RegionKind::kHeader, headerParagraph);
  doc.Region(RegionKind::kFooter, footerParagraph);

  const Run first[] = {
      {0, "Item\t", false}, {kBold | kUnderline, "A & <B>", false}, {0, "\t12.50", false}};
  doc.Paragraph(Format(2, Align::kLeft, 720, -360, 240, {{2160, false}, {4320, true}}), false,
                first);
  const Run second[] = {{0, "E = mc", false}, {kSuper, "2", false}, {0, " \"quoted\"", false}};
  doc.Paragraph(Format(3, Align::kCenter, 0, 0, 480), true, second);
  const Run third[] = {{0, "Right", false}};
  doc.Paragraph(Format(4, Align::kRight), false, third);
  doc.End();
}

// A body paragraph of plain runs, the text of each given.
inline void PlainParagraph(TextDocument& doc, const ParagraphFormat& format,
                           std::initializer_list<const char*> runs, bool breakBefore = false) {
  std::vector<Run> played;
  for (const char* text : runs) played.push_back({0, text, false});
  doc.Paragraph(format, breakBefore, played);
}

inline std::string RenderPlayed(std::unique_ptr<Sink> (*makeSink)(const SinkSettings&),
                                const std::function<void(TextDocument&)>& play,
                                bool proportional = false) {
  std::unique_ptr<Sink> sink = makeSink({ChooseTypeface(proportional)});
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

inline std::string Render(std::unique_ptr<Sink> (*makeSink)(const SinkSettings&),
                          void (*play)(TextDocument&), bool proportional = false) {
  return RenderPlayed(makeSink, play, proportional);
}

inline std::string Render(std::unique_ptr<Sink> (*makeSink)(const SinkSettings&),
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
  std::string closed;
  for (std::size_t i = 0; i < doc.size(); ++i) {
    closed += doc[i];
    if (doc[i] != '<') continue;
    for (std::string_view name : {"br", "meta", "link", "img", "hr", "input"}) {
      const std::size_t after = i + 1 + name.size();
      if (doc.substr(i + 1, name.size()) != name || after >= doc.size() ||
          (doc[after] != '>' && !std::isspace(static_cast<unsigned char>(doc[after])))) {
        continue;
      }
      const std::size_t end = doc.find('>', after);
      if (end == std::string_view::npos) break;
      closed += doc.substr(i + 1, end - i - 1);
      closed += "/>";
      i = end;
      break;
    }
  }
  return errors + ParseErrors(closed, false);
}

}  // namespace pfsconv::sinktest
