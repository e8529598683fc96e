// The C entry points of libpfsconv: they check their arguments, catch every
// exception and hand the answer over as a pfsconv_result.
#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "api/conversion.h"
#include "identify/document_types.h"
#include "identify/utf8.h"

// Hands the converter to C callers through two handles, a set of options and the result of one
// call. The identify and convert entry points wrap raw pointers as an input and a target, then
// pass the work to Answer, which runs it before returning and stores the outcome in a new result.
// Accessors lend pointers into that result, so a caller reads first and frees last. A conversion
// only reads the options, which stay the caller's to free and can serve several calls.
struct pfsconv_options {
  pfsconv::ApiOptions options;
};

// The identity holds pointers into the strings of answer.report, so it is filled only once the
// answer is in its final place. Copying a result or replacing its report would leave those
// pointers aimed at the old strings.
struct pfsconv_result {
  pfsconv::ApiResult answer;
  pfsconv_identity identity{};
};

namespace {

using pfsconv::ApiInput;
using pfsconv::ApiResult;
using pfsconv::ApiTarget;

// Every bit a caller may set; the identify functions refuse a call with a bit outside this mask.
constexpr unsigned kIdentifyFlags =
    PFSCONV_IDENTIFY_HASH | PFSCONV_IDENTIFY_MD5 | PFSCONV_IDENTIFY_SHA1 | PFSCONV_IDENTIFY_SHA512;
// HashAskedFor matches the caller's bits against the flags in the table, so the public constants
// must equal them. A mismatch stops the build here instead of selecting another digest.
static_assert(pfsconv::HashChoiceOf(pfsconv::DigestKind::Md5).flag == PFSCONV_IDENTIFY_MD5);
static_assert(pfsconv::HashChoiceOf(pfsconv::DigestKind::Sha1).flag == PFSCONV_IDENTIFY_SHA1);
static_assert(pfsconv::HashChoiceOf(pfsconv::DigestKind::Sha256).flag == PFSCONV_IDENTIFY_HASH);
static_assert(pfsconv::HashChoiceOf(pfsconv::DigestKind::Sha512).flag == PFSCONV_IDENTIFY_SHA512);

// The digest the flags ask for; null for none. `twice` when they ask for two.
const pfsconv::HashChoice* HashAskedFor(unsigned flags, bool& twice) {
  const pfsconv::HashChoice* asked = nullptr;
  twice = false;
  for (const pfsconv::HashChoice& choice : pfsconv::kHashChoices) {
    if ((flags & choice.flag) == 0) continue;
    // With the MD5 and SHA1 bits both set, the first match finds asked still null and leaves twice
    // false; the second finds it set and turns twice true. The returned pointer is then just the
    // last match, so callers test twice before using it.
    twice = twice || asked != nullptr;
    asked = &choice;
  }
  return asked;
}

ApiResult Failure(pfsconv_status status, std::string message) {
  ApiResult result;
  result.status = status;
  result.message = std::move(message);
  return result;
}

// Needs an answer that has a report. The strings are lent, not copied, and live as long as the
// result.
void FillIdentity(pfsconv_result& r) {
  const pfsconv::IdentifyReport& report = *r.answer.report;
  pfsconv_identity& id = r.identity;
  id.structSize = sizeof id;
  id.recognised = report.recognised ? 1 : 0;
  id.readable = report.readable ? 1 : 0;
  id.sizeKnown = report.sizeKnown ? 1 : 0;
  id.size = report.size;
  id.path = report.path.c_str();
  id.typeName = report.typeName.c_str();
  id.layout = report.signature.layout;
  id.generation = report.signature.generation;
  id.signature = report.signature.text.c_str();
  id.signatureOffset = report.signature.offset;
  id.leftMargin = report.leftMargin;
  id.rightMargin = report.rightMargin;
  id.tabCount = report.tabCount;
  id.headerLines = report.headerLines;
  id.footerLines = report.footerLines;
  id.error = report.error.c_str();
  id.modified = report.modified.c_str();
  // The sha256 field is filled for that kind alone and is otherwise empty, while digest and
  // digestName carry whichever kind the report holds.
  const bool sha256 = report.hashKind == pfsconv::DigestKind::Sha256;
  id.sha256 = sha256 ? report.digest.c_str() : "";
  id.digest = report.digest.c_str();
  id.digestName = pfsconv::HashChoiceOf(report.hashKind).name.data();
  // An unrecognised document skips the lookup, so formatId and mime become empty strings, not
  // null, and typeId becomes 0.
  const pfsconv::DocumentType* type =
      report.recognised ? pfsconv::FindDocumentType(report.signature.typeId) : nullptr;
  id.formatId = type != nullptr ? type->formatId.data() : "";
  id.mime = type != nullptr ? type->mime.data() : "";
  id.warningCount = report.warnings.size();
  id.typeId = report.recognised ? report.signature.typeId : 0;
}

// The fields of a caller's record that its size covers; the rest stay zero.
pfsconv_conversion Known(const pfsconv_conversion& given) {
  pfsconv_conversion known{};
  // The smaller of the two sizes bounds the copy: a shorter record leaves the later fields zero,
  // and a longer one is cut at the fields known here.
  std::memcpy(&known, &given, std::min<std::size_t>(given.structSize, sizeof known));
  return known;
}

// Runs `work` and hands its answer, or the failure that stopped it, to the
// caller: an allocation failure or any exception becomes a status.
template <typename Work>
pfsconv_status Answer(pfsconv_result** out, Work&& work) {
  // Cleared first, so the caller holds null and not a stale pointer if the result cannot be
  // allocated.
  if (out != nullptr) *out = nullptr;
  pfsconv_result* result = new (std::nothrow) pfsconv_result;
  if (result == nullptr) return PFSCONV_ERROR_MEMORY;
  try {
    result->answer = work();
    // Runs after the assignment above because the identity must point at the strings where they
    // finally rest.
    if (result->answer.report) FillIdentity(*result);
  } catch (const std::bad_alloc&) {
    result->answer = Failure(PFSCONV_ERROR_MEMORY, "out of memory");
  } catch (const std::exception& e) {
    result->answer = Failure(PFSCONV_ERROR_MEMORY, std::string("unexpected failure: ") + e.what());
  }
  // Read before the delete below, since a caller who passes no out pointer still gets the status.
  pfsconv_status status = result->answer.status;
  if (out != nullptr) {
    *out = result;
  } else {
    delete result;
  }
  return status;
}

// Goes through Answer, so a refused call also yields a result with a message, which the caller
// must free like any other.
pfsconv_status Refuse(pfsconv_result** out, const char* why) {
  return Answer(out, [why] { return Failure(PFSCONV_ERROR_ARGUMENT, why); });
}

// A name given for the input becomes text (the default title): it must be UTF-8.
bool IsName(const char* name) { return name == nullptr || pfsconv::IsUtf8(name); }
constexpr const char* kNotName = "the name is not valid UTF-8";

// The span borrows the caller's bytes, which must stay in place until the call returns. A null or
// empty name gives the path "<memory>".
ApiInput Memory(const void* data, std::size_t size, const char* name) {
  ApiInput input;
  input.path = name != nullptr && *name != '\0' ? name : "<memory>";
  input.bytes = std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(data), size);
  return input;
}

