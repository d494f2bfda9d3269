// Tests of the undo history: the ring, groups, the guard and record texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/msgboxroute.h"
#include "platform/base/winconst.h"
#include "textutil/CUndoGroup.h"
#include "textutil/CUndoHistory.h"
#include "textutil/GlobalPools.h"

namespace {

// Replays as the edit text and the grid model do, collecting the first value of every record
// that is not a marker (last record first for undo).
std::vector<int> Undo(CUndoHistory& h) {
    std::vector<int> replayed;
    // The current slot names the step done last. Its records form a chain linked both ways, and
    // the slot holds the first of them.
    CUndoRecord* r = h.SlotRecord(h.CurrentSlot());
    if (!r)
        return replayed;
    // The slot keeps no pointer to the tail, so the walk goes forward first and then replays
    // backwards: later changes have to be taken back before the earlier ones they build on.
    while (r->m_next)
        r = r->m_next;
    for (; r; r = r->m_prev)
        if (r->m_kind)
            replayed.push_back(r->m_value1);
    // Slot and current record are separate state and have to move together. If the slot before is
    // empty, the current record becomes null and nothing is left to undo.
    h.SetCurrentSlot(h.SlotBefore(h.CurrentSlot()));
    h.SetCurrentRecord(h.SlotRecord(h.CurrentSlot()));
    return replayed;
}

std::vector<int> Redo(CUndoHistory& h) {
    std::vector<int> replayed;
    if (!h.CanRedo())
        return replayed;
    // Moves first and replays afterwards, the reverse of Undo, because the current slot is the
    // step already done and the one to redo lies after it.
    h.SetCurrentSlot(h.SlotAfter(h.CurrentSlot()));
    h.SetCurrentRecord(h.SlotRecord(h.CurrentSlot()));
    for (CUndoRecord* r = h.CurrentRecord(); r; r = r->m_next)
        if (r->m_kind)
            replayed.push_back(r->m_value1);
    return replayed;
}

// The second argument 0 asks for a new step; 1 would chain the record to the current one. While a
// group is open the record joins the group all the same. A failed ASSERT leaves this helper only,
// not the calling test.
void Change(CUndoHistory& h, int value, int kind = 1) {
    ASSERT_EQ(h.NewRecord(kind, 0), 0);
    h.CurrentRecord()->m_value1 = value;
}

// Undoes everything that can be undone and returns the values, newest first.
std::vector<int> UndoAll(CUndoHistory& h) {
    std::vector<int> all;
    while (h.CanUndo())
        for (int v : Undo(h))
            all.push_back(v);
    return all;
}

// A ring of n slots keeps n - 1 steps, because one slot stays empty as the border between newest
// and oldest. With 3 levels and 7 changes, steps 7 and 6 can be undone; with 2 levels it is just
// the last one.
TEST(UndoHistoryTest, LevelsKeepTheLastChanges) {
    struct Row {
        int levels, changes;
        std::vector<int> undone;
    } rows[] = {
        {2, 1, {1}},       {2, 2, {2}},          {2, 5, {5}},
        {3, 3, {3, 2}},    {3, 7, {7, 6}},       {4, 3, {3, 2, 1}},
        {4, 4, {4, 3, 2}}, {4, 11, {11, 10, 9}}, {2147483647, 70, {}},
    };
    // Not const, because the row with the huge level count gets its expected list of 70 values
    // filled in below.
    for (Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.levels << " levels, " << r.changes << " changes");
        CUndoHistory h(r.levels);
        for (int i = 1; i <= r.changes; ++i)
            Change(h, i);
        if (r.levels == 2147483647)
            for (int i = r.changes; i >= 1; --i)
                r.undone.push_back(i);
        EXPECT_EQ(UndoAll(h), r.undone);
        // Everything undone can be redone in order, and nothing more.
        std::vector<int> redone;
        while (h.CanRedo())
            for (int v : Redo(h))
                redone.push_back(v);
        // Redo runs oldest first, so the expected list is the undone one reversed: {7, 6} undone
        // gives {6, 7} redone.
        EXPECT_EQ(redone, std::vector<int>(r.undone.rbegin(), r.undone.rend()));
    }
}

