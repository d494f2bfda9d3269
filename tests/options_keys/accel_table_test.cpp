// The key assignment: defaults, profile section "ACCELERATOR", key texts, assigning and removing.
#include <gtest/gtest.h>

#include "app/AccelTable.h"
#include "options_keys_support.h"
#include "platform/base/winconst.h"
#include "platform/framework/CWinApp.h"
#include "platform/window/input.h"

namespace {

class AccelTableTest : public ProfileTest {};

CString KeyName(const WCHAR* prefix, int index) {
    CString key;
    key.Format(u"%s_%.4d", prefix, index);
    return key;
}

TEST_F(AccelTableTest, WithoutSectionTheDefaultsFindAndSaveInFull) {
    AccelTable t;
    t.LoadAccelTable();
    ASSERT_EQ(t.GetCount(), 17);
    EXPECT_EQ(t.FindKeyCommand(u"F3"), 32794);
    EXPECT_EQ(t.FindKeyCommand(u"Shift+F3"), 32795);
    EXPECT_EQ(t.FindKeyCommand(u"Alt+F3"), 32940);
    EXPECT_EQ(t.FindKeyCommand(u"Ctrl+Shift+F3"), -1);
    CString names;
    EXPECT_EQ(t.GetCommandKeyNames(57634, names), 0);
    EXPECT_EQ(names, u"Ctrl+C, Ctrl+INSERT");
    EXPECT_EQ(t.GetCommandKeyNames(57643, names), 0);
    EXPECT_EQ(names, u"Ctrl+Z, Alt+BACK");

    t.SaveAccelTable();
    EXPECT_EQ(ProfileInt(u"ACCELERATOR", u"ACCEL_CNT", -5), 17);
    for (int i = 0; i < 17; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ProfileInt(u"ACCELERATOR", KeyName(u"CMD", i), -5), t.GetData()[i].cmd);
        EXPECT_EQ(ProfileInt(u"ACCELERATOR", KeyName(u"KEY", i), -5), t.GetData()[i].key);
        EXPECT_EQ(ProfileInt(u"ACCELERATOR", KeyName(u"VIRT", i), -5), t.GetData()[i].fVirt);
    }
    EXPECT_EQ(ProfileInt(u"ACCELERATOR", KeyName(u"CMD", 17), -5), -5);
    EXPECT_EQ(ProfileInt(u"ACCELERATOR", u"CMD_0016", -5), 32795);

    AccelTable back;
    back.LoadAccelTable();
    ASSERT_EQ(back.GetCount(), 17);
    for (int i = 0; i < 17; ++i) {
        EXPECT_EQ(back.GetData()[i].cmd, t.GetData()[i].cmd);
        EXPECT_EQ(back.GetData()[i].key, t.GetData()[i].key);
        EXPECT_EQ(back.GetData()[i].fVirt, t.GetData()[i].fVirt);
    }
}

TEST_F(AccelTableTest, ProfileCountsAndRecords) {
    struct Row {
        const char* name;
        int count; // -1: "ACCEL_CNT" not written
        int expected;
    };
    // clang-format off
    const Row rows[] = {
        {"no count: defaults",  -1, 17},
        {"zero: no keys",        0,  0},
        {"below -1: no keys",   -2,  0},
    };
    // clang-format on
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        AfxGetApp()->DelRegTree(u"ACCELERATOR");
        if (r.count != -1)
            WriteProfileIntValue(u"ACCELERATOR", u"ACCEL_CNT", r.count);
        AccelTable t;
        t.LoadAccelTable();
        EXPECT_EQ(t.GetCount(), r.expected);
        EXPECT_EQ(t.FindKeyCommand(u"Ctrl+C"), r.expected ? 57634 : -1);
    }

    // A record with a zero field is skipped; values are cut to their 16 and 8 bits.
    AfxGetApp()->DelRegTree(u"ACCELERATOR");
    WriteProfileIntValue(u"ACCELERATOR", u"ACCEL_CNT", 2);
    WriteProfileIntValue(u"ACCELERATOR", u"CMD_0000", 0);
    WriteProfileIntValue(u"ACCELERATOR", u"KEY_0000", 0x41);
    WriteProfileIntValue(u"ACCELERATOR", u"VIRT_0000", 0x0B);
    WriteProfileIntValue(u"ACCELERATOR", u"CMD_0001", 32783 + 0x10000); // cut to 16 bits
    WriteProfileIntValue(u"ACCELERATOR", u"KEY_0001", 0x74);
    WriteProfileIntValue(u"ACCELERATOR", u"VIRT_0001", 0x0F);
    AccelTable t;
    t.LoadAccelTable();
    ASSERT_EQ(t.GetCount(), 1);
    EXPECT_EQ(t.FindKeyCommand(u"Ctrl+Shift+F5"), 32783);
}

