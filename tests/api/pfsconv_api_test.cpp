// libpfsconv's C API: conversions equal the converter's golden outputs from
// a file and from memory, every failure is a status with a message and
// nothing printed, threads converting distinct documents agree with one,
// a reader that has gone is a status and no SIGPIPE, and no thread starts
// unless the options allow one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "pfsconv.h"

namespace {

namespace fs = std::filesystem;

// Each name is both a file under PFS_EXAMPLES_DIR and the stem of its golden files. A name added
// here needs no golden file, but it must convert with PFSCONV_OK in every format the tests below
// use, because Convert records a failure for any other status.
const std::vector<std::string> kExamples = {
    "cafe-cp437.pfs", "firstchoice-2.pfs", "firstchoice-3.pfs", "prowrite-1.pfs",
    "prowrite-2.pfs", "write-a.pfs",       "write-b.pfs",       "writing-assistant.pfs"};
// These are the formats for the tests that compare the library with itself, memory against file
// and many threads against one. Such a comparison needs no golden file, so the zipped formats can
// take part too.
const std::vector<std::string> kAllFormats = {"text", "odt", "fodt", "html",
                                              "epub", "raw", "trace"};

std::string Example(const std::string& name) { return std::string(PFS_EXAMPLES_DIR) + "/" + name; }

// Binary mode keeps the bytes as they are on disk, which the exact comparisons rely on. A file
// that cannot be opened gives an empty string and no failure of its own, so a wrong path shows up
// as a mismatch or a wrong status further on.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// unique_ptr calls its deleter only for a pointer that is not null, so a Result may be made from
// whatever a call left behind. The tests reuse one raw pointer for several calls, so each result
// must go into its own Result before the next call overwrites the pointer.
struct ResultFree {
  void operator()(pfsconv_result* r) const { pfsconv_result_free(r); }
};
using Result = std::unique_ptr<pfsconv_result, ResultFree>;
struct OptionsFree {
  void operator()(pfsconv_options* o) const { pfsconv_options_free(o); }
};
using Options = std::unique_ptr<pfsconv_options, OptionsFree>;

// The string is built from pointer and length because the zipped formats contain zero bytes, at
// which a plain C string would end. It is a copy, so it stays valid after the result is freed, and
// Convert depends on that when it returns.
std::string Data(const Result& r) {
  size_t size = 0;
  const unsigned char* data = pfsconv_result_data(r.get(), &size);
  return {reinterpret_cast<const char*>(data), size};
}

// The date of the golden outputs' documents, which bytes in memory lack.
constexpr const char* kGoldenDate = "2001-02-03T04:05:06Z";

// The fixed date makes outputs comparable: a file would otherwise bring its own modification time
// into the formats that show a date. The checks are EXPECT rather than ASSERT because an ASSERT
// returns without a value and cannot be used in a function that returns one.
Options WithFormat(const std::string& format) {
  Options options(pfsconv_options_new());
  EXPECT_EQ(pfsconv_options_set(options.get(), "format", format.c_str(), nullptr), PFSCONV_OK);
  EXPECT_EQ(pfsconv_options_set(options.get(), "date", kGoldenDate, nullptr), PFSCONV_OK);
  return options;
}

// The output of one example in one format, from its file.
std::string Convert(const std::string& example, const pfsconv_options* options) {
  pfsconv_result* raw = nullptr;
  // The null output path puts the converted bytes in the result instead of a file. The result gets
  // its owner before the status is checked, so it is freed on success and failure alike.
  pfsconv_status status = pfsconv_convert_file(Example(example).c_str(), nullptr, options, &raw);
  Result r(raw);
  EXPECT_EQ(status, PFSCONV_OK) << pfsconv_result_message(raw);
  return Data(r);
}

TEST(PfsconvApi, ConvertsEveryExampleAsTheConverterDoes) {
  // The element is a std::string by value because the list holds plain C strings, and the code
  // below joins the format to a path and passes it to WithFormat.
  for (const std::string format : {"text", "fodt", "html", "raw", "trace"}) {
    Options options = WithFormat(format);
    for (const std::string& example : kExamples) {
      // The golden name is the full example name, a dot and the format, such as write-a.pfs.html.
      // A file put there under that name is compared from the next run on, with no change to the
      // test.
      std::string golden = std::string(PFS_GOLDEN_DIR) + "/" + example + "." + format;
      if (!fs::exists(golden)) continue;  // not every example has every golden file
      EXPECT_EQ(Convert(example, options.get()), ReadAll(golden)) << example << " " << format;
    }
  }
}

TEST(PfsconvApi, MemoryAndPathGiveTheFileConversionsBytes) {
  // The process id in the directory name keeps test programs that run at the same time apart.
  // Other tests in this program add a word of their own, such as cut or record, so they do not
  // remove each other's files.
  fs::path dir = fs::temp_directory_path() / ("pfsconv_api_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  for (const std::string& format : kAllFormats) {
    Options options = WithFormat(format);
    std::string bytes = ReadAll(Example("prowrite-2.pfs"));
    std::string fromFile = Convert("prowrite-2.pfs", options.get());
    // Without this check, a format that produced nothing at all would still pass, since empty
    // equals empty in both comparisons below.
    ASSERT_FALSE(fromFile.empty()) << format;

    pfsconv_result* raw = nullptr;
    // The name takes the place of the path, because the default title is made from it. The bare
    // file name is enough to match a conversion that was given the full path, so the directory
    // must have no influence on the output.
    EXPECT_EQ(pfsconv_convert_memory(bytes.data(), bytes.size(), "prowrite-2.pfs", nullptr,
                                     options.get(), &raw),
              PFSCONV_OK);
    Result fromMemory(raw);
    EXPECT_EQ(Data(fromMemory), fromFile) << format;

    std::string target = (dir / ("out." + format)).string();
    // The result pointer may be null when only the status matters. The output then goes to the
    // target path, and the status is all the caller learns.
    EXPECT_EQ(pfsconv_convert_file(Example("prowrite-2.pfs").c_str(), target.c_str(), options.get(),
                                   nullptr),
              PFSCONV_OK);
    EXPECT_EQ(ReadAll(target), fromFile) << format;
  }
  fs::remove_all(dir);
}

TEST(PfsconvApi, IdentifiesAsIdentifyJsonDoes) {
  pfsconv_result* raw = nullptr;
  ASSERT_EQ(pfsconv_identify_file(Example("firstchoice-3.pfs").c_str(), 0, &raw), PFSCONV_OK);
  Result r(raw);
  const pfsconv_identity* id = pfsconv_result_identity(raw);
  ASSERT_NE(id, nullptr);
  EXPECT_EQ(id->structSize, sizeof(pfsconv_identity));
  EXPECT_EQ(id->recognised, 1);
  EXPECT_STREQ(id->typeName, "PFS: First Choice 3.0");
  EXPECT_EQ(id->layout, 6);
  EXPECT_EQ(id->generation, 3);
  EXPECT_EQ(id->size, fs::file_size(Example("firstchoice-3.pfs")));
  std::string json = Data(r);
  // Calling rfind with position 0 asks whether the string starts with the text, as the search may
  // not begin any later. The path is put into the expected JSON unchanged, so PFS_EXAMPLES_DIR
  // must not contain a character that JSON escapes, such as a quote or a backslash.
  EXPECT_EQ(json.rfind("{\"path\":\"" + Example("firstchoice-3.pfs") + "\",", 0), 0u) << json;
  EXPECT_NE(json.find("\"type\":\"PFS: First Choice 3.0\",\"layout\":6,\"generation\":3"),
            std::string::npos)
      << json;

  std::string bytes = ReadAll(Example("write-b.pfs"));
  // Overwriting raw loses nothing here, because r already owns the first result. The name carries
  // a directory to show that the record's path field repeats it in full, not just its last part.
  ASSERT_EQ(pfsconv_identify_memory(bytes.data(), bytes.size(), "disk/write-b.pfs", 0, &raw),
            PFSCONV_OK);
  Result fromMemory(raw);
  EXPECT_STREQ(pfsconv_result_identity(raw)->typeName, "PFS: WRITE B");
  EXPECT_STREQ(pfsconv_result_identity(raw)->path, "disk/write-b.pfs");
}

std::vector<std::string> Warnings(const pfsconv_result* r) {
  std::vector<std::string> warnings;
  for (size_t i = 0; i < pfsconv_result_warning_count(r); ++i) {
    warnings.emplace_back(pfsconv_result_warning(r, i));
  }
  // The index just past the last warning must answer null. This is checked on every call of the
  // helper, so the count and the end of the list are shown to agree for an empty list as well.
  EXPECT_EQ(pfsconv_result_warning(r, warnings.size()), nullptr);
  return warnings;
}

// A document cut short converts with warnings, and its bytes give what its
// file gives: the same status, warnings and message, in both calls.
TEST(PfsconvApi, ACutDocumentConvertsWithTheConvertersWarnings) {
  const std::string ends = "the file ends before the document-end mark";
  struct Case {
    const char* example;
    size_t length;
    std::string warning;
  };
  // The lengths lie on both sides of the header's end. For write-a the text area begins at 1024,
  // so 700 stops inside the header and 1030 just behind it. First Choice text begins at 512, so
  // 600 bytes already reach the text and give the other warning. Each case expects exactly one
  // warning: at 700 bytes the end mark is lacking too, but only the header is reported.
  const Case cases[] = {
      {"write-a.pfs", 700, "the file stops inside its header (700 of 1024 bytes)"},
      {"write-a.pfs", 1030, ends},
      {"write-a.pfs", 1500, ends},
      {"firstchoice-3.pfs", 600, ends},
      {"prowrite-2.pfs", 2000, ends},
  };
  fs::path dir = fs::temp_directory_path() / ("pfsconv_api_cut_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  for (const Case& c : cases) {
    std::string bytes = ReadAll(Example(c.example)).substr(0, c.length);
    // The length comes first in the file name, so that the three cuts of write-a become three
    // files, 700write-a.pfs, 1030write-a.pfs and 1500write-a.pfs.
    std::string path = (dir / (std::to_string(c.length) + c.example)).string();
    // The stream is a temporary that is destroyed at the end of the statement. That flushes and
    // closes the file before the conversion below opens it.
    std::ofstream(path, std::ios::binary) << bytes;
    const std::string what = path;

    pfsconv_result* raw = nullptr;
    EXPECT_EQ(pfsconv_convert_file(path.c_str(), nullptr, nullptr, &raw),
              PFSCONV_CONVERTED_WITH_WARNINGS)
        << what;
    Result fromFile(raw);
    EXPECT_EQ(Warnings(raw), std::vector<std::string>{c.warning}) << what;
    EXPECT_EQ(pfsconv_result_message(raw),
              path + ": warning: " + c.warning + "; the output holds what could be read");
    EXPECT_FALSE(Data(fromFile).empty()) << what;
    // The path is passed as the name of the bytes, because messages begin with it. Only then can
    // the two messages be compared as whole strings.
    EXPECT_EQ(
        pfsconv_convert_memory(bytes.data(), bytes.size(), path.c_str(), nullptr, nullptr, &raw),
        PFSCONV_CONVERTED_WITH_WARNINGS)
        << what;
    Result fromMemory(raw);
    EXPECT_EQ(Warnings(raw), Warnings(fromFile.get())) << what;
    EXPECT_STREQ(pfsconv_result_message(raw), pfsconv_result_message(fromFile.get()));
    EXPECT_EQ(Data(fromMemory), Data(fromFile)) << what;

    // Identification: an answer, with the warnings in the record.
    ASSERT_EQ(pfsconv_identify_file(path.c_str(), 0, &raw), PFSCONV_OK) << what;
    Result identified(raw);
    EXPECT_EQ(Warnings(raw), std::vector<std::string>{c.warning}) << what;
    EXPECT_EQ(pfsconv_result_identity(raw)->warningCount, 1u) << what;
    EXPECT_NE(Data(identified).find("\"warnings\":[\"" + c.warning + "\"]"), std::string::npos)
        << Data(identified);
    ASSERT_EQ(pfsconv_identify_memory(bytes.data(), bytes.size(), path.c_str(), 0, &raw),
              PFSCONV_OK)
        << what;
    Result identifiedBytes(raw);
    EXPECT_EQ(Warnings(raw), Warnings(identified.get())) << what;
  }
  fs::remove_all(dir);
}

// Bytes have the file's record but for its modification time, and the same
// hash when one is asked for.
TEST(PfsconvApi, IdentifiedBytesHaveTheFilesKeysAndHash) {
  std::string path = Example("prowrite-1.pfs");
  std::string bytes = ReadAll(path);
  pfsconv_result* raw = nullptr;
  ASSERT_EQ(pfsconv_identify_file(path.c_str(), PFSCONV_IDENTIFY_HASH, &raw), PFSCONV_OK);
  Result file(raw);
  ASSERT_EQ(pfsconv_identify_memory(bytes.data(), bytes.size(), path.c_str(), PFSCONV_IDENTIFY_HASH,
                                    &raw),
            PFSCONV_OK);
  Result memory(raw);
  const pfsconv_identity* f = pfsconv_result_identity(file.get());
  const pfsconv_identity* m = pfsconv_result_identity(memory.get());
  EXPECT_EQ(std::string(f->sha256).size(), 64u);
  EXPECT_STREQ(m->sha256, f->sha256);
  EXPECT_STREQ(m->formatId, "pfsfilter/3");
  EXPECT_STREQ(f->formatId, "pfsfilter/3");
  EXPECT_STREQ(m->mime, f->mime);
  EXPECT_STREQ(m->modified, "");
  // A time in the form 2001-02-03T04:05:06Z has 20 characters. The check is fatal because the
  // replacement below builds on a real time being there.
  ASSERT_EQ(std::string(f->modified).size(), 20u) << f->modified;
  std::string fileJson = Data(file);
  std::string modified = std::string("\"modified\":\"") + f->modified + "\"";
  ASSERT_NE(fileJson.find(modified), std::string::npos) << fileJson;
  // The searched text includes the quotes around the time, so the string value turns into a bare
  // null. After this one change the two JSON records must be equal byte for byte, which covers
  // every other key at once. The preceding ASSERT matters, since replace throws when it is given
  // the position of a failed search.
  fileJson.replace(fileJson.find(modified), modified.size(), "\"modified\":null");
  EXPECT_EQ(Data(memory), fileJson);

  ASSERT_EQ(pfsconv_identify_file(path.c_str(), 0, &raw), PFSCONV_OK);
  Result unhashed(raw);
  EXPECT_STREQ(pfsconv_result_identity(raw)->sha256, "");
  EXPECT_NE(Data(unhashed).find("\"sha256\":null"), std::string::npos);
  // An unknown flag bit is refused rather than ignored. The refused call still hands back a
  // result, which is taken over below so that it gets freed.
  EXPECT_EQ(pfsconv_identify_file(path.c_str(), 16, &raw), PFSCONV_ERROR_ARGUMENT);
  Result unknown(raw);

  // Another digest in the SHA-256's place, named by its own key; two at once
  // are refused.
  ASSERT_EQ(pfsconv_identify_memory(bytes.data(), bytes.size(), path.c_str(),
                                    PFSCONV_IDENTIFY_SHA512, &raw),
            PFSCONV_OK);
  Result sha512(raw);
  const pfsconv_identity* s = pfsconv_result_identity(raw);
  // Digests are written in hexadecimal, four bits to a digit: 512 bits give 128 characters, as the
  // 256 bits above give 64.
  EXPECT_EQ(std::string(s->digest).size(), 128u);
  EXPECT_STREQ(s->digestName, "sha512");
  EXPECT_STREQ(s->sha256, "");
  EXPECT_NE(Data(sha512).find(std::string("\"sha512\":\"") + s->digest + "\""), std::string::npos);
  EXPECT_EQ(Data(sha512).find("\"sha256\""), std::string::npos);
  // When the SHA-256 is the digest asked for, it appears in both fields, the general one and its
  // own. With another digest only the general field is filled, so a caller that reads digest
  // together with digestName handles every case.
  EXPECT_STREQ(f->digest, f->sha256);
  EXPECT_STREQ(f->digestName, "sha256");
  EXPECT_EQ(pfsconv_identify_file(path.c_str(), PFSCONV_IDENTIFY_HASH | PFSCONV_IDENTIFY_MD5, &raw),
            PFSCONV_ERROR_ARGUMENT);
  Result twice(raw);
  EXPECT_STREQ(pfsconv_result_message(raw), "one digest at a time");
}

// Each failure: its status and the start of its message, with no output and
// nothing on standard output or standard error.
TEST(PfsconvApi, EveryFailureIsAStatusWithAMessage) {
  std::string text = "plain text, not a document\n";
  // The 200 bytes kept here are too few for the document to be recognised, so the answer is an
  // error. The 700 bytes of the same example in the test of cut documents are enough to convert
  // with a warning.
  std::string truncated = ReadAll(Example("write-a.pfs")).substr(0, 200);
  // The directory in this path is never created, so opening the file fails because it does not
  // exist, whatever else the temporary directory holds.
  std::string missing =
      (fs::temp_directory_path() / ("pfsconv_api_missing_" + std::to_string(::getpid())) / "in.pfs")
          .string();
  std::string example = Example("write-a.pfs");
  struct Case {
    const char* what;
    // The call takes the address of the result as a parameter, so that the loop can run each case
    // twice, once with a result and once with null. The lambdas hold references to the strings
    // above, which therefore have to outlive the table.
    std::function<pfsconv_status(pfsconv_result**)> call;
    pfsconv_status status;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"text in memory",
       [&](pfsconv_result** r) {
         return pfsconv_convert_memory(text.data(), text.size(), "t.txt", nullptr, nullptr, r);
       },
       PFSCONV_ERROR_NOT_DOCUMENT, "t.txt: not a PFS document"},
      {"cut short in memory",
       [&](pfsconv_result** r) {
         // Bytes without a name appear as <memory> in messages, so a message has something at its
         // start in every case.
         return pfsconv_convert_memory(truncated.data(), truncated.size(), nullptr, nullptr,
                                       nullptr, r);
       },
       PFSCONV_ERROR_NOT_DOCUMENT, "<memory>: not a PFS document"},
      {"missing file",
       [&](pfsconv_result** r) {
         return pfsconv_convert_file(missing.c_str(), nullptr, nullptr, r);
       },
       PFSCONV_ERROR_OPEN, missing + ": cannot open: No such file or directory"},
      {"a directory",
       [&](pfsconv_result** r) {
         return pfsconv_convert_file(PFS_EXAMPLES_DIR, nullptr, nullptr, r);
       },
       PFSCONV_ERROR_OPEN, std::string(PFS_EXAMPLES_DIR) + ": cannot open: Is a directory"},
      {"identify a missing file",
       [&](pfsconv_result** r) { return pfsconv_identify_file(missing.c_str(), 0, r); },
       PFSCONV_ERROR_OPEN, missing + ": cannot open: No such file or directory"},
      {"identify text",
       [&](pfsconv_result** r) {
         return pfsconv_identify_memory(text.data(), text.size(), "t.txt", 0, r);
       },
       PFSCONV_ERROR_NOT_DOCUMENT, "t.txt: not a PFS document"},
      {"output over the input",
       [&](pfsconv_result** r) {
         return pfsconv_convert_file(example.c_str(), example.c_str(), nullptr, r);
       },
       PFSCONV_ERROR_WRITE, example + ": cannot write " + example + ": it is the input file"},
      {"output below a file",
       [&](pfsconv_result** r) {
         return pfsconv_convert_file(example.c_str(), (example + "/out.txt").c_str(), nullptr, r);
       },
       PFSCONV_ERROR_WRITE, example + ": cannot write " + example + "/out.txt"},
      {"null path",
       [](pfsconv_result** r) { return pfsconv_convert_file(nullptr, nullptr, nullptr, r); },
       PFSCONV_ERROR_ARGUMENT, "no path given"},
      {"null bytes",
       [](pfsconv_result** r) { return pfsconv_identify_memory(nullptr, 5, nullptr, 0, r); },
       PFSCONV_ERROR_ARGUMENT, "no bytes given"},
      // A name becomes text (the default title), so it must be UTF-8.
      {"a Latin-1 name for bytes",
       [&](pfsconv_result** r) {
         // The bytes are no document either, yet the expected status is the argument error: the
         // name is judged before the contents. The byte E9 would have to be followed by two
         // continuation bytes in UTF-8, and here a plain letter or a dot follows.
         return pfsconv_convert_memory(text.data(), text.size(), "r\xE9sum\xE9.pfs", nullptr,
                                       nullptr, r);
       },
       PFSCONV_ERROR_ARGUMENT, "the name is not valid UTF-8"},
      {"a name cut short for bytes identified",
       [&](pfsconv_result** r) {
         // E2 announces a character of three bytes and 94 is its second, so the name ends one byte
         // too early. This tests the end of the string, where the case above tests its middle.
         return pfsconv_identify_memory(text.data(), text.size(), "box\xE2\x94", 0, r);
       },
       PFSCONV_ERROR_ARGUMENT, "the name is not valid UTF-8"},
      {"a record's name that is not UTF-8",
       [&](pfsconv_result** r) {
         // Empty braces set all fields to zero, so structSize has to be filled in before the call.
         // The path names a good document, so the name alone is the reason for the refusal.
         pfsconv_conversion c{};
         c.structSize = sizeof c;
         c.path = example.c_str();
         c.name = "\xFF.pfs";
         return pfsconv_convert(&c, nullptr, r);
       },
       PFSCONV_ERROR_ARGUMENT, "the name is not valid UTF-8"},
  };
  for (const Case& c : cases) {
    // The capture spans the call and nothing else. GoogleTest prints its own failure reports to
    // standard output, and they would be swallowed or mistaken for the library's output if a check
    // ran in between.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    pfsconv_result* raw = nullptr;
    pfsconv_status status = c.call(&raw);
    Result r(raw);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << c.what;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.what;
    EXPECT_EQ(status, c.status) << c.what;
    // This check is fatal because the lines below read the message through the pointer. A failure
    // without a result would leave nothing to look at.
    ASSERT_NE(raw, nullptr) << c.what;
    EXPECT_EQ(pfsconv_result_status(raw), c.status) << c.what;
    // Only the start of the message is compared. The case of an output below a file uses this and
    // leaves the system's reason after the path open.
    EXPECT_EQ(std::string(pfsconv_result_message(raw)).rfind(c.message, 0), 0u)
        << c.what << ": " << pfsconv_result_message(raw);
    // A failed identification may still carry a record, and its data is then the JSON of that
    // record. The output must be empty only where the result has no identity.
    if (pfsconv_result_identity(raw) == nullptr) {
      EXPECT_EQ(Data(r), "") << c.what;
    }
    EXPECT_EQ(c.call(nullptr), c.status) << c.what << ", without a result";
  }
}

