// The documents of a run: the arguments and --files-from lists, with the
// directories among them walked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "options.h"

namespace pfsconv {

class ScratchSpace;

// A file inside a container (a disk image, an archive), as the walk found it.
struct Member {
  std::string container;  // the file on disk that holds it
  std::string kind;       // the container's, as its library names it: "zip archive"
  std::string inside;     // its path inside, "!/" after each container nested in it
  std::uint64_t size = 0;
  std::string modified;   // UTC, from the container; empty when unknown
  std::string digest;     // of a member that was not copied, when asked
  bool deleted = false;   // recovered from a deleted entry of the file system
  bool document = false;  // its identification bytes are a PFS document's
};

struct Input {
  std::string path;           // for a member: its copy in the scratch folder, empty when none
  std::string relative;       // relative to the walked directory; the file's name if none
  bool walked = false;        // found by walking a directory or a container
  std::string error = {};     // set when the walk of this directory failed here
  std::string argument = {};  // the argument or list line that named it
  std::optional<Member> member = {};

  // The input in messages and records: "floppy.img!/LETTERS/BRIEF.PFS" for a member.
  std::string shown() const { return member ? member->container + "!/" + member->inside : path; }
};

// Arguments and --files-from lists in order, directories walked recursively
// (sorted), our temporary files left out. A folder that cannot be read
// becomes an input with its error. Returns false with a message when a list
// cannot be read. With a scratch folder, each file that a container library
// reads (a disk image, an archive) is walked in turn and stands for its
// members, whose documents are copied there; a container that is damaged
// or passes a limit becomes an input with its error, after what was found.
bool CollectInputs(const Options& options, std::vector<Input>& inputs, std::string& error,
                   ScratchSpace* scratch = nullptr);

}  // namespace pfsconv