// A damaged section: records that are missing, partly missing or negative are skipped instead
// of being taken with every bit set, and a huge count reads no more than the bound.
TEST_F(AccelTableTest, BrokenRecordsAreSkippedAndTheCountIsBounded) {
    constexpr int kMissing = -2; // the value is not written
    auto record = [](int i, int cmd, int key, int virt) {
        if (cmd != kMissing)
            WriteProfileIntValue(u"ACCELERATOR", KeyName(u"CMD", i), cmd);
        if (key != kMissing)
            WriteProfileIntValue(u"ACCELERATOR", KeyName(u"KEY", i), key);
        if (virt != kMissing)
            WriteProfileIntValue(u"ACCELERATOR", KeyName(u"VIRT", i), virt);
    };
    AfxGetApp()->DelRegTree(u"ACCELERATOR");
    WriteProfileIntValue(u"ACCELERATOR", u"ACCEL_CNT", AccelTable::kMaxRecords + 10);
    record(0, 32783, 0x74, 0x0F);                           // Ctrl+Shift+F5, whole
    record(1, kMissing, kMissing, kMissing);                // missing
    record(2, 32776, kMissing, 0x03);                       // its key missing
    record(3, 32776, 0x74, -1);                             // stored -1
    record(4, -5, 0x75, 0x03);                              // negative command
    record(5, 57634, 0x43, 0x0B);                           // Ctrl+C, whole
    record(AccelTable::kMaxRecords + 5, 32794, 0x72, 0x03); // beyond the bound: not read
    AccelTable t;
    t.LoadAccelTable();
    ASSERT_EQ(t.GetCount(), 2);
    EXPECT_EQ(t.FindKeyCommand(u"Ctrl+Shift+F5"), 32783);
    EXPECT_EQ(t.FindKeyCommand(u"Ctrl+C"), 57634);
    EXPECT_EQ(t.FindKeyCommand(u"F3"), -1);
    for (int i = 0; i < t.GetCount(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NE(t.GetData()[i].cmd, 0xFFFF);
        EXPECT_NE(t.GetData()[i].key, 0xFFFF);
        EXPECT_NE(t.GetData()[i].fVirt, 0xFF);
    }
}

// A key stored with its character's shift state in the high byte (0x1E2 for "_", as an older
// build wrote Ctrl+Shift+_) is read as its key, fires, and is saved as one byte.
TEST_F(AccelTableTest, AKeyStoredWithTheShiftStateInItsHighByteReadsAsItsKey) {
    const WORD underscore = WORD(VkKeyScanW(u'_'));
    ASSERT_NE(underscore & 0xFF00, 0) << "this key map types '_' with Shift";
    AfxGetApp()->DelRegTree(u"ACCELERATOR");
    WriteProfileIntValue(u"ACCELERATOR", u"ACCEL_CNT", 1);
    WriteProfileIntValue(u"ACCELERATOR", KeyName(u"CMD", 0), 32783);
    WriteProfileIntValue(u"ACCELERATOR", KeyName(u"KEY", 0), underscore);
    WriteProfileIntValue(u"ACCELERATOR", KeyName(u"VIRT", 0), 0x0F); // Ctrl+Shift, a virtual key
    AccelTable t;
    t.LoadAccelTable();
    ASSERT_EQ(t.GetCount(), 1);
    EXPECT_EQ(t.FindKeyCommand(u"Ctrl+Shift+_"), 32783);
    t.SaveAccelTable();
    EXPECT_EQ(ProfileInt(u"ACCELERATOR", u"KEY_0000", -5), underscore & 0xFF);
}

TEST_F(AccelTableTest, ShorterTableSavedOverLongerReadsBackShort) {
    AccelTable t;
    t.SetDefaultAccelTable();
    t.SaveAccelTable();
    t.ClearAccelTable();
    ASSERT_EQ(t.AddAccel(0x03, 0x74, 32776), 1);
    t.SaveAccelTable();
    EXPECT_EQ(ProfileInt(u"ACCELERATOR", u"ACCEL_CNT", -5), 1);
    EXPECT_EQ(ProfileInt(u"ACCELERATOR", u"CMD_0005", -5), 57635); // left, not read again
    AccelTable back;
    back.LoadAccelTable();
    ASSERT_EQ(back.GetCount(), 1);
    EXPECT_EQ(back.FindKeyCommand(u"F5"), 32776);
}

TEST(AccelKeyText, MakeKeyTextOfKeysAndModifiers) {
    struct Row {
        UINT vk;
        BOOL alt, ctrl, shift;
        const WCHAR* text;
    };
    // clang-format off
    const Row rows[] = {
        {VK_CONTROL, 0, 1, 0, u"Ctrl+"},
        {VK_SHIFT,   0, 1, 1, u"Ctrl+Shift+"},
        {VK_MENU,    1, 0, 0, u"Alt+"},
        {0x74,       0, 1, 1, u"Ctrl+Shift+F5"},
        {0x41,       1, 1, 1, u"Alt+Ctrl+Shift+A"},
        {0x39,       0, 0, 0, u"9"},
        {0x0D,       1, 0, 0, u"Alt+ENTER"},
        {0x2E,       0, 0, 1, u"Shift+DELETE"},
        {0x6B,       0, 0, 0, u"ADD"},
        {0x87,       0, 0, 0, u"F24"},
        {0x91,       0, 0, 0, u"SCROLL"},
        {0xBB,       0, 1, 0, u"Ctrl+;"},
        {0xBC,       0, 0, 0, u","},
    };
    // clang-format on
    for (const Row& r : rows) {
        SCOPED_TRACE(CString(r.text).ToUtf8());
        EXPECT_EQ(MakeKeyText(r.vk, r.alt, r.ctrl, r.shift), r.text);
    }
}

TEST(AccelKeyText, EveryNamedKeyParsesBackWithItsModifiers) {
    int named = 0;
    for (UINT vk = 1; vk < 256; ++vk) {
        if (!FindVirtualKeyName(vk) && !((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')))
            continue;
        ++named;
        for (int mods = 0; mods < 8; ++mods) {
            CString text = MakeKeyText(vk, mods & 1, mods & 2, mods & 4);
            SCOPED_TRACE(text.ToUtf8());
            BYTE fVirt = 0;
            WORD key = 0;
            ParseKeyText(text, fVirt, key);
            EXPECT_EQ(key, vk);
            EXPECT_EQ(fVirt, BYTE(0x03 | ((mods & 1) ? 0x10 : 0) | ((mods & 2) ? 0x08 : 0) |
                                  ((mods & 4) ? 0x04 : 0)));
        }
    }
    EXPECT_EQ(named, 80 + 36);

    // A character key goes back through the keyboard's own scan of its character.
    BYTE fVirt = 0;
    WORD key = 0;
    ParseKeyText(u"Ctrl+;", fVirt, key);
    EXPECT_EQ(key, 0xBB);
    EXPECT_EQ(fVirt, 0x0B);
    ParseKeyText(u"Ctrl+", fVirt, key);
    EXPECT_EQ(key, 0);
}

// A key shown by its character (the keyboard's punctuation keys) reads back as that same key,
// also one whose character is typed with Shift: the key assignment stores what it parses.
TEST(AccelKeyText, EveryCharacterKeyParsesBackToItself) {
    int keys = 0;
    for (UINT vk = 1; vk < 256; ++vk) {
        if (FindVirtualKeyName(vk) || (vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9') ||
            MapVirtualKeyW(vk, MAPVK_VK_TO_CHAR) == 0)
            continue;
        ++keys;
        for (int mods = 0; mods < 8; ++mods) {
            CString text = MakeKeyText(vk, mods & 1, mods & 2, mods & 4);
            SCOPED_TRACE(text.ToUtf8());
            BYTE fVirt = 0;
            WORD key = 0;
            ParseKeyText(text, fVirt, key);
            EXPECT_EQ(key, vk);
            EXPECT_EQ(MakeKeyText(ACCEL{fVirt, key, 1}).ToUtf8(), text.ToUtf8());
        }
    }
    EXPECT_GT(keys, 10);
    // Assigned from its text, the key is found again by the same text.
    AccelTable table;
    CString text = MakeKeyText(VK_OEM_102, FALSE, TRUE, TRUE);
    ASSERT_EQ(table.AssignAccelKey(32775, text), 1);
    EXPECT_EQ(table.FindKeyCommand(text), 32775);
    ASSERT_EQ(table.GetCount(), 1);
    EXPECT_EQ(table.GetData()[0].key, WORD(VK_OEM_102));
}

TEST(AccelTableEdit, AssigningMovesAKeyAndRemovingShiftsTheRest) {
    AccelTable t;
    t.SetDefaultAccelTable();
    ASSERT_EQ(t.AssignAccelKey(32790, u"Ctrl+F"), 1);
    CString names;
    EXPECT_EQ(t.GetCommandKeyNames(32783, names), -1);
    EXPECT_TRUE(names.IsEmpty());
    EXPECT_EQ(t.GetCommandKeyNames(32790, names), 0);
    EXPECT_EQ(names, u"Ctrl+H, Ctrl+F");
    EXPECT_EQ(t.FindKeyCommand(u"Ctrl+F"), 32790);
    EXPECT_EQ(t.GetCount(), 17);

    // Walking a command's keys.
    CString key;
    int next = t.FindNextCommandKey(57637, 0, key);
    EXPECT_EQ(key, u"Ctrl+V");
    next = t.FindNextCommandKey(57637, next, key);
    EXPECT_EQ(key, u"Shift+INSERT");
    EXPECT_EQ(t.FindNextCommandKey(57637, next, key), -1);
    EXPECT_TRUE(key.IsEmpty());

    // Removing a key moves the later records up and keeps their order.
    const ACCEL before = t.GetData()[6];
    ASSERT_EQ(t.GetData()[5].key, 0x58);
    EXPECT_EQ(t.RemoveAccelKeyText(u"Ctrl+X"), 1);
    EXPECT_EQ(t.GetCount(), 16);
    EXPECT_EQ(t.GetData()[5].key, before.key);
    EXPECT_EQ(t.GetData()[5].fVirt, before.fVirt);
    EXPECT_EQ(t.RemoveAccelKeyText(u"Ctrl+X"), 0);
    EXPECT_EQ(t.FindKeyCommand(u"Ctrl+X"), -1);

    // A text naming no key assigns nothing.
    EXPECT_EQ(t.AssignAccelKey(32776, u"Ctrl+"), 0);
    EXPECT_EQ(t.GetCount(), 16);

    AccelTable copy;
    copy.AddAccel(0x03, 0x70, 1);
    copy.CopyAccelTable(t);
    ASSERT_EQ(copy.GetCount(), t.GetCount());
    for (int i = 0; i < t.GetCount(); ++i)
        EXPECT_EQ(copy.GetData()[i].cmd, t.GetData()[i].cmd);
}

TEST(AccelTableEdit, GrowsInStepsOfOneHundred) {
    AccelTable t;
    EXPECT_EQ(t.GetCapacity(), 0);
    for (int i = 0; i < 250; ++i)
        ASSERT_EQ(t.AddAccel(0x03, WORD(0x100 + i), WORD(i + 1)), 1);
    EXPECT_EQ(t.GetCount(), 250);
    EXPECT_EQ(t.GetCapacity(), 300);
    EXPECT_EQ(t.GetData()[249].cmd, 250);
    t.ClearAccelTable();
    EXPECT_EQ(t.GetCount(), 0);
    EXPECT_EQ(t.GetCapacity(), 0);
    EXPECT_EQ(t.GetData(), nullptr);
}

} // namespace