// Uses malloc to match the free in pfsconv_string_free, copies the terminator too, and returns
// null when memory runs out.
char* CopyString(const std::string& text) {
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy != nullptr) std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

}  // namespace

extern "C" {

pfsconv_options* pfsconv_options_new(void) { return new (std::nothrow) pfsconv_options; }

void pfsconv_options_free(pfsconv_options* options) { delete options; }

void pfsconv_string_free(char* text) { std::free(text); }

pfsconv_status pfsconv_options_set(pfsconv_options* options, const char* key, const char* value,
                                   char** error) {
  if (error != nullptr) *error = nullptr;
  // These two starting values are the answer for a null argument; otherwise SetOption receives
  // both by reference and can replace them.
  std::string why = "options, key and value must not be null";
  pfsconv_status status = PFSCONV_ERROR_ARGUMENT;
  try {
    if (options != nullptr && key != nullptr && value != nullptr) {
      // The setting is tried on a copy, so a refused value or a failed allocation leaves the
      // caller's options as they were.
      pfsconv::ApiOptions changed = options->options;
      if (pfsconv::SetOption(changed, key, value, status, why)) {
        options->options = std::move(changed);
        return PFSCONV_OK;
      }
    }
  } catch (const std::bad_alloc&) {
    status = PFSCONV_ERROR_MEMORY;
    why = "out of memory";
  }
  // The text is the caller's to release with pfsconv_string_free. It can be null even on failure,
  // so the status is what tells success.
  if (error != nullptr) *error = CopyString(why);
  return status;
}

pfsconv_status pfsconv_identify_file(const char* path, unsigned flags, pfsconv_result** result) {
  if (path == nullptr) return Refuse(result, "no path given");
  if ((flags & ~kIdentifyFlags) != 0) return Refuse(result, "unknown identification flags");
  bool twice = false;
  const pfsconv::HashChoice* hash = HashAskedFor(flags, twice);
  if (twice) return Refuse(result, "one digest at a time");
  return Answer(result, [&] { return pfsconv::Identify(ApiInput{path, std::nullopt}, hash); });
}

pfsconv_status pfsconv_identify_memory(const void* data, size_t size, const char* name,
                                       unsigned flags, pfsconv_result** result) {
  // Null with size 0 passes, as an empty document.
  if (data == nullptr && size != 0) return Refuse(result, "no bytes given");
  if (!IsName(name)) return Refuse(result, kNotName);
  if ((flags & ~kIdentifyFlags) != 0) return Refuse(result, "unknown identification flags");
  bool twice = false;
  const pfsconv::HashChoice* hash = HashAskedFor(flags, twice);
  if (twice) return Refuse(result, "one digest at a time");
  return Answer(result, [&] { return pfsconv::Identify(Memory(data, size, name), hash); });
}

pfsconv_status pfsconv_convert_file(const char* path, const char* output_path,
                                    const pfsconv_options* options, pfsconv_result** result) {
  if (path == nullptr) return Refuse(result, "no path given");
  return Answer(result, [&] {
    return pfsconv::Convert(ApiInput{path, std::nullopt}, ApiTarget{output_path ? output_path : ""},
                            options ? options->options : pfsconv::ApiOptions{});
  });
}

pfsconv_status pfsconv_convert_memory(const void* data, size_t size, const char* name,
                                      const char* output_path, const pfsconv_options* options,
                                      pfsconv_result** result) {
  if (data == nullptr && size != 0) return Refuse(result, "no bytes given");
  if (!IsName(name)) return Refuse(result, kNotName);
  return Answer(result, [&] {
    return pfsconv::Convert(Memory(data, size, name), ApiTarget{output_path ? output_path : ""},
                            options ? options->options : pfsconv::ApiOptions{});
  });
}

pfsconv_status pfsconv_convert(const pfsconv_conversion* conversion, const pfsconv_options* options,
                               pfsconv_result** result) {
  // The record must at least reach up to its size field. One that ends exactly there is accepted,
  // and Known leaves size and everything after it zero.
  if (conversion == nullptr || conversion->structSize < offsetof(pfsconv_conversion, size)) {
    return Refuse(result, "no conversion record given, or its structSize is too small");
  }
  const pfsconv_conversion c = Known(*conversion);
  if (c.path == nullptr && c.data == nullptr && c.size != 0)
    return Refuse(result, "no bytes given");
  // Descriptor 0 is a valid one, so a zeroed record cannot signal "none" by its value; the
  // separate useOutputFd does, and outputFd is ignored without it.
  if (c.useOutputFd != 0 && c.outputFd < 0) return Refuse(result, "a negative output descriptor");
  if (!IsName(c.name)) return Refuse(result, kNotName);
  return Answer(result, [&] {
    // A path wins over data when both are given. The name is kept apart from the path here, unlike
    // in pfsconv_convert_memory, where it takes the path's place.
    ApiInput input =
        c.path != nullptr ? ApiInput{c.path, std::nullopt} : Memory(c.data, c.size, nullptr);
    if (c.name != nullptr && *c.name != '\0') input.name = c.name;
    ApiTarget target;
    target.path = c.outputPath != nullptr ? c.outputPath : "";
    target.fd = c.useOutputFd != 0 ? c.outputFd : -1;
    target.name = c.outputName != nullptr ? c.outputName : "";
    target.stopped = {c.stop, c.stopContext};
    target.maxSize = c.maxSize;
    return pfsconv::Convert(input, target, options ? options->options : pfsconv::ApiOptions{});
  });
}

pfsconv_status pfsconv_result_status(const pfsconv_result* result) {
  return result != nullptr ? result->answer.status : PFSCONV_ERROR_ARGUMENT;
}

const char* pfsconv_result_message(const pfsconv_result* result) {
  return result != nullptr ? result->answer.message.c_str() : "";
}

// The pointer comes without a promise of a terminator, so callers go by size. A null result gives
// size 0 and a pointer to an empty string.
const unsigned char* pfsconv_result_data(const pfsconv_result* result, size_t* size) {
  if (size != nullptr) *size = result != nullptr ? result->answer.data.size() : 0;
  if (result == nullptr) return reinterpret_cast<const unsigned char*>("");
  return reinterpret_cast<const unsigned char*>(result->answer.data.data());
}

size_t pfsconv_result_warning_count(const pfsconv_result* result) {
  return result != nullptr ? result->answer.warnings.size() : 0;
}

// An index past the end gives null, not an empty string, so a caller can also loop until null.
const char* pfsconv_result_warning(const pfsconv_result* result, size_t index) {
  if (result == nullptr || index >= result->answer.warnings.size()) return nullptr;
  return result->answer.warnings[index].c_str();
}

// Null unless the answer carries a report, which keeps a caller from reading an identity that was
// never filled.
const pfsconv_identity* pfsconv_result_identity(const pfsconv_result* result) {
  return result != nullptr && result->answer.report ? &result->identity : nullptr;
}

const char* pfsconv_result_type_name(const pfsconv_result* result) {
  return result != nullptr ? result->answer.typeName.c_str() : "";
}

// Looks the type up from the answer itself, so it does not depend on the identity being there; an
// unknown type gives an empty string.
const char* pfsconv_result_format_id(const pfsconv_result* result) {
  const pfsconv::DocumentType* type =
      result != nullptr ? pfsconv::FindDocumentType(result->answer.typeId) : nullptr;
  return type != nullptr ? type->formatId.data() : "";
}

// Ends the life of the message, data, warnings and identity lent by the accessors. Null is
// accepted, as delete ignores it.
void pfsconv_result_free(pfsconv_result* result) { delete result; }

const char* pfsconv_version(void) { return PFSCONV_VERSION; }

}  // extern "C"
