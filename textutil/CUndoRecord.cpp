// CUndoRecord: initialisation and the growing text buffer.
#include "textutil/CUndoRecord.h"

#include <climits>
#include <cstring>

#include "textutil/GlobalPools.h"

// Turns a raw pool block into an empty undo record and manages its text, which AppendText grows
// through ReserveText and FreeText hands back. Init overwrites the text pointer without releasing
// it, so it must run first, on a newly taken block.
void CUndoRecord::Init(int step, int kind) {
    m_step = step;
    m_kind = kind;
    m_value1 = 0;
    m_value2 = 0;
    m_textLen = 0;
    m_textCap = 0;
    m_text = nullptr;
    m_valuePtr = nullptr;
    m_next = nullptr;
    m_prev = nullptr;
}

int CUndoRecord::ReserveText(unsigned bytes) {
    unsigned size = bytes ? bytes : 32;
    auto* buffer = static_cast<WCHAR*>(g_undoTextPool.Alloc(size));
    if (!buffer)
        return 1;
    // The old block is released only after its bytes are copied, so a failed allocation above
    // leaves the record intact.
    if (m_text) {
        std::memcpy(buffer, m_text, m_textCap < size ? m_textCap : size);
        CSizeClassPool::Free(m_text);
        // A shrunk buffer keeps only the units that fit.
        if (unsigned(m_textLen) * 2 > size)
            m_textLen = int(size / 2);
    }
    m_text = buffer;
    m_textCap = size;
    return 0;
}

int CUndoRecord::AppendText(const WCHAR* text, int count) {
    if (count < 0) {
        count = 0;
        while (text[count])
            ++count;
    }
    if (count == 0)
        return 0;
    unsigned long long needed = 2ull * (unsigned(m_textLen) + unsigned(count));
    // Equality also grows, keeping room for one more unit: 32 units in an empty record need 64
    // bytes, so 64 doubles to 128.
    if (needed >= m_textCap) {
        unsigned long long cap = m_textCap ? m_textCap : 64;
        while (cap <= needed)
            cap *= 2;
        // Doubling in 64 bits cannot wrap before this check.
        if (cap > UINT_MAX || ReserveText(unsigned(cap)) != 0)
            return 1;
    }
    std::memcpy(m_text + m_textLen, text, size_t(count) * sizeof(WCHAR));
    m_textLen += count;
    return 0;
}

void CUndoRecord::FreeText() {
    CSizeClassPool::Free(m_text);
    m_text = nullptr;
    // Zero capacity makes the next append allocate afresh; m_textLen is not reset here.
    m_textCap = 0;
}
