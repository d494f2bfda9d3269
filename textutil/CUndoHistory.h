// CUndoHistory: the ring of undo steps of the edit text and the editable grid model.
#pragma once

#include "textutil/CUndoRecord.h"

// A step is a doubly linked chain of records; slot i of the ring holds its first record. The
// current slot holds the newest step still done; the slots after it up to the next empty one
// hold redo steps, and opening a step always empties the slot after it, so at most
// ring size - 1 steps can be undone. Groups (nesting) make several records one step; a
// deferred group touches the ring only when it ends having recorded something.
//
// The history does not replay: a user undoes by replaying the current step from its last
// record back to its first, then SetCurrentSlot(SlotBefore(CurrentSlot())) and
// SetCurrentRecord(SlotRecord(CurrentSlot())); it redoes by moving to SlotAfter, making that
// slot's first record current and replaying along the next links. UI thread only.
class CUndoHistory {
public:
    explicit CUndoHistory(int levels);
    ~CUndoHistory();
    CUndoHistory(const CUndoHistory&) = delete;
    CUndoHistory& operator=(const CUndoHistory&) = delete;

    // Releases everything and starts again with the given number of levels / with the same.
    void Init(int levels);
    void Reset() { Init(m_ringSize); }

    // Adds a record with operation code kind: inside a group, or with chain set, it joins the
    // current step; otherwise it opens a new step. 0, or 1 when no record could be had.
    int NewRecord(int kind, int chain);
    void BeginGroup(int deferred);
    void EndGroup();
    // Makes the slot array count entries long (it never shrinks); 0, or 1 when memory is short.
    int GrowSlots(int count);
    // Releases the step in one slot (every record and its text) and empties the slot.
    void FreeStep(int slot);
    // Releases every step, an open deferred group's records, and the slot array.
    void FreeAll();

    int CurrentSlot() const { return m_current; }
    void SetCurrentSlot(int slot) { m_current = slot; }
    CUndoRecord* CurrentRecord() const { return m_currentRecord; }
    void SetCurrentRecord(CUndoRecord* record) { m_currentRecord = record; }
    int CurrentKind() const { return m_currentKind; }
    void SetCurrentKind(int kind) { m_currentKind = kind; }
    int StepCounter() const { return m_stepCounter; }
    int RingSize() const { return m_ringSize; }
    int SlotCapacity() const { return m_slotCapacity; }
    int GroupDepth() const { return m_groupDepth; }
    // The first record of a slot's step; nullptr for an empty slot or one outside the array.
    CUndoRecord* SlotRecord(int slot) const {
        return slot >= 0 && slot < m_slotCapacity ? m_slots[slot] : nullptr;
    }
    int SlotBefore(int slot) const { return slot > 0 ? slot - 1 : m_ringSize - 1; }
    int SlotAfter(int slot) const { return slot + 1 < m_ringSize ? slot + 1 : 0; }
    bool CanUndo() const { return SlotRecord(m_current) != nullptr; }
    bool CanRedo() const { return SlotRecord(SlotAfter(m_current)) != nullptr; }

private:
    // What the outermost open group is.
    enum class GroupKind {
        None,     // no group open
        Attached, // its marker opened a step in the ring
        Deferred, // its chain hangs from m_deferredHead outside the ring
        Headless, // its head or marker could not be had: records inside open their own step
    };

    CUndoRecord* TakeRecord();
    int OpenStep(int kind, bool keepNextSlot);
    void ChainRecord(CUndoRecord* record);
    void EndAttachedGroup();
    void EndDeferredGroup();
    static void ReleaseChain(CUndoRecord* first);
    static bool ChainRecordsSomething(const CUndoRecord* first);
    static void ReportNoMemory();

    int m_current = 0;
    int m_stepCounter = 0;
    int m_ringSize = 0;
    int m_slotCapacity = 0;
    int m_currentKind = 0;
    int m_groupDepth = 0;
    CUndoRecord* m_currentRecord = nullptr;
    CUndoRecord** m_slots = nullptr;

    GroupKind m_groupKind = GroupKind::None;
    CUndoRecord* m_deferredHead = nullptr;
    // Slot that an attached group's opening left to release until the group proves to have
    // recorded something; -1 for none.
    int m_keptSlot = -1;
    // A headless group's next record opens a step.
    bool m_openStepNext = false;
};
