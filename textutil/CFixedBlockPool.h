// CFixedBlockPool: blocks of one size served from chunks threaded into one free list.
#pragma once

#include <cstddef>

// The block size is rounded up to a multiple of the pointer size (at least one pointer), so
// every block is aligned for a pointer and a free block's link stays inside the block. Chunks
// go back to the C run time only when the pool ends. Not locked: one thread uses a pool.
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
    size_t ChunkCount() const;

private:
    struct ChunkNode {
        void* memory;
        ChunkNode* next;
    };

    size_t m_blockSize;
    int m_blocksPerChunk;
    ChunkNode* m_chunks = nullptr;
    void* m_free = nullptr;
};
