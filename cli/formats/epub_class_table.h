// The stylesheet's classes of one kind (paragraphs or spans): each distinct
// set of declarations gets a class, named by the prefix and the number of
// classes before it, and the stylesheet gets its rule.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>

#include "formats/epub_css.h"

namespace pfsconv {

class CssClassTable {
 public:
  explicit CssClassTable(std::string prefix) : prefix_(std::move(prefix)) {}

  // The class of these declarations, made when they are new.
  const std::string& ClassOf(const CssDeclarations& css);
  // One rule a line, ".para0 { text-align: left; }", in the table's order.
  void AppendRules(std::string& stylesheet) const;

 private:
  // The rules come in the order of a hash table over the declarations with
  // this hash, the order in which books written so far list them, so that
  // the same document still gives the same stylesheet.
  struct Hash {
    std::size_t operator()(const CssDeclarations& css) const;
  };

  std::string prefix_;
  std::unordered_map<CssDeclarations, std::string, Hash> classes_;
};

}  // namespace pfsconv
