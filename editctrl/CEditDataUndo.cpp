// CEditData: replay of undo records by undo and redo, and the clean point they reach.
#include "editctrl/CEditData.h"

#include "textutil/CUndoHistory.h"

// Replays the undo history on the text. Undo runs the records of the current slot from newest to
// oldest through ReplayUndo and then steps to the slot before; Redo moves to the slot after and
// runs its records from oldest to newest through ReplayRedo. Both first end the typing merge and
// sync the clean state, and m_replayMode is set while records are replayed.
void CEditData::InsertReversed(const CUndoRecord* rec) {
    for (int i = rec->m_textLen - 1; i >= 0; i--)
        InsertChar(rec->m_text[i]);
}

void CEditData::InsertRecordText(const CUndoRecord* rec) {
    InsertMultilineN(rec->m_text, rec->m_textLen);
}

void CEditData::ReplayUndo(const CUndoRecord* rec) {
    // Group markers and records without text leave even the cursor alone; a cursor record needs no
    // text.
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
        // The text is stored in the order it was removed: "cba" goes back in as a, b, c.
        InsertReversed(rec);
        break;
    case EDIT_UNDO_DELETE:
        InsertRecordText(rec);
        // Puts the cursor back in front of the restored text, where it stood for the deletion.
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
        // For both kinds the recorded position is the start of the removed text.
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
    // Newest to oldest. A deferred group's chain hangs behind its marker by a forward link
    // only, so the walk back ends at the group's head; the marker itself replays nothing.
    const CUndoRecord* last = first;
    while (last->m_next)
        last = last->m_next;
    for (const CUndoRecord* rec = last; rec; rec = rec->m_prev)
        ReplayUndo(rec);
    m_caretX = -1;
    slot = m_undo->SlotBefore(slot);
    m_undo->SetCurrentSlot(slot);
    m_undo->SetCurrentRecord(m_undo->SlotRecord(slot));
    m_seenSlot = slot;
    // The distance is signed: Undo counts down and Redo up, and 0 is the clean point. From 2, two
    // undos reach it; a third gives -1, and one redo returns to 0. A lost clean point is never
    // counted.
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
    m_seenSlot = slot;
    m_replayMode = 2;
    // Following m_next also leads from a group's marker into its chain.
    for (const CUndoRecord* rec = first; rec; rec = rec->m_next)
        ReplayRedo(rec);
    m_caretX = -1;
    if (m_cleanDistance != kCleanLost && ++m_cleanDistance == 0)
        MarkClean();
    m_replayMode = 0;
    NotifyModified();
    return 0;
}
