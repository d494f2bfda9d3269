// CFixedBlockPool: blocks of one size served from chunks threaded into one free list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The block size is rounded up to a multiple of the pointer size (at least one pointer), so
// every block is aligned for a pointer and a free block's link stays inside the block. The
// chunks are kept sorted by address, so a block's chunk is found by a binary search; each
// chunk counts the blocks handed out from it. Once several chunks have none out and their
// blocks are at least half of the free list, the list is swept once and those chunks go back
// to the C run time. Not locked: one thread uses a pool.
class CFixedBlockPool {
public:
    CFixedBlockPool(size_t blockSize, int blocksPerChunk);
    ~CFixedBlockPool();
    CFixedBlockPool(const CFixedBlockPool&) = delete;
    CFixedBlockPool& operator=(const CFixedBlockPool&) = delete;

    // Adds one chunk and makes its blocks the free list; 0, or 1 when memory is short.
    int Grow();
    // A block (contents undefined: the user writes every field), or nullptr when memory is
    // short.
    void* Alloc();
    // The block becomes the head of the free list; nullptr is ignored.
    void Free(void* block);

    // The distance between two blocks of a chunk.
    size_t BlockStride() const { return m_blockSize; }
    int BlocksPerChunk() const { return m_blocksPerChunk; }
    size_t ChunkCount() const { return m_chunks.size(); }

private:
    struct Chunk {
        char* memory;
        size_t used; // blocks handed out
    };

    Chunk& ChunkOf(const void* block);
    void ReleaseEmptyChunks();

    size_t m_blockSize;
    int m_blocksPerChunk;
    std::vector<Chunk> m_chunks; // by address
    void* m_free = nullptr;
    size_t m_freeBlocks = 0;
    size_t m_emptyChunks = 0;
};
