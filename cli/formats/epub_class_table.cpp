// Classes for sets of CSS declarations.
#include "formats/epub_class_table.h"

#include <cstdint>

namespace pfsconv {
namespace {

// Mixes a value into a running hash (a MurmurHash2 step).
void Mix(std::uint64_t& hash, std::uint64_t value) {
  constexpr std::uint64_t kMultiplier = 0xc6a4a7935bd1e995ull;
  value *= kMultiplier;
  value ^= value >> 47;
  value *= kMultiplier;
  hash ^= value;
  hash *= kMultiplier;
  hash += 0xe6546b64;
}

// Bytes as signed values, widened with their sign.
std::uint64_t HashOf(const std::string& text) {
  std::uint64_t hash = 0;
  // Each byte feeds the hash of those before it, so the order of characters counts; an empty text
  // hashes to 0.
  for (char c : text) Mix(hash, static_cast<std::uint64_t>(static_cast<std::int64_t>(c)));
  return hash;
}

}  // namespace

// Each declaration is hashed from zero by name, then value, before it joins the total. The map is
// sorted by name, so equal sets hash alike whatever order they were filled in.
std::size_t CssClassTable::Hash::operator()(const CssDeclarations& css) const {
  std::uint64_t hash = 0;
  for (const auto& [name, value] : css) {
    std::uint64_t declaration = 0;
    Mix(declaration, HashOf(name));
    Mix(declaration, HashOf(value));
    Mix(hash, declaration);
  }
  return static_cast<std::size_t>(hash);
}

const std::string& CssClassTable::ClassOf(const CssDeclarations& css) {
  auto found = classes_.find(css);
  if (found != classes_.end()) return found->second;
  // The size is read before the insertion, so the first class of prefix "para" is para0, the next
  // para1. EpubBookWriter keeps pointers to the returned names, which stay valid because a rehash
  // moves no elements.
  return classes_.emplace(css, prefix_ + std::to_string(classes_.size())).first->second;
}

void CssClassTable::AppendRules(std::string& stylesheet) const {
  for (const auto& [css, name] : classes_) {
    stylesheet += '.';
    stylesheet += name;
    stylesheet += " {";
    // An empty set, as SpanCss gives for plain text, still makes a rule: ".span0 { }".
    for (const auto& [property, value] : css) {
      stylesheet += ' ';
      stylesheet += property;
      stylesheet += ": ";
      stylesheet += value;
      stylesheet += ';';
    }
    stylesheet += " }\n";
  }
}

}  // namespace pfsconv
