// CEditData: replay of undo records by undo and redo, and the clean point they reach.
#include "editctrl/CEditData.h"

#include <vector>

#include "textutil/CUndoHistory.h"

namespace {

// The records of one step in the order they were made. A deferred group's chain hangs behind
// its marker by a forward link only, so the step is collected forward.
std::vector<const CUndoRecord*> StepRecords(const CUndoRecord* first) {
    std::vector<const CUndoRecord*> records;
    for (const CUndoRecord* r = first; r; r = r->m_next)
        records.push_back(r);
    return records;
}

} // namespace

void CEditData::InsertReversed(const CUndoRecord* rec) {
    for (int i = rec->m_textLen - 1; i >= 0; i--)
        InsertChar(rec->m_text[i]);
}

void CEditData::InsertRecordText(const CUndoRecord* rec) {
    InsertMultilineN(rec->m_text, rec->m_textLen);
}

void CEditData::ReplayUndo(const CUndoRecord* rec) {
    if (rec->m_kind == EDIT_UNDO_GROUP || (rec->m_kind != EDIT_UNDO_CURSOR && rec->m_textLen <= 0))
        return;
    EditPos at = {rec->m_value2, rec->m_value1};
    ClampPos(at);
    m_cursor = at;
    switch (rec->m_kind) {
    case EDIT_UNDO_INSERT:
        DeleteUnrecorded(at, rec->m_textLen);
        break;
    case EDIT_UNDO_BACKSPACE:
        InsertReversed(rec);
        break;
    case EDIT_UNDO_DELETE:
        InsertRecordText(rec);
        m_cursor = at;
        break;
    default: // EDIT_UNDO_CURSOR
        break;
    }
}

void CEditData::ReplayRedo(const CUndoRecord* rec) {
    if (rec->m_kind == EDIT_UNDO_GROUP || (rec->m_kind != EDIT_UNDO_CURSOR && rec->m_textLen <= 0))
        return;
    EditPos at = {rec->m_value2, rec->m_value1};
    ClampPos(at);
    m_cursor = at;
    switch (rec->m_kind) {
    case EDIT_UNDO_INSERT:
        InsertRecordText(rec);
        break;
    case EDIT_UNDO_BACKSPACE:
    case EDIT_UNDO_DELETE:
        DeleteUnrecorded(at, rec->m_textLen);
        break;
    default: // EDIT_UNDO_CURSOR
        break;
    }
}

int CEditData::Undo() {
    EndTypingMerge();
    SyncClean();
    int slot = m_undo->CurrentSlot();
    const CUndoRecord* first = m_undo->SlotRecord(slot);
    if (!first || !m_undo->CurrentRecord())
        return 1;
    m_replayMode = 1;
    std::vector<const CUndoRecord*> records = StepRecords(first);
    for (auto it = records.rbegin(); it != records.rend(); ++it)
        ReplayUndo(*it);
    m_caretX = -1;
    slot = m_undo->SlotBefore(slot);
    m_undo->SetCurrentSlot(slot);
    m_undo->SetCurrentRecord(m_undo->SlotRecord(slot));
    if (m_cleanDistance != kCleanLost && --m_cleanDistance == 0)
        MarkClean();
    m_replayMode = 0;
    NotifyModified();
    return 0;
}

int CEditData::Redo() {
    EndTypingMerge();
    SyncClean();
    int slot = m_undo->SlotAfter(m_undo->CurrentSlot());
    const CUndoRecord* first = m_undo->SlotRecord(slot);
    if (!first)
        return 1;
    m_undo->SetCurrentSlot(slot);
    m_undo->SetCurrentRecord(const_cast<CUndoRecord*>(first));
    m_replayMode = 2;
    for (const CUndoRecord* rec : StepRecords(first))
        ReplayRedo(rec);
    m_caretX = -1;
    if (m_cleanDistance != kCleanLost && ++m_cleanDistance == 0)
        MarkClean();
    m_replayMode = 0;
    NotifyModified();
    return 0;
}
