// The saved connections in a list view: filling, filtering, sorting and row passwords.
#include "app/ConnectInfoListView.h"

#include <algorithm>
#include <vector>

#include "app/CFilterEditCtrl.h"
#include "app/PasswordScramble.h"
#include "platform/base/wstr.h"
#include "platform/controls/CListCtrl.h"
#include "platform/window/cursor.h"

#ifndef LVSCW_AUTOSIZE_USEHEADER
#define LVSCW_AUTOSIZE_USEHEADER (-2)
#endif

namespace {

constexpr int kColumnWidth = 100;
// clang-format off
const WCHAR* const kHeadings[CONNECT_COL_COUNT] = {u"USER", u"PASSWD", u"DBNAME", u"HOST",
                                                   u"PORT", u"OPTION", u"NAME"};
// clang-format on

CString* PasswordOf(const CListCtrl& list, int row) {
    // Each row owns a heap CString through its item data, or holds 0 when it has no password. Code
    // that replaces a password or removes a row must free that string first, as the list view
    // knows nothing of it.
    return reinterpret_cast<CString*>(list.GetItemData(row));
}

// The texts of one row as shown, with its password pointer.
struct RowCopy {
    CString texts[CONNECT_COL_COUNT];
    // The password pointer is only carried along here; a RowCopy doesn't own it and must not
    // delete it.
    DWORD_PTR data = 0;
    // Lets the sort find where the selected row went.
    int oldRow = 0;
};

bool KeepRecord(RegexProgram* filter, const ConnectInfo& c) {
    if (filter == nullptr)
        return true;
    // One matching field is enough. The database name and the password are not searched, so a
    // filter that fits only those drops the record.
    for (const CString* field : {&c.user, &c.host, &c.port, &c.option, &c.name})
        if (MatchFilter(filter, *field))
            return true;
    return false;
}

int CompareTexts(const CString& a, const CString& b, bool numeric) {
    if (numeric) {
        // By number 9 comes before 10, while as text "10" comes before "9". A text that doesn't
        // begin with a number counts as 0.
        long x = wcstol(a, nullptr, 10), y = wcstol(b, nullptr, 10);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return a.Compare(b);
}

} // namespace

void InsertConnectInfoColumns(CListCtrl& list) {
    list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    for (int c = 0; c < CONNECT_COL_COUNT; ++c)
        list.InsertColumn(c, kHeadings[c], LVCFMT_LEFT, kColumnWidth);
}

CString GetConnectRowPassword(const CListCtrl& list, int row) {
    CString* p = PasswordOf(list, row);
    return p ? *p : CString();
}

void SetConnectRowPassword(CListCtrl& list, int row, LPCWSTR password) {
    if (row < 0 || row >= list.GetItemCount())
        return;
    // The old string is freed before the new one is copied, so password must not point into the
    // string this row already holds.
    delete PasswordOf(list, row);
    // Null and empty both store 0, which GetConnectRowPassword gives back as an empty string.
    bool has = password && password[0];
    list.SetItemData(row, has ? reinterpret_cast<DWORD_PTR>(new CString(password)) : 0);
}

void SetConnectRow(CListCtrl& list, int row, const ConnectInfo& plain) {
    list.SetItemText(row, CONNECT_COL_USER, plain.user);
    // The cell gets a mask of fixed length, so it doesn't show how long the password is; the real
    // text goes to the item data below.
    list.SetItemText(row, CONNECT_COL_PASSWD,
                     plain.password.IsEmpty() ? u"" : CONNECT_PASSWORD_MASK);
    list.SetItemText(row, CONNECT_COL_DBNAME, plain.dbname);
    list.SetItemText(row, CONNECT_COL_HOST, plain.host);
    list.SetItemText(row, CONNECT_COL_PORT, plain.port);
    list.SetItemText(row, CONNECT_COL_OPTION, plain.option);
    list.SetItemText(row, CONNECT_COL_NAME, plain.name);
    SetConnectRowPassword(list, row, plain.password);
}

int AppendConnectRow(CListCtrl& list, const ConnectInfo& plain) {
    // The new item's data must start as 0, since SetConnectRow deletes whatever pointer it finds
    // there.
    int row = list.InsertItem(list.GetItemCount(), plain.user);
    if (row >= 0)
        SetConnectRow(list, row, plain);
    return row;
}

ConnectInfo GetConnectRow(const CListCtrl& list, int row) {
    ConnectInfo c;
    c.user = list.GetItemText(row, CONNECT_COL_USER);
    // Taken from the item data: the cell's text would give the mask as the password.
    c.password = GetConnectRowPassword(list, row);
    c.dbname = list.GetItemText(row, CONNECT_COL_DBNAME);
    c.host = list.GetItemText(row, CONNECT_COL_HOST);
    c.port = list.GetItemText(row, CONNECT_COL_PORT);
    c.option = list.GetItemText(row, CONNECT_COL_OPTION);
    c.name = list.GetItemText(row, CONNECT_COL_NAME);
    return c;
}

void DeleteConnectRow(CListCtrl& list, int row) {
    if (row < 0 || row >= list.GetItemCount())
        return;
    delete PasswordOf(list, row);
    // Cleared before the item goes, so nothing that runs during the deletion finds a freed
    // pointer.
    list.SetItemData(row, 0);
    list.DeleteItem(row);
}

void ClearConnectRows(CListCtrl& list) {
    // DeleteAllItems would drop the pointers without freeing them, so they are freed row by row
    // first.
    for (int row = 0; row < list.GetItemCount(); ++row) {
        delete PasswordOf(list, row);
        list.SetItemData(row, 0);
    }
    list.DeleteAllItems();
}

int GetSelectedConnectRow(const CListCtrl& list) {
    return list.GetNextItem(-1, LVNI_SELECTED);
}

void FillConnectInfoList(CListCtrl& list, LPCWSTR profileName, LPCWSTR registryKey,
                         RegexProgram* filter, ConnectInfoList& infos, BOOL reload) {
    // Without reload the place arguments are ignored and the list is shown as it stands in memory.
    if (reload) {
        infos.SetPlace(profileName, registryKey);
        LoadConnectInfo(infos);
    }
    RefreshScrambleAlphabets();
    // Holds back repainting while rows come and go; each path from here must reach
    // SetRedraw(TRUE).
    list.SetRedraw(FALSE);
    ClearConnectRows(list);
    for (int i = 0; i < infos.GetCount(); ++i) {
        const ConnectInfo& stored = *infos.Get(i);
        if (!KeepRecord(filter, stored))
            continue;
        // A copy is unscrambled so that infos keeps the scrambled form SaveConnectInfo expects.
        // With a filter, row numbers no longer equal indexes in infos.
        ConnectInfo plain = stored;
        plain.password =
            stored.password.IsEmpty() ? CString() : UnscramblePassword(stored.password);
        AppendConnectRow(list, plain);
    }
    FitConnectColumns(list);
    list.SetRedraw(TRUE);
}

void FitConnectColumns(CListCtrl& list) {
    // Relies on the name being the last column of the enum.
    for (int c = 0; c < CONNECT_COL_NAME; ++c)
        list.SetColumnWidth(c, LVSCW_AUTOSIZE_USEHEADER);
}

void SortListByColumn(CListCtrl& list, int column, int order) {
    CWaitCursor wait;
    LVCOLUMNW col{};
    col.mask = LVCF_FMT;
    // The alignment decides how to compare. InsertConnectInfoColumns makes every column
    // left-aligned, so these compare as text unless a column's format is changed.
    bool numeric = list.GetColumn(column, &col) && (col.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT;
    int n = list.GetItemCount(), columns = std::min(list.GetColumnCount(), int(CONNECT_COL_COUNT));
    if (column < 0 || column >= columns)
        return;
    int selected = GetSelectedConnectRow(list);
    std::vector<RowCopy> rows(static_cast<size_t>(n));
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < columns; ++c)
            rows[size_t(r)].texts[c] = list.GetItemText(r, c);
        rows[size_t(r)].data = list.GetItemData(r);
        rows[size_t(r)].oldRow = r;
    }
    std::stable_sort(rows.begin(), rows.end(), [&](const RowCopy& a, const RowCopy& b) {
        int cmp = CompareTexts(a.texts[column], b.texts[column], numeric);
        // Descending tests cmp > 0 rather than negating the ascending test: equal rows must give
        // false both ways, and they then keep their order.
        return order >= 1 ? cmp < 0 : cmp > 0;
    });
    int newSelected = -1;
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < columns; ++c)
            list.SetItemText(r, c, rows[size_t(r)].texts[c]);
        // Set directly, since SetConnectRowPassword would delete a pointer that another row is
        // still to receive.
        list.SetItemData(r, rows[size_t(r)].data);
        if (rows[size_t(r)].oldRow == selected)
            newSelected = r;
    }
    // The contents moved but the selection stayed at its index. If row 2 was selected and its
    // texts are now in row 0, the state is cleared at 2 and set at 0.
    if (selected >= 0 && newSelected != selected) {
        list.SetItemState(selected, 0, LVIS_SELECTED | LVIS_FOCUSED);
        list.SetItemState(newSelected, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
}
