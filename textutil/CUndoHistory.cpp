// CUndoHistory: steps in a ring of slots, groups, and the release of records.
#include "textutil/CUndoHistory.h"

#include <cstdlib>

#include "platform/base/msgboxroute.h"
#include "platform/base/winconst.h"
#include "textutil/GlobalPools.h"

CUndoHistory::CUndoHistory(int levels) {
    Init(levels);
}

CUndoHistory::~CUndoHistory() {
    FreeAll();
}

void CUndoHistory::Init(int levels) {
    FreeAll();
    m_current = 0;
    m_stepCounter = 0;
    // With one slot the slot after the newest step would be the step itself.
    m_ringSize = levels < 2 ? 2 : levels;
    m_currentKind = 0;
    m_groupDepth = 0;
    m_currentRecord = nullptr;
    m_groupKind = GroupKind::None;
    m_deferredHead = nullptr;
    m_keptSlot = -1;
    m_openStepNext = false;
    GrowSlots(m_ringSize < 64 ? m_ringSize : 64);
}

void CUndoHistory::ReportNoMemory() {
    RouteMessageBox(nullptr, u"メモリが確保できません", u"メッセージ", MB_ICONINFORMATION);
}

CUndoRecord* CUndoHistory::TakeRecord() {
    auto* record = static_cast<CUndoRecord*>(g_undoRecordPool.Alloc());
    if (record)
        record->Init(m_stepCounter, 0);
    return record;
}

int CUndoHistory::NewRecord(int kind, int chain) {
    bool join = (m_groupDepth > 0 && !m_openStepNext) || chain;
    if (join && m_currentRecord) {
        CUndoRecord* record = TakeRecord();
        if (!record)
            return 1;
        ChainRecord(record);
    } else {
        // Also a record that has nothing to join (a fresh history, or a group whose head
        // could not be had) opens a step, so that it is never lost outside the ring.
        if (OpenStep(kind, false) != 0)
            return 1;
        m_openStepNext = false;
    }
    m_currentKind = kind;
    m_currentRecord->m_kind = kind;
    m_currentRecord->m_textLen = 0;
    return 0;
}

// Links record behind the current record (before whatever followed it) and makes it current.
void CUndoHistory::ChainRecord(CUndoRecord* record) {
    CUndoRecord* after = m_currentRecord;
    record->m_prev = after;
    record->m_next = after->m_next;
    if (after->m_next)
        after->m_next->m_prev = record;
    after->m_next = record;
    m_currentRecord = record;
}

// Opens a step in the slot after the current one. Nothing changes when memory is short. With
// keepNextSlot the slot after the new step is emptied only later (EndAttachedGroup).
int CUndoHistory::OpenStep(int kind, bool keepNextSlot) {
    int slot = SlotAfter(m_current);
    int next = SlotAfter(slot);
    int needed = (slot > next ? slot : next) + 1;
    if (needed > m_slotCapacity) {
        int grown = m_slotCapacity <= m_ringSize - 64 ? m_slotCapacity + 64 : m_ringSize;
        if (GrowSlots(grown > needed ? grown : needed) != 0)
            return 1;
    }
    ++m_stepCounter;
    CUndoRecord* record = TakeRecord();
    if (!record) {
        --m_stepCounter;
        ReportNoMemory();
        return 1;
    }
    record->m_kind = kind;
    if (keepNextSlot)
        m_keptSlot = next;
    else
        FreeStep(next);
    FreeStep(slot); // a redo step, or the oldest step once the ring has wrapped
    m_slots[slot] = record;
    m_current = slot;
    m_currentRecord = record;
    return 0;
}

