// CListCtrl: the list-view messages over QvListView, and the class's wrappers of them.
#include "platform/controls/CListCtrl.h"

#include <QHeaderView>
#include <QScrollBar>
#include <algorithm>

#include "platform/controls/QvControlFactories.h"
#include "platform/controls/QvControls.h"
#include "platform/controls/QvListView.h"
#include "platform/controls/qtconv.h"

namespace {

// Implements the list control by translating Windows list-view messages into operations on a
// QvListView, a tree widget whose top-level items are the rows. CListCtrl methods mostly pack
// their arguments into a message. DefWindowProc hands it to ListViewMessage, which passes what it
// does not know to ViewMessage and then to ColumnMessage; only the last of them reports a message
// as unhandled. The caller's value for a row is kept as item data in column 0 under this role, and
// sorting and searching read it there. m_formats runs parallel to the columns, and m_quiet is
// raised around bulk changes.
constexpr int kParamRole = Qt::UserRole;
constexpr UINT LVFI_PARTIAL = 0x0008u;
constexpr UINT LVFI_WRAP = 0x0020u;

// A row that was never given a value yields 0, because an empty QVariant converts to 0.
LPARAM ParamOf(QTreeWidgetItem* item) {
    return LPARAM(item->data(0, kParamRole).toLongLong());
}

// The capacity counts the terminating null. "Hello" with a capacity of 4 is stored as "Hel" plus
// the null, and 3 is returned. A null buffer or a capacity of 0 or less writes nothing.
LRESULT CopyOut(const QString& s, LPWSTR buf, int cap) {
    if (buf == nullptr || cap <= 0)
        return 0;
    int n = std::min(int(s.size()), cap - 1);
    std::copy(s.utf16(), s.utf16() + n, buf);
    buf[n] = 0;
    return n;
}

BOOL SetItemFields(QvListView* v, const LVITEMW& lv) {
    QTreeWidgetItem* item = v->Item(lv.iItem);
    if (item == nullptr || lv.iSubItem < 0)
        return FALSE;
    if (lv.mask & LVIF_TEXT) {
        // Column 0 is accepted even before any column has been inserted; higher ones must exist.
        // This return comes before the value and the state are touched, so a bad column changes
        // nothing.
        if (lv.iSubItem >= v->columnCount() && lv.iSubItem > 0)
            return FALSE;
        item->setText(lv.iSubItem, ToQString(lv.pszText));
    }
    // The value belongs to the row, not to a cell, so it is stored only when the request names
    // sub-item 0.
    if ((lv.mask & LVIF_PARAM) && lv.iSubItem == 0)
        item->setData(0, kParamRole, QVariant(qlonglong(lv.lParam)));
    if (lv.mask & LVIF_STATE)
        v->SetState(lv.iItem, lv.state, lv.stateMask);
    return TRUE;
}

BOOL GetItemFields(QvListView* v, LVITEMW* lv) {
    QTreeWidgetItem* item = v->Item(lv->iItem);
    if (item == nullptr)
        return FALSE;
    if (lv->mask & LVIF_TEXT)
        CopyOut(item->text(lv->iSubItem), lv->pszText, lv->cchTextMax);
    if (lv->mask & LVIF_PARAM)
        lv->lParam = ParamOf(item);
    // Only the state bits the caller asked for in stateMask are reported.
    if (lv->mask & LVIF_STATE)
        lv->state = v->State(lv->iItem) & lv->stateMask;
    return TRUE;
}

// The search begins after start, so -1 covers the whole list. When several flags are given a row
// must satisfy all of them, and with no flags the next row is taken.
int NextItem(QvListView* v, int start, int flags) {
    for (int i = start + 1; i < v->Count(); ++i) {
        UINT s = v->State(i);
        if ((flags & LVNI_SELECTED) && !(s & LVIS_SELECTED))
            continue;
        if ((flags & LVNI_FOCUSED) && !(s & LVIS_FOCUSED))
            continue;
        return i;
    }
    return -1;
}

int FindItemIn(QvListView* v, int start, const LVFINDINFOW* f) {
    if (f == nullptr)
        return -1;
    int n = v->Count();
    int first = start < 0 ? 0 : start + 1;
    // With 5 rows and start 3, wrapping visits 4, 0, 1, 2, 3, so the start row comes last. Without
    // wrapping only row 4 is visited, and a start on the last row leaves nothing to search.
    int span = (f->flags & LVFI_WRAP) ? n : n - first;
    QString want = ToQString(f->psz);
    for (int k = 0; k < span; ++k) {
        int i = (first + k) % std::max(n, 1);
        QTreeWidgetItem* item = v->topLevelItem(i);
        // A search by value takes precedence over one by text. Text is compared in column 0 only,
        // ignoring case, and the partial flag asks for a matching beginning.
        if (f->flags & LVFI_PARAM) {
            if (ParamOf(item) == f->lParam)
                return i;
        } else if (f->flags & (LVFI_STRING | LVFI_PARTIAL)) {
            QString t = item->text(0);
            bool hit = (f->flags & LVFI_PARTIAL) ? t.startsWith(want, Qt::CaseInsensitive)
                                                 : t.compare(want, Qt::CaseInsensitive) == 0;
            if (hit)
                return i;
        }
    }
    return -1;
}

// Sorting keeps each item's texts, data and state; it notifies nothing.
BOOL SortBy(QvListView* v, PFNLVCOMPARE compare, LPARAM data) {
    if (compare == nullptr)
        return FALSE;
    v->m_quiet++;
    // Remembered because taking the rows out makes the view lose its current item.
    QTreeWidgetItem* cur = v->currentItem();
    std::vector<QTreeWidgetItem*> items;
    std::vector<bool> selected;
    while (v->topLevelItemCount() > 0) {
        // The selection must be read before the row is taken out, since an item outside a view has
        // none.
        selected.push_back(v->topLevelItem(0)->isSelected());
        items.push_back(v->takeTopLevelItem(0));
    }
    // Indexes are sorted instead of the items, so that items and selected stay parallel. Rows C,
    // A, B sorted by name give the order 1, 2, 0.
    std::vector<size_t> order(items.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Rows that compare equal keep their present order, so sorting by one key and then by another
    // works as expected.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        // The callback gets the rows' stored values, not their indexes. Rows without a value all
        // pass 0 and cannot be told apart.
        return compare(ParamOf(items[a]), ParamOf(items[b]), data) < 0;
    });
    for (size_t i : order)
        v->addTopLevelItem(items[i]);
    // A second loop, because selecting an item takes effect only once it is back in the view.
    for (size_t i : order)
        items[i]->setSelected(selected[i]);
    // NoUpdate moves the current row without disturbing the selection restored just above.
    if (cur)
        v->setCurrentItem(cur, 0, QItemSelectionModel::NoUpdate);
    v->m_quiet--;
    return TRUE;
}

