// Pieces that sit between the document builder and a generator: a recorder
// that replays the calls later, and relays that pass them on, some reordered.
#pragma once

#include <librevenge/librevenge.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "formats/text_calls.h"
#include "model/known_properties.h"

namespace pfsconv {

// Keeps every call, with copies of its arguments, to play it again later.
class CallRecorder : public librevenge::RVNGTextInterface {
 public:
  void Replay(librevenge::RVNGTextInterface& to) const;
  void Clear() { calls_.clear(); }

#define PFSCONV_RECORD_P(name)                                                           \
  void name(const librevenge::RVNGPropertyList& props) override {                        \
    calls_.emplace_back([props](librevenge::RVNGTextInterface& to) { to.name(props); }); \
  }
#define PFSCONV_RECORD_V(name)                                                 \
  void name() override {                                                       \
    calls_.emplace_back([](librevenge::RVNGTextInterface& to) { to.name(); }); \
  }
#define PFSCONV_RECORD_S(name)                                                         \
  void name(const librevenge::RVNGString& text) override {                             \
    calls_.emplace_back([text](librevenge::RVNGTextInterface& to) { to.name(text); }); \
  }
  PFSCONV_TEXT_CALLS(PFSCONV_RECORD_P, PFSCONV_RECORD_V, PFSCONV_RECORD_S)
#undef PFSCONV_RECORD_P
#undef PFSCONV_RECORD_V
#undef PFSCONV_RECORD_S

 private:
  std::vector<std::function<void(librevenge::RVNGTextInterface&)>> calls_;
};

// Passes every call on to out(); subclasses override the calls they change.
class TextRelay : public librevenge::RVNGTextInterface {
 public:
  explicit TextRelay(librevenge::RVNGTextInterface& target) : target_(target) {}

#define PFSCONV_RELAY_P(name) \
  void name(const librevenge::RVNGPropertyList& props) override { out().name(props); }
#define PFSCONV_RELAY_V(name) \
  void name() override { out().name(); }
#define PFSCONV_RELAY_S(name) \
  void name(const librevenge::RVNGString& text) override { out().name(text); }
  PFSCONV_TEXT_CALLS(PFSCONV_RELAY_P, PFSCONV_RELAY_V, PFSCONV_RELAY_S)
#undef PFSCONV_RELAY_P
#undef PFSCONV_RELAY_V
#undef PFSCONV_RELAY_S

 protected:
  librevenge::RVNGTextInterface& target() { return target_; }
  virtual librevenge::RVNGTextInterface& out() { return target_; }

 private:
  librevenge::RVNGTextInterface& target_;
};

// For generators that have no page regions or lose them: the header's
// paragraphs stay at the top of the page span, the footer's move to its end,
// so that nothing is dropped and the text reads in order. Metadata is held
// back until startDocument, which some generators need first. Properties
// known by their number reach a generator that keeps what it read by theirs.
class ReadingOrderRelay : public TextRelay, public KnownProperties {
 public:
  explicit ReadingOrderRelay(librevenge::RVNGTextInterface& target)
      : TextRelay(target), known_(dynamic_cast<KnownProperties*>(&target)) {}

  void setDocumentMetaData(const librevenge::RVNGPropertyList& props) override;
  void startDocument(const librevenge::RVNGPropertyList& props) override;
  void openHeader(const librevenge::RVNGPropertyList&) override {}
  void closeHeader() override {}
  void openFooter(const librevenge::RVNGPropertyList&) override { in_footer_ = true; }
  void closeFooter() override { in_footer_ = false; }
  void closePageSpan() override;
  void endDocument() override;
  // A comment is a note in the text, in brackets where it stands.
  void openComment(const librevenge::RVNGPropertyList&) override;
  void closeComment() override;
  void openParagraph(const librevenge::RVNGPropertyList& props) override;
  void closeParagraph() override;
  void openSpan(const librevenge::RVNGPropertyList& props) override;
  void closeSpan() override;
  void openKnownParagraph(const librevenge::RVNGPropertyList& props, std::uint32_t id) override;
  void openKnownSpan(const librevenge::RVNGPropertyList& props, std::uint32_t id) override;

 private:
  librevenge::RVNGTextInterface& out() override;

  KnownProperties* known_;  // the target, when it keeps what it read
  bool started_ = false;
  bool in_footer_ = false;
  bool in_comment_ = false;
  librevenge::RVNGPropertyList metadata_;
  CallRecorder footer_;
};

// For generators that lose tab stops and runs of spaces (EPUB): the text is
// set in a monospaced font at ten characters to the inch, so a tab becomes
// the no-break spaces that reach its stop (left, right, centre or decimal,
// from the paragraph's tab stops, else every half inch), and a space at the
// start of a line or after another space a no-break space. A line that the
// reader wraps by itself throws later tabs on it off. Properties known by
// their number are read once and passed on with it.
class TabsAsSpacesRelay : public TextRelay, public KnownProperties {
 public:
  explicit TabsAsSpacesRelay(librevenge::RVNGTextInterface& target)
      : TextRelay(target), known_(dynamic_cast<KnownProperties*>(&target)) {}

  void openParagraph(const librevenge::RVNGPropertyList& props) override;
  void openKnownParagraph(const librevenge::RVNGPropertyList& props, std::uint32_t id) override;
  void openKnownSpan(const librevenge::RVNGPropertyList& props, std::uint32_t id) override;
  void closeParagraph() override;
  void openSpan(const librevenge::RVNGPropertyList& props) override;
  void closeSpan() override;
  void insertText(const librevenge::RVNGString& text) override;
  void insertSpace() override;
  void insertTab() override;
  void insertLineBreak() override;
  void openComment(const librevenge::RVNGPropertyList& props) override;
  void closeComment() override;

 private:
  struct Stop {
    double column;
    char type;  // 'l', 'r', 'c' or 'd'
    std::string decimal;
  };
  struct Tab {};
  struct LineBreak {};
  struct KnownSpan {
    const librevenge::RVNGPropertyList* props;  // in known_spans_
    std::uint32_t id;
  };
  using Call = std::function<void(librevenge::RVNGTextInterface&)>;
  using Item = std::variant<std::string, Tab, LineBreak, Call, KnownSpan>;

  void ReadStops(const librevenge::RVNGPropertyList& props);
  void Keep(Item item);
  void Flush();

  KnownProperties* known_;      // the target, when it keeps what it read
  std::uint32_t stops_id_ = 0;  // whose tab stops stops_ are, when known
  std::map<std::uint32_t, librevenge::RVNGPropertyList> known_spans_;
  int depth_ = 0;                // open paragraphs: a comment holds its own inside ours
  double start_ = 0, left_ = 0;  // columns of the first line and of the others
  std::vector<Stop> stops_;
  std::vector<Item> items_;
};

}  // namespace pfsconv
