// CEditCtrl: Copy, Cut, Paste, inserting outside text, and drag and drop of the selection.
#include "editctrl/CEditCtrl.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "editctrl/EditMeasure.h"
#include "platform/base/textconv.h"
#include "platform/window/clipboard.h"
#include "platform/window/input.h"
#include "platform/window/msgbox.h"
#include "textutil/CUndoGroup.h"

namespace {

// These words are the whole content of the box flag format: MakeFlagBlock writes one of them and
// ReadBoxFlag compares against kTrue.
const WCHAR kTrue[] = u"TRUE";
const WCHAR kFalse[] = u"FALSE";

// Multibyte clipboard text (code page 932) as UTF-16.
CString FromMultibyte(HGLOBAL block) {
    const char* bytes = static_cast<const char*>(GlobalLock(block));
    if (!bytes)
        return CString();
    size_t size = GlobalSize(block);
    // The block may lack a terminator, so the search for one stops at the block's size.
    int n = int(strnlen(bytes, size));
    CString out;
    // The first call only counts UTF-16 units and the second fills a buffer of that size. A count
    // of 0, from empty text or a failed conversion, leaves the result empty.
    int units = MultiByteToWideChar(CP_SJIS, 0, bytes, n, nullptr, 0);
    if (units > 0) {
        std::u16string text(size_t(units), u'\0');
        MultiByteToWideChar(CP_SJIS, 0, bytes, n, text.data(), units);
        out = CString(std::move(text));
    }
    GlobalUnlock(block);
    return out;
}

} // namespace

// ---- blocks ----------------------------------------------------------------------------

size_t CEditCtrl::TextBlockSize(EditPos start, EditPos end, BOOL box) {
    // For a box, start and end are ignored and the size comes from the box held in m_data.
    return box ? m_data->GetBoxTextSize() : m_data->GetRangeSize(start, end);
}

// Returns a movable global block owned by the caller, or null when the text is over the limit or
// memory runs out. StartDrag has no size check of its own and simply offers no text on null.
HGLOBAL CEditCtrl::MakeTextBlock(EditPos start, EditPos end, BOOL box) {
    size_t bytes = TextBlockSize(start, end, box);
    if (bytes > EDIT_CLIPBOARD_MAX_BYTES)
        return nullptr;
    // At least 2 zeroed bytes are allocated, so even a size of 0 yields room for a terminating
    // unit.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, SIZE_T(std::max<size_t>(bytes, 2)));
    if (!block)
        return nullptr;
    auto* text = static_cast<WCHAR*>(GlobalLock(block));
    if (box)
        m_data->CopyBox(text);
    else
        m_data->CopyRange(start, end, text);
    GlobalUnlock(block);
    return block;
}

HGLOBAL CEditCtrl::MakeFlagBlock() {
    // 20 bytes hold 10 units, and the longer word, FALSE with its terminator, takes 6.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 20);
    if (!block)
        return nullptr;
    auto* text = static_cast<WCHAR*>(GlobalLock(block));
    // The flag follows the box state of the pane, not a parameter, so a caller copying something
    // other than the selection has to set m_box first, as CopySelection does.
    const WCHAR* word = Disp().m_box ? kTrue : kFalse;
    std::memcpy(text, word, (std::char_traits<char16_t>::length(word) + 1) * 2);
    GlobalUnlock(block);
    return block;
}

// ---- the clipboard ---------------------------------------------------------------------

