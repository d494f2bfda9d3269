// CLineAttrCache: the drawn-unit attributes of recently painted lines, kept until they change.
#pragma once

#include <cstdint>

#include "editctrl/LineAttr.h"

class CEditData;
struct CEditLine;

// Line i uses entry i modulo the entry count. An entry is valid for line i while it was built
// for line i's record at index i and the line's changed bit is clear.
class CLineAttrCache {
public:
    struct Entry {
        int32_t capacity = 0;            // attributes allocated
        LineAttr* attrs = nullptr;       // malloc
        const CEditLine* line = nullptr; // the record it was built for
        int32_t lineIndex = -1;          // -1 until the painting marks it built
        int32_t count = -1;              // attributes in use: the line's length with terminator
    };

    explicit CLineAttrCache(CEditData* owner) : m_owner(owner) {}
    ~CLineAttrCache();
    CLineAttrCache(const CLineAttrCache&) = delete;
    CLineAttrCache& operator=(const CLineAttrCache&) = delete;

    // The entry built for the line, or null (outside the text, or not valid for it).
    Entry* Find(int line);
    // The line's entry with count set and every attribute zeroed, line index -1 until the
    // caller marks it built; null when its attributes cannot be allocated.
    Entry* Prepare(int line);
    // Mark an entry built for a line (after the painting filled it).
    void MarkBuilt(Entry* entry, int line);
    void Invalidate();
    int EntryCount() const { return m_entryCount; }

private:
    CEditData* m_owner;
    Entry m_single; // the one entry of a cache of entry count 1
    Entry* m_entries = &m_single;
    int32_t m_entryCount = 1;
};
