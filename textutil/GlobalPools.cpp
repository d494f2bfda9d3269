// Definitions of the process-wide pools, constructed first and destroyed last.
#include "textutil/GlobalPools.h"

#include "textutil/CUndoRecord.h"

// The lowest priority that GCC leaves to programs: these objects are constructed before every
// static object without a priority and destroyed after all of them.
#define QV_POOL_FIRST __attribute__((init_priority(101)))

QV_POOL_FIRST CSizeClassPool g_undoTextPool(64, 64);
QV_POOL_FIRST CSizeClassPool g_lineTextPool(0x40000, 0x800000);
QV_POOL_FIRST CFixedBlockPool g_undoRecordPool(sizeof(CUndoRecord), 128);
QV_POOL_FIRST CFixedBlockPool g_lineRecordPool(kLineRecordBlockSize, 256);
