// Tests of the size-class pool, the fixed-block pool and the process-wide pools.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "textutil/CFixedBlockPool.h"
#include "textutil/CSizeClassPool.h"
#include "textutil/CUndoHistory.h"
#include "textutil/CUndoRecord.h"
#include "textutil/GlobalPools.h"

namespace {

// A static object of the program: made after the pools, destroyed before them. Its destructor
// runs after main and needs the pools still serving; exit code 3 reports that they were gone.
struct StaticPoolUser {
    bool poolReady = g_undoTextPool.LargestClassRequest() == 512;
    void* block = g_undoTextPool.Alloc(40);
    ~StaticPoolUser() {
        CSizeClassPool::Free(block);
        void* again = g_undoTextPool.Alloc(40);
        if (!again)
            std::_Exit(3);
        CSizeClassPool::Free(again);
        CUndoHistory history(2);
        if (history.NewRecord(1, 0) != 0 || history.CurrentRecord()->AppendText(u"exit", -1) != 0)
            std::_Exit(3);
    }
} g_staticPoolUser;

TEST(GlobalPoolsTest, PoolsServeEveryOtherStaticObject) {
    EXPECT_TRUE(g_staticPoolUser.poolReady);
    EXPECT_NE(g_staticPoolUser.block, nullptr);
}

bool PointerAligned(const void* p) {
    return reinterpret_cast<uintptr_t>(p) % alignof(void*) == 0;
}

TEST(SizeClassPoolTest, ClassSelection) {
    struct Row {
        size_t n;
        int cls;
    } rows[] = {{0, 0},  {1, 0},   {8, 0},   {9, 1},    {16, 1},    {17, 2},   {32, 2},
                {33, 3}, {512, 6}, {513, 7}, {4096, 9}, {4097, 10}, {8192, 10}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.n);
        EXPECT_EQ(CSizeClassPool::SizeClass(r.n), r.cls);
    }
    CSizeClassPool pool(0x40000, 0x800000);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.n);
        void* p = pool.Alloc(r.n);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(CSizeClassPool::BlockSize(p), CSizeClassPool::ClassSize(r.cls));
        CSizeClassPool::Free(p);
    }
}

TEST(SizeClassPoolTest, LargestClassRequestFollowsTheLargestChunk) {
    struct Row {
        unsigned initial, largest, request;
    } rows[] = {{64, 64, 512},
                {0x40000, 0x800000, 8192},
                {0, 0, 512},
                {4096, 4096, 2048},
                {16384, 1024, 8192}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.initial << "/" << r.largest);
        CSizeClassPool pool(r.initial, r.largest);
        EXPECT_EQ(pool.LargestClassRequest(), r.request);
    }
    EXPECT_EQ(g_undoTextPool.LargestClassRequest(), 512u);
    EXPECT_EQ(g_lineTextPool.LargestClassRequest(), 8192u);
}

TEST(SizeClassPoolTest, OwnBlocksForLargeRequests) {
    CSizeClassPool pool(64, 64);
    void* small = pool.Alloc(512);
    EXPECT_EQ(CSizeClassPool::BlockSize(small), 512u);
    EXPECT_EQ(pool.ChunkCount(), 1u);
    struct Row {
        size_t n, usable;
    } rows[] = {{513, 1024}, {1024, 1024}, {1025, 2048}, {100000, 100352}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.n);
        void* p = pool.Alloc(r.n);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(PointerAligned(p));
        EXPECT_EQ(CSizeClassPool::BlockSize(p), r.usable);
        std::memset(p, 0xAB, r.usable); // the whole block is ours
        EXPECT_EQ(pool.ChunkCount(), 2u);
        // The current chunk stays first: a small request is still carved from it.
        EXPECT_EQ(pool.NewestChunkSize(), 1024u);
        CSizeClassPool::Free(p);
        EXPECT_EQ(pool.ChunkCount(), 1u);
    }
    CSizeClassPool::Free(small);
}

