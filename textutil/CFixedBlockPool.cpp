// CFixedBlockPool: chunks threaded into a free list of equal blocks.
#include "textutil/CFixedBlockPool.h"

#include <cstdint>
#include <cstdlib>

CFixedBlockPool::CFixedBlockPool(size_t blockSize, int blocksPerChunk)
    : m_blockSize((blockSize < sizeof(void*) ? sizeof(void*) : blockSize + sizeof(void*) - 1) /
                  sizeof(void*) * sizeof(void*)),
      m_blocksPerChunk(blocksPerChunk > 0 ? blocksPerChunk : 1) {}

CFixedBlockPool::~CFixedBlockPool() {
    while (ChunkNode* node = m_chunks) {
        m_chunks = node->next;
        std::free(node->memory);
        std::free(node);
    }
    m_free = nullptr;
}

int CFixedBlockPool::Grow() {
    if (m_blockSize > SIZE_MAX / size_t(m_blocksPerChunk))
        return 1;
    auto* node = static_cast<ChunkNode*>(std::malloc(sizeof(ChunkNode)));
    char* memory = node ? static_cast<char*>(std::malloc(m_blockSize * m_blocksPerChunk)) : nullptr;
    if (!memory) {
        std::free(node);
        return 1;
    }
    node->memory = memory;
    node->next = m_chunks;
    m_chunks = node;
    // Blocks linked in address order; the last one leads to what was free before (nothing
    // when Alloc grows the pool).
    for (int i = 0; i < m_blocksPerChunk; ++i) {
        char* block = memory + m_blockSize * i;
        *reinterpret_cast<void**>(block) = i + 1 < m_blocksPerChunk ? block + m_blockSize : m_free;
    }
    m_free = memory;
    return 0;
}

void* CFixedBlockPool::Alloc() {
    if (!m_free && Grow() != 0)
        return nullptr;
    void* block = m_free;
    m_free = *static_cast<void**>(block);
    return block;
}

void CFixedBlockPool::Free(void* block) {
    if (!block)
        return;
    *static_cast<void**>(block) = m_free;
    m_free = block;
}

size_t CFixedBlockPool::ChunkCount() const {
    size_t n = 0;
    for (ChunkNode* node = m_chunks; node; node = node->next)
        ++n;
    return n;
}
