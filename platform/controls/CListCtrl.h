// CListCtrl: the list view in report mode: columns, items with subitems, states and item data.
//
// Notifications as on Windows: LVN_ITEMCHANGED for every change of an item's selected or
// focused state (by the user or by LVM_SETITEMSTATE), none for deleting items; NM_CLICK,
// NM_DBLCLK (NMITEMACTIVATE), LVN_COLUMNCLICK. A click on empty space clears the selection.
#pragma once

#include "platform/controls/ctrlconst.h"
#include "platform/window/CWnd.h"

typedef int (*PFNLVCOMPARE)(LPARAM, LPARAM, LPARAM);
typedef struct __POSITION* POSITION;

class CListCtrl : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    DWORD SetExtendedStyle(DWORD exStyle);
    DWORD GetExtendedStyle() const;

    int InsertColumn(int col, const LVCOLUMNW* column);
    int InsertColumn(int col, LPCWSTR heading, int format = LVCFMT_LEFT, int width = -1,
                     int subItem = -1);
    BOOL DeleteColumn(int col);
    int GetColumnCount() const;
    BOOL SetColumnWidth(int col, int cx);
    int GetColumnWidth(int col) const;
    BOOL GetColumn(int col, LVCOLUMNW* column) const;
    BOOL SetColumn(int col, const LVCOLUMNW* column);

    int InsertItem(const LVITEMW* item);
    int InsertItem(int index, LPCWSTR text);
    int InsertItem(UINT mask, int index, LPCWSTR text, UINT state, UINT stateMask, int image,
                   LPARAM lParam);
    BOOL SetItem(const LVITEMW* item);
    BOOL GetItem(LVITEMW* item) const;
    BOOL SetItemText(int index, int subItem, LPCWSTR text);
    CString GetItemText(int index, int subItem) const;
    int GetItemText(int index, int subItem, LPWSTR text, int len) const;
    BOOL SetItemData(int index, DWORD_PTR data);
    DWORD_PTR GetItemData(int index) const;
    BOOL SetItemState(int index, UINT state, UINT mask);
    UINT GetItemState(int index, UINT mask) const;
    int GetItemCount() const;
    UINT GetSelectedCount() const;
    int GetNextItem(int start, int flags) const;
    POSITION GetFirstSelectedItemPosition() const;
    int GetNextSelectedItem(POSITION& pos) const;
    BOOL DeleteItem(int index);
    BOOL DeleteAllItems();
    BOOL EnsureVisible(int index, BOOL partialOK);
    int FindItem(const LVFINDINFOW* find, int start = -1) const;
    BOOL SortItems(PFNLVCOMPARE compare, DWORD_PTR data);
    int GetTopIndex() const;
    int GetCountPerPage() const;
    BOOL GetItemRect(int index, LPRECT rect, UINT code) const;
    LRESULT DefWindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
};
