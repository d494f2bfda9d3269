// CSizeClassPool: text buffers served from chunks through free lists of power-of-two classes.
#pragma once

#include <cstddef>

// Blocks of 8 << c bytes (c = 0..10, 8 to 8192) are carved from chunks and kept on one free
// list per class when returned; a request above the largest class request gets a block of
// its own. Every block is preceded by a header of two pointer-sized words (its chunk, its
// size), so Free needs no pool and no search: freeing any block takes constant time (an own
// block is unlinked from a doubly linked list and given back at once). A chunk counts the
// blocks handed out from it; once several chunks have none out and their blocks are at least
// half of all free blocks, the free lists are swept once and those chunks go back to the C
// run time, where any allocation (another class, another pool) reuses them. The sweep costs
// no more than the blocks it releases, so Free stays constant time on average. Every payload
// is aligned for a pointer. Not locked: one thread uses a pool.
class CSizeClassPool {
public:
    static constexpr int kClassCount = 11;
    static constexpr unsigned kLargestClassSize = 8u << (kClassCount - 1);
    // Bytes of headers in front of a carved block's payload / an own block's payload.
    static constexpr size_t kBlockHeaderSize = 2 * sizeof(void*);
    static constexpr size_t kChunkHeaderSize = 6 * sizeof(void*);
    static constexpr size_t kOwnBlockHeaderSize = kChunkHeaderSize + kBlockHeaderSize;

    // initial: the first chunk size (multiple of 8, at least 1024); largest: the cap of the
    // doubling chunk sizes (at least the initial size).
    CSizeClassPool(unsigned initial, unsigned largest);
    ~CSizeClassPool();
    CSizeClassPool(const CSizeClassPool&) = delete;
    CSizeClassPool& operator=(const CSizeClassPool&) = delete;

    // A block of at least n bytes, or nullptr when memory is short.
    void* Alloc(size_t n);
    // Returns a block of any CSizeClassPool to its pool; nullptr is ignored.
    static void Free(void* p);
    // The usable size of a block (its class size, or the rounded size of an own block).
    static size_t BlockSize(const void* p);
    // The class of a request of n bytes: 0 up to 8 bytes, else the bit count of (n - 1) / 8.
    static int SizeClass(size_t n);
    static unsigned ClassSize(int c) { return 8u << c; }

    // Requests above this get an own block; 0 when the pool could not be made.
    unsigned LargestClassRequest() const;
    // Size of the chunk the pool allocates next (before it is raised for a large class).
    unsigned NextChunkSize() const;
    // Chunks and own blocks held from the C run time; size of the newest chunk (the one that
    // carves).
    size_t ChunkCount() const;
    size_t NewestChunkSize() const;
    // Bytes of chunks and own blocks held from the C run time.
    size_t HeldBytes() const;

private:
    struct Header;
    struct Chunk;
    struct BlockHeader;

    void* AllocOwnBlock(size_t n);
    void* CarveBlock(int c);
    void CutRemainder(Chunk* chunk);
    Chunk* NewChunk(size_t need);
    static void FreeCarved(Header* pool, BlockHeader* block);
    static BlockHeader*& NextFree(BlockHeader* block);
    static void ReleaseEmptyChunks(Header* pool);

    Header* m_header;
};
