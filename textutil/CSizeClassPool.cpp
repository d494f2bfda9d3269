// CSizeClassPool: chunks, size classes, free lists and own blocks.
#include "textutil/CSizeClassPool.h"

#include <cstdint>
#include <cstdlib>
#include <initializer_list>

namespace {
// Chunks without a block out that the pool keeps before it sweeps: a text that grows and
// shrinks around a chunk boundary does not go to the C run time at every step.
constexpr size_t kKeptEmptyChunks = 1;
} // namespace

// Every field is pointer-sized, so each header keeps the payload behind it aligned for a
// pointer (chunks come from malloc).
struct CSizeClassPool::Header {
    Chunk* chunks; // carving chunks with blocks out, newest (the one that carves) first
    Chunk* empty;  // carving chunks other than the newest with no block out
    Chunk* own;    // own blocks of large requests
    BlockHeader* free[kClassCount];
    size_t initialChunkSize;
    size_t nextChunkSize;
    size_t largestChunkSize;
    size_t largestClassRequest;
    size_t chunkCount;  // carving chunks
    size_t ownCount;    // own blocks
    size_t heldBytes;   // of both
    size_t freeBlocks;  // blocks on the free lists
    size_t emptyChunks; // chunks in the empty list
    size_t emptyBlocks; // their blocks (all of them free)
};

// A carving chunk or an own block (whose first free byte equals its end), in a doubly linked
// list so that either leaves its list at once.
struct CSizeClassPool::Chunk {
    Header* pool;
    Chunk* next;
    Chunk* prev;
    char* firstFree;
    char* end;
    uint32_t used;   // blocks handed out
    uint32_t blocks; // blocks carved or cut from it
};

// Always names the block's chunk (also while the block is free) and its size. A free block's
// first payload word links its free list.
struct CSizeClassPool::BlockHeader {
    Chunk* chunk;
    size_t size;
};

namespace {

size_t RoundUp(size_t n, size_t to) {
    return (n + to - 1) / to * to;
}

template <class C> void LinkFront(C*& head, C* c) {
    c->prev = nullptr;
    c->next = head;
    if (head)
        head->prev = c;
    head = c;
}

// Behind the head, which stays the chunk that carves.
template <class C> void LinkSecond(C*& head, C* c) {
    if (!head) {
        LinkFront(head, c);
        return;
    }
    c->prev = head;
    c->next = head->next;
    if (head->next)
        head->next->prev = c;
    head->next = c;
}

template <class C> void Unlink(C*& head, C* c) {
    if (c->prev)
        c->prev->next = c->next;
    else
        head = c->next;
    if (c->next)
        c->next->prev = c->prev;
}

} // namespace

CSizeClassPool::BlockHeader*& CSizeClassPool::NextFree(BlockHeader* block) {
    return *reinterpret_cast<BlockHeader**>(block + 1);
}

int CSizeClassPool::SizeClass(size_t n) {
    if (n <= 8)
        return 0;
    int c = 0;
    for (size_t q = (n - 1) / 8; q; q >>= 1)
        ++c;
    return c;
}

CSizeClassPool::CSizeClassPool(unsigned initial, unsigned largest)
    : m_header(static_cast<Header*>(std::calloc(1, sizeof(Header)))) {
    static_assert(sizeof(Chunk) == kChunkHeaderSize && sizeof(BlockHeader) == kBlockHeaderSize);
    if (!m_header)
        return;
    size_t init = RoundUp(initial, 8);
    if (init < 1024)
        init = 1024;
    size_t big = RoundUp(largest, 8);
    if (big < init)
        big = init;
    m_header->initialChunkSize = init;
    m_header->nextChunkSize = init;
    m_header->largestChunkSize = big;
    // The largest class must fit in a chunk of the largest size behind both headers.
    size_t request = kLargestClassSize;
    if (big - kOwnBlockHeaderSize < request) {
        request = 8;
        while (request * 2 <= big - kOwnBlockHeaderSize)
            request *= 2;
    }
    m_header->largestClassRequest = request;
}