// pfsconv_convert: the record's name in the messages, a descriptor that is
// written and left open, what the document opened as, a stop asked on the
// way, a size limit, and fields past the record's structSize left out.
TEST(PfsconvApi, TheConversionRecordNamesWritesStopsAndLimits) {
  const std::string example = Example("write-a.pfs");
  Options options = WithFormat("text");
  const std::string text = Convert("write-a.pfs", options.get());
  fs::path dir = fs::temp_directory_path() / ("pfsconv_api_record_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string outPath = (dir / "out.txt").string();
  // Each call gives a fresh record, so fields set for one step do not leak into the next. The
  // record holds a pointer into example and no copy, so example must live as long as any record
  // made here.
  auto Record = [&] {
    pfsconv_conversion c{};
    c.structSize = sizeof c;
    c.path = example.c_str();
    c.name = "shown.pfs";
    return c;
  };

  // To a descriptor, which stays open for more.
  int fd = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  pfsconv_conversion c = Record();
  // The switch is separate from the descriptor because a zeroed record already has outputFd 0, and
  // 0 is a valid descriptor.
  c.useOutputFd = 1;
  c.outputFd = fd;
  pfsconv_result* raw = nullptr;
  ASSERT_EQ(pfsconv_convert(&c, options.get(), &raw), PFSCONV_OK) << pfsconv_result_message(raw);
  Result toFd(raw);
  EXPECT_EQ(Data(toFd), "");
  // This write succeeds only if the library left the descriptor open. The plus sign must then
  // stand directly behind the converted text, which shows that the whole output had been written
  // by the time the call returned.
  EXPECT_EQ(::write(fd, "+", 1), 1);
  ::close(fd);
  EXPECT_EQ(ReadAll(outPath), text + "+");
  ASSERT_EQ(pfsconv_identify_file(example.c_str(), 0, &raw), PFSCONV_OK);
  Result identified(raw);
  const pfsconv_identity* id = pfsconv_result_identity(raw);
  EXPECT_GT(id->typeId, 0);
  EXPECT_STREQ(pfsconv_result_format_id(toFd.get()), id->formatId);
  EXPECT_STREQ(pfsconv_result_type_name(toFd.get()), id->typeName);
  EXPECT_STREQ(pfsconv_result_format_id(identified.get()), "");

  // A descriptor that cannot be written: the failure names the output.
  fd = ::open(outPath.c_str(), O_RDONLY);
  // The file exists from the step before, so opening it for reading works. Writing through a
  // descriptor opened this way fails with EBADF, whose text ends the expected message.
  c.outputFd = fd;
  c.outputName = "the pipe";
  EXPECT_EQ(pfsconv_convert(&c, options.get(), &raw), PFSCONV_ERROR_WRITE);
  Result unwritable(raw);
  EXPECT_STREQ(pfsconv_result_message(raw),
               "shown.pfs: cannot write the pipe: Bad file descriptor");
  ::close(fd);
  // A negative descriptor is refused as a bad argument, not reported as a failed write as above.
  c.outputFd = -1;
  EXPECT_EQ(pfsconv_convert(&c, options.get(), nullptr), PFSCONV_ERROR_ARGUMENT);

  // A stop: asked on the way, it abandons the conversion; an output path is
  // left as it was. Never answered, it changes nothing.
  struct Asked {
    int count = 0;
    int stopAt = 0;  // 0: never
  };
  auto ask = [](void* context) {
    auto* asked = static_cast<Asked*>(context);
    // The count goes up before the comparison, so the first question is number 1 and a stopAt of 0
    // never matches. The lambda captures nothing, which lets it convert to a plain C function
    // pointer; its state travels through the context instead.
    return ++asked->count == asked->stopAt ? 1 : 0;
  };
  Asked never;
  c = Record();
  c.stop = ask;
  c.stopContext = &never;
  ASSERT_EQ(pfsconv_convert(&c, options.get(), &raw), PFSCONV_OK);
  Result unstopped(raw);
  EXPECT_EQ(Data(unstopped), text);
  // The full run must ask more than once, because its count is used below as a second place to
  // stop. With a count of 1 both rounds of the loop would test the same moment.
  EXPECT_GT(never.count, 1);
  const std::string stoppedPath = (dir / "stopped.txt").string();
  // The two rounds stop at the first question and at the one that was last in the full run. The
  // late stop comes when most of the work is done, and even then no file may appear at the output
  // path.
  for (int at : {1, never.count}) {
    Asked asked{0, at};
    c.stopContext = &asked;
    c.outputPath = stoppedPath.c_str();
    pfsconv_status status = pfsconv_convert(&c, options.get(), &raw);
    Result stopped(raw);
    // The status depends on whether the stop arrives while reading or while writing, so either is
    // accepted. The word in the message is what tells a stop from a real failure.
    EXPECT_TRUE(status == PFSCONV_ERROR_IO || status == PFSCONV_ERROR_WRITE) << at;
    EXPECT_NE(std::string(pfsconv_result_message(raw)).find("stopped"), std::string::npos)
        << pfsconv_result_message(raw);
    EXPECT_EQ(std::string(pfsconv_result_message(raw)).rfind("shown.pfs: ", 0), 0u);
    EXPECT_FALSE(fs::exists(stoppedPath)) << at;
  }

  // The size limit, on files only; a field past structSize is not read.
  const auto size = static_cast<uint64_t>(fs::file_size(example));
  c = Record();
  // The limit is inclusive. One byte less than the file's size refuses it, and the exact size set
  // further down lets it through.
  c.maxSize = size - 1;
  EXPECT_EQ(pfsconv_convert(&c, options.get(), &raw), PFSCONV_ERROR_TOO_LARGE);
  Result large(raw);
  EXPECT_EQ(pfsconv_result_message(raw), "shown.pfs: " + std::to_string(size) +
                                             " bytes, larger than the limit of " +
                                             std::to_string(size - 1) + " bytes");
  c.maxSize = size;
  EXPECT_EQ(pfsconv_convert(&c, options.get(), nullptr), PFSCONV_OK);
  c.maxSize = 1;
  // The record now claims to end just before maxSize, as one from a caller with a shorter
  // structure would. The limit of 1 byte would refuse the file, so success proves that the field
  // was not read.
  c.structSize = offsetof(pfsconv_conversion, maxSize);
  EXPECT_EQ(pfsconv_convert(&c, options.get(), nullptr), PFSCONV_OK);
  c.structSize = 0;
  EXPECT_EQ(pfsconv_convert(&c, options.get(), nullptr), PFSCONV_ERROR_ARGUMENT);

  // Bytes under a name; the default title follows the name.
  const std::string bytes = ReadAll(example);
  c = Record();
  c.path = nullptr;
  c.data = bytes.data();
  c.size = bytes.size();
  c.maxSize = 1;  // bytes are the caller's already
  ASSERT_EQ(pfsconv_convert(&c, options.get(), &raw), PFSCONV_OK);
  Result fromBytes(raw);
  EXPECT_EQ(Data(fromBytes), text);
  // Ten bytes of a good document are too few to recognise. The failure uses the record's name,
  // just as failures of files do.
  c.size = 10;
  EXPECT_EQ(pfsconv_convert(&c, options.get(), &raw), PFSCONV_ERROR_NOT_DOCUMENT);
  Result junk(raw);
  EXPECT_STREQ(pfsconv_result_message(raw), "shown.pfs: not a PFS document");
  Options html = WithFormat("html");
  c.size = bytes.size();
  ASSERT_EQ(pfsconv_convert(&c, html.get(), &raw), PFSCONV_OK);
  Result page(raw);
  EXPECT_NE(Data(page).find("<title>shown</title>"), std::string::npos);

  // A path may be any bytes: the title made of one that is not UTF-8 is
  // read in the encoding set, else has U+FFFD where it is not UTF-8.
  const std::string latin1 = (dir / "r\xE9sum\xE9.pfs").string();
  fs::copy_file(example, latin1);
  Options latin1Html = WithFormat("html");
  ASSERT_EQ(pfsconv_options_set(latin1Html.get(), "encoding", "ISO-8859-1", nullptr), PFSCONV_OK);
  // The byte E9 is é in ISO-8859-1, which is C3 A9 in UTF-8. With no encoding set it is not valid
  // UTF-8, so each of the two bytes becomes U+FFFD, written EF BF BD.
  const std::pair<const pfsconv_options*, std::string> titles[] = {
      {html.get(), "<title>r\xEF\xBF\xBDsum\xEF\xBF\xBD</title>"},
      {latin1Html.get(), "<title>r\xC3\xA9sum\xC3\xA9</title>"}};
  for (const auto& [titled, title] : titles) {
    ASSERT_EQ(pfsconv_convert_file(latin1.c_str(), nullptr, titled, &raw), PFSCONV_OK);
    Result named(raw);
    EXPECT_NE(Data(named).find(title), std::string::npos) << Data(named);
  }
  fs::remove_all(dir);
}

TEST(PfsconvApi, OptionsRefuseUnknownKeysAndValuesAndStayAsTheyWere) {
  // All cases work on this one object, so a refused value that was stored after all would show in
  // the conversion at the end of the loop.
  Options options = WithFormat("html");
  struct Case {
    const char* key;
    const char* value;
    pfsconv_status status;
    const char* message;
  };
  // The dates test the calendar as well as the shape. 2001 is no leap year, and neither is 1900,
  // being divisible by 100 but not by 400. April has 30 days, a leap second (23:59:60) is refused,
  // and years begin at 1.
  const Case cases[] = {
      {"format", "rtf", PFSCONV_ERROR_FORMAT,
       "unknown format 'rtf'; the formats are text (default), odt, fodt, html, epub, docx, pdf, "
       "raw or trace"},
      {"encoding", "", PFSCONV_ERROR_ENCODING, "empty encoding name"},
      {"encoding", "NO-SUCH-CODE-PAGE", PFSCONV_ERROR_ENCODING,
       "unknown encoding 'NO-SUCH-CODE-PAGE'"},
      {"commands", "yes", PFSCONV_ERROR_ARGUMENT, "commands wants 0 or 1, not 'yes'"},
      {"layout", "", PFSCONV_ERROR_ARGUMENT, "layout wants 0 or 1, not ''"},
      {"threads", "2", PFSCONV_ERROR_ARGUMENT, "threads wants 0 or 1, not '2'"},
      {"paper", "b5", PFSCONV_ERROR_ARGUMENT, "paper wants letter or a4, not 'b5'"},
      {"lang", "en_GB", PFSCONV_ERROR_ARGUMENT,
       "lang wants a language tag such as en or de-CH, not 'en_GB'"},
      {"date", "2001-02-03", PFSCONV_ERROR_ARGUMENT,
       "date wants a real time such as 2001-02-03T04:05:06Z, not '2001-02-03'"},
      // The shape of a time, but no time there is.
      {"date", "2001-02-30T25:61:61Z", PFSCONV_ERROR_ARGUMENT,
       "date wants a real time such as 2001-02-03T04:05:06Z, not '2001-02-30T25:61:61Z'"},
      {"date", "2001-02-29T00:00:00Z", PFSCONV_ERROR_ARGUMENT,
       "date wants a real time such as 2001-02-03T04:05:06Z, not '2001-02-29T00:00:00Z'"},
      {"date", "1900-02-29T00:00:00Z", PFSCONV_ERROR_ARGUMENT,
       "date wants a real time such as 2001-02-03T04:05:06Z, not '1900-02-29T00:00:00Z'"},
      {"date", "2001-13-01T00:00:00Z", PFSCONV_ERROR_ARGUMENT,
       "date wants a real time such as 2001-02-03T04:05:06Z, not '2001-13-01T00:00:00Z'"},
      {"date", "2001-04-31T00:00:00Z", PFSCONV_ERROR_ARGUMENT,
       "date wants a real time such as 2001-02-03T04:05:06Z, not '2001-04-31T00:00:00Z'"},
      {"date", "2001-01-01T23:59:60Z", PFSCONV_ERROR_ARGUMENT,
       "date wants a real time such as 2001-02-03T04:05:06Z, not '2001-01-01T23:59:60Z'"},
      {"date", "0000-01-01T00:00:00Z", PFSCONV_ERROR_ARGUMENT,
       "date wants a real time such as 2001-02-03T04:05:06Z, not '0000-01-01T00:00:00Z'"},
      {"title", "r\xE9sum\xE9", PFSCONV_ERROR_ARGUMENT, "title is not valid UTF-8"},
      {"font", "mono", PFSCONV_ERROR_ARGUMENT, "unknown option 'font'"},
      {nullptr, "x", PFSCONV_ERROR_ARGUMENT, "options, key and value must not be null"},
  };
  for (const Case& c : cases) {
    // The library allocates the error text and the caller owns it, so it goes back through
    // pfsconv_string_free. Starting from null shows that the call itself set the pointer.
    char* error = nullptr;
    EXPECT_EQ(pfsconv_options_set(options.get(), c.key, c.value, &error), c.status) << c.message;
    ASSERT_NE(error, nullptr);
    EXPECT_STREQ(error, c.message);
    pfsconv_string_free(error);
  }
  // The golden page matches only if the format is still html and the date still the one set by
  // WithFormat, so the refused formats and dates left both alone.
  EXPECT_EQ(Convert("write-a.pfs", options.get()),
            ReadAll(std::string(PFS_GOLDEN_DIR) + "/write-a.pfs.html"));
  // Real times at the edges are taken.
  Options dated = WithFormat("text");
  // 2000 is divisible by 400 and therefore a leap year, unlike 1900 above. The last two values are
  // the first and the last second that four-digit years from 1 on can express.
  for (const char* date : {"2000-02-29T23:59:59Z", "2024-02-29T00:00:00Z", "0001-01-01T00:00:00Z",
                           "9999-12-31T23:59:59Z"}) {
    EXPECT_EQ(pfsconv_options_set(dated.get(), "date", date, nullptr), PFSCONV_OK) << date;
  }
}

TEST(PfsconvApi, OptionsChangeTheOutput) {
  Options defaults(pfsconv_options_new());
  Options defaultsHtml(pfsconv_options_new());
  ASSERT_EQ(pfsconv_options_set(defaultsHtml.get(), "format", "html", nullptr), PFSCONV_OK);
  std::string plain = Convert("firstchoice-3.pfs", defaults.get());
  Options other(pfsconv_options_new());
  ASSERT_EQ(pfsconv_options_set(other.get(), "encoding", "CP850", nullptr), PFSCONV_OK);
  ASSERT_EQ(pfsconv_options_set(other.get(), "commands", "1", nullptr), PFSCONV_OK);
  std::string changed = Convert("firstchoice-3.pfs", other.get());
  EXPECT_NE(changed, plain);

  Options titled = WithFormat("html");
  ASSERT_EQ(pfsconv_options_set(titled.get(), "title", "Minutes & notes", nullptr), PFSCONV_OK);
  ASSERT_EQ(pfsconv_options_set(titled.get(), "lang", "en-GB", nullptr), PFSCONV_OK);
  std::string html = Convert("write-a.pfs", titled.get());
  EXPECT_NE(html.find("<title>Minutes &amp; notes</title>"), std::string::npos);
  EXPECT_NE(html.find("lang=\"en-GB\""), std::string::npos);

  // The paper and font reach the ODT's styles, the layout the text.
  Options looks = WithFormat("fodt");
  std::string letter = Convert("write-a.pfs", looks.get());
  ASSERT_EQ(pfsconv_options_set(looks.get(), "paper", "a4", nullptr), PFSCONV_OK);
  ASSERT_EQ(pfsconv_options_set(looks.get(), "proportional", "1", nullptr), PFSCONV_OK);
  std::string a4 = Convert("write-a.pfs", looks.get());
  EXPECT_NE(letter.find("fo:page-width=\"8.5000in\""), std::string::npos);
  // A4 paper is 210 mm wide, and 210 / 25.4 gives 8.2677 inches. The first conversion sets no
  // paper and gets the 8.5 inches of letter, which is thus the default.
  EXPECT_NE(a4.find("fo:page-width=\"8.2677in\""), std::string::npos);
  EXPECT_NE(a4.find("Liberation Serif"), std::string::npos) << a4.substr(0, 3000);
  Options laidOut(pfsconv_options_new());
  ASSERT_EQ(pfsconv_options_set(laidOut.get(), "layout", "1", nullptr), PFSCONV_OK);
  EXPECT_NE(Convert("write-a.pfs", laidOut.get()), Convert("write-a.pfs", defaults.get()));
  // Each option is accepted on its own, since options may be set in any order. That layout and
  // html do not go together comes out only when a conversion uses them.
  ASSERT_EQ(pfsconv_options_set(laidOut.get(), "format", "html", nullptr), PFSCONV_OK);
  pfsconv_result* raw = nullptr;
  EXPECT_EQ(pfsconv_convert_file(Example("write-a.pfs").c_str(), nullptr, laidOut.get(), &raw),
            PFSCONV_ERROR_ARGUMENT);
  Result refused(raw);
  EXPECT_STREQ(pfsconv_result_message(raw), "layout lays out text; it does not apply to html");

  // A file's date is its modification time; bytes have none unless given.
  std::string bytes = ReadAll(Example("write-a.pfs"));
  ASSERT_EQ(pfsconv_convert_memory(bytes.data(), bytes.size(), nullptr, nullptr, defaultsHtml.get(),
                                   &raw),
            PFSCONV_OK);
  Result undated(raw);
  EXPECT_EQ(Data(undated).find("dcterms.date"), std::string::npos);
  // The page made earlier with a date does have the element. This shows that the search above
  // looked for the right word and would have found a date if there had been one.
  EXPECT_NE(html.find("<meta name=\"dcterms.date\" content=\"2001-02-03T04:05:06Z\">"),
            std::string::npos);
}

// Threads converting distinct documents, each in every format many times
// over, with options shared by all, get what one thread gets.
TEST(PfsconvApi, ThreadsConvertingDistinctDocumentsAgreeWithOne) {
  std::vector<Options> options;
  std::vector<std::vector<std::string>> expected(kExamples.size());
  for (const std::string& format : kAllFormats) {
#if defined(__SANITIZE_ADDRESS__)
    // The raw format forks a child to run its generator, and the sanitizer's
    // allocator, unlike the system's, may be left locked in the child by
    // another thread: the child would wait for ever.
    if (format == "raw") continue;
#endif
    options.push_back(WithFormat(format));
  }
  // The expected outputs are made before any thread starts, indexed first by example and then by
  // position in options. The threads use the same two indexes, so the order of options must not
  // change after this.
  for (size_t e = 0; e < kExamples.size(); ++e) {
    for (const Options& o : options) expected[e].push_back(Convert(kExamples[e], o.get()));
  }
  // With 14 threads for 8 examples, threads 0 to 7 take one document each and 8 to 13 take the
  // first six again. Both different documents and equal ones are thus converted side by side.
  constexpr int kThreads = 14;
  constexpr int kRounds = 4;
  // Every thread counts in its own element and the vector keeps its size while they run, so no
  // lock is needed. After the join, the position of a count that is not 0 names the thread that
  // went wrong.
  std::vector<int> mismatches(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The index t is captured by value because the loop changes it while the threads run.
    // Everything else is shared by reference and lives until the joins below.
    threads.emplace_back([&, t] {
      size_t e = static_cast<size_t>(t) % kExamples.size();
      std::string bytes = ReadAll(Example(kExamples[e]));
      for (int round = 0; round < kRounds; ++round) {
        for (size_t f = 0; f < options.size(); ++f) {
          pfsconv_result* raw = nullptr;
          pfsconv_convert_memory(bytes.data(), bytes.size(), kExamples[e].c_str(), nullptr,
                                 options[f].get(), &raw);
          Result r(raw);
          // The return value is not needed because the result keeps the same status. A failed
          // conversion and a wrong output both count as a mismatch.
          if (pfsconv_result_status(raw) != PFSCONV_OK || Data(r) != expected[e][f]) {
            ++mismatches[static_cast<size_t>(t)];
          }
        }
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(mismatches, std::vector<int>(kThreads, 0));
}

// SIGPIPE left at its default, which ends the process, for a test's length.
class DefaultSigpipe {
 public:
  // With the default action in force, a SIGPIPE that gets through ends the test program, so a
  // mistake cannot pass unnoticed. The handler found here is kept and put back by the destructor,
  // which runs even when an ASSERT leaves the test early.
  DefaultSigpipe() {
    // The word struct is required, since sigaction is also the name of a function.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    ::sigaction(SIGPIPE, &fallback, &was_);
  }
  ~DefaultSigpipe() { ::sigaction(SIGPIPE, &was_, nullptr); }

 private:
  struct sigaction was_ {};
};

// A signal stays pending only while it is blocked; otherwise it is delivered at once. True
// therefore means that a SIGPIPE was raised under a block and has not been taken yet.
bool SigpipePending() {
  sigset_t pending;
  sigpending(&pending);
  return sigismember(&pending, SIGPIPE) == 1;
}

// A pipe or a socket whose reader has gone: the conversion answers "Broken
// pipe" and the process lives on, with no SIGPIPE left waiting; one that
// was waiting before, blocked by the host, is still there after.
TEST(PfsconvApi, AReaderThatHasGoneIsAWriteFailureNotASignal) {
  DefaultSigpipe fatal;
  const std::string example = Example("write-a.pfs");
  for (const std::string format : {"text", "odt"}) {
    for (bool socket : {false, true}) {
      for (bool alreadyPending : {false, true}) {
        SCOPED_TRACE(format + (socket ? " to a socket" : " to a pipe") +
                     (alreadyPending ? ", a SIGPIPE waiting" : ""));
        int ends[2];
        // Of a pipe, the first descriptor reads and the second writes, so the first is closed and
        // the second used. The two ends of a socket pair are equal, and here the second is closed
        // and the first written to.
        ASSERT_EQ(socket ? ::socketpair(AF_UNIX, SOCK_STREAM, 0, ends) : ::pipe(ends), 0);
        ::close(socket ? ends[1] : ends[0]);
        const int out = socket ? ends[0] : ends[1];
        sigset_t pipe, was;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        // The signal is blocked before it is raised, as it would otherwise end the process on the
        // spot. It is sent to this very thread, the one that then converts, so the library meets
        // it already waiting.
        if (alreadyPending) {
          ::pthread_sigmask(SIG_BLOCK, &pipe, &was);
          ::pthread_kill(::pthread_self(), SIGPIPE);
        }
        Options options = WithFormat(format);
        pfsconv_conversion c{};
        c.structSize = sizeof c;
        c.path = example.c_str();
        c.name = "shown.pfs";
        c.useOutputFd = 1;
        c.outputFd = out;
        c.outputName = "the reader";
        pfsconv_result* raw = nullptr;
        EXPECT_EQ(pfsconv_convert(&c, options.get(), &raw), PFSCONV_ERROR_WRITE);
        Result r(raw);
        EXPECT_STREQ(pfsconv_result_message(raw),
                     "shown.pfs: cannot write the reader: Broken pipe");
        // The equality covers both directions. Without a signal beforehand, the one caused by the
        // failed write must be gone; with one beforehand, it must not have been removed along with
        // it.
        EXPECT_EQ(SigpipePending(), alreadyPending);
        if (alreadyPending) {
          // A timeout of zero takes the waiting signal without pausing. This has to happen before
          // the old mask returns, because unblocking a SIGPIPE that still waits would deliver it
          // and end the process.
          const timespec now{};
          EXPECT_EQ(::sigtimedwait(&pipe, nullptr, &now), SIGPIPE);
          ::pthread_sigmask(SIG_SETMASK, &was, nullptr);
        }
        ::close(out);
      }
    }
  }
}

// The threads of this process now.
int ThreadCount() {
  int count = 0;
  // Linux lists one directory here for each thread of the process. A thread may end between the
  // listing and the count, so an entry counts only if it still exists.
  for (const auto& task : fs::directory_iterator("/proc/self/task")) count += task.exists();
  return count;
}

// A document whose package members are large enough to be deflated beside
// the writer: the threads counted at every stop check of its conversion
// stay those of before, unless the options allow a thread.
TEST(PfsconvApi, NoThreadStartsUnlessTheOptionsAllowIt) {
  // The first 1024 bytes hold the header of write-a, and one byte more reaches into the text area,
  // so the generated lines take the place of the example's own text.
  std::string doc = ReadAll(Example("write-a.pfs")).substr(0, 1025);
  // A line has 50 characters besides its number, so 40000 lines come to about 2.2 million bytes.
  // The carriage return ends each line.
  for (int line = 0; line < 40000; ++line) {
    doc += "Line " + std::to_string(line) + " of a document long enough to deflate apart.\r";
  }
  // This byte ends the document. A document without its end mark converts with a warning, and the
  // check for PFSCONV_OK below would fail.
  doc += '\x0e';
  struct Seen {
    int most = 0;
  };
  // The stop callback serves as a probe: it is called while the conversion runs and looks at the
  // thread count from inside. It returns 0 each time, so it never stops anything.
  auto count = [](void* context) {
    auto* seen = static_cast<Seen*>(context);
    seen->most = std::max(seen->most, ThreadCount());
    return 0;
  };
  for (const std::string format : {"odt", "fodt", "epub"}) {
    for (bool allowed : {false, true}) {
      SCOPED_TRACE(format + (allowed ? " with threads" : ""));
      Options options = WithFormat(format);
      if (allowed) {
        ASSERT_EQ(pfsconv_options_set(options.get(), "threads", "1", nullptr), PFSCONV_OK);
      }
      pfsconv_conversion c{};
      c.structSize = sizeof c;
      c.data = doc.data();
      c.size = doc.size();
      Seen seen;
      c.stop = count;
      c.stopContext = &seen;
      // The baseline is counted directly before the conversion, so threads that exist for other
      // reasons are in both numbers and cancel out.
      const int before = ThreadCount();
      pfsconv_result* raw = nullptr;
      EXPECT_EQ(pfsconv_convert(&c, options.get(), &raw), PFSCONV_OK);
      Result r(raw);
      // The size shows that the generated text reached the output. A document opened without its
      // text would start no thread in any case and prove nothing.
      EXPECT_GT(Data(r).size(), 10000u);
      if (allowed) {
        EXPECT_GT(seen.most, before);
      } else {
        // The highest count starts at 0, so equality also shows that the probe was called at least
        // once. A conversion that never asked would fail here instead of passing.
        EXPECT_EQ(seen.most, before);
      }
    }
  }
}

}  // namespace
