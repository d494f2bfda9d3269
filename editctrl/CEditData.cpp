// CEditData: construction, whole-text setup, read accessors, cursor movement, character
// classes and the change stamps behind the modified state.
#include "editctrl/CEditData.h"

#include "editctrl/editconst.h"
#include "platform/base/msgroute.h"
#include "textutil/CStrToken.h"
#include "textutil/CUndoHistory.h"
#include "textutil/CharWidth.h"

int StrCompareN(const WCHAR* a, const WCHAR* b, int n) {
    for (int i = 0; i < n; i++) {
        if (a[i] != b[i])
            return int(a[i]) - int(b[i]);
        if (a[i] == 0)
            break;
    }
    return 0;
}

CEditData::CEditData() : m_token(&g_defaultStrToken), m_disp(this) {
    ResetText();
    m_undo = new CUndoHistory(2);
    m_cleanStep = GetCurrentStep();
    InitRegexSource();
}

CEditData::~CEditData() {
    m_lines.Clear();
    delete m_undo;
}

void CEditData::ResetText() {
    m_lines.Clear();
    m_total = 0;
    m_maxLength = -1;
    m_cursor = {0, 0};
    m_lines.Reserve(m_lines.InitialCapacity());
    CEditLine* line = CEditLine::New();
    if (line)
        m_lines.InsertAt(0, line);
    m_widestLine = m_lines.At(0);
    m_widestWidth = 0;
    m_caretX = 0;
    SetLineFeedType(LINE_FEED_CRLF);
}

void CEditData::SetMaxLength(int n) {
    m_maxLength = (n == INT_MAX) ? -1 : n;
}

int CEditData::SetLineFeedType(int type) {
    if (type == LINE_FEED_LF || type == LINE_FEED_CR) {
        m_newline[0] = type == LINE_FEED_LF ? u'\n' : u'\r';
        m_newline[1] = 0;
        m_newlineLength = 1;
    } else {
        type = LINE_FEED_CRLF;
        m_newline[0] = u'\r';
        m_newline[1] = u'\n';
        m_newline[2] = 0;
        m_newlineLength = 2;
    }
    m_newlineType = type;
    return m_newlineLength;
}

void CEditData::ClearUndo() {
    m_undo->Reset();
    MarkClean();
}

void CEditData::SetUndoLevels(int n) {
    SyncClean();
    delete m_undo;
    m_undo = new CUndoHistory(n);
    // The new history holds no step: the clean state stays reachable only if it is this one.
    if (m_cleanDistance != 0)
        m_cleanDistance = kCleanLost;
    m_seenStep = 0;
    m_seenSlot = m_undo->CurrentSlot();
}

void CEditData::ClearAll() {
    m_disp.ClearSelection();
    ResetText();
    ClearUndo();
}

void CEditData::SetStrToken(CStrToken* token) {
    m_token = token ? token : &g_defaultStrToken;
}

int CEditData::GetCurrentStep() const {
    const CUndoRecord* rec = m_undo ? m_undo->CurrentRecord() : nullptr;
    return rec ? rec->m_step : 0;
}

void CEditData::SyncClean() {
    // Steps are counted by how far the current slot moved since the last look, once no group
    // is open: a group may still be dropped, and a deferred one enters the ring only at its
    // end. Undo and redo move the slot themselves and note it.
    if (m_undo->GroupDepth() > 0)
        return;
    int ring = m_undo->RingSize();
    long long moved = (long long)m_undo->CurrentSlot() - m_seenSlot;
    int opened = ring > 0 ? int((moved % ring + ring) % ring) : 0;
    int step = GetCurrentStep();
    if (opened == 0 && step > m_seenStep)
        opened = ring; // the ring went round once: the clean state is out of reach
    if (opened > 0 && m_cleanDistance != kCleanLost) {
        // A clean state among the redo steps is gone, and so is one older than the ring holds.
        if (m_cleanDistance < 0 || opened >= ring - m_cleanDistance)
            m_cleanDistance = kCleanLost;
        else
            m_cleanDistance += opened;
    }
    if (step > m_seenStep)
        m_seenStep = step;
    m_seenSlot = m_undo->CurrentSlot();
}

bool CEditData::IsModified() {
    SyncClean();
    return m_cleanDistance != 0;
}

void CEditData::MarkClean() {
    for (int i = 0; i < m_lines.Count(); i++)
        m_lines.At(i)->m_changeStamp = -1;
    m_cleanStep = GetCurrentStep();
    m_cleanDistance = 0;
    m_seenStep = GetCurrentStep();
    m_seenSlot = m_undo->CurrentSlot();
}

void CEditData::NotifyModified() {
    for (int i = 0; i < EDIT_MAX_PANES; i++) {
        if (HWND pane = m_disp.GetView(i))
            SendMessageW(pane, ECM_MODIFIEDCHANGED, 0, 0);
    }
}

void CEditData::MarkLineChanged(int line) {
    CEditLine* rec = LineOrNull(line);
    if (!rec)
        return;
    int step = GetCurrentStep();
    if (m_replayMode == 0) {
        if (m_undo->CurrentKind() != 0 && rec->m_changeStamp == -1)
            rec->m_changeStamp = step;
        return;
    }
    bool awayFromClean = m_replayMode == 1 ? m_cleanStep >= step : m_cleanStep < step;
    if (awayFromClean) {
        if (rec->m_changeStamp == -1)
            rec->m_changeStamp = step;
    } else if (rec->m_changeStamp == step) {
        rec->m_changeStamp = -1;
    }
}

void CEditData::StampLine(int line) {
    if (CEditLine* rec = LineOrNull(line))
        rec->m_changeStamp = GetCurrentStep();
}

CEditLine* CEditData::GetLine(int i) const {
    CEditLine* line = m_lines.At(i);
    return line ? line : CEditLine::SharedEmpty();
}

char32_t CEditData::GetCharAt(int line, int column) const {
    const CEditLine* rec = LineOrNull(line);
    if (!rec || column < 0 || column >= rec->Length())
        return 0;
    return GetCodePoint(rec->m_text + column);
}

char32_t CEditData::GetCursorChar() const {
    return GetCharAt(m_cursor.line, m_cursor.column);
}

char32_t CEditData::GetPrevChar() const {
    if (m_cursor.line == 0 && m_cursor.column == 0)
        return 0;
    EditPos p = m_cursor;
    MoveChars(p, -1);
    return GetCharAt(p.line, p.column);
}

bool CEditData::IsCursorAtLineEnd() const {
    return m_cursor.column == GetLineLength(m_cursor.line);
}

bool CEditData::IsCursorAtTextEnd() const {
    return m_cursor.line == GetLineCount() - 1 && IsCursorAtLineEnd();
}

int CEditData::GetUsedLength() const {
    return (GetLineCount() - 1) * m_newlineLength + m_total;
}

void CEditData::SetWidestLine(CEditLine* line, int width) {
    m_widestLine = line;
    m_widestWidth = width;
}

void CEditData::ForgetWidestLine(const CEditLine* line) {
    // The widest line's record is about to go: keep the width, point at a line that stays.
    if (m_widestLine == line)
        m_widestLine = m_lines.At(0) != line ? m_lines.At(0) : m_lines.At(1);
}