CSizeClassPool::~CSizeClassPool() {
    if (!m_header)
        return;
    for (Chunk* list : {m_header->chunks, m_header->empty, m_header->own}) {
        for (Chunk* c = list; c;) {
            Chunk* next = c->next;
            std::free(c);
            c = next;
        }
    }
    std::free(m_header);
    m_header = nullptr;
}

void* CSizeClassPool::Alloc(size_t n) {
    if (!m_header)
        return nullptr;
    if (n > m_header->largestClassRequest)
        return AllocOwnBlock(n);
    int c = SizeClass(n);
    if (BlockHeader* b = m_header->free[c]) {
        m_header->free[c] = NextFree(b);
        --m_header->freeBlocks;
        Chunk* chunk = b->chunk;
        if (chunk->used++ == 0 && chunk != m_header->chunks) {
            Unlink(m_header->empty, chunk);
            LinkSecond(m_header->chunks, chunk);
            --m_header->emptyChunks;
            m_header->emptyBlocks -= chunk->blocks;
        }
        return b + 1;
    }
    return CarveBlock(c);
}

void* CSizeClassPool::AllocOwnBlock(size_t n) {
    if (n > SIZE_MAX - 2048)
        return nullptr;
    size_t size = RoundUp(RoundUp(n, 8), 1024);
    auto* chunk = static_cast<Chunk*>(std::malloc(kOwnBlockHeaderSize + size));
    if (!chunk)
        return nullptr;
    auto* block = reinterpret_cast<BlockHeader*>(chunk + 1);
    chunk->pool = m_header;
    chunk->end = reinterpret_cast<char*>(block + 1) + size;
    chunk->firstFree = chunk->end;
    chunk->used = 1;
    chunk->blocks = 1;
    block->chunk = chunk;
    block->size = size;
    LinkFront(m_header->own, chunk);
    ++m_header->ownCount;
    m_header->heldBytes += kOwnBlockHeaderSize + size;
    return block + 1;
}

void* CSizeClassPool::CarveBlock(int c) {
    size_t size = ClassSize(c);
    Chunk* chunk = m_header->chunks;
    if (!chunk || size_t(chunk->end - chunk->firstFree) < size + kBlockHeaderSize) {
        if (chunk)
            CutRemainder(chunk);
        chunk = NewChunk(size + kOwnBlockHeaderSize);
        if (!chunk)
            return nullptr;
    }
    auto* block = reinterpret_cast<BlockHeader*>(chunk->firstFree);
    block->chunk = chunk;
    block->size = size;
    chunk->firstFree += kBlockHeaderSize + size;
    ++chunk->blocks;
    ++chunk->used;
    return block + 1;
}

// Cuts what is left of a chunk into free blocks, largest fitting class first, so nothing but
// a tail smaller than the smallest block is lost.
void CSizeClassPool::CutRemainder(Chunk* chunk) {
    int largestClass = SizeClass(m_header->largestClassRequest);
    while (size_t(chunk->end - chunk->firstFree) >= kBlockHeaderSize + 8) {
        size_t r = size_t(chunk->end - chunk->firstFree) - kBlockHeaderSize;
        int c = SizeClass(r);
        if (ClassSize(c) > r)
            --c;
        if (c > largestClass)
            c = largestClass;
        auto* block = reinterpret_cast<BlockHeader*>(chunk->firstFree);
        block->chunk = chunk;
        block->size = ClassSize(c);
        NextFree(block) = m_header->free[c];
        m_header->free[c] = block;
        ++m_header->freeBlocks;
        ++chunk->blocks;
        chunk->firstFree += kBlockHeaderSize + block->size;
    }
}