BOOL CEditCtrl::CopyRangeToClipboard(EditPos start, EditPos end, BOOL box) {
    // Tested before the clipboard is opened, so text that is too large leaves the current
    // clipboard content in place.
    if (TextBlockSize(start, end, box) > EDIT_CLIPBOARD_MAX_BYTES) {
        AfxMessageBox(EDIT_CLIPBOARD_TOO_LARGE_TEXT, MB_OK);
        return FALSE;
    }
    // Both blocks are built before the clipboard is opened, which keeps the time it is held from
    // other programs short.
    HGLOBAL text = MakeTextBlock(start, end, box);
    HGLOBAL flag = MakeFlagBlock();
    if (!OpenClipboard(m_hWnd)) {
        AfxMessageBox(u"Cannot open the Clipboard", MB_OK);
        GlobalFree(text);
        GlobalFree(flag);
        return FALSE;
    }
    if (!EmptyClipboard()) {
        AfxMessageBox(u"Cannot empty the Clipboard", MB_OK);
        CloseClipboard();
        GlobalFree(text);
        GlobalFree(flag);
        return FALSE;
    }
    // The text counts as copied once the clipboard holds it; the box flag only qualifies it.
    BOOL copied = FALSE;
    // A successful SetClipboardData hands the block to the system, after which it must not be
    // freed here. Only a block that was not accepted is still ours, and each failing branch frees
    // just those.
    if (!text || !SetClipboardData(CF_UNICODETEXT, text)) {
        AfxMessageBox(u"Unable to set Clipboard data", MB_OK);
        GlobalFree(text);
        GlobalFree(flag);
    } else {
        copied = TRUE;
        if (!flag || !SetClipboardData(m_boxFormat, flag)) {
            AfxMessageBox(u"Unable to set Clipboard data", MB_OK);
            GlobalFree(flag);
        }
    }
    CloseClipboard();
    return copied;
}

// Returns TRUE only if the text reached the clipboard, which Cut depends on before deleting. With
// nothing selected, ECS_COPYLINE makes it copy the cursor's line instead.
BOOL CEditCtrl::CopySelection() {
    CEditDispData& disp = Disp();
    if (HasNonEmptySelection())
        return CopyRangeToClipboard(disp.m_selStart, disp.m_selEnd, disp.m_box);
    if (!(m_style & ECS_COPYLINE))
        return FALSE;
    int line = m_data->GetCursor().line, last = m_data->GetLineCount() - 1;
    // Reaches to column 0 of the next line so the line break is copied too; the last line stops at
    // its length.
    EditPos end = line < last ? EditPos{0, line + 1} : EditPos{m_data->GetLineLength(line), line};
    int box = disp.m_box;
    // Cleared for the call because MakeFlagBlock reads it, and a whole line must be flagged FALSE.
    // The former value is restored afterwards.
    disp.m_box = 0;
    BOOL copied = CopyRangeToClipboard({0, line}, end, FALSE);
    disp.m_box = box;
    return copied;
}

void CEditCtrl::Copy() {
    CopySelection();
    if ((m_style & ECS_COPYCLEARSEL) && HasNonEmptySelection())
        ClearSelection(TRUE);
}

void CEditCtrl::Cut() {
    if (!HasNonEmptySelection())
        return;
    // Only a copied text is deleted: a failed copy has been reported and keeps it.
    if (CopySelection())
        DeleteSelection();
}

BOOL CEditCtrl::OfferedText(COleDataObject* data) const {
    return data->IsDataAvailable(CF_UNICODETEXT) || data->IsDataAvailable(CF_TEXT);
}

BOOL CEditCtrl::ReadBoxFlag(COleDataObject* data) const {
    HGLOBAL block = data->GetGlobalData(CLIPFORMAT(m_boxFormat));
    if (!block)
        return FALSE;
    BOOL box = FALSE;
    if (const auto* text = static_cast<const WCHAR*>(GlobalLock(block))) {
        size_t units = GlobalSize(block) / 2;
        // Compares 5 units, the four letters and the terminator, so a longer word that merely
        // begins with TRUE doesn't match. The size test comes first to keep the comparison inside
        // the block.
        box = units >= 5 && std::char_traits<char16_t>::compare(text, kTrue, 5) == 0;
        GlobalUnlock(block);
    }
    GlobalFree(block);
    return box;
}