void CUndoHistory::BeginGroup(int deferred) {
    if (m_groupDepth == 0) {
        if (deferred) {
            ++m_stepCounter;
            m_currentKind = 0;
            CUndoRecord* head = TakeRecord();
            if (head) {
                head->m_textLen = 1;
                m_currentRecord = head;
                m_deferredHead = head;
                m_groupKind = GroupKind::Deferred;
            } else {
                --m_stepCounter; // no step began
                m_groupKind = GroupKind::Headless;
                m_openStepNext = true;
            }
        } else if (OpenStep(0, true) == 0) {
            m_currentKind = 0;
            m_groupKind = GroupKind::Attached;
        } else {
            m_groupKind = GroupKind::Headless;
            m_openStepNext = true;
        }
    } else {
        NewRecord(0, 0);
    }
    ++m_groupDepth;
}

void CUndoHistory::EndGroup() {
    if (m_groupDepth == 0)
        return;
    if (--m_groupDepth > 0)
        return;
    GroupKind kind = m_groupKind;
    m_groupKind = GroupKind::None;
    m_openStepNext = false;
    switch (kind) {
    case GroupKind::Attached:
        EndAttachedGroup();
        break;
    case GroupKind::Deferred:
        EndDeferredGroup();
        break;
    case GroupKind::Headless:
    case GroupKind::None:
        break;
    }
}

bool CUndoHistory::ChainRecordsSomething(const CUndoRecord* first) {
    for (const CUndoRecord* r = first; r; r = r->m_next)
        if (r->m_kind != 0)
            return true;
    return false;
}

// An attached group that recorded something stays as its step, and the slot after it is
// emptied now; one that recorded only markers is taken back out of the ring, leaving the slot
// after it (with two levels: the one undoable step) as it was.
void CUndoHistory::EndAttachedGroup() {
    int kept = m_keptSlot;
    m_keptSlot = -1;
    CUndoRecord* first = SlotRecord(m_current);
    if (ChainRecordsSomething(first)) {
        if (kept >= 0)
            FreeStep(kept);
        return;
    }
    int dropped = m_current;
    m_current = SlotBefore(m_current);
    m_currentRecord = SlotRecord(m_current);
    FreeStep(dropped);
}

// A deferred group that recorded something becomes one new step: a marker followed by the
// group's head and records. One that recorded nothing leaves the ring untouched.
void CUndoHistory::EndDeferredGroup() {
    CUndoRecord* head = m_deferredHead;
    m_deferredHead = nullptr;
    if (ChainRecordsSomething(head) && NewRecord(0, 0) == 0) {
        m_currentRecord->m_next = head; // the head's previous link stays empty
        return;
    }
    // Nothing recorded, or no step could be opened for it (the user was told): the records
    // are released.
    ReleaseChain(head);
    m_currentRecord = SlotRecord(m_current);
}

int CUndoHistory::GrowSlots(int count) {
    if (count <= m_slotCapacity)
        return 0;
    auto* slots =
        static_cast<CUndoRecord**>(std::realloc(m_slots, sizeof(CUndoRecord*) * size_t(count)));
    if (!slots) {
        ReportNoMemory();
        return 1;
    }
    for (int i = m_slotCapacity; i < count; ++i)
        slots[i] = nullptr;
    m_slots = slots;
    m_slotCapacity = count;
    return 0;
}

void CUndoHistory::ReleaseChain(CUndoRecord* first) {
    while (first) {
        CUndoRecord* next = first->m_next;
        first->FreeText();
        g_undoRecordPool.Free(first);
        first = next;
    }
}

void CUndoHistory::FreeStep(int slot) {
    CUndoRecord* record = SlotRecord(slot);
    if (!record)
        return;
    while (record->m_prev)
        record = record->m_prev;
    ReleaseChain(record);
    m_slots[slot] = nullptr;
}

void CUndoHistory::FreeAll() {
    for (int i = 0; i < m_slotCapacity; ++i)
        FreeStep(i);
    ReleaseChain(m_deferredHead);
    m_deferredHead = nullptr;
    std::free(m_slots);
    m_slots = nullptr;
    m_slotCapacity = 0;
    m_currentRecord = nullptr;
}
