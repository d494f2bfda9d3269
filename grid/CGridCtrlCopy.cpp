// CGridCtrl copy formats: the selection as comma-separated, tab-separated or fixed-width text,
// with or without names, built by one routine that the size pass runs counting and the write
// pass runs writing, and put on the clipboard.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "editctrl/CEditCtrl.h"
#include "grid/CGridCtrl.h"
#include "grid/GridProgress.h"
#include "platform/base/wstr.h"
#include "platform/window/clipboard.h"
#include "platform/window/cursor.h"
#include "platform/window/msgbox.h"
#include "textutil/CharWidth.h"

namespace {

enum class FieldWriter { Quoted, QuotedWhenNeeded, Padded };

struct CopyShape {
    FieldWriter writer;
    WCHAR separator; // 0: none
    bool names;
    bool fixed;
};

// A tab-separated field that holds a tab or a line break, or begins with a double quote, is
// always quoted, as spreadsheets write it, so that a paste reads back every cell as it was;
// the quoting option quotes every field.
CopyShape ShapeOf(int format, DWORD style) {
    FieldWriter tab =
        (style & GCS_COPYESCAPEQUOTE) ? FieldWriter::Quoted : FieldWriter::QuotedWhenNeeded;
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

// Display columns of one character in a fixed-pitch Japanese font: one for ASCII, Latin-1 and
// the half-width forms (katakana among them), two for every other character.
size_t CharColumns(char32_t c) {
    if (c < 0x100 || (c >= 0xFF61 && c <= 0xFFDC) || (c >= 0xFFE8 && c <= 0xFFEE))
        return 1;
    return 2;
}

size_t TextColumns(const WCHAR* text) {
    size_t columns = 0;
    for (const WCHAR* p = text ? text : u""; *p; p += CodePointUnits(p))
        columns += CharColumns(GetCodePoint(p));
    return columns;
}

// Writes units into a buffer or, without one, only counts them: the size pass and the write
// pass run the same code, so the size can never fall short of what is written.
class CopyOut {
public:
    explicit CopyOut(WCHAR* buffer) : m_buffer(buffer) {}
    void Put(WCHAR c) {
        if (m_buffer)
            m_buffer[m_units] = c;
        m_units++;
    }
    void Put(const WCHAR* text) {
        for (const WCHAR* p = text; *p; p++)
            Put(*p);
    }
    void Blanks(size_t n) {
        for (; n > 0; n--)
            Put(u' ');
    }
    size_t Units() const { return m_units; }

private:
    WCHAR* m_buffer;
    size_t m_units = 0;
};

void PutQuoted(CopyOut& out, const WCHAR* text) {
    out.Put(u'"');
    for (const WCHAR* p = text; *p; p++) {
        if (*p == u'"')
            out.Put(u'"');
        out.Put(*p);
    }
    out.Put(u'"');
}

// One field; a padded field is its whole text and blanks up to width display columns.
void PutField(CopyOut& out, FieldWriter writer, const WCHAR* text, size_t width) {
    if (!text)
        text = u"";
    switch (writer) {
    case FieldWriter::Quoted:
        PutQuoted(out, text);
        return;
    case FieldWriter::QuotedWhenNeeded:
        if (NeedsQuotes(text))
            PutQuoted(out, text);
        else
            out.Put(text);
        return;
    case FieldWriter::Padded: {
        size_t columns = TextColumns(text);
        out.Put(text);
        out.Blanks(width > columns ? width - columns : 0);
        return;
    }
    }
}

// The copied text of a rectangle of one model. In the fixed formats a field is as wide as
// the widest text of its column within the copy (the name line and row headers included)
// plus one blank, so that no text is cut and fields never run together.
class CopyLayout {
public:
    // With progress, every cell of each pass is counted there, and a stop ends the pass.
    CopyLayout(CGridData* model, int format, DWORD style, int r1, int r2, int c1, int c2,
               CGridProgressScope* progress = nullptr)
        : m(model), m_shape(ShapeOf(format, style)), m_swapped((style & GCS_SWAPROWCOL) != 0),
          m_r1(r1), m_r2(r2), m_c1(c1), m_c2(c2), m_progress(progress) {
        if (m_shape.fixed)
            MeasureFixedWidths();
    }
    // Writes (or with no buffer counts) the text without its terminator; a count that
    // passes cap stops there, and the result is then above cap.
    size_t Emit(WCHAR* buffer, size_t cap) const;

private:
    void MeasureFixedWidths();
    size_t Width(int col) const { return m_shape.fixed ? m_widths[size_t(col - m_c1)] : 0; }
    void PutSeparator(CopyOut& out, int col) const {
        if (col > m_c1 && m_shape.separator)
            out.Put(m_shape.separator);
    }

    // Counts one cell of a pass; false once the user stopped the copy.
    bool Go() const { return !m_progress || m_progress->Go(++m_cellsDone); }

    CGridData* m;
    CopyShape m_shape;
    bool m_swapped;
    int m_r1, m_r2, m_c1, m_c2;
    CGridProgressScope* m_progress;
    mutable long long m_cellsDone = 0;
    std::vector<size_t> m_widths; // per column of the rectangle, fixed formats only
    size_t m_headerWidth = 0;
};

void CopyLayout::MeasureFixedWidths() {
    m_widths.assign(size_t(m_c2 - m_c1 + 1), 0);
    for (int c = m_c1; c <= m_c2; c++) {
        size_t& w = m_widths[size_t(c - m_c1)];
        if (m_shape.names && !m_swapped)
            w = TextColumns(m->GetDispColName(c));
        for (int r = m_r1; r <= m_r2 && Go(); r++)
            w = std::max(w, TextColumns(m->GetCopyText(r, c)));
        w++;
    }
    if (m_shape.names && m_swapped) {
        for (int r = m_r1; r <= m_r2; r++)
            m_headerWidth = std::max(m_headerWidth, TextColumns(m->GetRowHeaderText(r)));
        m_headerWidth++;
    }
}

size_t CopyLayout::Emit(WCHAR* buffer, size_t cap) const {
    CopyOut out(buffer);
    if (m_shape.names && !m_swapped) {
        for (int c = m_c1; c <= m_c2; c++) {
            PutSeparator(out, c);
            PutField(out, m_shape.writer, m->GetDispColName(c), Width(c));
        }
        out.Put(u"\r\n");
    }
    // One copied row (one column of the transposed layout) has no line break at its end,
    // unless its last line of several is empty: a paste reads a text that ends with a line
    // break as ending there, and the empty last field would not be pasted. Both passes run
    // this, so the text never passes the size that the counting pass gives.
    const bool single = m_swapped ? m_c1 == m_c2 : m_r1 == m_r2;
    for (int r = m_r1; r <= m_r2; r++) {
        const size_t lineStart = out.Units();
        if (m_shape.names && m_swapped) {
            PutField(out, m_shape.writer, m->GetRowHeaderText(r), m_headerWidth);
            if (m_shape.separator)
                out.Put(m_shape.separator);
        }
        for (int c = m_c1; c <= m_c2; c++) {
            PutSeparator(out, c);
            PutField(out, m_shape.writer, m->GetCopyText(r, c), Width(c));
            if (out.Units() > cap || !Go())
                return out.Units();
        }
        if (!single || r < m_r2 || (r > m_r1 && out.Units() == lineStart))
            out.Put(u"\r\n");
    }
    return out.Units();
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

size_t CGridCtrl::CalcCopySize(int format, int r1, int r2, int c1, int c2, int) {
    CopyLayout layout(m_model, format, m_style, r1, r2, c1, c2);
    // Counting stops once the text cannot go on the clipboard anyway.
    size_t units = layout.Emit(nullptr, EDIT_CLIPBOARD_MAX_BYTES / 2) + 1;
    return std::max<size_t>(units, 10) * 2;
}

void CGridCtrl::WriteCopyText(WCHAR* buffer, int format, int r1, int r2, int c1, int c2, int) {
    CopyLayout layout(m_model, format, m_style, r1, r2, c1, c2);
    buffer[layout.Emit(buffer, SIZE_MAX)] = 0;
}

// The passes over the cells (measuring fixed widths, counting, writing) run under the progress
// object when there is one; a stop leaves the clipboard as it was.
BOOL CGridCtrl::CopyToClipboard(int format, int r1, int r2, int c1, int c2, int) {
    if (!m_model->HasCursor())
        return FALSE;
    // An open in-place editor would copy its own selection; none exists yet.
    const long long cells = (long long)(std::abs(r2 - r1) + 1) * (std::abs(c2 - c1) + 1);
    const bool fixed = ShapeOf(format, m_style).fixed;
    CGridProgressScope progress(m_progress, u"コピーしています...", cells * (fixed ? 3 : 2));
    CopyLayout layout(m_model, format, m_style, r1, r2, c1, c2, &progress);
    // Counting stops once the text cannot go on the clipboard anyway.
    size_t units = layout.Emit(nullptr, EDIT_CLIPBOARD_MAX_BYTES / 2) + 1;
    if (progress.Stopped())
        return FALSE;
    size_t bytes = std::max<size_t>(units, 10) * 2;
    if (bytes > EDIT_CLIPBOARD_MAX_BYTES)
        progress.Close();
    if (bytes > EDIT_CLIPBOARD_MAX_BYTES) {
        AfxMessageBox(EDIT_CLIPBOARD_TOO_LARGE_TEXT);
        return FALSE;
    }
    HGLOBAL block = GlobalAlloc(GHND, SIZE_T(bytes));
    WCHAR* text = block ? static_cast<WCHAR*>(GlobalLock(block)) : nullptr;
    if (!text) {
        if (block)
            GlobalFree(block);
        progress.Close();
        AfxMessageBox(u"メモリ確保に失敗しました");
        return FALSE;
    }
    text[layout.Emit(text, SIZE_MAX)] = 0;
    GlobalUnlock(block);
    progress.Close();
    if (progress.Stopped()) {
        GlobalFree(block);
        return FALSE;
    }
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
