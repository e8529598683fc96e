// The table of blocks handed out, behind one lock.
#include "interface/held_blocks.h"

#include <mutex>
#include <new>
#include <unordered_map>

namespace {

// Documents on several threads allocate and release at once. Never
// destroyed, so that a host releasing from its own static destructors still
// finds the table.
struct HeldBlocks {
  std::mutex lock;
  std::unordered_map<const void*, BlockKind> blocks;
};

HeldBlocks& Held() {
  static auto* held = new HeldBlocks;
  return *held;
}

}  // namespace

bool HoldBlock(const void* block, BlockKind kind) {
  HeldBlocks& held = Held();
  std::lock_guard<std::mutex> guard(held.lock);
  try {
    held.blocks[block] = kind;
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool UnholdBlock(const void* block, BlockKind kind) {
  if (block == nullptr) return false;
  HeldBlocks& held = Held();
  std::lock_guard<std::mutex> guard(held.lock);
  auto found = held.blocks.find(block);
  if (found == held.blocks.end() || found->second != kind) return false;
  held.blocks.erase(found);
  return true;
}