BOOL DeleteRows(QvListView* v, int index) {
    // Raised for the duration of the removal and lowered again on every path. The counter form
    // lets such sections nest.
    v->m_quiet++;
    BOOL ok = TRUE;
    if (index < 0) {
        v->clear();
    } else if (QTreeWidgetItem* item = v->Item(index)) {
        // Deleting a QTreeWidgetItem also takes it out of its tree, so no separate removal is
        // needed.
        delete item;
    } else {
        ok = FALSE;
    }
    v->m_quiet--;
    return ok;
}

LRESULT ColumnMessage(QvListView* v, UINT msg, WPARAM wp, LPARAM lp, bool* handled) {
    int col = int(wp);
    // Insertion does not use this test, because a new column may go one past the last.
    bool valid = col >= 0 && col < v->columnCount();
    switch (msg) {
    case LVM_INSERTCOLUMNW:
        return lp ? v->InsertColumnAt(col, *reinterpret_cast<const LVCOLUMNW*>(lp)) : -1;
    case LVM_DELETECOLUMN:
        if (!valid)
            return FALSE;
        // The texts to the right move one column left and the last column is then dropped.
        // Deleting column 1 of A, B, C, D turns the cells into A, C, D, D before the count shrinks
        // to 3.
        for (int r = 0; r < v->Count(); ++r)
            for (int c = col; c + 1 < v->columnCount(); ++c)
                v->topLevelItem(r)->setText(c, v->topLevelItem(r)->text(c + 1));
        for (int c = col; c + 1 < v->columnCount(); ++c)
            v->headerItem()->setText(c, v->headerItem()->text(c + 1));
        // The formats are indexed by column, so the entry has to go together with the column.
        v->m_formats.erase(v->m_formats.begin() + col);
        v->setColumnCount(v->columnCount() - 1);
        return TRUE;
    case LVM_SETCOLUMNWIDTH:
        if (!valid)
            return FALSE;
        // The width arrives as a signed 16-bit value in the low word. SetColumnWidth packs -1 as
        // 0xFFFF, which the cast to short turns back into -1, and a negative width fits the column
        // to its contents.
        if (int(short(LOWORD(lp))) < 0)
            v->resizeColumnToContents(col);
        else
            v->header()->resizeSection(col, int(short(LOWORD(lp))));
        return TRUE;
    case LVM_GETCOLUMNWIDTH:
        return valid ? v->header()->sectionSize(col) : 0;
    case LVM_GETCOLUMNW: {
        auto* c = reinterpret_cast<LVCOLUMNW*>(lp);
        if (!valid || c == nullptr)
            return FALSE;
        // Only the fields named in the mask are filled in; the others keep what the caller had
        // there.
        if (c->mask & LVCF_FMT)
            c->fmt = v->m_formats[size_t(col)];
        if (c->mask & LVCF_WIDTH)
            c->cx = v->header()->sectionSize(col);
        if (c->mask & LVCF_TEXT)
            CopyOut(v->headerItem()->text(col), c->pszText, c->cchTextMax);
        return TRUE;
    }
    case LVM_SETCOLUMNW: {
        auto* c = reinterpret_cast<const LVCOLUMNW*>(lp);
        if (!valid || c == nullptr)
            return FALSE;
        if (c->mask & LVCF_TEXT)
            v->headerItem()->setText(col, ToQString(c->pszText));
        if ((c->mask & LVCF_WIDTH) && c->cx >= 0)
            v->header()->resizeSection(col, c->cx);
        if (c->mask & LVCF_FMT) {
            // The alignment is held by each row's item, so the stored format must be applied again
            // to the rows that already exist.
            v->m_formats[size_t(col)] = c->fmt;
            for (int r = 0; r < v->Count(); ++r)
                v->ApplyAlignment(v->topLevelItem(r));
        }
        return TRUE;
    }
    default:
        *handled = false;
        return 0;
    }
}

