// CGridData: pasting tab-separated text and filling a range, through the virtual cell operations.
#include "grid/CGridData.h"

#include <algorithm>
#include <new>
#include <vector>

#include "platform/base/wstr.h"
#include "textutil/CharWidth.h"

namespace {
const int kFieldCapacity = 2097152; // UTF-16 units of one pasted field, terminator included

bool SameText(const WCHAR* cell, const WCHAR* text, int len) {
    if (!cell)
        cell = u"";
    return int(wcsnlen(cell, size_t(len) + 1)) == len && wcsncmp(cell, text, size_t(len)) == 0;
}
} // namespace

int CGridData::FillRangeCells(POINT first, POINT second, const WCHAR* text, int len) {
    if (!text)
        text = u"";
    if (len < 0)
        len = int(wcslen(text));
    const int c1 = std::min(first.x, second.x), c2 = std::max(first.x, second.x);
    bool differs = false;
    for (int r = first.y; r <= second.y && !differs; r++)
        for (int c = c1; c <= c2 && !differs; c++)
            differs = IsCellEditable(r, c) && !SameText(GetCellText(r, c), text, len);
    if (!differs)
        return 0;
    BeginUndoGroup();
    for (int r = first.y; r <= second.y; r++)
        for (int c = c1; c <= c2; c++)
            if (IsCellEditable(r, c))
                SetCellText(r, c, text, len);
    EndUndoGroup();
    return 0;
}

namespace {
// Fields in the text's first line.
int FirstLineFields(const WCHAR* text) {
    int fields = 1;
    for (const WCHAR* p = text; *p && *p != u'\r' && *p != u'\n';) {
        p = ReadTsvField(p, nullptr, 0);
        if (*p != u'\t')
            break;
        p++;
        fields++;
    }
    return fields;
}
} // namespace

int CGridData::PasteTsv(const WCHAR* text, bool widen) {
    if (!text)
        return 0;
    const int rows = GetRowCount(), cols = GetColCount();
    if (rows <= 0 || cols <= 0 || m_cursorRow < 0 || m_cursorCol < 0)
        return 0;
    int r1 = m_cursorRow, r2 = rows - 1, c1 = m_cursorCol, c2 = cols - 1;
    bool repeat = false;
    if (HasRangeSelection()) {
        r1 = std::min(m_selRow1, m_selRow2);
        r2 = std::max(m_selRow1, m_selRow2);
        c1 = std::min(m_selCol1, m_selCol2);
        c2 = std::max(m_selCol1, m_selCol2);
        int fields = widen ? FirstLineFields(text) : 0;
        if (fields > c2 - c1 + 1) {
            c2 = std::min(cols - 1, c1 + fields - 1);
            (m_selCol1 > m_selCol2 ? m_selCol1 : m_selCol2) = c2;
        }
        repeat = r2 > r1 && !wcschr(text, u'\n');
    }
    return PasteFields(text, r1, std::min(r2, rows - 1), c1, c2, repeat);
}

// Pastes the text's fields into rows r1..r2 and columns c1..c2 (fields beyond c2 dropped), in
// one undo group; in repeat mode the text starts again on every row.
int CGridData::PasteFields(const WCHAR* text, int r1, int r2, int c1, int c2, bool repeat) {
    std::vector<WCHAR> field;
    try {
        field.resize(kFieldCapacity);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    BeginUndoGroup();
    const WCHAR* p = text;
    int row = r1, col = c1;
    while (row <= r2) {
        p = ReadTsvField(p, field.data(), kFieldCapacity);
        if (col <= c2 && IsCellEditable(row, col))
            SetCellText(row, col, field.data(), -1);
        if (*p == u'\t') {
            p++;
            col++;
            continue;
        }
        // Anything after a closing quote up to the next separator is dropped.
        while (*p && *p != u'\t' && *p != u'\r' && *p != u'\n')
            p++;
        if (*p == u'\t') {
            p++;
            col++;
            continue;
        }
        if (p[0] == u'\r' && p[1] == u'\n')
            p++;
        if (*p)
            p++; // the line break
        row++;
        col = c1;
        if (*p == 0) {
            if (!repeat)
                break;
            p = text;
        }
    }
    EndUndoGroup();
    return 0;
}