// The first change goes to slot 1, not 0. With two slots the second change wraps to slot 0 and
// empties slot 1; with three, changes fill 1, 2 and 0, and slot 1 is emptied as the border while
// slot 2 stays.
TEST(UndoHistoryTest, SlotsOfTheFirstSteps) {
    CUndoHistory two(2);
    Change(two, 1);
    EXPECT_EQ(two.CurrentSlot(), 1);
    Change(two, 2);
    EXPECT_EQ(two.CurrentSlot(), 0);
    EXPECT_EQ(two.SlotRecord(1), nullptr);
    CUndoHistory three(3);
    for (int i = 1; i <= 3; ++i)
        Change(three, i);
    EXPECT_EQ(three.CurrentSlot(), 0);
    EXPECT_EQ(three.SlotRecord(1), nullptr);
    EXPECT_NE(three.SlotRecord(2), nullptr);
    // The counter goes on rising while slots are reused, and a record carries the count of its own
    // step: slot 0 holds step 3.
    EXPECT_EQ(three.StepCounter(), 3);
    EXPECT_EQ(three.SlotRecord(0)->m_step, 3);
}

TEST(UndoHistoryTest, WrapAroundGivesEveryRecordAndTextBack) {
    for (int levels : {2, 3, 4}) {
        SCOPED_TRACE(levels);
        CUndoHistory h(levels);
        // The pools are global and may already hold chunks from other tests, so growth is measured
        // against a baseline instead of zero.
        size_t recordChunks = 0, textChunks = 0;
        for (int i = 0; i < 5000; ++i) {
            Change(h, i);
            ASSERT_EQ(h.CurrentRecord()->AppendText(u"some text of a change", -1), 0);
            ASSERT_EQ(h.NewRecord(2, 1), 0); // a chained record with a larger text
            std::u16string big(300, u'x');
            ASSERT_EQ(h.CurrentRecord()->AppendText(big.c_str(), int(big.size())), 0);
            // At most 4 slots have wrapped many times by step 100, so the pools have reached their
            // steady size. Records or texts lost on each wrap would need new chunks in the 4899
            // steps that follow.
            if (i == 100) {
                recordChunks = g_undoRecordPool.ChunkCount();
                textChunks = g_undoTextPool.ChunkCount();
            }
        }
        EXPECT_EQ(g_undoRecordPool.ChunkCount(), recordChunks);
        EXPECT_EQ(g_undoTextPool.ChunkCount(), textChunks);
    }
}

// A replace-all over many rows is one step of many records; texts above the pool's largest
// class are own blocks. Releasing such a step (a new table, quitting, a change after its undo)
// used to search the pool's chunk list for every one of them.
TEST(UndoHistoryTest, ReleasingAStepOfManyLargeTextsFinishes) {
    const std::u16string big(300, u'x');
    // The pool is shared with other histories, so the checks below compare with what it held
    // before.
    size_t held = g_undoTextPool.HeldBytes();
    for (bool changeAfterUndo : {false, true}) {
        SCOPED_TRACE(changeAfterUndo);
        CUndoHistory h(100);
        {
            // The block ends the group through the guard's destructor before anything is measured
            // or released.
            CUndoGroup g;
            g.Begin(&h, 0);
            for (int i = 0; i < 200000; ++i) {
                ASSERT_EQ(h.NewRecord(2, 1), 0);
                ASSERT_EQ(h.CurrentRecord()->AppendText(big.c_str(), int(big.size())), 0);
            }
        }
        // 200000 texts of 300 two-byte units are 120,000,000 bytes, a floor that leaves out
        // terminators and spare capacity.
        EXPECT_GT(g_undoTextPool.HeldBytes(), held + 200000 * big.size() * 2);
        if (changeAfterUndo) {
            Undo(h);
            Change(h, 1); // releases the undone step
        } else {
            h.FreeAll();
        }
        // The slack of 65536 bytes is tiny against the 120 million held before, so the step's
        // texts must have been given back.
        EXPECT_LT(g_undoTextPool.HeldBytes(), held + 64 * 1024);
    }
}

