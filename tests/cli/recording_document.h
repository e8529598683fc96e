// The model's document as librevenge's calls, every one of them kept.
#pragma once

#include <librevenge/librevenge.h>

#include <memory>
#include <string>
#include <vector>

#include "model/code_page.h"
#include "model/text_document.h"
#include "rvng/rvng_bridge.h"
#include "text_calls.h"

namespace pfsconv::testing {

struct TextCall {
  std::string name;
  librevenge::RVNGPropertyList props;
  std::string text;
};

// A librevenge text interface that keeps every call it receives.
class RecordingInterface : public librevenge::RVNGTextInterface {
 public:
#define PFSCONV_RECORD_P(name) \
  void name(const librevenge::RVNGPropertyList& p) override { calls.push_back({#name, p, {}}); }
#define PFSCONV_RECORD_V(name) \
  void name() override { calls.push_back({#name, {}, {}}); }
#define PFSCONV_RECORD_S(name)                           \
  void name(const librevenge::RVNGString& s) override {  \
    calls.push_back({#name, {}, std::string(s.cstr())}); \
  }
  PFSCONV_TEXT_CALLS(PFSCONV_RECORD_P, PFSCONV_RECORD_V, PFSCONV_RECORD_S)
#undef PFSCONV_RECORD_P
#undef PFSCONV_RECORD_V
#undef PFSCONV_RECORD_S

  // The calls with this name, in order.
  std::vector<TextCall> Named(const std::string& name) const {
    std::vector<TextCall> out;
    for (const auto& c : calls) {
      if (c.name == name) out.push_back(c);
    }
    return out;
  }
  // Call names in order, space separated.
  std::string Outline() const {
    std::string out;
    for (const auto& c : calls) out += (out.empty() ? "" : " ") + c.name;
    return out;
  }

  std::vector<TextCall> calls;
};

// A TextDocument played into a RecordingInterface through the bridge.
class RecordingDocument : public TextDocument {
 public:
  RecordingDocument() : kept_(std::make_unique<Kept>()) {}

  void Begin(const DocumentInfo& info, const PageLayout& page) override {
    kept_->bridge.Begin(info, page);
  }
  void Region(RegionKind kind, std::span<const RegionParagraph> paragraphs) override {
    kept_->bridge.Region(kind, paragraphs);
  }
  void Paragraph(const ParagraphFormat& format, bool breakBefore,
                 std::span<const Run> runs) override {
    kept_->bridge.Paragraph(format, breakBefore, runs);
  }
  void End() override { kept_->bridge.End(); }

  const std::vector<TextCall>& calls() const { return kept_->calls.calls; }
  std::vector<TextCall> Named(const std::string& name) const { return kept_->calls.Named(name); }
  std::string Outline() const { return kept_->calls.Outline(); }

 private:
  struct Kept {
    RecordingInterface calls;
    RvngBridge bridge{calls};
  };
  std::unique_ptr<Kept> kept_;
};

// A property's number, or -999 when it is absent.
inline double Num(const librevenge::RVNGPropertyList& props, const char* key) {
  const librevenge::RVNGProperty* p = props[key];
  return p == nullptr ? -999.0 : p->getDouble();
}

// The default code page, loaded once.
inline const CodePage& Cp437() {
  static const CodePage page = [] {
    std::string error;
    return *CodePage::Load("CP437", error);
  }();
  return page;
}

// A property's value as librevenge writes it, or "" when it is absent.
inline std::string Prop(const librevenge::RVNGPropertyList& props, const char* key) {
  const librevenge::RVNGProperty* p = props[key];
  return p == nullptr ? std::string() : std::string(p->getStr().cstr());
}

}  // namespace pfsconv::testing
