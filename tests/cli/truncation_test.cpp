// Every example document cut at every length: the host either refuses the
// file (its signature is cut) or converts it with a warning of the damage;
// only the whole file converts without one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/filter_host.h"
#include "sample_documents.h"

namespace pfsconv {
namespace {

namespace fs = std::filesystem;
using testing::ScratchDir;
using testing::Slurp;

// One read for the whole document: the damage is found the same way.
HostResult Filter(const std::string& path) {
  HostSettings settings;
  settings.stopAtParagraphs = false;
  return RunFilter(path, nullptr, settings);
}

TEST(Truncation, EveryCutOfEveryExampleIsRefusedOrWarnedAbout) {
  ScratchDir dir;
  std::size_t documents = 0;
  for (const auto& entry : fs::directory_iterator(PFS_EXAMPLES_DIR)) {
    if (entry.path().extension() != ".pfs") continue;
    ++documents;
    const std::string original = Slurp(entry.path().string());
    const std::string name = entry.path().filename().string();
    HostResult whole = Filter(entry.path().string());
    ASSERT_EQ(whole.status, HostStatus::Converted) << name;
    EXPECT_TRUE(whole.warnings.empty()) << name << ": " << whole.warnings.front();
    const std::size_t textStart = whole.signature.layout == 6 ? 512 : 1024;
    std::size_t warned = 0;
    for (std::size_t cut = 0; cut < original.size(); ++cut) {
      const std::string path = dir.Write("cut.pfs", original.substr(0, cut));
      HostResult result = Filter(path);
      SCOPED_TRACE(name + " cut at " + std::to_string(cut));
      if (result.status == HostStatus::NotPfs) {
        EXPECT_FALSE(result.signature.recognised);
        continue;
      }
      ASSERT_EQ(result.status, HostStatus::Converted);
      ASSERT_FALSE(result.warnings.empty());
      ++warned;
      const std::string expected = cut < textStart ? "the file stops inside its header (" +
                                                         std::to_string(cut) + " of " +
                                                         std::to_string(textStart) + " bytes)"
                                                   : "the file ends before the document-end mark";
      EXPECT_EQ(result.warnings.front(), expected);
    }
    // Every cut after the signature is recognised, and so warned about.
    EXPECT_GE(warned, original.size() - 660) << name;
  }
  EXPECT_EQ(documents, 8u);
}

TEST(Truncation, AHeaderLineLongerThanTheFileIsNamed) {
  ScratchDir dir;
  // Layout 6's footer line 2 may run 255 bytes from offset 275, past a short text.
  std::string doc = testing::FirstChoiceDocument('3', "Hi.\r\x0e");
  doc[274] = static_cast<char>(250);
  HostResult result = Filter(dir.Write("long-footer.pfs", doc));
  ASSERT_EQ(result.status, HostStatus::Converted);
  ASSERT_FALSE(result.warnings.empty());
  EXPECT_EQ(result.warnings.front(),
            "footer line 2's length (250 bytes from offset 275) points past the end of the file");
}

}  // namespace
}  // namespace pfsconv