TEST(UndoHistoryTest, ChangeAfterUndoKillsRedo) {
    CUndoHistory h(10);
    Change(h, 1);
    Change(h, 2);
    Change(h, 3);
    EXPECT_EQ(Undo(h), std::vector<int>{3});
    EXPECT_EQ(Undo(h), std::vector<int>{2});
    EXPECT_TRUE(h.CanRedo());
    // The new change takes the place of step 2, and step 3 behind it has to go too. Otherwise redo
    // would replay it on a text it was never made for. What remains is {4, 1}.
    Change(h, 4);
    EXPECT_FALSE(h.CanRedo());
    EXPECT_EQ(UndoAll(h), (std::vector<int>{4, 1}));
}

TEST(UndoHistoryTest, ChainedRecordJoinsTheStep) {
    CUndoHistory h(10);
    Change(h, 1);
    // With 1 as second argument no new step begins, so one undo returns both values, last record
    // first, and leaves nothing more to undo.
    ASSERT_EQ(h.NewRecord(4, 1), 0);
    h.CurrentRecord()->m_value1 = 2;
    h.CurrentRecord()->m_valuePtr = &h;
    EXPECT_EQ(h.CurrentKind(), 4);
    EXPECT_EQ(Undo(h), (std::vector<int>{2, 1}));
    EXPECT_FALSE(h.CanUndo());
}

TEST(UndoHistoryTest, GroupsMakeOneStep) {
    CUndoHistory h(10);
    Change(h, 1);
    h.BeginGroup(0);
    Change(h, 2);
    h.BeginGroup(0);
    Change(h, 3);
    h.EndGroup(); // only the outermost end decides
    // Groups nest by a depth counter: the inner end brings it from 2 to 1, and change 4 still
    // joins the same step.
    EXPECT_EQ(h.GroupDepth(), 1);
    Change(h, 4);
    h.EndGroup();
    // The last record is change 4 itself, so closing this kind of group puts no marker behind it.
    // The marker in front has kind 0 and is skipped by the replay.
    EXPECT_EQ(h.CurrentKind(), 1);
    EXPECT_EQ(Undo(h), (std::vector<int>{4, 3, 2}));
    EXPECT_EQ(Undo(h), std::vector<int>{1});
}

TEST(UndoHistoryTest, EmptyGroupDisappearsButKillsRedo) {
    CUndoHistory h(10);
    Change(h, 1);
    Change(h, 2);
    Undo(h);
    // Kept after the undo, so the checks can show that the empty group returned to this place.
    int slot = h.CurrentSlot();
    h.BeginGroup(0);
    h.BeginGroup(0);
    h.EndGroup();
    h.EndGroup();
    EXPECT_EQ(h.CurrentSlot(), slot);
    EXPECT_EQ(h.CurrentRecord(), h.SlotRecord(slot));
    // A group begun with 0 gives up the redo steps as soon as it opens, even if it records
    // nothing. A group begun with 1 leaves them alone until it ends.
    EXPECT_FALSE(h.CanRedo());
    EXPECT_EQ(UndoAll(h), std::vector<int>{1});
}

TEST(UndoHistoryTest, EmptyGroupKeepsTheOnlyUndoableStep) {
    for (int levels : {2, 3}) {
        SCOPED_TRACE(levels);
        CUndoHistory h(levels);
        // One change more than there are slots makes sure the ring has wrapped. If opening the
        // group released the oldest step as a change does, 2 levels would have nothing left to
        // undo; expected are {3} for 2 levels and {4, 3} for 3.
        for (int i = 1; i <= levels + 1; ++i)
            Change(h, i);
        h.BeginGroup(0);
        h.EndGroup();
        // levels - 1 steps stay undoable, the group took none of them.
        std::vector<int> expected;
        for (int i = levels + 1; i > 2; --i)
            expected.push_back(i);
        EXPECT_EQ(UndoAll(h), expected);
    }
}

TEST(UndoHistoryTest, GroupThatRecordsReleasesTheOldestStep) {
    CUndoHistory h(2);
    Change(h, 1);
    // Taken after the first change, when the pool has its memory. The thousand groups that follow
    // have to live on the records released by each other.
    size_t chunks = g_undoRecordPool.ChunkCount();
    for (int i = 0; i < 1000; ++i) {
        // The guard is made anew in each pass, and its destructor closes the group before the next
        // begins, so each pass is a step of its own. The last one records 10 + 999 = 1009.
        CUndoGroup g;
        g.Begin(&h, 0);
        Change(h, 10 + i);
    }
    EXPECT_EQ(g_undoRecordPool.ChunkCount(), chunks);
    EXPECT_EQ(UndoAll(h), std::vector<int>{1009});
}

