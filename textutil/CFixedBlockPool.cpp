// CFixedBlockPool: chunks threaded into a free list of equal blocks.
#include "textutil/CFixedBlockPool.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace {
// Chunks without a block out that the pool keeps before it sweeps (see CSizeClassPool).
constexpr size_t kKeptEmptyChunks = 1;
} // namespace

CFixedBlockPool::CFixedBlockPool(size_t blockSize, int blocksPerChunk)
    : m_blockSize((blockSize < sizeof(void*) ? sizeof(void*) : blockSize + sizeof(void*) - 1) /
                  sizeof(void*) * sizeof(void*)),
      m_blocksPerChunk(blocksPerChunk > 0 ? blocksPerChunk : 1) {}

CFixedBlockPool::~CFixedBlockPool() {
    for (const Chunk& c : m_chunks)
        std::free(c.memory);
    m_chunks.clear();
    m_free = nullptr;
}

int CFixedBlockPool::Grow() {
    if (m_blockSize > SIZE_MAX / size_t(m_blocksPerChunk))
        return 1;
    try { // room for the new chunk's entry first, so that a failure links nothing
        if (m_chunks.size() == m_chunks.capacity())
            m_chunks.reserve(m_chunks.capacity() < 16 ? 16 : 2 * m_chunks.capacity());
    } catch (const std::bad_alloc&) {
        return 1;
    }
    char* memory = static_cast<char*>(std::malloc(m_blockSize * m_blocksPerChunk));
    if (!memory)
        return 1;
    auto at = std::upper_bound(m_chunks.begin(), m_chunks.end(), memory,
                               [](const char* m, const Chunk& c) { return m < c.memory; });
    m_chunks.insert(at, Chunk{memory, 0});
    // Blocks linked in address order; the last one leads to what was free before (nothing
    // when Alloc grows the pool).
    for (int i = 0; i < m_blocksPerChunk; ++i) {
        char* block = memory + m_blockSize * i;
        *reinterpret_cast<void**>(block) = i + 1 < m_blocksPerChunk ? block + m_blockSize : m_free;
    }
    m_free = memory;
    m_freeBlocks += size_t(m_blocksPerChunk);
    ++m_emptyChunks;
    return 0;
}

CFixedBlockPool::Chunk& CFixedBlockPool::ChunkOf(const void* block) {
    auto at = std::upper_bound(m_chunks.begin(), m_chunks.end(), static_cast<const char*>(block),
                               [](const char* b, const Chunk& c) { return b < c.memory; });
    return *(at - 1);
}

void* CFixedBlockPool::Alloc() {
    if (!m_free && Grow() != 0)
        return nullptr;
    void* block = m_free;
    m_free = *static_cast<void**>(block);
    --m_freeBlocks;
    if (ChunkOf(block).used++ == 0)
        --m_emptyChunks;
    return block;
}

void CFixedBlockPool::Free(void* block) {
    if (!block)
        return;
    *static_cast<void**>(block) = m_free;
    m_free = block;
    ++m_freeBlocks;
    if (--ChunkOf(block).used != 0)
        return;
    ++m_emptyChunks;
    // The sweep walks the free list and the chunks: it runs only when it releases at least
    // half of the one and an eighth of the other.
    if (m_emptyChunks > kKeptEmptyChunks &&
        m_emptyChunks * size_t(m_blocksPerChunk) * 2 >= m_freeBlocks &&
        m_emptyChunks * 8 >= m_chunks.size())
        ReleaseEmptyChunks();
}

// Takes the blocks of the chunks with nothing out off the free list and gives those chunks
// back.
void CFixedBlockPool::ReleaseEmptyChunks() {
    for (void** link = &m_free; *link;) {
        if (ChunkOf(*link).used == 0) {
            *link = *static_cast<void**>(*link);
            --m_freeBlocks;
        } else {
            link = static_cast<void**>(*link);
        }
    }
    auto kept = std::remove_if(m_chunks.begin(), m_chunks.end(), [](const Chunk& c) {
        if (c.used != 0)
            return false;
        std::free(c.memory);
        return true;
    });
    m_chunks.erase(kept, m_chunks.end());
    m_emptyChunks = 0;
}