LRESULT ViewMessage(QvListView* v, UINT msg, WPARAM wp, LPARAM lp, bool* handled) {
    switch (msg) {
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
        DWORD old = v->m_exStyle;
        // A mask of 0 means that all bits are replaced. With old style 5, mask 4 and new value 0
        // the result is 1: bit 4 is cleared and the rest is kept. The old style is returned.
        DWORD mask = wp ? DWORD(wp) : 0xFFFFFFFFu;
        v->m_exStyle = (old & ~mask) | (DWORD(lp) & mask);
        return old;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
        return v->m_exStyle;
    case LVM_ENSUREVISIBLE:
        if (QTreeWidgetItem* item = v->Item(int(wp))) {
            v->scrollToItem(item);
            return TRUE;
        }
        return FALSE;
    case LVM_GETTOPINDEX: {
        // The item under a point just inside the top left corner of the viewport is the first
        // visible row. An empty list answers 0.
        QTreeWidgetItem* top = v->itemAt(QPoint(1, 1));
        return top ? v->indexOfTopLevelItem(top) : 0;
    }
    case LVM_GETCOUNTPERPAGE: {
        // The first row's height stands for all rows, and the division counts whole rows only: 100
        // pixels at 18 each give 5. An empty list has no height to measure and answers 0.
        int row = v->Count() > 0 ? v->visualItemRect(v->topLevelItem(0)).height() : 0;
        return row > 0 ? v->viewport()->height() / row : 0;
    }
    case LVM_GETITEMRECT: {
        QTreeWidgetItem* item = v->Item(int(wp));
        auto* rc = reinterpret_cast<RECT*>(lp);
        if (item == nullptr || rc == nullptr)
            return FALSE;
        QRect r = v->visualItemRect(item);
        // visualItemRect is relative to the viewport, which lies below the header, so the corner
        // is mapped to the whole control. Right and bottom are built from width and height because
        // a RECT excludes its last edge, whereas QRect::right() would be one less.
        QPoint tl = v->viewport()->mapTo(v, r.topLeft());
        *rc = RECT{tl.x(), tl.y(), tl.x() + r.width(), tl.y() + r.height()};
        return TRUE;
    }
    case LVM_SORTITEMS:
        // The callback travels in lp and the caller's data in wp.
        return SortBy(v, reinterpret_cast<PFNLVCOMPARE>(lp), LPARAM(wp));
    case LVM_FINDITEMW:
        return FindItemIn(v, int(wp), reinterpret_cast<const LVFINDINFOW*>(lp));
    default:
        return ColumnMessage(v, msg, wp, lp, handled);
    }
}

} // namespace