TEST(SizeClassPoolTest, OwnBlockInAnEmptyPoolThenCarving) {
    CSizeClassPool pool(64, 64);
    void* big = pool.Alloc(2000);
    EXPECT_EQ(pool.ChunkCount(), 1u);
    void* small = pool.Alloc(10);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(pool.ChunkCount(), 2u);
    CSizeClassPool::Free(big);
    EXPECT_EQ(pool.ChunkCount(), 1u);
    EXPECT_EQ(CSizeClassPool::BlockSize(small), 16u);
}

TEST(SizeClassPoolTest, FreedClassBlockIsReusedLastInFirstOut) {
    CSizeClassPool pool(64, 64);
    void* a = pool.Alloc(20);
    void* b = pool.Alloc(30);
    void* other = pool.Alloc(100);
    CSizeClassPool::Free(a);
    CSizeClassPool::Free(b);
    EXPECT_EQ(pool.Alloc(17), b);
    EXPECT_EQ(pool.Alloc(32), a);
    CSizeClassPool::Free(other);
    EXPECT_EQ(pool.Alloc(65), other);
}

TEST(SizeClassPoolTest, ChunkSizeSequences) {
    {
        CSizeClassPool pool(64, 64);
        std::vector<size_t> sizes;
        for (int i = 0; i < 40; ++i) {
            size_t before = pool.ChunkCount();
            pool.Alloc(100);
            if (pool.ChunkCount() != before)
                sizes.push_back(pool.NewestChunkSize());
        }
        ASSERT_GE(sizes.size(), 3u);
        for (size_t s : sizes)
            EXPECT_EQ(s, 1024u);
    }
    {
        CSizeClassPool pool(0x40000, 0x800000);
        std::vector<size_t> sizes;
        while (sizes.size() < 8) {
            size_t before = pool.ChunkCount();
            ASSERT_NE(pool.Alloc(8192), nullptr);
            if (pool.ChunkCount() != before)
                sizes.push_back(pool.NewestChunkSize());
        }
        std::vector<size_t> expected = {0x40000,  0x80000,  0x100000, 0x200000,
                                        0x400000, 0x800000, 0x800000, 0x800000};
        EXPECT_EQ(sizes, expected);
    }
}

TEST(SizeClassPoolTest, ChunkRemainderIsCutIntoFreeBlocks) {
    CSizeClassPool pool(64, 64);
    // 1024-byte chunk minus its header; each 256-byte block takes 256 + header bytes.
    size_t room = 1024 - CSizeClassPool::kChunkHeaderSize;
    size_t perBlock = 256 + CSizeClassPool::kBlockHeaderSize;
    size_t fits = room / perBlock;
    std::set<void*> seen;
    for (size_t i = 0; i < fits; ++i)
        seen.insert(pool.Alloc(256));
    EXPECT_EQ(pool.ChunkCount(), 1u);
    size_t rest = room - fits * perBlock;
    ASSERT_GE(rest, CSizeClassPool::kBlockHeaderSize + 8);
    // The next 256-byte request needs a new chunk; what was left became a free block of the
    // largest class that fits, handed out before any new carving.
    pool.Alloc(256);
    EXPECT_EQ(pool.ChunkCount(), 2u);
    int cls = CSizeClassPool::SizeClass(rest - CSizeClassPool::kBlockHeaderSize);
    if (CSizeClassPool::ClassSize(cls) > rest - CSizeClassPool::kBlockHeaderSize)
        --cls;
    void* cut = pool.Alloc(CSizeClassPool::ClassSize(cls));
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(pool.ChunkCount(), 2u);
    EXPECT_EQ(seen.count(cut), 0u);
    // It lies in the first chunk, right behind the last 256-byte block, inside the chunk.
    auto* last = static_cast<char*>(*seen.rbegin());
    EXPECT_EQ(static_cast<char*>(cut), last + 256 + CSizeClassPool::kBlockHeaderSize);
}

