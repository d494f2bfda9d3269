// CGridCtrl copy formats: the selection as comma-separated, tab-separated or fixed-width text,
// with or without names, built in a size pass and a write pass and put on the clipboard.
#include <algorithm>

#include "editctrl/CEditCtrl.h"
#include "grid/CGridCtrl.h"
#include "platform/base/wstr.h"
#include "platform/window/clipboard.h"
#include "platform/window/cursor.h"
#include "platform/window/msgbox.h"

namespace {

enum class FieldWriter { Quoted, Plain, QuotedWhenNeeded, Padded };

struct CopyShape {
    FieldWriter writer;
    WCHAR separator; // 0: none
    bool names;
    bool fixed;
};

CopyShape ShapeOf(int format, DWORD style) {
    FieldWriter tab =
        (style & GCS_COPYESCAPEQUOTE) ? FieldWriter::QuotedWhenNeeded : FieldWriter::Plain;
    switch (format) {
    case GRID_COPY_CSV:
        return {FieldWriter::Quoted, u',', false, false};
    case GRID_COPY_CSV_COLNAME:
        return {FieldWriter::Quoted, u',', true, false};
    case GRID_COPY_TAB_COLNAME:
        return {tab, u'\t', true, false};
    case GRID_COPY_FIXED:
        return {FieldWriter::Padded, 0, false, true};
    case GRID_COPY_FIXED_COLNAME:
        return {FieldWriter::Padded, 0, true, true};
    default:
        return {tab, u'\t', false, false};
    }
}

bool NeedsQuotes(const WCHAR* text) {
    if (text[0] == u'"')
        return true;
    for (const WCHAR* p = text; *p; p++)
        if (*p == u'\t' || *p == u'\n' || *p == u'\r')
            return true;
    return false;
}

WCHAR* WriteQuoted(WCHAR* out, const WCHAR* text) {
    *out++ = u'"';
    for (const WCHAR* p = text; *p; p++) {
        if (*p == u'"')
            *out++ = u'"';
        *out++ = *p;
    }
    *out++ = u'"';
    return out;
}

WCHAR* WriteField(WCHAR* out, FieldWriter writer, const WCHAR* text, int width) {
    if (!text)
        text = u"";
    switch (writer) {
    case FieldWriter::Quoted:
        return WriteQuoted(out, text);
    case FieldWriter::QuotedWhenNeeded:
        if (!*text)
            return out;
        if (NeedsQuotes(text))
            return WriteQuoted(out, text);
        [[fallthrough]];
    case FieldWriter::Plain:
        while (*text)
            *out++ = *text++;
        return out;
    case FieldWriter::Padded: {
        if (width <= 0)
            return out;
        int n = 0;
        while (n < width - 1 && text[n]) {
            out[n] = text[n];
            n++;
        }
        while (n < width)
            out[n++] = u' ';
        return out + width;
    }
    }
    return out;
}

// Units a field may take: its text, a doubled quote for each quote, two quotes and a separator.
long long FieldBound(const CopyShape& shape, const WCHAR* text, int width) {
    if (shape.fixed)
        return std::max(0, width);
    if (!text)
        text = u"";
    long long len = 0, quotes = 0;
    for (const WCHAR* p = text; *p; p++, len++)
        quotes += *p == u'"' ? 1 : 0;
    return shape.writer == FieldWriter::Plain ? len + 1 : len + quotes + 3;
}

} // namespace

BOOL CGridCtrl::CopyGridText(int format, int flags) {
    if (IsEditorShown()) { // the open editor copies its own selection
        m_editCtrl->Copy();
        return TRUE;
    }
    CGridData* m = m_model;
    int r1 = m->m_cursorRow, r2 = r1, c1 = m->m_cursorCol, c2 = c1;
    if (HasSelection()) {
        r1 = m->m_selRow1;
        r2 = m->m_selRow2;
        c1 = std::min(m->m_selCol1, m->m_selCol2);
        c2 = std::max(m->m_selCol1, m->m_selCol2);
    }
    long long cells = (long long)(r2 - r1 + 1) * (c2 - c1 + 1);
    if (cells > 100) {
        CWaitCursor wait;
        return CopyToClipboard(format, r1, r2, c1, c2, flags);
    }
    return CopyToClipboard(format, r1, r2, c1, c2, flags);
}

