// Our own JSON Lines and CSV, and the choice of shape.
#include "driver/identify_records.h"

namespace pfsconv {
namespace {

// Turns identification reports into text and picks the writer from the options; JSON keeps the
// base's empty head and tail, while CSV opens with a header line.
class OwnJson : public IdentifyRecords {
 public:
  std::string Row(const IdentifyReport& report) override { return IdentifyJson(report) + "\n"; }
};

class OwnCsv : public IdentifyRecords {
 public:
  explicit OwnCsv(const HashChoice* hash) : hash_(hash) {}
  std::string Head() override { return IdentifyCsvHeader(hash_) + "\n"; }
  std::string Row(const IdentifyReport& report) override {
    return IdentifyCsv(report, hash_) + "\n";
  }

 private:
  // Borrowed, so it must outlive this object; header and rows get the same pointer so that their
  // columns agree.
  const HashChoice* hash_;
};

}  // namespace

std::unique_ptr<IdentifyRecords> MakeIdentifyRecords(const Options& options) {
  if (!options.json && !options.csv) return nullptr;
  switch (options.style) {
    case RecordStyle::Sf:
      return MakeSfRecords(options.json, options.hash);
    // The json flag is not passed on: --json and --csv make the same call here.
    case RecordStyle::Droid:
      return MakeDroidRecords(options.hash);
    case RecordStyle::Own:
      break;
  }
  // Tested first, so JSON wins when both flags are set.
  if (options.json) return std::make_unique<OwnJson>();
  return std::make_unique<OwnCsv>(options.hash);
}

}  // namespace pfsconv
