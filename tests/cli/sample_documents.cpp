/*
 * Builds small input documents in memory and gives tests a temporary directory to put them in.
 * Both document builders start from a block of zeros, set fields at fixed offsets and append the
 * body, so a test supplies only the bytes it is about.
 */
#include "sample_documents.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace pfsconv::testing {
namespace {

// Low byte first: 300 is stored as 44, 1. Values must fit in 16 bits.
void Put16(std::string& d, std::size_t at, unsigned value) {
  d[at] = static_cast<char>(value & 0xFF);
  d[at + 1] = static_cast<char>(value >> 8);
}

// One length byte, then the text, overwritten in place so later offsets hold. A header has 155
// bytes before it reaches the footer's length byte at 484.
void PutLine(std::string& d, std::size_t lengthAt, std::string_view text) {
  d[lengthAt] = static_cast<char>(text.size());
  d.replace(lengthAt + 1, text.size(), text);
}

}  // namespace

std::string WriteDocument(int version, std::string_view header, std::string_view footer,
                          std::string_view body) {
  return LayoutDocument(std::string("WRD PC") + static_cast<char>('0' + version), header, footer,
                        body);
}

std::string LayoutDocument(std::string_view signature, std::string_view header,
                           std::string_view footer, std::string_view body) {
  std::string d(1024, '\0');
  Put16(d, 10, 11);
  Put16(d, 12, 71);
  d[16] = 15;  // ruler entry 0: a left stop
  Put16(d, 172, 15);
  PutLine(d, 328, header);
  PutLine(d, 484, footer);
  // The signature is stored in two places: "WRD PC2" puts "WRD PC" at 641 and '2' at 649. A
  // six-character one leaves 649 zero.
  std::string_view name = signature.substr(0, 6);
  d.replace(641, name.size(), name);
  if (signature.size() > 6) d[649] = signature[6];
  d += '\x0c';
  d += body;
  return d;
}

std::string FirstChoiceDocument(char generation, std::string_view body) {
  std::string d(512, '\0');
  Put16(d, 0, 11);
  Put16(d, 2, 71);
  d.replace(9, 9, "GERBILDOC");
  d[18] = generation;
  d[356] = 'L';
  d[357] = 'L';
  d += body;
  return d;
}

ScratchDir::ScratchDir() {
  // mkdtemp replaces the X's in this buffer, so `pattern` holds the real path only after the call.
  std::string pattern = (std::filesystem::temp_directory_path() / "pfsconv-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  // With an error code, a failed removal does not throw from the destructor. Links are removed,
  // not followed.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string ScratchDir::Write(const std::string& name, const std::string& bytes) const {
  std::filesystem::path file = std::filesystem::path(path_) / name;
  std::filesystem::create_directories(file.parent_path());
  // The unnamed stream closes at the end of the statement, so the bytes are written out before the
  // path is returned.
  std::ofstream(file, std::ios::binary) << bytes;
  return file.string();
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace pfsconv::testing