// Unicode text wins whenever it can be fetched, even if it turns out empty. Otherwise the OEM and
// then the ANSI format is tried, both decoded by FromMultibyte.
CString CEditCtrl::ReadText(COleDataObject* data) const {
    if (HGLOBAL block = data->GetGlobalData(CF_UNICODETEXT)) {
        CString out;
        if (const auto* text = static_cast<const WCHAR*>(GlobalLock(block))) {
            size_t units = GlobalSize(block) / 2, n = 0;
            // Stops at the first zero unit or at the end of the block, as the text need not be
            // terminated and the block can be larger than the text.
            while (n < units && text[n])
                n++;
            out = CString(text, int(n));
            GlobalUnlock(block);
        }
        GlobalFree(block);
        return out;
    }
    for (CLIPFORMAT format : {CLIPFORMAT(CF_OEMTEXT), CLIPFORMAT(CF_TEXT)}) {
        if (HGLOBAL block = data->GetGlobalData(format)) {
            CString out = FromMultibyte(block);
            GlobalFree(block);
            return out;
        }
    }
    return CString();
}

void CEditCtrl::Paste() {
    COleDataObject data;
    if (!data.AttachClipboard())
        return;
    if (!data.IsDataAvailable(CF_TEXT) && !data.IsDataAvailable(CF_OEMTEXT) &&
        !data.IsDataAvailable(CF_UNICODETEXT))
        return;
    CString text = ReadText(&data);
    BOOL box = ReadBoxFlag(&data);
    // Text and flag are both copied out by now, so the clipboard data is released before the edit
    // starts and notifies the parent.
    data.Release();
    InsertText(text, box);
}

// ---- inserting text --------------------------------------------------------------------

void CEditCtrl::InsertText(const WCHAR* text, BOOL box) {
    if (!m_data || !text)
        return;
    CEditDispData& disp = Disp();
    // Taken before the edit, because NotifyTextChanged is given the old line count, length and
    // rows.
    EditRecord before = Record();
    int firstLine = before.line;
    if (!HasNonEmptySelection()) {
        if (box) {
            EditPos c = m_data->GetCursor();
            // PasteBox works on a box selection, so an empty one is made at the cursor, and
            // removed again once the text is in.
            disp.m_nextBox = 1;
            StartSelection(c.column, c.line);
            ExtendSelection(FALSE, c.column, c.line);
            m_data->PasteBox(text);
            ClearSelection(FALSE);
            m_forceFullLayout = TRUE;
        } else {
            m_data->InsertText(text, 1);
        }
    } else {
        // The edit begins at the top of the selection, which can lie above the cursor line
        // recorded before.
        firstLine = std::min(disp.m_selStart.line, disp.m_selEnd.line);
        if (disp.m_selStart.line != disp.m_selEnd.line || disp.m_box || box)
            m_forceFullLayout = TRUE;
        if (disp.m_box)
            m_data->PasteBox(text);
        else
            m_data->ReplaceRange(disp.m_selStart, disp.m_selEnd, text);
        ClearSelection(TRUE);
    }
    EndCompletion();
    NotifyTextChanged(before.lineCount, before.length, before.rows, firstLine);
    RecolorLines(firstLine, m_data->GetCursor().line);
    UpdateCaret(TRUE, TRUE, FALSE);
}

// ---- drag source -----------------------------------------------------------------------

BOOL CEditCtrl::StartDrag() {
    if (!(m_style & ECS_DRAGDROP) || !HasNonEmptySelection())
        return FALSE;
    CEditDispData& disp = Disp();
    COleDataSource source;
    HGLOBAL text = MakeTextBlock(disp.m_selStart, disp.m_selEnd, disp.m_box);
    HGLOBAL flag = MakeFlagBlock();
    if (text)
        source.CacheGlobalData(CF_UNICODETEXT, text);
    if (flag)
        source.CacheGlobalData(CLIPFORMAT(m_boxFormat), flag);
    // DoDragDrop doesn't return until the drag ends, so a drop on this same pane runs DropText
    // inside the call. m_dragSource lets it recognise its own text.
    disp.m_dragSource = 1;
    disp.m_dropMoved = 0;
    DROPEFFECT effect = source.DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_MOVE);
    disp.m_dragSource = 0;
    // When the drop landed in this pane, DropText has already removed the original and set
    // m_dropMoved. Deleting here as well would take out the newly dropped text, which is selected
    // by then.
    if (effect == DROPEFFECT_MOVE && !disp.m_dropMoved)
        DeleteSelection();
    return effect != DROPEFFECT_NONE;
}

