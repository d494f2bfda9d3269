// CSizeClassPool: chunks, size classes, free lists and own blocks.
#include "textutil/CSizeClassPool.h"

#include <cstdint>
#include <cstdlib>

// Every field is pointer-sized, so each header keeps the payload behind it aligned for a
// pointer (chunks come from malloc).
struct CSizeClassPool::Header {
    Chunk* chunks; // newest chunk first; own blocks sit in this list too
    BlockHeader* free[kClassCount];
    size_t initialChunkSize;
    size_t nextChunkSize;
    size_t largestChunkSize;
    size_t largestClassRequest;
};

struct CSizeClassPool::Chunk {
    Header* pool;
    Chunk* next;
    char* firstFree; // equals end for an own block
    char* end;
};

struct CSizeClassPool::BlockHeader {
    // The owning pool while the block is handed out; the next free block while it is free.
    union {
        Header* pool;
        BlockHeader* nextFree;
    };
    size_t size;
};

namespace {

size_t RoundUp(size_t n, size_t to) {
    return (n + to - 1) / to * to;
}

} // namespace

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
    for (Chunk* c = m_header->chunks; c;) {
        Chunk* next = c->next;
        std::free(c);
        c = next;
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
        m_header->free[c] = b->nextFree;
        b->pool = m_header;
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
    block->pool = m_header;
    block->size = size;
    // Behind the current chunk, which keeps serving carved blocks.
    Chunk*& head = m_header->chunks;
    if (head) {
        chunk->next = head->next;
        head->next = chunk;
    } else {
        chunk->next = nullptr;
        head = chunk;
    }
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
    block->pool = m_header;
    block->size = size;
    chunk->firstFree += kBlockHeaderSize + size;
    return block + 1;
}

// Cuts what is left of a chunk into free blocks, largest fitting class first, so nothing but
// a tail smaller than the smallest block is lost. An own block has nothing left.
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
        block->size = ClassSize(c);
        block->nextFree = m_header->free[c];
        m_header->free[c] = block;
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
    chunk->next = m_header->chunks;
    chunk->firstFree = reinterpret_cast<char*>(chunk + 1);
    chunk->end = reinterpret_cast<char*>(chunk) + size;
    m_header->chunks = chunk;
    return chunk;
}

void CSizeClassPool::Free(void* p) {
    if (!p)
        return;
    BlockHeader* block = static_cast<BlockHeader*>(p) - 1;
    Header* pool = block->pool;
    if (block->size > pool->largestClassRequest) {
        // An own block: find its list entry, unlink it and give it back.
        for (Chunk** link = &pool->chunks; *link; link = &(*link)->next) {
            Chunk* chunk = *link;
            if (chunk->firstFree == chunk->end &&
                reinterpret_cast<BlockHeader*>(chunk + 1) == block) {
                *link = chunk->next;
                std::free(chunk);
                return;
            }
        }
        return;
    }
    int c = SizeClass(block->size);
    block->nextFree = pool->free[c];
    pool->free[c] = block;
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
    size_t n = 0;
    for (Chunk* c = m_header ? m_header->chunks : nullptr; c; c = c->next)
        ++n;
    return n;
}

size_t CSizeClassPool::NewestChunkSize() const {
    Chunk* c = m_header ? m_header->chunks : nullptr;
    return c ? size_t(c->end - reinterpret_cast<char*>(c)) : 0;
}
