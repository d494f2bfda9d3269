// CGridData: pasting tab-separated text and filling a range, through the virtual cell operations.
#include "grid/CGridData.h"

#include <algorithm>
#include <climits>
#include <new>
#include <vector>

#include "grid/GridProgress.h"
#include "platform/base/wstr.h"
#include "textutil/CharWidth.h"

namespace {
const size_t kFirstFieldCapacity = 4096; // UTF-16 units; the buffer grows to a longer field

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
            differs = IsCellEditable(r, c) &&
                      (IsCellUnfilled(r, c) ||
                       (len == 0 ? !IsCellTextEmpty(r, c) : !SameText(GetCellText(r, c), text, len)));
    if (!differs)
        return 0;
    BeginUndoGroup();
    SetFillText(text, len);
    for (int r = first.y; r <= second.y; r++)
        for (int c = c1; c <= c2; c++)
            if (IsCellEditable(r, c))
                SetCellText(r, c, text, len);
    SetFillText(nullptr, 0);
    EndUndoGroup();
    return 0;
}

namespace {
// The end of the line that starts at p: the line break after its last field (the line feed
// of a CR LF) or the terminator. A field in quotes may hold tabs and line breaks.
const WCHAR* LineEnd(const WCHAR* p) {
    for (;;) {
        p = ReadTsvField(p, nullptr, 0);
        if (*p != u'\t')
            return p;
        p++;
    }
}

// Whether a line feed ends a line of the text (one inside a quoted field belongs to the field).
bool HoldsLineFeed(const WCHAR* p) {
    for (;; p++) {
        p = LineEnd(p);
        if (*p != u'\r')
            return *p == u'\n';
    }
}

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

int CGridData::PasteTsv(const WCHAR* text, bool widen, CGridProgress* progress) {
    m_pasteMessage.Empty();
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
        repeat = r2 > r1 && !HoldsLineFeed(text);
    }
    return PasteFields(text, r1, std::min(r2, rows - 1), c1, c2, repeat, progress);
}

namespace {
// Lines from p to the end of the text that hold anything (a field in quotes may hold line
// breaks).
int CountLines(const WCHAR* p) {
    int lines = 0;
    while (*p) {
        if (*p != u'\r' && *p != u'\n')
            lines++;
        p = LineEnd(p);
        if (*p)
            p++;
    }
    return lines;
}
} // namespace

// "<count><what>\n最初の<item>: <row>行目, カラム"<name>"\n<reason>", the first refused cell
// named as the user sees it.
CString CGridData::DescribeRefusals(const PasteLosses& loss, const WCHAR* what, const WCHAR* item) {
    int shownRow = 0;
    CString colName;
    GetCellPlace(loss.firstRow, loss.firstCol, shownRow, colName);
    CString text;
    text.Format(u"%d%s\n最初の%s: %d行目, カラム\"%s\"\n%s", loss.refused, what, item, shownRow,
                colName.GetString(), loss.firstReason.GetString());
    return text;
}

void CGridData::ReportPasteLosses(const PasteLosses& loss) {
    m_pasteMessage.Empty();
    if (loss.refused > 0)
        m_pasteMessage =
            DescribeRefusals(loss, u"個のフィールドを貼り付けられませんでした。", u"フィールド");
    if (loss.linesBeyond > 0 || loss.fieldsBeyond > 0) {
        if (!m_pasteMessage.IsEmpty())
            m_pasteMessage += u"\n";
        m_pasteMessage += u"貼り付け範囲を超えた";
        if (loss.linesBeyond > 0)
            m_pasteMessage.AppendFormat(u"%d行", loss.linesBeyond);
        if (loss.linesBeyond > 0 && loss.fieldsBeyond > 0)
            m_pasteMessage += u"と";
        if (loss.fieldsBeyond > 0)
            m_pasteMessage.AppendFormat(u"%d個のフィールド", loss.fieldsBeyond);
        m_pasteMessage += u"は貼り付けられませんでした。";
    }
}

// Sets one pasted field; a field the cell does not take (the model refuses it, or the cell
// cannot be edited and holds another text) is counted, the first one with its reason.
void CGridData::PasteOneField(int row, int col, const WCHAR* field, PasteLosses& loss) {
    bool editable = IsCellEditable(row, col) != 0;
    if (editable ? SetCellText(row, col, field, -1) == 0
                 : SameText(GetCellText(row, col), field, int(wcslen(field))))
        return;
    LoseField(row, col, editable ? GetErrorMessage() : CString(u"このセルは編集できません。"),
              loss);
}

void CGridData::LoseField(int row, int col, const CString& reason, PasteLosses& loss) {
    if (loss.refused++ == 0) {
        loss.firstRow = row;
        loss.firstCol = col;
        loss.firstReason = reason;
        if (loss.firstReason.IsEmpty())
            loss.firstReason = u"この値はセルに設定できません。";
    }
}

// Pastes the text's fields into rows r1..r2 and columns c1..c2, in one undo group; in repeat
// mode the text starts again on every row. Fields beyond c2 and lines beyond r2 find no cell:
// they are counted for the paste message with the refused ones. 1 when anything was not
// pasted, else 0. Under a progress object the rows are its steps, and a stop takes back every
// field set (0, no message).
int CGridData::PasteFields(const WCHAR* text, int r1, int r2, int c1, int c2, bool repeat,
                           CGridProgress* progress) {
    m_pasteMessage.Empty();
    std::vector<WCHAR> field;
    try {
        field.resize(kFirstFieldCapacity);
    } catch (const std::bad_alloc&) {
        m_pasteMessage = u"メモリが確保できません";
        return 1;
    }
    PasteLosses loss;
    CGridProgressScope scope(progress, u"貼り付けています...", (long long)r2 - r1 + 1);
    if (progress)
        BeginStoppableGroup();
    else
        BeginUndoGroup();
    const WCHAR* p = text;
    int row = r1, col = c1;
    while (row <= r2) {
        if (!scope.Go(row - r1))
            break;
        // A field is read whole (the cell's own limit decides whether it is taken): the
        // buffer first grows to the field's units in the text.
        size_t units = size_t(ReadTsvField(p, nullptr, 0) - p) + 1;
        bool room = units <= field.size();
        if (!room && units <= size_t(INT_MAX)) {
            try {
                field.resize(units);
                room = true;
            } catch (const std::bad_alloc&) {
            }
        }
        p = ReadTsvField(p, field.data(), room ? int(units) : 1);
        if (!room && col <= c2)
            LoseField(row, col, CString(u"メモリが確保できません"), loss);
        else if (col <= c2)
            PasteOneField(row, col, field.data(), loss);
        else if (field[0] || !room)
            loss.fieldsBeyond++;
        if (*p == u'\t') {
            p++;
            col++;
            continue;
        }
        // A quoted field ends at a separator or a line end; so does a plain one.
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
    if (scope.Stopped()) {
        DiscardUndoGroup();
        return 0;
    }
    scope.Close();
    EndUndoGroup();
    if (!repeat)
        loss.linesBeyond = CountLines(p);
    ReportPasteLosses(loss);
    return m_pasteMessage.IsEmpty() ? 0 : 1;
}