CSizeClassPool::Chunk* CSizeClassPool::NewChunk(size_t need) {
    size_t size = m_header->nextChunkSize;
    size_t next = size * 2;
    m_header->nextChunkSize = next < m_header->largestChunkSize ? next : m_header->largestChunkSize;
    while (size < need)
        size *= 2;
    auto* chunk = static_cast<Chunk*>(std::malloc(size));
    if (!chunk)
        return nullptr;
    chunk->pool = m_header;
    chunk->firstFree = reinterpret_cast<char*>(chunk + 1);
    chunk->end = reinterpret_cast<char*>(chunk) + size;
    chunk->used = 0;
    chunk->blocks = 0;
    // The chunk that carved so far may have nothing out any more: it now counts as empty.
    if (Chunk* old = m_header->chunks; old && old->used == 0) {
        Unlink(m_header->chunks, old);
        LinkFront(m_header->empty, old);
        ++m_header->emptyChunks;
        m_header->emptyBlocks += old->blocks;
    }
    LinkFront(m_header->chunks, chunk);
    ++m_header->chunkCount;
    m_header->heldBytes += size;
    return chunk;
}

void CSizeClassPool::Free(void* p) {
    if (!p)
        return;
    BlockHeader* block = static_cast<BlockHeader*>(p) - 1;
    Chunk* chunk = block->chunk;
    Header* pool = chunk->pool;
    if (block->size > pool->largestClassRequest) {
        Unlink(pool->own, chunk);
        --pool->ownCount;
        pool->heldBytes -= size_t(chunk->end - reinterpret_cast<char*>(chunk));
        std::free(chunk);
        return;
    }
    FreeCarved(pool, block);
}

void CSizeClassPool::FreeCarved(Header* pool, BlockHeader* block) {
    int c = SizeClass(block->size);
    NextFree(block) = pool->free[c];
    pool->free[c] = block;
    ++pool->freeBlocks;
    Chunk* chunk = block->chunk;
    if (--chunk->used != 0 || chunk == pool->chunks)
        return;
    Unlink(pool->chunks, chunk);
    LinkFront(pool->empty, chunk);
    ++pool->emptyChunks;
    pool->emptyBlocks += chunk->blocks;
    if (pool->emptyChunks > kKeptEmptyChunks && pool->emptyBlocks * 2 >= pool->freeBlocks)
        ReleaseEmptyChunks(pool);
}

// Takes the blocks of the chunks in the empty list off the free lists and gives those chunks
// back. Runs only when at least half of the free blocks go, so its cost (the free lists and the
// empty list) is that of the blocks it releases.
void CSizeClassPool::ReleaseEmptyChunks(Header* pool) {
    Chunk* newest = pool->chunks;
    for (BlockHeader*& list : pool->free) {
        for (BlockHeader** link = &list; *link;) {
            Chunk* chunk = (*link)->chunk;
            if (chunk->used == 0 && chunk != newest) {
                *link = NextFree(*link);
                --pool->freeBlocks;
            } else {
                link = &NextFree(*link);
            }
        }
    }
    while (Chunk* chunk = pool->empty) {
        pool->empty = chunk->next;
        --pool->chunkCount;
        pool->heldBytes -= size_t(chunk->end - reinterpret_cast<char*>(chunk));
        std::free(chunk);
    }
    pool->emptyChunks = 0;
    pool->emptyBlocks = 0;
}

size_t CSizeClassPool::BlockSize(const void* p) {
    return p ? (static_cast<const BlockHeader*>(p) - 1)->size : 0;
}

unsigned CSizeClassPool::LargestClassRequest() const {
    return m_header ? unsigned(m_header->largestClassRequest) : 0;
}

unsigned CSizeClassPool::NextChunkSize() const {
    return m_header ? unsigned(m_header->nextChunkSize) : 0;
}

size_t CSizeClassPool::ChunkCount() const {
    return m_header ? m_header->chunkCount + m_header->ownCount : 0;
}

size_t CSizeClassPool::NewestChunkSize() const {
    Chunk* c = m_header ? m_header->chunks : nullptr;
    return c ? size_t(c->end - reinterpret_cast<char*>(c)) : 0;
}

size_t CSizeClassPool::HeldBytes() const {
    return m_header ? m_header->heldBytes : 0;
}