TEST(SizeClassPoolTest, BlocksAreAlignedAndDisjoint) {
    CSizeClassPool pool(64, 64);
    std::vector<std::pair<char*, size_t>> blocks;
    const size_t sizes[] = {1, 7, 8, 9, 33, 100, 300, 512, 600, 3};
    for (int round = 0; round < 20; ++round) {
        for (size_t n : sizes) {
            auto* p = static_cast<char*>(pool.Alloc(n));
            ASSERT_NE(p, nullptr);
            EXPECT_TRUE(PointerAligned(p)) << n;
            std::memset(p, round, CSizeClassPool::BlockSize(p));
            blocks.emplace_back(p, CSizeClassPool::BlockSize(p));
        }
        // Free every other block so that free lists and their links are exercised.
        if (round % 2 == 0)
            for (size_t i = blocks.size() - 10; i < blocks.size(); i += 2) {
                CSizeClassPool::Free(blocks[i].first);
                blocks[i].second = 0;
            }
    }
    std::vector<std::pair<char*, size_t>> live;
    for (auto& b : blocks)
        if (b.second)
            live.push_back(b);
    std::sort(live.begin(), live.end());
    for (size_t i = 1; i < live.size(); ++i)
        EXPECT_LE(live[i - 1].first + live[i - 1].second + CSizeClassPool::kBlockHeaderSize,
                  live[i].first);
}

// Own blocks used to sit in the chunk list and be searched for when freed: freeing many of them
// oldest first took time with the square of their number.
TEST(SizeClassPoolTest, FreeingManyOwnBlocksOldestFirstFinishes) {
    CSizeClassPool pool(64, 64);
    std::vector<void*> blocks;
    for (int i = 0; i < 200000; ++i) {
        void* p = pool.Alloc(600);
        ASSERT_NE(p, nullptr);
        blocks.push_back(p);
        if (i % 16 == 0)
            CSizeClassPool::Free(pool.Alloc(24)); // carving chunks between them
    }
    EXPECT_GE(pool.ChunkCount(), 200000u);
    for (void* p : blocks)
        CSizeClassPool::Free(p);
    EXPECT_LE(pool.ChunkCount(), 1u);
}

// A chunk whose blocks all came back goes back to the C run time, so memory freed in one class
// serves another: a million small values freed and a million of another size allocated hold
// no more than the second million alone.
TEST(SizeClassPoolTest, ChunksWithNothingOutAreGivenBack) {
    struct Row {
        unsigned initial, largest;
        size_t first, second;
        int count;
    } rows[] = {{64, 64, 40, 200, 100000},
                {64, 64, 200, 24, 100000},
                {0x40000, 0x800000, 100, 1000, 20000}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.initial << ": " << r.first << " then " << r.second);
        CSizeClassPool pool(r.initial, r.largest), fresh(r.initial, r.largest);
        const size_t slack = 2 * size_t(r.largest < 1024 ? 1024 : r.largest);
        std::vector<void*> blocks;
        for (int i = 0; i < r.count; ++i)
            blocks.push_back(pool.Alloc(r.first));
        for (void* p : blocks)
            CSizeClassPool::Free(p);
        // the newest chunk and at most one kept empty one stay
        EXPECT_LE(pool.HeldBytes(), pool.NewestChunkSize() + slack);
        blocks.clear();
        for (int i = 0; i < r.count; ++i) {
            blocks.push_back(pool.Alloc(r.second));
            ASSERT_NE(fresh.Alloc(r.second), nullptr);
        }
        EXPECT_LE(pool.HeldBytes(), fresh.HeldBytes() + slack);
        // every block is still usable, and freeing in a shuffled order gives all back too
        for (size_t i = 0; i < blocks.size(); ++i)
            std::memset(blocks[i], int(i), r.second);
        for (size_t i = 0; i < blocks.size(); ++i)
            std::swap(blocks[i], blocks[(i * 7919) % blocks.size()]);
        for (void* p : blocks)
            CSizeClassPool::Free(p);
        EXPECT_LE(pool.HeldBytes(), pool.NewestChunkSize() + slack);
    }
}

