// The records and buffers the entry points have handed to hosts and not yet
// taken back. A release looks its block up here first, as a release through
// the local heap finds no handle for a block already freed, so a host that
// releases the same pointer twice frees nothing the second time.
#pragma once

enum class BlockKind { ProcRecord, FileBuffer };

// Notes a block about to be handed out. False when the table cannot grow:
// the caller then gives the block back and reports no memory.
bool HoldBlock(const void* block, BlockKind kind);

// True exactly once for each block held of that kind: the caller then owns
// it and releases it. False for null, for a block already given back and for
// one of the other kind.
bool UnholdBlock(const void* block, BlockKind kind);
