/*
 * Checks how a document is recognised from its first bytes and how the result is reported as a
 * text line, a JSON record and a CSV row. Hand-made headers go straight to the detector, while
 * whole files in a scratch directory go through IdentifyFile, whose report the three formatters
 * then print. Tests that compare exact records first set the file's modification time, because it
 * is part of the output. Others pin the rules those records rest on: key order, digests, type ids,
 * and the two ways of writing bytes that are not UTF-8.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "api/identify_one.h"
#include "identify/document_types.h"
#include "identify/hex_digest.h"
#include "identify/json.h"
#include "identify/lossless_path.h"
#include "identify/report.h"
#include "identify/signature.h"
#include "pfsfilter.h"
#include "sample_documents.h"

namespace pfsconv {
namespace {

using testing::FirstChoiceDocument;
using testing::ScratchDir;
using testing::WriteDocument;

// Builds a zero-filled header with the text at the offset. The final substr matters when the text
// runs past the size: replace would then lengthen the string, and the cut restores the size asked
// for. The offset must not exceed the size, or replace throws.
std::string WithSignature(std::size_t offset, const std::string& text, std::size_t size = 1024) {
  std::string d(size, '\0');
  d.replace(offset, text.size(), text);
  return d.substr(0, size);
}

// The version byte stands 8 bytes after the signature's start, 641 + 8 = 649. A six-character
// signature fills 641 to 646, so 647 and 648 stay zero.
std::string WithVersion(const std::string& text, char version) {
  std::string d = WithSignature(641, text);
  d[649] = version;
  return d;
}

// The cases cover acceptance, precedence and refusal. A version byte belongs to its layout, so
// "WRD PC" passes with '1' but not with '3', and "IBM" needs its three spaces. For the signature
// at offset 9, a last character of 'x' still gives generation 2, and the '3' gives generation 3.
TEST(DetectSignature, EachLayoutAndTheRefusals) {
  struct Case {
    std::string bytes;
    int layout;  // 0: refused
    int generation;
    int typeId;  // as VwStreamOpen wants it
  };
  std::string gen3 = WithSignature(9, "GERBILDOC3");
  std::string gen2 = WithSignature(9, "GERBILDOC2");
  // Carries two signatures at once: bytes 9 to 18 say layout 6 and bytes 641 to 646 say layout 4.
  // The case expects 6, so the result depends on the order in which the detector tries them.
  std::string both = WithSignature(9, "GERBILDOC3");
  both.replace(641, 6, "TYPE 3");
  // A layout 6 signature wins over one at 641, with or without its version byte.
  std::string bothGen2 = WithSignature(9, "GERBILDOC2");
  bothGen2.replace(641, 6, "TYPE 3");
  const Case cases[] = {
      {gen3, 6, 3, 1058},
      {gen2, 6, 2, 1017},
      {WithSignature(9, "GERBILDOCx"), 6, 2, 1017},
      {both, 6, 3, 1058},
      {bothGen2, 6, 2, 1017},
      {WithVersion("WRD PC", '1'), 1, 0, 1012},
      {WithVersion("TYPE 2", '2'), 2, 0, 1013},
      {WithVersion("WRD PC", '3'), 0, 0, 0},
      {WithSignature(641, "IBM   "), 3, 0, 1016},
      {WithSignature(641, "IBMXYZ"), 0, 0, 0},
      {WithSignature(641, "TYPE 3"), 4, 0, 1014},
      {WithSignature(641, "TYPE 4"), 5, 0, 1015},
      // Cut short before the version digit, which then reads as 255.
      {WithSignature(641, "WRD PC", 649), 0, 0, 0},
      {"", 0, 0, 0},
  };
  for (const Case& c : cases) {
    // The size goes along with the pointer because the cut-short case is 649 bytes long: its last
    // index is 648, so the version byte at 649 lies just past the end. The empty case passes a
    // size of 0.
    Signature s =
        DetectSignature(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size());
    EXPECT_EQ(s.recognised, c.layout != 0) << c.layout;
    EXPECT_EQ(s.layout, c.layout);
    // A refused header is held only to its flag and layout 0; the remaining fields are compared
    // for recognised ones alone.
    if (c.layout == 0) continue;
    EXPECT_EQ(s.generation, c.generation) << c.layout;
    EXPECT_EQ(s.typeId, c.typeId) << c.layout;
    EXPECT_EQ(s.offset, c.layout == 6 ? 9u : 641u);
  }
}

// Gives a file the modification time 2001-02-03T04:05:06Z.
void SetTime(const std::string& path) {
  // The first entry is the access time and the second the modification time, both in seconds since
  // 1970 UTC with no nanoseconds. A failed ASSERT here leaves only this helper, so the calling
  // test would go on and then fail on its "modified" value.
  struct timespec times[2] = {{981173106, 0}, {981173106, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// The names of an object's own keys, in order, not those of objects inside it.
// The keys of a record's JSON; with `flat`, those of the objects inside too,
// as "outer.inner", the way the CSV header names them.
std::vector<std::string> TopKeys(const std::string& json, bool flat = false) {
  std::vector<std::string> keys;
  std::string outer;
  // Counts open objects and arrays together: the record's own keys are at depth 1, those of
  // "match" and "margins" at depth 2. Warnings are strings at depth 2 too, but no colon follows
  // them, so they are not taken for keys.
  int depth = 0;
  for (std::size_t i = 0; i < json.size(); ++i) {
    char c = json[i];
    if (c == '"') {
      // Finds the closing quote. A backslash skips two characters, so an escaped quote within a
      // path does not end the string early.
      std::size_t end = i + 1;
      while (json[end] != '"') end += json[end] == '\\' ? 2 : 1;
      const std::string key = json.substr(i + 1, end - i - 1);
      // A string is a key when a colon follows its closing quote directly, which relies on the
      // JSON being written without spaces. In flat mode a key whose value opens an object is held
      // in outer and not listed itself: "margins":{"left":10 gives "margins.left". A key with a
      // null value is listed under its plain name.
      if (json[end + 1] == ':' && depth == 1) {
        outer = key;
        if (!flat || json[end + 2] != '{') keys.push_back(key);
      } else if (json[end + 1] == ':' && depth == 2 && flat) {
        keys.push_back(outer + "." + key);
      }
      // Resumes after the string, so braces, brackets and commas inside a path or message never
      // alter the depth.
      i = end;
    } else if (c == '{' || c == '[') {
      ++depth;
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
  return keys;
}

TEST(IdentifyFile, ReportsWhatTheFilterOpened) {
  ScratchDir dir;
  std::string writeB = dir.Write("b.pfs", WriteDocument(2, "Head", "Foot", "\rx\r\x0e"));
  // Without a fixed time the "modified" value in the JSON and CSV expected below would change with
  // each run.
  SetTime(writeB);
  const HashChoice* sha256 = FindHashChoice("sha256");
  IdentifyReport r = IdentifyFile(writeB, sha256);
  ASSERT_TRUE(r.recognised) << r.error;
  EXPECT_EQ(r.typeName, "PFS: WRITE B");
  EXPECT_EQ(r.signature.layout, 2);
  EXPECT_EQ(r.leftMargin, 10);
  EXPECT_EQ(r.rightMargin, 70);
  EXPECT_EQ(r.tabCount, 1);
  EXPECT_EQ(r.headerLines, 1);
  EXPECT_EQ(r.footerLines, 1);
  // The digest was asked for as SHA-256 and is compared with HexDigest called without a kind, so
  // this also holds the default kind to SHA-256. The document is built a second time from the same
  // arguments and must come out byte for byte the same.
  EXPECT_EQ(r.digest, HexDigest(WriteDocument(2, "Head", "Foot", "\rx\r\x0e")));
  EXPECT_EQ(IdentifyLine(r), writeB + ": PFS: WRITE B (layout 2)");
  EXPECT_EQ(IdentifyJson(r),
            "{\"path\":" + JsonString(writeB) + ",\"path_bytes\":" + JsonString(writeB) +
                ",\"size\":" + std::to_string(r.size) +
                ",\"modified\":\"2001-02-03T04:05:06Z\",\"sha256\":\"" + r.digest +
                "\",\"recognised\":true,\"format_id\":\"pfsfilter/2\","
                "\"mime\":\"application/x-pfs-write-b\",\"type\":\"PFS: WRITE B\",\"layout\":2,"
                "\"generation\":null,\"match\":{\"signature\":\"WRD PC\",\"offset\":641},"
                "\"margins\":{\"left\":10,\"right\":70},\"tabs\":1,\"header_lines\":1,"
                "\"footer_lines\":1,\"warnings\":[],\"error\":null,\"container\":null,"
                "\"member\":null,\"deleted\":null}");
  // Null JSON values become empty fields: the gap after layout 2 is the generation, and the five
  // commas at the end stand for warnings, error, container, member and deleted.
  EXPECT_EQ(IdentifyCsv(r, sha256), writeB + "," + writeB + "," + std::to_string(r.size) +
                                        ",2001-02-03T04:05:06Z," + r.digest +
                                        ",true,pfsfilter/2,application/x-pfs-write-b,"
                                        "PFS: WRITE B,2,,WRD PC,641,10,70,1,1,1,,,,,");

  std::string fc3 = dir.Write("c.fc", FirstChoiceDocument('3', ""));
  // With no hash chosen the digest stays empty. The document has an empty body, so it is still
  // recognised but carries the warning expected in the line below.
  r = IdentifyFile(fc3, nullptr);
  ASSERT_TRUE(r.recognised);
  EXPECT_EQ(r.digest, "");
  EXPECT_EQ(IdentifyLine(r),
            fc3 +
                ": PFS: First Choice 3.0 (layout 6, generation 3); warning: the file ends "
                "before the document-end mark");
  EXPECT_EQ(r.headerLines + r.footerLines, 0);
}

TEST(IdentifyFile, UnrecognisedAndUnreadableFiles) {
  ScratchDir dir;
  std::string junk = dir.Write("junk.txt", "hello");
  SetTime(junk);
  IdentifyReport r = IdentifyFile(junk, nullptr);
  EXPECT_FALSE(r.recognised);
  // A file that was read but matched nothing is readable with no error, unlike the missing file
  // further down, which sets an error.
  EXPECT_TRUE(r.readable);
  EXPECT_EQ(IdentifyLine(r), junk + ": not a PFS document");
  EXPECT_EQ(IdentifyJson(r),
            "{\"path\":" + JsonString(junk) + ",\"path_bytes\":" + JsonString(junk) +
                ",\"size\":5,\"modified\":\"2001-02-03T04:05:06Z\",\"sha256\":null,"
                "\"recognised\":false,\"format_id\":null,\"mime\":null,"
                "\"type\":null,\"layout\":null,\"generation\":null,\"match\":null,"
                "\"margins\":null,\"tabs\":null,\"header_lines\":null,"
                "\"footer_lines\":null,\"warnings\":[],\"error\":null,\"container\":null,"
                "\"member\":null,\"deleted\":null}");
  // With no hash chosen the row has no digest column at all, whereas the JSON above keeps
  // "sha256":null. The 17 fields after "false" are empty.
  EXPECT_EQ(IdentifyCsv(r, nullptr),
            junk + "," + junk + ",5,2001-02-03T04:05:06Z,false,,,,,,,,,,,,,,,,,");

  const HashChoice* md5 = FindHashChoice("md5");
  r = IdentifyFile(dir.path() + "/missing", md5);
  EXPECT_FALSE(r.readable);
  EXPECT_EQ(r.error, "cannot open: No such file or directory");
  // The three empty fields before "false" are size, modification time and digest, none of which
  // exists for a file that could not be opened. The message sits in the error column, followed by
  // the three container fields.
  EXPECT_EQ(IdentifyCsv(r, md5), dir.path() + "/missing," + dir.path() +
                                     "/missing,,,,false,,,,,,,,,,,,,,"
                                     "cannot open: No such file or directory,,,");
  // Index 4, right after path, path_bytes, size and modified, is the digest's place; its key takes
  // the name of the hash chosen.
  EXPECT_EQ(TopKeys(IdentifyJson(r))[4], "md5");
}

// The CSV's columns are the JSON's keys, in its order, the objects inside
// flattened: one vocabulary whichever form a pipeline reads.
TEST(IdentifyFile, CsvColumnsAreTheJsonKeys) {
  ScratchDir dir;
  // This must be a document that is recognised. For any other, "match" and "margins" are null, so
  // the flat key list would hold those two names where the header has their inner columns.
  const std::string doc = dir.Write("doc.pfs", WriteDocument(1, "", "", "\rx\r\x0e"));
  for (const HashChoice* hash :
       {static_cast<const HashChoice*>(nullptr), &kHashChoices[0], &kHashChoices[3]}) {
    const std::vector<std::string> keys = TopKeys(IdentifyJson(IdentifyFile(doc, hash)), true);
    std::vector<std::string> columns;
    // The added comma ends the last column as the others are ended: "a,b," yields "a" and "b", and
    // the search from the end then finds nothing and stops the loop.
    std::string header = IdentifyCsvHeader(hash) + ",";
    for (std::size_t at = 0, comma; (comma = header.find(',', at)) != std::string::npos;
         at = comma + 1) {
      columns.push_back(header.substr(at, comma - at));
    }
    // Brings the two lists to one length: the header drops the digest column when no hash is
    // chosen, but the JSON keeps its key in fifth place.
    if (hash == nullptr) columns.insert(columns.begin() + 4, "sha256");  // null in the JSON
    EXPECT_EQ(columns, keys) << IdentifyCsvHeader(hash);
  }
}

// Known digests of fixed inputs, through every choice --hash offers, and the
// same whether the bytes come at once, in pieces or from a file.
TEST(HexDigest, KnownDigestsOfEveryChoice) {
  struct Case {
    std::string_view name;
    std::string_view ofAbc;
    std::string_view ofNothing;
  };
  const Case cases[] = {
      {"md5", "900150983cd24fb0d6963f7d28e17f72", "d41d8cd98f00b204e9800998ecf8427e"},
      {"sha1", "a9993e364706816aba3e25717850c26c9cd0d89d",
       "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"sha256", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
       "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"sha512",
       "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
       "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f",
       "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce"
       "47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a81a538327af927da3e"},
  };
  ScratchDir dir;
  const std::string file = dir.Write("abc", "abc");
  for (const Case& c : cases) {
    const HashChoice* choice = FindHashChoice(c.name);
    ASSERT_NE(choice, nullptr) << c.name;
    EXPECT_EQ(HexDigest("abc", choice->kind), c.ofAbc) << c.name;
    EXPECT_EQ(HexDigest("", choice->kind), c.ofNothing) << c.name;
    std::string error;
    EXPECT_EQ(FileHexDigest(file, error, choice->kind), std::string(c.ofAbc)) << c.name;
    // Feeds "abc" as 1 + 2 bytes, so the digest must not depend on how the input is divided.
    HexDigestStream stream(choice->kind);
    stream.Update("a", 1);
    stream.Update("bc", 2);
    EXPECT_EQ(stream.Hex(), c.ofAbc) << c.name;
    // Taking the digest also resets the stream, so a second call with no new bytes gives the
    // digest of empty input.
    EXPECT_EQ(stream.Hex(), c.ofNothing) << c.name << ": starts again";
  }
  EXPECT_EQ(FindHashChoice("crc32"), nullptr);
  EXPECT_EQ(FindHashChoice(""), nullptr);
}

// Every record has the same keys, in the same order, whatever the file.
TEST(IdentifyFile, EveryRecordHasTheSameKeys) {
  ScratchDir dir;
  const std::string files[] = {
      dir.Write("doc.pfs", WriteDocument(1, "", "", "\rx\r\x0e")),
      dir.Write("cut.pfs", WriteDocument(1, "", "", "\rx")),
      dir.Write("junk", "junk"),
      dir.path() + "/missing",
  };
  const std::vector<std::string> keys =
      TopKeys(IdentifyJson(IdentifyFile(files[0], FindHashChoice("sha256"))));
  // "match" and "margins" count as one key each here, because the list is not flat; flattened, the
  // same record has 23.
  EXPECT_EQ(keys.size(), 21u);
  for (const std::string& file : files) {
    // The reference list names its digest key "sha256", so only the SHA-256 choice or none can
    // match it; another choice would put its own name there.
    for (const HashChoice* hash : {static_cast<const HashChoice*>(nullptr), &kHashChoices[2]}) {
      EXPECT_EQ(TopKeys(IdentifyJson(IdentifyFile(file, hash))), keys) << file;
    }
  }
  EXPECT_EQ(IdentifyFile(files[1], nullptr).warnings,
            std::vector<std::string>{"the file ends before the document-end mark"});
}

// The format ids and MIME types are fixed once given: a new type takes a new
// id, and none is ever renumbered.
TEST(DocumentTypes, StableIdsAndMimeTypes) {
  const std::pair<std::int16_t, std::string_view> expected[] = {
      {VW_TYPE_WRITE_A, "pfsfilter/1 application/x-pfs-write-a"},
      {VW_TYPE_WRITE_B, "pfsfilter/2 application/x-pfs-write-b"},
      {VW_TYPE_PRO_WRITE_1, "pfsfilter/3 application/x-pfs-professional-write-1"},
      {VW_TYPE_PRO_WRITE_2, "pfsfilter/4 application/x-pfs-professional-write-2"},
      {VW_TYPE_WRITING_ASSISTANT, "pfsfilter/5 application/x-pfs-writing-assistant"},
      {VW_TYPE_FIRST_CHOICE_2, "pfsfilter/6 application/x-pfs-first-choice-2"},
      {VW_TYPE_FIRST_CHOICE_3, "pfsfilter/7 application/x-pfs-first-choice-3"},
  };
  // Comparing the sizes makes a type added to the table fail here until its ids are listed above.
  ASSERT_EQ(DocumentTypes().size(), std::size(expected));
  for (const auto& [typeId, ids] : expected) {
    const DocumentType* type = FindDocumentType(typeId);
    ASSERT_NE(type, nullptr) << typeId;
    EXPECT_EQ(std::string(type->formatId) + " " + std::string(type->mime), ids);
  }
  EXPECT_EQ(FindDocumentType(0), nullptr);
}

TEST(JsonString, EscapesAndRepairsBytes) {
  EXPECT_EQ(JsonString("a\"b\\c\n\x01"), "\"a\\\"b\\\\c\\n\\u0001\"");
  EXPECT_EQ(JsonString("caf\xC3\xA9"), "\"caf\xC3\xA9\"");
  // Each part that is not well formed is one U+FFFD: a lead byte with the
  // continuation bytes that fit it, else a byte alone.
  const std::pair<std::string, std::string> utf8[] = {
      {"\xC3\xA9", "\xC3\xA9"},                                                  // U+00E9
      {"\xE2\x82\xAC", "\xE2\x82\xAC"},                                          // U+20AC
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},                                  // U+1F600
      {"\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},                                  // U+10FFFF
      {"\xE9z", "\xEF\xBF\xBDz"},                                                // a CP1252 byte
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                                  // overlong '/'
      {"\xE0\x80\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},                  // overlong
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},                  // surrogate
      {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // past U+10FFFF
      {"\xE2\x82", "\xEF\xBF\xBD"},                                              // cut short
      {"\xF0\x9F\x98\xE2\x82\xAC", "\xEF\xBF\xBD\xE2\x82\xAC"},                  // cut by another
  };
  for (const auto& [bytes, kept] : utf8) {
    // The angle brackets show that a repair takes no neighbours with it: in the cut-short case the
    // '>' ends the sequence and must itself survive.
    EXPECT_EQ(JsonString("<" + bytes + ">"), "\"<" + kept + ">\"")
        << ::testing::PrintToString(bytes);
  }
}

// The records' path_bytes: two names that differ only in bytes that are not
// UTF-8 read alike as shown, and apart here; decoding each %HH gives the
// name back.
TEST(LosslessPath, KeepsUtf8AndEscapesTheRest) {
  // The percent sign has to be escaped as well. Left alone, a name that really contains "%E9"
  // would read the same as one holding the byte 0xE9.
  const std::pair<std::string, std::string> cases[] = {
      {"disk1/LETTER.PFS", "disk1/LETTER.PFS"},
      {"caf\xC3\xA9/\xE2\x82\xAC.pfs", "caf\xC3\xA9/\xE2\x82\xAC.pfs"},
      {"caf\xE9.pfs", "caf%E9.pfs"},   // CP1252
      {"caf\x82.pfs", "caf%82.pfs"},   // CP437, the same letter
      {"\xE2\x82.pfs", "%E2%82.pfs"},  // cut short
      {"\xC0\xAF", "%C0%AF"},          // overlong '/'
      {"100%.pfs", "100%25.pfs"},      // the escape itself
      {"a\nb\x7f", "a%0Ab%7F"},        // control characters
      {"floppy.img!/A B.PFS", "floppy.img!/A B.PFS"},
  };
  for (const auto& [bytes, escaped] : cases) {
    EXPECT_EQ(LosslessPath(bytes), escaped) << ::testing::PrintToString(bytes);
    std::string decoded;
    // Reverses the escaping: "%E9" is read as base 16, giving 233, and stored as one byte.
    // Skipping 2 here and 1 in the loop header passes all three characters.
    for (std::size_t i = 0; i < escaped.size(); ++i) {
      if (escaped[i] == '%') {
        decoded += static_cast<char>(std::stoi(escaped.substr(i + 1, 2), nullptr, 16));
        i += 2;
      } else {
        decoded += escaped[i];
      }
    }
    EXPECT_EQ(decoded, bytes);
  }
}

}  // namespace
}  // namespace pfsconv
