// The search histories in the profile: order, duplicates, the ten-entry limit, option bits, a
// gap in the keys, and the combo-box text helper.
#include "dialog_test_support.h"
#include "tableedit/CSearchDlg.h"
#include "tableedit/search_history.h"

namespace {

const WCHAR kSection[] = u"SEARCH_TEXT";

class HistoryTest : public ProfileTest {
protected:
    // Writes entries "0".. with their bits.
    void Seed(std::vector<std::pair<const WCHAR*, int>> entries) {
        for (size_t i = 0; i < entries.size(); ++i) {
            CString key, bits;
            key.Format(u"%d", int(i));
            bits.Format(u"status_%d", int(i));
            WriteText(kSection, key, entries[i].first);
            WriteInt(kSection, bits, entries[i].second);
        }
    }
    // The history as the dialogs read it: "text/bits" per entry.
    std::vector<CString> Read() {
        int bits[SEARCH_HISTORY_COUNT] = {};
        int n = LoadSearchHistory(nullptr, kSection, SEARCH_HISTORY_COUNT, bits);
        std::vector<CString> out;
        for (int i = 0; i < n; ++i) {
            CString key, item;
            key.Format(u"%d", i);
            item.Format(u"%s/%d", ReadText(kSection, key).GetString(), bits[i]);
            out.push_back(item);
        }
        return out;
    }
};

std::vector<CString> Texts(std::initializer_list<const WCHAR*> items) {
    std::vector<CString> out;
    for (const WCHAR* s : items)
        out.emplace_back(s);
    return out;
}

TEST_F(HistoryTest, SaveOrdersDeduplicatesAndKeepsBits) {
    struct Row {
        const char* name;
        std::vector<std::pair<const WCHAR*, int>> before;
        const WCHAR* text;
        int bits;
        std::vector<CString> after;
    };
    // clang-format off
    const Row rows[] = {
        {"into an empty history", {}, u"abc", 5, Texts({u"abc/5"})},
        {"a new text pushes the others down", {{u"a", 1}, {u"b", 2}}, u"c", 4,
         Texts({u"c/4", u"a/1", u"b/2"})},
        {"an older duplicate is removed", {{u"a", 1}, {u"b", 2}, {u"c", 4}}, u"b", 6,
         Texts({u"b/6", u"a/1", u"c/4"})},
        {"the same text with other options rewrites only entry 0's bits",
         {{u"a", 1}, {u"b", 2}}, u"a", 7, Texts({u"a/7", u"b/2"})},
        {"case counts: a text differing in case is a new entry", {{u"abc", 0}}, u"ABC", 0,
         Texts({u"ABC/0", u"abc/0"})},
        {"empty entries are dropped when the history moves", {{u"a", 1}, {u"", 0}, {u"b", 2}},
         u"c", 0, Texts({u"c/0", u"a/1", u"b/2"})},
        {"with ten entries the oldest is dropped",
         {{u"0", 0}, {u"1", 1}, {u"2", 2}, {u"3", 3}, {u"4", 4}, {u"5", 5}, {u"6", 6}, {u"7", 7},
          {u"8", 0}, {u"9", 1}},
         u"new", 2,
         Texts({u"new/2", u"0/0", u"1/1", u"2/2", u"3/3", u"4/4", u"5/5", u"6/6", u"7/7", u"8/0"})},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        App().DelRegTree(kSection);
        Seed(row.before);
        SaveSearchHistory(kSection, SEARCH_HISTORY_COUNT, row.text, 1, row.bits);
        EXPECT_EQ(Read(), row.after);
    }
}

TEST_F(HistoryTest, SameTextAndOptionsWritesNothing) {
    // A key after a gap would be deleted by any write: it survives only when nothing is written.
    Seed({{u"abc", 3}, {u"def", 0}});
    WriteText(kSection, u"5", u"after a gap");
    SaveSearchHistory(kSection, SEARCH_HISTORY_COUNT, u"abc", 1, 3);
    EXPECT_EQ(ReadText(kSection, u"5"), CString(u"after a gap"));
    // The same text with other bits writes: every old entry moves up behind it, and the keys
    // after the last one are cleared.
    SaveSearchHistory(kSection, SEARCH_HISTORY_COUNT, u"abc", 1, 1);
    EXPECT_EQ(ReadText(kSection, u"5"), CString(u"<none>"));
    EXPECT_EQ(ReadInt(kSection, u"status_5"), 0);
    EXPECT_EQ(Read(), Texts({u"abc/1", u"def/0", u"after a gap/0"}));
}

TEST_F(HistoryTest, AMissingKeyEndsTheList) {
    Seed({{u"a", 1}, {u"b", 2}, {u"c", 4}});
    WriteText(kSection, u"4", u"e");
    WriteText(kSection, u"5", u"f");
    EXPECT_EQ(Read(), Texts({u"a/1", u"b/2", u"c/4"}));
    // An empty value is an entry, a missing bits value reads 0.
    WriteText(kSection, u"3", u"");
    App().WriteProfileString(kSection, u"status_0", nullptr);
    EXPECT_EQ(Read(), Texts({u"a/0", u"b/2", u"c/4", u"/0", u"e/0", u"f/0"}));
}

TEST_F(HistoryTest, ReplacementHistoryHasNoBits) {
    SaveSearchHistory(u"REPLACE_TEXT", SEARCH_HISTORY_COUNT, u"x", 0, 0);
    SaveSearchHistory(u"REPLACE_TEXT", SEARCH_HISTORY_COUNT, u"y", 0, 0);
    EXPECT_EQ(ReadText(u"REPLACE_TEXT", u"0"), CString(u"y"));
    EXPECT_EQ(ReadText(u"REPLACE_TEXT", u"1"), CString(u"x"));
    EXPECT_EQ(ReadInt(u"REPLACE_TEXT", u"status_0"), -99);
}

TEST_F(HistoryTest, SelectComboTextFindsOrInsertsAtTheTop) {
    Seed({{u"one", 0}, {u"two", 0}});
    CSearchDlg dlg; // a host for a real combo box
    ASSERT_TRUE(dlg.Create(133, nullptr));
    CComboBox* combo = ComboOf(dlg, 1900);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(LoadSearchHistory(combo, kSection, SEARCH_HISTORY_COUNT, nullptr), 2);
    CString text = u"two";
    SelectComboText(combo, text, 1);
    EXPECT_EQ(combo->GetCount(), 2);
    EXPECT_EQ(combo->GetCurSel(), 1);
    text = u"three";
    SelectComboText(combo, text, 1);
    EXPECT_EQ(combo->GetCount(), 3);
    EXPECT_EQ(combo->GetCurSel(), 0);
    CString read;
    SelectComboText(combo, read, 0);
    EXPECT_EQ(read, CString(u"three"));
    // Typing over a selected entry: the typed text is what the box holds.
    combo->SetWindowText(u"typed");
    SelectComboText(combo, read, 0);
    EXPECT_EQ(read, CString(u"typed"));
    CString empty;
    SelectComboText(combo, empty, 1);
    EXPECT_EQ(combo->GetCount(), 3);
    dlg.DestroyWindow();
}

} // namespace