TEST(UndoHistoryTest, DeferredGroupWithoutRecordsLeavesTheRing) {
    CUndoHistory h(10);
    Change(h, 1);
    Change(h, 2);
    Undo(h);
    int slot = h.CurrentSlot();
    int counter = h.StepCounter();
    // With 1 the group collects its records outside the ring, under a head record whose m_textLen
    // is 1. The inner group's 0 does not change that, since the outer group decides.
    h.BeginGroup(1);
    EXPECT_EQ(h.CurrentRecord()->m_textLen, 1);
    h.BeginGroup(0);
    h.EndGroup();
    h.EndGroup();
    // The step counter keeps its increment although the group vanished, so step numbers can have
    // gaps.
    EXPECT_EQ(h.StepCounter(), counter + 1);
    EXPECT_EQ(h.CurrentSlot(), slot);
    EXPECT_EQ(h.CurrentRecord(), h.SlotRecord(slot));
    EXPECT_EQ(Redo(h), std::vector<int>{2});
}

TEST(UndoHistoryTest, DeferredGroupWithRecordsBecomesOneStep) {
    CUndoHistory h(10);
    Change(h, 1);
    Change(h, 2);
    Undo(h);
    h.BeginGroup(1);
    EXPECT_TRUE(h.CanRedo()); // the ring is not touched while the group is open
    // Remembered now because the end of the group links this head behind a new marker.
    CUndoRecord* head = h.CurrentRecord();
    Change(h, 3);
    Change(h, 4);
    h.EndGroup();
    EXPECT_FALSE(h.CanRedo());
    // The slot now holds the chain marker, head, change 3, change 4. Marker and head both have
    // kind 0 and are passed over by the replay.
    CUndoRecord* marker = h.SlotRecord(h.CurrentSlot());
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(h.CurrentRecord(), marker);
    EXPECT_EQ(marker->m_kind, 0);
    EXPECT_EQ(marker->m_next, head);
    // The link goes one way: the marker points on to the head, but the head does not point back. A
    // backward walk from the last record therefore ends at the head and does not visit the marker.
    EXPECT_EQ(head->m_prev, nullptr);
    EXPECT_EQ(head->m_kind, 0);
    EXPECT_EQ(head->m_textLen, 1);
    EXPECT_EQ(Undo(h), (std::vector<int>{4, 3}));
    EXPECT_EQ(Undo(h), std::vector<int>{1});
}

TEST(UndoHistoryTest, GuardBeginsOnceAndEndsInItsDestructor) {
    CUndoHistory h(10);
    {
        CUndoGroup g;
        g.Begin(&h, 0);
        // A second Begin on an active guard is ignored. If it counted, the single end in the
        // destructor would leave the depth at 1.
        g.Begin(&h, 0);
        EXPECT_EQ(h.GroupDepth(), 1);
        Change(h, 1);
        Change(h, 2);
    }
    EXPECT_EQ(h.GroupDepth(), 0);
    {
        CUndoGroup g;
        // A null history leaves the guard idle: End does nothing, and the guard can still begin a
        // real group afterwards.
        g.Begin(nullptr, 0);
        g.End();
        g.Begin(&h, 1);
        Change(h, 3);
        g.End();
        // A repeated End must not lower the depth again, or it would close a group that somebody
        // else had opened.
        g.End();
        EXPECT_EQ(h.GroupDepth(), 0);
    }
    EXPECT_EQ(Undo(h), std::vector<int>{3});
    EXPECT_EQ(Undo(h), (std::vector<int>{2, 1}));
}

TEST(UndoHistoryTest, ResetEmptiesAndKeepsTheLevels) {
    CUndoHistory h(3);
    Change(h, 1);
    h.BeginGroup(1);
    Change(h, 2);
    // Called in the middle of an open group that keeps its records outside the ring, so those have
    // to be dropped too and the depth has to return to 0.
    h.Reset();
    EXPECT_EQ(h.RingSize(), 3);
    EXPECT_EQ(h.GroupDepth(), 0);
    EXPECT_FALSE(h.CanUndo());
    EXPECT_EQ(h.CurrentRecord(), nullptr);
    Change(h, 5);
    EXPECT_EQ(UndoAll(h), std::vector<int>{5});
}