LRESULT qvctl::ListViewMessage(QvListView* v, UINT msg, WPARAM wp, LPARAM lp, bool* handled) {
    *handled = true;
    switch (msg) {
    case LVM_GETITEMCOUNT:
        return v->Count();
    case LVM_INSERTITEMW:
        return lp ? v->InsertItemAt(*reinterpret_cast<const LVITEMW*>(lp)) : -1;
    case LVM_SETITEMW:
        return lp ? SetItemFields(v, *reinterpret_cast<const LVITEMW*>(lp)) : FALSE;
    case LVM_GETITEMW:
        return lp ? GetItemFields(v, reinterpret_cast<LVITEMW*>(lp)) : FALSE;
    case LVM_SETITEMTEXTW: {
        auto* lv = reinterpret_cast<const LVITEMW*>(lp);
        if (lv == nullptr)
            return FALSE;
        // Works on a copy, because the row comes from wp and the mask is forced to text. Whatever
        // the caller left in those two fields has no effect.
        LVITEMW t = *lv;
        t.iItem = int(wp);
        t.mask = LVIF_TEXT;
        return SetItemFields(v, t);
    }
    case LVM_GETITEMTEXTW: {
        auto* lv = reinterpret_cast<LVITEMW*>(lp);
        QTreeWidgetItem* item = v->Item(int(wp));
        return item && lv ? CopyOut(item->text(lv->iSubItem), lv->pszText, lv->cchTextMax) : 0;
    }
    case LVM_SETITEMSTATE: {
        auto* lv = reinterpret_cast<const LVITEMW*>(lp);
        if (lv == nullptr)
            return FALSE;
        // An index of -1 addresses all rows at once.
        if (int(wp) == -1) {
            v->SetStateAll(lv->state, lv->stateMask);
            return TRUE;
        }
        if (v->Item(int(wp)) == nullptr)
            return FALSE;
        v->SetState(int(wp), lv->state, lv->stateMask);
        return TRUE;
    }
    case LVM_GETITEMSTATE:
        return v->State(int(wp)) & UINT(lp);
    case LVM_GETSELECTEDCOUNT:
        // Counts rows, so a selected row counts once however many columns it has.
        return LRESULT(v->selectionModel()->selectedRows().size());
    case LVM_GETNEXTITEM:
        return NextItem(v, int(wp), int(LOWORD(lp)));
    case LVM_DELETEITEM:
        return DeleteRows(v, int(wp) < 0 ? -2 : int(wp));
    case LVM_DELETEALLITEMS:
        return DeleteRows(v, -1);
    default:
        return ViewMessage(v, msg, wp, lp, handled);
    }
}

QWidget* qvctl::MakeListWidget(CWnd*, const CREATESTRUCTW& cs) {
    auto* view = new QvListView(DWORD(cs.style));
    if (cs.style & WS_BORDER)
        view->setFrameShape(QFrame::StyledPanel);
    return view;
}

BOOL CListCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    // As in CEdit::Create, the class must be registered before the window is created.
    qvctl::EnsureControlClasses();
    return qvctl::FinishControl(
        this, CWnd::CreateEx(0, WC_LISTVIEWW, u"", style | WS_CHILD, rect, parent, id), style);
}

LRESULT CListCtrl::DefWindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    auto* view = dynamic_cast<QvListView*>(GetWidget());
    if (view == nullptr)
        return CWnd::DefWindowProc(msg, wp, lp);
    bool handled = false;
    LRESULT r = qvctl::ListViewMessage(view, msg, wp, lp, &handled);
    if (handled)
        return r;
    switch (msg) {
    case WM_SETFONT:
        qvctl::ApplyFont(this, view, wp, lp);
        return 0;
    case WM_SETREDRAW:
        SetRedraw(BOOL(wp));
        return 0;
    case WM_GETDLGCODE:
        // The list keeps the arrow keys, while Tab, Enter and Escape stay with the dialog.
        // DLGC_HASSETSEL is left out, so gaining the focus through CDialog::GotoDlgCtrl sends no
        // text selection message.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    default:
        return CWnd::DefWindowProc(msg, wp, lp);
    }
}

namespace {
template <typename T> LPARAM Ptr(T* p) {
    return reinterpret_cast<LPARAM>(p);
}
} // namespace

