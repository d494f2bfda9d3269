// CLineAttrCache: lookup, preparation and invalidation of cached line attributes.
#include "editctrl/CLineAttrCache.h"

#include <cstdlib>
#include <cstring>

#include "editctrl/CEditData.h"
#include "editctrl/CEditLine.h"

// Keeps attribute arrays for lines so that they need not be built at each painting. A caller tries
// Find; on null it calls Prepare, fills the entry and then calls MarkBuilt, which makes Find
// accept it. A later text change sets the line's changed bit and so makes the entry invalid
// without any call here.
CLineAttrCache::~CLineAttrCache() {
    for (int i = 0; i < m_entryCount; i++)
        std::free(m_entries[i].attrs);
    if (m_entries != &m_single)
        delete[] m_entries;
}

CLineAttrCache::Entry* CLineAttrCache::Find(int line) {
    if (line < 0 || line >= m_owner->GetLineCount())
        return nullptr;
    Entry* e = &m_entries[line % m_entryCount];
    const CEditLine* rec = m_owner->GetLine(line);
    // The record alone is not enough: lines inserted above keep the record but change its index.
    if (e->line != rec || e->lineIndex != line || (rec->m_flags & LINE_FLAG_CHANGED))
        return nullptr;
    return e;
}

CLineAttrCache::Entry* CLineAttrCache::Prepare(int line) {
    int index = line < 0 ? 0 : line % m_entryCount;
    Entry* e = &m_entries[index];
    bool inText = line >= 0 && line < m_owner->GetLineCount();
    int count = inText ? m_owner->GetLine(line)->m_length : 1;
    if (count >= e->capacity) {
        // Rounds up to a multiple of 1024 that exceeds count: 100 gives 1024, 1023 gives 2048.
        int capacity = ((count + 1) / 1024 + 1) * 1024;
        auto* attrs =
            static_cast<LineAttr*>(std::realloc(e->attrs, size_t(capacity) * sizeof(LineAttr)));
        if (!attrs)
            return nullptr;
        e->attrs = attrs;
        e->capacity = capacity;
    }
    std::memset(e->attrs, 0, size_t(count) * sizeof(LineAttr));
    e->count = count;
    e->line = inText ? m_owner->GetLine(line) : nullptr;
    e->lineIndex = -1;
    return e;
}

void CLineAttrCache::MarkBuilt(Entry* entry, int line) {
    if (!entry || line < 0 || line >= m_owner->GetLineCount())
        return;
    CEditLine* rec = m_owner->GetLine(line);
    // Refuses an entry that has since been prepared for another line.
    if (entry->line != rec)
        return;
    entry->lineIndex = line;
    rec->m_flags &= ~LINE_FLAG_CHANGED;
}

// The arrays stay allocated for the next Prepare.
void CLineAttrCache::Invalidate() {
    for (int i = 0; i < m_entryCount; i++) {
        m_entries[i].line = nullptr;
        m_entries[i].lineIndex = -1;
        m_entries[i].count = -1;
    }
}