TEST(UndoRecordTest, TextGrowth) {
    CUndoHistory h(10);
    struct Row {
        int count;
        // Capacity is in bytes and includes a two-byte terminator. 31 units need 64 bytes and fit
        // in 64; 32 need 66 and move up to 128; 64 need 130 and move up to 256. The smallest block
        // is 64.
        unsigned capacity;
    } rows[] = {{31, 64}, {32, 128}, {63, 128}, {64, 256}, {1, 64}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.count);
        Change(h, 0);
        std::u16string text(r.count, u'a');
        ASSERT_EQ(h.CurrentRecord()->AppendText(text.c_str(), r.count), 0);
        EXPECT_EQ(h.CurrentRecord()->m_textCap, r.capacity);
        EXPECT_EQ(h.CurrentRecord()->m_textLen, r.count);
    }
    Change(h, 0);
    CUndoRecord* rec = h.CurrentRecord();
    // A count of 0 succeeds without getting a block, so m_text can be null for a record without
    // text.
    EXPECT_EQ(rec->AppendText(u"x", 0), 0);
    EXPECT_EQ(rec->m_text, nullptr);
    EXPECT_EQ(rec->m_textCap, 0u);
    // Appends keep the text and always leave room for a terminator.
    std::u16string all;
    for (int i = 0; i < 200; ++i) {
        // Piece lengths vary from 5 to 11 units, so the blocks are outgrown at different fill
        // levels. The -1 below means up to the terminator.
        std::u16string piece = u"piece" + std::u16string(size_t(i % 7), char16_t(u'0' + i % 10));
        ASSERT_EQ(rec->AppendText(piece.c_str(), -1), 0);
        all += piece;
        ASSERT_GT(rec->m_textCap, 2u * unsigned(rec->m_textLen));
    }
    // AppendText leaves room for a terminator but does not promise to write one. Appending it
    // explicitly is what makes the text readable as a C string in the next line.
    ASSERT_EQ(rec->AppendText(u"", 1), 0); // the terminator, appended as text
    EXPECT_EQ(std::u16string(rec->m_text), all);
    // Reserving 0 cuts the text down to the smallest reserve: 32 bytes, which is 16 units filled
    // to the last. No terminator fits, so the comparison below passes the length.
    ASSERT_EQ(rec->ReserveText(0), 0);
    EXPECT_EQ(rec->m_textCap, 32u);
    EXPECT_EQ(rec->m_textLen, 16);
    EXPECT_EQ(std::u16string(rec->m_text, 16), all.substr(0, 16));
}

} // namespace

namespace {

// The handler is a plain function pointer and cannot carry state, so what it receives goes into
// this global.
struct ShownBox {
    std::u16string text, caption;
    UINT type = 0;
    int count = 0;
} g_shown;

int RecordBox(HWND, const WCHAR* text, const WCHAR* caption, UINT type) {
    g_shown.text = text;
    g_shown.caption = caption;
    g_shown.type = type;
    ++g_shown.count;
    // Differs from the IDOK given when no handler is installed, so the result shows who answered.
    return IDCANCEL;
}

TEST(MessageBoxRouteTest, RoutesToTheInstalledHandlerOnly) {
    MessageBoxRoute before = SetMessageBoxRoute(RecordBox);
    EXPECT_EQ(
        RouteMessageBox(nullptr, u"メモリが確保できません", u"メッセージ", MB_ICONINFORMATION),
        IDCANCEL);
    EXPECT_EQ(g_shown.count, 1);
    EXPECT_EQ(g_shown.text, u"メモリが確保できません");
    EXPECT_EQ(g_shown.caption, u"メッセージ");
    EXPECT_EQ(g_shown.type, UINT(MB_ICONINFORMATION));
    // Setting a route returns the one it replaces. With null, the text goes to stderr as "caption:
    // text" and the answer is IDOK.
    EXPECT_EQ(SetMessageBoxRoute(nullptr), RecordBox);
    testing::internal::CaptureStderr();
    EXPECT_EQ(RouteMessageBox(nullptr, u"text", u"caption", MB_OK), IDOK);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "caption: text\n");
    EXPECT_EQ(g_shown.count, 1);
    // The route is shared by the whole process, so the one found at the start is put back for
    // other tests.
    SetMessageBoxRoute(before);
}

} // namespace
