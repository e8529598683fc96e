// VwGetInfo: the sizes, file types, build stamp and marker a host may ask for.
#include <cstring>
#include <iterator>

#include "interface/file_type_table.h"
#include "interface/info_marker.h"
#include "interface/proc_record.h"

namespace {

// Copies exactly two bytes in native order; going through memcpy lets dest be an address that is
// not aligned for a 16-bit value.
void PutWord(void* dest, std::uint16_t value) { std::memcpy(dest, &value, sizeof value); }

// Sizes a host of this filter family asks for; the filter only answers them.
constexpr std::uint16_t kInfoQuery3 = 208;
constexpr std::uint16_t kInfoQuery4 = 400;
constexpr std::uint16_t kInfoQuery5 = 440;

constexpr char kBuildDate[] = PFS_BUILD_DATE;
constexpr char kBuildTime[] = PFS_BUILD_TIME;
// Both sizes count the terminating zero: 11 characters of date make 12 bytes and 8 of time make 9,
// which is what queries 8 and 9 copy.
static_assert(sizeof kBuildDate == 12, "build date is \"Mmm dd yyyy\"");
static_assert(sizeof kBuildTime == 9, "build time is \"hh:mm:ss\"");

}  // namespace

// Returns 1 when the query is answered and 0, with dest untouched, for an unknown one. No size is
// passed in, so dest must already have room for the answer.
extern "C" PFS_API int32_t VwGetInfo(void* dest, uint16_t query) {
  switch (query) {
    case 1:
      PutWord(dest, static_cast<std::uint16_t>(kSaveBlockSize));
      return 1;
    case 2:
      PutWord(dest, static_cast<std::uint16_t>(kClearedPrefix));
      return 1;
    case 3:
      PutWord(dest, kInfoQuery3);
      return 1;
    case 4:
      PutWord(dest, kInfoQuery4);
      return 1;
    case 5:
      PutWord(dest, kInfoQuery5);
      return 1;
    case 6:
      PutWord(dest, static_cast<std::uint16_t>(std::size(kFileTypeTable)));
      return 1;
    case 7: {
      auto* out = static_cast<std::uint8_t*>(dest);
      // Seven ids of two bytes fill 14 bytes with no end mark, so a host needs the count from
      // query 6 to know where the list stops.
      for (const FileType& type : kFileTypeTable) {
        PutWord(out, static_cast<std::uint16_t>(type.id));
        out += sizeof(std::uint16_t);
      }
      return 1;
    }
    case 8:
      std::memcpy(dest, kBuildDate, sizeof kBuildDate);
      return 1;
    case 9:
      std::memcpy(dest, kBuildTime, sizeof kBuildTime);
      return 1;
    case 10:
    case 11:
      PutWord(dest, 0);
      return 1;
    case 12: {
      std::uint32_t marker = kInfoMarker;
      std::memcpy(dest, &marker, sizeof marker);
      return 1;
    }
    default:
      return 0;
  }
}
