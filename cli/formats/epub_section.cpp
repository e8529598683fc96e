// A section's XHTML, streamed into its zip member.
#include "formats/epub_section.h"

#include <cstdio>

namespace pfsconv {
namespace {

// Markup is handed to the member in pieces of about this size.
constexpr std::size_t kPiece = 64 * 1024;

// The head, around the section's title.
constexpr std::string_view kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<html "
    "xmlns=\"http://www.w3.org/1999/xhtml\"><head><meta content=\"text/html; "
    "charset=UTF-8\" http-equiv=\"content-type\"/><title>";
constexpr std::string_view kHeadEnd =
    "</title><link href=\"../styles/stylesheet.css\" rel=\"stylesheet\" "
    "type=\"text/css\"/></head>";

std::string SectionName(int number) {
  char name[48];
  std::snprintf(name, sizeof name, "OEBPS/sections/section%04d.xhtml", number);
  return name;
}

}  // namespace

// Text is what lies outside tags, each tag's end counting as a space;
// spaces, tabs, line ends and no-break spaces part the words.
void FirstWords::Read(std::string_view xml) {
  for (char c : xml) {
    if (complete()) return;
    if (c == '<') inTag_ = true;
    if (!inTag_) Take(c);
    if (c == '>') {
      inTag_ = false;
      Take(' ');
    }
  }
}

void FirstWords::Take(char c) {
  if (leadByte_) {
    leadByte_ = false;
    if (c == '\xA0') {
      EndWord();
      return;
    }
    word_ += '\xC2';
  }
  if (c == '\xC2') {
    leadByte_ = true;
  } else if (c == ' ' || c == '\t' || c == '\n') {
    EndWord();
  } else {
    word_ += c;
  }
}

void FirstWords::EndWord() {
  // Spaces in a row, or the spaces that tags leave, end no word and do not count.
  if (word_.empty() || complete()) return;
  if (!words_.empty()) words_ += ' ';
  words_ += word_;
  word_.clear();
  ++count_;
}

void FirstWords::End() {
  if (leadByte_) word_ += '\xC2';
  leadByte_ = false;
  EndWord();
  std::string().swap(word_);
}

// The head, which holds the section's first words, goes in front at the end.
EpubSection::EpubSection(int number, ZipScratch& scratch)
    : member_(SectionName(number), scratch), number_(number) {
  xml_.Start("body xmlns:epub=\"http://www.idpf.org/2007/ops\"");
}

// Class names need no escaping.
void EpubSection::Start(std::string_view element, const std::string& cls) {
  tag_.assign(element);
  tag_ += " class=\"";
  tag_ += cls;
  tag_ += '"';
  xml_.Start(tag_);
}

void EpubSection::OpenParagraph(const std::string& cls) {
  Start("p", cls);
  hasText_ = false;
}

void EpubSection::CloseParagraph() {
  if (!hasText_) xml_.Text("\xC2\xA0");
  xml_.Close("p");
  Flush();
}

void EpubSection::OpenSpan(const std::string& cls) { Start("span", cls); }

void EpubSection::CloseSpan() { xml_.Close("span"); }

void EpubSection::Text(std::string_view text, bool counts) {
  xml_.Text(text);
  if (counts) hasText_ = true;
}

void EpubSection::Flush(bool always) {
  std::string& xml = xml_.str();
  if (!always && xml.size() < kPiece) return;
  if (!unnamed_ && !firstWords_.complete()) firstWords_.Read(xml);
  flushed_ += xml.size();
  member_.Append(xml);
  xml.clear();
}

ZipMember EpubSection::Finish() {
  xml_.Close("body");
  xml_.Close("html");
  Flush(true);
  firstWords_.End();
  label_ = firstWords_.words().empty() ? "Section " + std::to_string(number_) : firstWords_.words();
  std::string head(kHead);
  for (std::string_view piece : {std::string_view(label_), kHeadEnd}) head += piece;
  member_.Prepend(head);
  return std::move(member_);
}

}  // namespace pfsconv