// ---- drop target -----------------------------------------------------------------------

DROPEFFECT CEditCtrl::OnDragEnter(COleDataObject* data, DWORD, CPoint point) {
    if (!(m_style & (ECS_DRAGDROP | ECS_ACCEPTDROP)) || !OfferedText(data))
        return DROPEFFECT_NONE;
    // TRUE means there is no earlier drop mark to erase. OnDragOver passes FALSE so that the last
    // one is removed.
    DrawDragCaret(TRUE, point.x, point.y);
    // The top bit of the key state says that Ctrl is down now: held, the drag copies, otherwise it
    // moves.
    return (GetAsyncKeyState(VK_CONTROL) & 0x8000) ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
}

DROPEFFECT CEditCtrl::OnDragOver(COleDataObject* data, DWORD, CPoint point) {
    if (!(m_style & (ECS_DRAGDROP | ECS_ACCEPTDROP)) || !OfferedText(data))
        return DROPEFFECT_NONE;
    DrawDragCaret(FALSE, point.x, point.y);
    return (GetAsyncKeyState(VK_CONTROL) & 0x8000) ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
}

BOOL CEditCtrl::OnDrop(COleDataObject* data, DROPEFFECT effect, CPoint point) {
    // The drop mark is erased first, while the text and layout it was drawn over are still the
    // same.
    OnDragLeave();
    return DropText(data, effect, point.x, point.y);
}

void CEditCtrl::OnDragLeave() {
    if (m_dragCaretRect.right > m_dragCaretRect.left)
        InvalidateRect(&m_dragCaretRect, TRUE);
    m_dragCaretRect = {0, 0, 0, 0};
    m_dragCaretPos = {-1, -1};
}

DROPEFFECT CEditCtrl::OnDragScroll(DWORD, CPoint) {
    return DROPEFFECT_NONE;
}

// Shows where a drop would land as a bar 2 pixels wide, and scrolls that place into view. Since it
// runs on each drag move, holding the pointer near an edge keeps the text scrolling.
void CEditCtrl::DrawDragCaret(BOOL first, int x, int y) {
    EditPos hit;
    HitTest(TRUE, x, y, &hit);
    CPoint p = PosToPoint(hit, FALSE);
    CRect rc;
    GetDispRect(&rc);
    CRect caret(p.x, p.y, p.x + 2, p.y + m_rowHeight);
    // A bar that would touch the margins, the last row's height or the last column's width becomes
    // an empty rectangle, which draws nothing.
    if (caret.top < m_topMargin || caret.bottom > rc.bottom - m_bottomMargin - m_rowHeight ||
        caret.left < m_leftMargin || caret.right > rc.right - m_rightMargin - m_columnWidth)
        caret = CRect(0, 0, 0, 0);
    {
        // The device context lives only in this block, so it is released before EnsureVisible
        // scrolls the window.
        CClientDC dc(this);
        CRect last = first ? CRect(0, 0, 0, 0) : CRect(m_dragCaretRect);
        dc.DrawDragRect(&caret, CSize(1, 1), first ? nullptr : &last, CSize(1, 1));
    }
    m_dragCaretRect = caret;
    m_dragCaretPos = hit;
    int row = RowOfPos(hit, FALSE);
    EnsureVisible(RowTextWidth(row, hit.column - RowStart(row)) / m_columnWidth, row);
}

// Converts a drop position from before the removal of the selection to the matching one after it.
// It reads the selection and box columns, so it must run before the text is deleted. Positions
// ahead of the selection stay as they are.
void CEditCtrl::CorrectDropPoint(EditPos* drop) {
    CEditDispData& disp = Disp();
    EditPos s = disp.m_selStart, e = disp.m_selEnd;
    if (disp.m_box) {
        if (drop->line < s.line || drop->line > e.line)
            return;
        int left = 0, right = 0;
        m_data->GetBoxColumns(drop->line, &left, &right);
        // With a box over columns 4 to 10, a drop at column 12 moves to 6, and one inside at
        // column 7 goes to the left edge, 4.
        if (drop->column >= right)
            drop->column -= right - left;
        else if (drop->column > left)
            drop->column = left;
        return;
    }
    // The lines of the selection join: what followed its end now follows its start.
    if (drop->line == e.line && drop->column >= e.column) {
        drop->column = s.column + (drop->column - e.column);
        drop->line = s.line;
    } else if (drop->line > e.line) {
        drop->line -= e.line - s.line;
    }
}

