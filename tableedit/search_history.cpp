// The search and replacement histories in the profile, and the combo-box text helper.
#include "tableedit/search_history.h"

#include <vector>

#include "platform/controls/CComboBox.h"
#include "platform/framework/CWinApp.h"
#include "platform/window/msgbox.h"
#include "tableedit/SearchCondition.h"

namespace {

// Stands for a missing key: no history entry can hold this text (it is never typed).
const WCHAR kMissing[] = u"\x01\x02<missing>\x02\x01";

CString EntryKey(int i) {
    CString key;
    key.Format(u"%d", i);
    return key;
}

CString BitsKey(int i) {
    CString key;
    key.Format(u"status_%d", i);
    return key;
}

// The entry's text, or kMissing when the key is not there.
CString ReadEntry(CWinApp* app, const WCHAR* section, int i) {
    return app->GetProfileString(section, EntryKey(i), kMissing);
}

int ReadBits(CWinApp* app, const WCHAR* section, int i) {
    return int(app->GetProfileInt(section, BitsKey(i), 0));
}

} // namespace

int LoadSearchHistory(CComboBox* combo, const WCHAR* section, int count, int* bits) {
    if (combo != nullptr)
        combo->ResetContent();
    CWinApp* app = AfxGetApp();
    if (app == nullptr)
        return 0;
    int n = 0;
    for (int i = 0; i < count; ++i) {
        CString text = ReadEntry(app, section, i);
        if (text == kMissing)
            break;
        if (bits != nullptr)
            bits[i] = ReadBits(app, section, i);
        if (combo != nullptr)
            combo->InsertString(i, text);
        ++n;
    }
    return n;
}

BOOL SaveSearchHistory(const WCHAR* section, int count, const CString& text, int withBits,
                       int bits) {
    CWinApp* app = AfxGetApp();
    if (app == nullptr || count <= 0)
        return TRUE;
    std::vector<CString> texts(static_cast<size_t>(count));
    std::vector<int> oldBits(static_cast<size_t>(count), 0);
    for (int i = 0; i < count; ++i) {
        CString t = ReadEntry(app, section, i);
        texts[size_t(i)] = t == kMissing ? CString() : t;
        if (withBits)
            oldBits[size_t(i)] = ReadBits(app, section, i);
    }
    if (texts[0] == text && (!withBits || oldBits[0] == bits))
        return TRUE;
    BOOL ok = TRUE;
    auto check = [&ok](BOOL written) {
        if (!written)
            ok = FALSE;
    };
    int next = 1;
    for (int i = 0; i < count && next < count; ++i) {
        const CString& t = texts[size_t(i)];
        if (t.IsEmpty() || t == text)
            continue;
        check(app->WriteProfileString(section, EntryKey(next), t));
        if (withBits)
            check(app->WriteProfileInt(section, BitsKey(next), oldBits[size_t(i)]));
        ++next;
    }
    check(app->WriteProfileString(section, EntryKey(0), text));
    if (withBits)
        check(app->WriteProfileInt(section, BitsKey(0), bits));
    for (int i = next; i < count; ++i) {
        check(app->WriteProfileString(section, EntryKey(i), nullptr));
        if (withBits)
            check(app->WriteProfileInt(section, BitsKey(i), 0));
    }
    return ok;
}

void ReportHistoryNotSaved(HWND owner) {
    MessageBoxW(owner, u"検索の履歴を保存できませんでした", u"Error", MB_OK | MB_ICONEXCLAMATION);
}

void SelectComboText(CComboBox* combo, CString& text, int write) {
    if (combo == nullptr || combo->m_hWnd == nullptr)
        return;
    const bool hasEdit = (combo->GetStyle() & CBS_TYPEMASK) != CBS_DROPDOWNLIST;
    if (!write) {
        int sel = combo->GetCurSel();
        // The edit shows the selected entry until the user types over it: its text is the one
        // the user sees.
        if (hasEdit || sel == CB_ERR)
            combo->GetWindowText(text);
        else
            combo->GetLBText(sel, text);
        return;
    }
    for (int i = 0; i < combo->GetCount(); ++i) {
        CString entry;
        combo->GetLBText(i, entry);
        if (entry == text) {
            combo->SetCurSel(i);
            if (hasEdit)
                combo->SetWindowText(text);
            return;
        }
    }
    if (!text.IsEmpty()) {
        combo->InsertString(0, text);
        combo->SetCurSel(0);
    }
}

int SearchOptionBits(int regex, int matchCase, int matchWidth) {
    return (regex ? SEARCH_OPT_REGEX : 0) | (matchCase ? SEARCH_OPT_MATCHCASE : 0) |
           (matchWidth ? SEARCH_OPT_MATCHWIDTH : 0);
}

void SplitSearchOptionBits(int bits, int* regex, int* matchCase, int* matchWidth) {
    *regex = (bits & SEARCH_OPT_REGEX) ? 1 : 0;
    *matchCase = (bits & SEARCH_OPT_MATCHCASE) ? 1 : 0;
    *matchWidth = (bits & SEARCH_OPT_MATCHWIDTH) ? 1 : 0;
}