int CGridCtrl::CalcCopySize(int format, int r1, int r2, int c1, int c2, int) {
    CGridData* m = m_model;
    CopyShape shape = ShapeOf(format, m_style);
    bool swapped = (m_style & GCS_SWAPROWCOL) != 0;
    long long units = 0;
    if (shape.names && !swapped) {
        for (int c = c1; c <= c2; c++)
            units += FieldBound(shape, m->GetDispColName(c), m->GetColDataSize(c));
        units += 2;
    }
    for (int r = r1; r <= r2; r++) {
        if (shape.names && swapped)
            units += FieldBound(shape, m->GetRowHeaderText(r), m->GetRowHeaderWidth());
        for (int c = c1; c <= c2; c++)
            units += FieldBound(shape, shape.fixed ? nullptr : m->GetCopyText(r, c),
                                m->GetColDataSize(c));
        units += 2;
    }
    units += 1;
    if (units <= 1)
        units = 10;
    return int(std::min<long long>(units * 2, 0x7FFFFFFF));
}

void CGridCtrl::WriteCopyText(WCHAR* buffer, int format, int r1, int r2, int c1, int c2, int) {
    CGridData* m = m_model;
    CopyShape shape = ShapeOf(format, m_style);
    bool swapped = (m_style & GCS_SWAPROWCOL) != 0;
    WCHAR* out = buffer;
    auto endLine = [&out]() {
        *out++ = u'\r';
        *out++ = u'\n';
    };
    if (shape.names && !swapped) {
        for (int c = c1; c <= c2; c++) {
            if (c > c1 && shape.separator)
                *out++ = shape.separator;
            out = WriteField(out, shape.writer, m->GetDispColName(c), m->GetColDataSize(c));
        }
        endLine();
    }
    for (int r = r1; r <= r2; r++) {
        if (shape.names && swapped) {
            out = WriteField(out, shape.writer, m->GetRowHeaderText(r), m->GetRowHeaderWidth());
            if (shape.separator)
                *out++ = shape.separator;
        }
        for (int c = c1; c <= c2; c++) {
            if (c > c1 && shape.separator)
                *out++ = shape.separator;
            out = WriteField(out, shape.writer, m->GetCopyText(r, c), m->GetColDataSize(c));
        }
        endLine();
    }
    bool single = swapped ? c1 == c2 : r1 == r2;
    if (single && out - buffer >= 2)
        out -= 2;
    *out = 0;
}

BOOL CGridCtrl::CopyToClipboard(int format, int r1, int r2, int c1, int c2, int flags) {
    if (!m_model->HasCursor())
        return FALSE;
    // An open in-place editor would copy its own selection; none exists yet.
    int bytes = CalcCopySize(format, r1, r2, c1, c2, flags);
    HGLOBAL block = GlobalAlloc(GHND, SIZE_T(bytes));
    WCHAR* text = block ? static_cast<WCHAR*>(GlobalLock(block)) : nullptr;
    if (!text) {
        if (block)
            GlobalFree(block);
        AfxMessageBox(u"メモリ確保に失敗しました");
        return FALSE;
    }
    WriteCopyText(text, format, r1, r2, c1, c2, flags);
    GlobalUnlock(block);
    if (!OpenClipboard(m_hWnd)) {
        GlobalFree(block);
        AfxMessageBox(AFX_IDP_FAILED_TO_OPEN_CLIPBOARD);
        return FALSE;
    }
    BOOL done = FALSE;
    if (!EmptyClipboard()) {
        GlobalFree(block);
        AfxMessageBox(AFX_IDP_FAILED_TO_EMPTY_CLIPBOARD);
    } else if (!SetClipboardData(CF_UNICODETEXT, block)) {
        GlobalFree(block);
        AfxMessageBox(AFX_IDP_FAILED_TO_SET_CLIPBOARD);
    } else {
        done = TRUE;
    }
    CloseClipboard();
    return done;
}