void CEditCtrl::InsertPlain(const WCHAR* text, BOOL box) {
    if (box) {
        ClearSelection(FALSE);
        EditPos c = m_data->GetCursor();
        // As in InsertText, an empty box at the cursor tells PasteBox where to put the text.
        Disp().m_nextBox = 1;
        StartSelection(c.column, c.line);
        ExtendSelection(FALSE, c.column, c.line);
        m_data->PasteBox(text);
    } else {
        m_data->InsertText(text, 1);
    }
}

// After the dropped text went in at drop (pixel x dropX in its line): relayout, and the text
// that came in is selected.
void CEditCtrl::FinishDrop(const CString& text, BOOL box, EditPos drop, int dropX) {
    CEditDispData& disp = Disp();
    ClearSelection(FALSE);
    EndCompletion();
    // The rows have to be rebuilt before SelectRange, whose UpdateCaret looks up the cursor in
    // them.
    ResetLayout(TRUE);
    // The insertion left the cursor behind the new text, so drop and cursor enclose what came in.
    EditPos end = m_data->GetCursor();
    if (text.IsEmpty())
        return;
    SelectRange(drop, end, box);
    // Replaces the left edge SelectRange has measured with the pixel position taken before the
    // text was inserted.
    if (box)
        disp.m_boxX1 = dropX;
}

// Runs the whole drop: read the data, remove the original if the text moves within this pane,
// insert, then select the result. The removal comes before the insertion, so the selection's
// positions are still valid when it is deleted.
BOOL CEditCtrl::DropText(COleDataObject* data, DROPEFFECT effect, int x, int y) {
    if (!(m_style & (ECS_DRAGDROP | ECS_ACCEPTDROP)) || !OfferedText(data))
        return FALSE;
    CEditDispData& disp = Disp();
    BOOL moveHere = disp.m_dragSource && effect != DROPEFFECT_COPY;
    // Moving a selection onto itself changes no text. It counts as a click there, and FALSE
    // reports that nothing was dropped.
    if (moveHere && PtInSelection(x, y)) {
        PlaceCaretAtPoint(FALSE, x, y);
        return FALSE;
    }
    BOOL box = ReadBoxFlag(data);
    EditPos drop;
    CString text;
    int dropX = 0;
    {
        CUndoGroup group;
        // Removal and insertion share one undo group, so a move is undone in a single step. The
        // group goes out of scope before FinishDrop touches the layout.
        group.Begin(m_data->GetUndo(), 0);
        HitTest(FALSE, x, y, &drop);
        text = ReadText(data);
        if (text.IsEmpty() && !data->IsDataAvailable(CF_UNICODETEXT) &&
            !data->IsDataAvailable(CF_TEXT))
            return FALSE;
        if (moveHere && HasNonEmptySelection()) {
            CorrectDropPoint(&drop);
            if (disp.m_box)
                m_data->DeleteBox();
            else
                m_data->DeleteRange(disp.m_selStart, disp.m_selEnd, 1);
        }
        m_data->MoveCursorTo(drop.line, drop.column);
        // Read back because the cursor may settle somewhere other than the requested position, and
        // the measuring and the later selection need the place where the text really goes in.
        drop = m_data->GetCursor();
        dropX = GetLineWidth(m_data->GetLine(drop.line), &disp, Holder(), drop.column);
        InsertPlain(text, box);
    }
    FinishDrop(text, box, drop, dropX);
    // Set before control returns to StartDrag, which reads it right after DoDragDrop. It stays 0
    // if the text came from elsewhere.
    disp.m_dropMoved = disp.m_dragSource;
    SetForegroundWindow();
    return TRUE;
}