DWORD CListCtrl::SetExtendedStyle(DWORD exStyle) {
    // A mask of 0 makes the handler replace the whole style, not merge into it.
    return DWORD(::SendMessage(m_hWnd, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LPARAM(exStyle)));
}
DWORD CListCtrl::GetExtendedStyle() const {
    return DWORD(::SendMessage(m_hWnd, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
}
int CListCtrl::InsertColumn(int col, const LVCOLUMNW* column) {
    return int(::SendMessage(m_hWnd, LVM_INSERTCOLUMNW, WPARAM(col), Ptr(column)));
}
int CListCtrl::InsertColumn(int col, LPCWSTR heading, int format, int width, int subItem) {
    LVCOLUMNW c{};
    // A negative width or sub-item leaves its mask bit out, so the field set below is marked as
    // not given.
    c.mask =
        LVCF_TEXT | LVCF_FMT | (width >= 0 ? LVCF_WIDTH : 0u) | (subItem >= 0 ? LVCF_SUBITEM : 0u);
    c.pszText = const_cast<LPWSTR>(heading);
    c.fmt = format;
    c.cx = width;
    c.iSubItem = subItem;
    return InsertColumn(col, &c);
}
BOOL CListCtrl::DeleteColumn(int col) {
    return BOOL(::SendMessage(m_hWnd, LVM_DELETECOLUMN, WPARAM(col), 0));
}
// Asks the view directly instead of sending a message; before the view exists the count is 0.
int CListCtrl::GetColumnCount() const {
    auto* view = dynamic_cast<QvListView*>(GetWidget());
    return view ? view->columnCount() : 0;
}
BOOL CListCtrl::SetColumnWidth(int col, int cx) {
    return BOOL(::SendMessage(m_hWnd, LVM_SETCOLUMNWIDTH, WPARAM(col), MAKELPARAM(cx, 0)));
}
int CListCtrl::GetColumnWidth(int col) const {
    return int(::SendMessage(m_hWnd, LVM_GETCOLUMNWIDTH, WPARAM(col), 0));
}
BOOL CListCtrl::GetColumn(int col, LVCOLUMNW* column) const {
    return BOOL(::SendMessage(m_hWnd, LVM_GETCOLUMNW, WPARAM(col), Ptr(column)));
}
BOOL CListCtrl::SetColumn(int col, const LVCOLUMNW* column) {
    return BOOL(::SendMessage(m_hWnd, LVM_SETCOLUMNW, WPARAM(col), Ptr(column)));
}
int CListCtrl::InsertItem(const LVITEMW* item) {
    return int(::SendMessage(m_hWnd, LVM_INSERTITEMW, 0, Ptr(item)));
}
int CListCtrl::InsertItem(int index, LPCWSTR text) {
    return InsertItem(LVIF_TEXT, index, text, 0, 0, 0, 0);
}
int CListCtrl::InsertItem(UINT mask, int index, LPCWSTR text, UINT state, UINT stateMask, int image,
                          LPARAM lParam) {
    LVITEMW lv{};
    lv.mask = mask;
    lv.iItem = index;
    lv.pszText = const_cast<LPWSTR>(text);
    lv.state = state;
    lv.stateMask = stateMask;
    lv.iImage = image;
    lv.lParam = lParam;
    return InsertItem(&lv);
}
BOOL CListCtrl::SetItem(const LVITEMW* item) {
    return BOOL(::SendMessage(m_hWnd, LVM_SETITEMW, 0, Ptr(item)));
}
BOOL CListCtrl::GetItem(LVITEMW* item) const {
    return BOOL(::SendMessage(m_hWnd, LVM_GETITEMW, 0, Ptr(item)));
}
// Needs no mask or row in the structure, because the message handler sets both itself.
BOOL CListCtrl::SetItemText(int index, int subItem, LPCWSTR text) {
    LVITEMW lv{};
    lv.iSubItem = subItem;
    lv.pszText = const_cast<LPWSTR>(text);
    return BOOL(::SendMessage(m_hWnd, LVM_SETITEMTEXTW, WPARAM(index), Ptr(&lv)));
}
// Reads the item directly, so the text is not cut to a buffer size. An unknown row gives an empty
// string.
CString CListCtrl::GetItemText(int index, int subItem) const {
    auto* view = dynamic_cast<QvListView*>(GetWidget());
    QTreeWidgetItem* item = view ? view->Item(index) : nullptr;
    return item ? FromQString(item->text(subItem)) : CString();
}
int CListCtrl::GetItemText(int index, int subItem, LPWSTR text, int len) const {
    LVITEMW lv{};
    lv.iSubItem = subItem;
    lv.pszText = text;
    lv.cchTextMax = len;
    return int(::SendMessage(m_hWnd, LVM_GETITEMTEXTW, WPARAM(index), Ptr(&lv)));
}
BOOL CListCtrl::SetItemData(int index, DWORD_PTR data) {
    // The zeroed iSubItem matters here: SetItemFields stores the value only for sub-item 0.
    LVITEMW lv{};
    lv.mask = LVIF_PARAM;
    lv.iItem = index;
    lv.lParam = LPARAM(data);
    return SetItem(&lv);
}
DWORD_PTR CListCtrl::GetItemData(int index) const {
    LVITEMW lv{};
    lv.mask = LVIF_PARAM;
    lv.iItem = index;
    // An unknown row returns 0, the same as a row whose stored value is 0.
    return GetItem(&lv) ? DWORD_PTR(lv.lParam) : 0;
}
BOOL CListCtrl::SetItemState(int index, UINT state, UINT mask) {
    LVITEMW lv{};
    lv.state = state;
    lv.stateMask = mask;
    return BOOL(::SendMessage(m_hWnd, LVM_SETITEMSTATE, WPARAM(index), Ptr(&lv)));
}
UINT CListCtrl::GetItemState(int index, UINT mask) const {
    return UINT(::SendMessage(m_hWnd, LVM_GETITEMSTATE, WPARAM(index), LPARAM(mask)));
}
int CListCtrl::GetItemCount() const {
    return int(::SendMessage(m_hWnd, LVM_GETITEMCOUNT, 0, 0));
}
UINT CListCtrl::GetSelectedCount() const {
    return UINT(::SendMessage(m_hWnd, LVM_GETSELECTEDCOUNT, 0, 0));
}
int CListCtrl::GetNextItem(int start, int flags) const {
    return int(::SendMessage(m_hWnd, LVM_GETNEXTITEM, WPARAM(start), MAKELPARAM(flags, 0)));
}
POSITION CListCtrl::GetFirstSelectedItemPosition() const {
    int i = GetNextItem(-1, LVNI_SELECTED);
    // The position is the row index plus one, so that row 0 is not confused with the end: row 0
    // gives 1, and -1 for no selection gives a null position.
    return reinterpret_cast<POSITION>(static_cast<intptr_t>(i + 1));
}
int CListCtrl::GetNextSelectedItem(POSITION& pos) const {
    // Returns the row that pos stands for and moves pos to the next selected one. With rows 2 and
    // 5 selected, pos 3 returns 2 and becomes 6; then 6 returns 5 and becomes null. The caller
    // must stop at null. Positions are plain indexes, so inserting or deleting rows during the
    // walk shifts what they refer to.
    int i = int(reinterpret_cast<intptr_t>(pos)) - 1;
    int next = GetNextItem(i, LVNI_SELECTED);
    pos = reinterpret_cast<POSITION>(static_cast<intptr_t>(next + 1));
    return i;
}
BOOL CListCtrl::DeleteItem(int index) {
    return BOOL(::SendMessage(m_hWnd, LVM_DELETEITEM, WPARAM(index), 0));
}
BOOL CListCtrl::DeleteAllItems() {
    return BOOL(::SendMessage(m_hWnd, LVM_DELETEALLITEMS, 0, 0));
}
BOOL CListCtrl::EnsureVisible(int index, BOOL partialOK) {
    return BOOL(::SendMessage(m_hWnd, LVM_ENSUREVISIBLE, WPARAM(index), LPARAM(partialOK)));
}
// The search begins after start, so -1 includes the first row; the result is -1 when nothing
// matches.
int CListCtrl::FindItem(const LVFINDINFOW* find, int start) const {
    return int(::SendMessage(m_hWnd, LVM_FINDITEMW, WPARAM(start), Ptr(find)));
}
BOOL CListCtrl::SortItems(PFNLVCOMPARE compare, DWORD_PTR data) {
    return BOOL(
        ::SendMessage(m_hWnd, LVM_SORTITEMS, WPARAM(data), reinterpret_cast<LPARAM>(compare)));
}
int CListCtrl::GetTopIndex() const {
    return int(::SendMessage(m_hWnd, LVM_GETTOPINDEX, 0, 0));
}
int CListCtrl::GetCountPerPage() const {
    return int(::SendMessage(m_hWnd, LVM_GETCOUNTPERPAGE, 0, 0));
}
BOOL CListCtrl::GetItemRect(int index, LPRECT rect, UINT) const {
    return BOOL(::SendMessage(m_hWnd, LVM_GETITEMRECT, WPARAM(index), Ptr(rect)));
}
