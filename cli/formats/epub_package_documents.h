// The files that make a set of sections a book: the container that points
// to the package document, the package document (metadata, manifest and
// reading order) and the two tables of contents.
#pragma once

#include <string>
#include <vector>

namespace pfsconv {

struct EpubBook {
  std::string identifier;
  std::string title;        // "Unknown Title" when empty
  std::string creator;      // left out when empty
  std::string language;     // "en" when empty
  std::string description;  // "Original format: ...", left out when empty
  std::string modified;     // dcterms:modified, as 2000-01-01T00:00:00Z
  std::string generator;
  // Each section's label in the tables of contents, escaped.
  std::vector<std::string> labels;
};

std::string ContainerXml();
std::string PackageOpf(const EpubBook& book);
// The table of contents readers show, and the one older readers read.
std::string NavXhtml(const EpubBook& book);
std::string NcxXml(const EpubBook& book);

}  // namespace pfsconv
