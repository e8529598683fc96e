// Damaged copies of the example documents, cut short or with bytes changed,
// converted to every format: each conversion ends with an output or a
// message that names the file, the text outputs hold no character that XML
// or a terminal would choke on, the packages are zip files, and no temporary
// file is left behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "base/format_names.h"
#include "driver/convert_one.h"
#include "sample_documents.h"

namespace pfsconv {
namespace {

namespace fs = std::filesystem;
using testing::ScratchDir;
using testing::Slurp;

// Copies of `original`: cut at a spread of lengths, and with a few bytes
// overwritten by values the readers treat specially or by random ones.
std::vector<std::string> DamagedCopies(const std::string& original, unsigned seed) {
  std::vector<std::string> copies;
  for (std::size_t cut : {std::size_t{0}, std::size_t{20}, std::size_t{520}, std::size_t{645},
                          std::size_t{700}, original.size() / 2, original.size() - 1}) {
    if (cut < original.size()) copies.push_back(original.substr(0, cut));
  }
  std::mt19937 random(seed);
  const unsigned char special[] = {0x00, 0x0D, 0x0E, 0x1B, 0x80, 0xFF};
  for (int k = 0; k < 12; ++k) {
    std::string copy = original;
    int changes = 1 << (k % 5);
    for (int n = 0; n < changes; ++n) {
      std::size_t at = random() % copy.size();
      copy[at] = static_cast<char>(n % 2 == 0 ? special[random() % sizeof special] : random());
    }
    copies.push_back(copy);
  }
  return copies;
}

// A character that no XML document may hold, or a stray escape.
bool HasIllegalControl(const std::string& text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    auto u = static_cast<unsigned char>(c);
    return u < 0x20 && u != '\t' && u != '\n' && u != '\r';
  });
}

TEST(DamagedInput, EveryFormatEndsWithAnOutputOrAMessage) {
  std::string error;
  ScratchDir dir;
  std::size_t documents = 0;
  for (const auto& entry : fs::directory_iterator(PFS_EXAMPLES_DIR)) {
    if (entry.path().extension() != ".pfs") continue;
    ++documents;
    std::string original = Slurp(entry.path().string());
    auto copies = DamagedCopies(original, static_cast<unsigned>(original.size()));
    for (std::size_t i = 0; i < copies.size(); ++i) {
      std::string name = entry.path().stem().string() + "-" + std::to_string(i);
      std::string input = dir.Write(name + ".in", copies[i]);
      for (const FormatSpec& format : Formats()) {
        Options options;
        options.format = &format;
        std::string output = dir.path() + "/out/" + name + std::string(format.extension);
        JobResult result = ConvertOne(Job{{input, name, false}, output, "", ""}, options);
        SCOPED_TRACE(name + " as " + std::string(format.name));
        if (!result.ok()) {
          EXPECT_EQ(result.message.rfind(input + ": ", 0), 0u) << result.message;
          EXPECT_FALSE(fs::exists(output));
          continue;
        }
        std::string written = Slurp(output);
        if (format.binary) {
          const std::string magic = format.name == "pdf" ? "%PDF-" : "PK";
          EXPECT_EQ(written.substr(0, magic.size()), magic);
        } else {
          EXPECT_FALSE(HasIllegalControl(written));
        }
      }
    }
  }
  EXPECT_GT(documents, 0u) << "no example documents in " << PFS_EXAMPLES_DIR;
  for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
    EXPECT_NE(entry.path().filename().string().rfind(".pfsconv-", 0), 0u) << entry.path();
  }
}

}  // namespace
}  // namespace pfsconv
