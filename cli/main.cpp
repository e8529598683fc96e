// pfsconv: converts PFS-family word-processor documents.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/output_file.h"
#include "defaults.h"
#include "driver/batch.h"
#include "driver/shown_text.h"
#include "driver/version.h"
#include "options.h"
#include "platform/process.h"

namespace {

// Runs the command line: it settles the program's name, reads defaults from the environment,
// parses the arguments with those defaults worked in, and hands over to help, version,
// identification or conversion. Bad defaults or arguments end it with status 2 before any mode
// runs. Standard output is closed last, and a failure there replaces the mode's status with 1.
int PrintText(const std::string& text, const std::string& program) {
  std::string error;
  if (pfsconv::WriteStandardOutput(
          [&](std::ostream& out, std::string&) { return static_cast<bool>(out << text); }, error)) {
    return 0;
  }
  std::fprintf(stderr, "%s: cannot write standard output: %s\n", program.c_str(), error.c_str());
  return 1;
}

int Run(const pfsconv::Options& options, const std::string& program,
        const pfsconv::Defaults& defaults) {
  switch (options.mode) {
    case pfsconv::Mode::Help:
      return PrintText(pfsconv::UsageText(program) + pfsconv::DefaultsHelp(defaults), program);
    case pfsconv::Mode::Version:
      return PrintText(pfsconv::VersionText(program), program);
    case pfsconv::Mode::Identify:
      return pfsconv::RunIdentify(options, program);
    case pfsconv::Mode::Convert:
      // Leaves the switch for the RunConvert call below, which also gives the function a return on
      // its final path.
      break;
  }
  return pfsconv::RunConvert(options, program);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args = pfsconv::platform::ProgramArguments(argc, argv);
  // The name prefixes the messages, so an empty argument list or an empty name falls back to a
  // fixed one.
  std::string program = args.empty() ? "pfsconv" : pfsconv::platform::ProgramName(args[0]);
  if (program.empty()) program = "pfsconv";

  const pfsconv::Defaults defaults = pfsconv::ReadDefaults(std::getenv);
  // Checked before the arguments are parsed, so a bad default stops even a request for help.
  if (!defaults.error.empty()) {
    std::fprintf(stderr, "%s: %s\n", program.c_str(), pfsconv::ShownText(defaults.error).c_str());
    return 2;
  }
  pfsconv::ParsedArguments parsed = pfsconv::ParseArguments(pfsconv::WithDefaults(args, defaults));
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", program.c_str(),
                 pfsconv::ShownText(parsed.error).c_str(), program.c_str());
    return 2;
  }
  int status = Run(parsed.options, program, defaults);
  // Output that the system took but could not keep shows at the latest here.
  std::string error;
  // Checked even when the mode reported success, since buffered output can still fail as it is
  // closed, for example on a full disk.
  if (!pfsconv::CloseStandardOutput(error)) {
    std::fprintf(stderr, "%s: cannot write standard output: %s\n", program.c_str(), error.c_str());
    return 1;
  }
  return status;
}