TEST(FixedBlockPoolTest, BlocksArePointerAlignedAndApart) {
    struct Row {
        size_t size, stride;
    } rows[] = {
        {1, sizeof(void*)}, {6, 8}, {8, 8}, {9, 16}, {sizeof(CUndoRecord), sizeof(CUndoRecord)}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.size);
        CFixedBlockPool pool(r.size, 4);
        EXPECT_EQ(pool.BlockStride(), r.stride);
        auto* a = static_cast<char*>(pool.Alloc());
        auto* b = static_cast<char*>(pool.Alloc());
        EXPECT_EQ(b - a, ptrdiff_t(r.stride));
        EXPECT_TRUE(PointerAligned(a) && PointerAligned(b));
    }
}

TEST(FixedBlockPoolTest, GrowsByChunksAndReusesLastInFirstOut) {
    CFixedBlockPool pool(24, 3);
    EXPECT_EQ(pool.ChunkCount(), 0u);
    void* blocks[7];
    for (void*& b : blocks) {
        b = pool.Alloc();
        ASSERT_NE(b, nullptr);
        std::memset(b, 0x5A, 24);
    }
    EXPECT_EQ(pool.ChunkCount(), 3u);
    pool.Free(blocks[2]);
    pool.Free(blocks[5]);
    EXPECT_EQ(pool.Alloc(), blocks[5]);
    EXPECT_EQ(pool.Alloc(), blocks[2]);
    // The third chunk still has two free blocks; then a fourth chunk is made.
    pool.Alloc();
    pool.Alloc();
    EXPECT_EQ(pool.ChunkCount(), 3u);
    pool.Alloc();
    EXPECT_EQ(pool.ChunkCount(), 4u);
}

TEST(FixedBlockPoolTest, ExplicitGrowKeepsFreeBlocks) {
    CFixedBlockPool pool(16, 2);
    void* a = pool.Alloc();
    pool.Free(a);
    ASSERT_EQ(pool.Grow(), 0);
    std::set<void*> got;
    for (int i = 0; i < 4; ++i)
        got.insert(pool.Alloc());
    EXPECT_EQ(got.count(a), 1u);
    EXPECT_EQ(got.size(), 4u);
    EXPECT_EQ(pool.ChunkCount(), 2u);
}

TEST(FixedBlockPoolTest, ChunksWithNothingOutAreGivenBack) {
    CFixedBlockPool pool(40, 100);
    std::vector<void*> blocks;
    for (int i = 0; i < 100000; ++i)
        blocks.push_back(pool.Alloc());
    EXPECT_EQ(pool.ChunkCount(), 1000u);
    // one block out in every tenth chunk keeps those chunks; of the rest, chunks go back until
    // the empty ones left hold fewer blocks than the free blocks of those partly used
    for (size_t i = 0; i < blocks.size(); ++i)
        if (i % 1000 != 0)
            pool.Free(blocks[i]);
    EXPECT_GE(pool.ChunkCount(), 100u);
    EXPECT_LE(pool.ChunkCount(), 100u + 100u);
    for (size_t i = 0; i < blocks.size(); i += 1000)
        pool.Free(blocks[i]);
    EXPECT_LE(pool.ChunkCount(), 2u);
    // and the pool serves again, every block apart
    std::set<void*> again;
    for (int i = 0; i < 1000; ++i) {
        void* b = pool.Alloc();
        ASSERT_NE(b, nullptr);
        std::memset(b, 0x33, 40);
        again.insert(b);
    }
    EXPECT_EQ(again.size(), 1000u);
}

TEST(GlobalPoolsTest, ParametersOfTheProcessWidePools) {
    EXPECT_EQ(g_undoRecordPool.BlocksPerChunk(), 128);
    EXPECT_GE(g_undoRecordPool.BlockStride(), sizeof(CUndoRecord));
    EXPECT_EQ(g_lineRecordPool.BlocksPerChunk(), 256);
    EXPECT_EQ(g_lineRecordPool.BlockStride(), kLineRecordBlockSize);
    void* p = g_undoTextPool.Alloc(513);
    EXPECT_EQ(CSizeClassPool::BlockSize(p), 1024u);
    CSizeClassPool::Free(p);
}

} // namespace
