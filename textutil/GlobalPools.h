// The four process-wide pools of the edit text and the undo history.
//
// They are made before any other static object of the program and released after every
// other one (and after every function-local static), so nothing frees into a pool that is
// gone. Blocks still in use at exit are given up with their chunks. UI thread only.
#pragma once

#include <cstddef>

#include "textutil/CFixedBlockPool.h"
#include "textutil/CSizeClassPool.h"

// Text of undo records (and the grid model's edited cell values): 1024-byte chunks, requests
// above 512 bytes get own blocks.
extern CSizeClassPool g_undoTextPool;
// Text buffers of the edit text's lines and its work buffers: chunks from 262144 bytes
// doubling to 8388608; requests above 8192 bytes get own blocks.
extern CSizeClassPool g_lineTextPool;
// One CUndoRecord per block, 128 blocks per chunk.
extern CFixedBlockPool g_undoRecordPool;
// One CEditLine per block, 256 blocks per chunk. The line record lives in the edit control, so
// its block size is fixed here; CEditLine checks that it fits (static_assert against it).
inline constexpr size_t kLineRecordBlockSize = 64;
extern CFixedBlockPool g_lineRecordPool;
