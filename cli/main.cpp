// pfsconv: converts PFS-family word-processor documents.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "driver/batch.h"
#include "driver/version.h"
#include "model/code_page.h"
#include "options.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  std::string program =
      args.empty() ? "pfsconv" : std::filesystem::path(args[0]).filename().string();
  if (program.empty()) program = "pfsconv";

  pfsconv::ParsedArguments parsed = pfsconv::ParseArguments(args);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", program.c_str(),
                 parsed.error.c_str(), program.c_str());
    return 2;
  }
  const pfsconv::Options& options = parsed.options;
  switch (options.mode) {
    case pfsconv::Mode::Help:
      std::fputs(pfsconv::UsageText(program).c_str(), stdout);
      return 0;
    case pfsconv::Mode::Version:
      std::fputs(pfsconv::VersionText(program).c_str(), stdout);
      return 0;
    case pfsconv::Mode::Identify:
      return pfsconv::RunIdentify(options, program);
    case pfsconv::Mode::Convert:
      break;
  }
  std::string error;
  auto codePage = pfsconv::CodePage::Load(options.encoding, error);
  if (!codePage) {
    std::fprintf(stderr, "%s: %s\n", program.c_str(), error.c_str());
    return 2;
  }
  return pfsconv::RunConvert(options, *codePage, program);
}
