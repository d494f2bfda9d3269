// The list view widget: items and states, notifications, and the LVM_ message table.
#include "platform/controls/QvListView.h"

#include <QHeaderView>
#include <QIcon>
#include <QMouseEvent>
#include <QPixmap>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>
#include <algorithm>

#include "platform/controls/QvControls.h"
#include "platform/controls/qtconv.h"

namespace {

// Gives a QTreeWidget the item, state and notification rules of a Windows list view. The
// constructor sets up a flat list and connects the selection model's and header's signals. State
// changes, whether from the mouse or from SetState and SetStateAll, go through the selection
// model, whose signals reach OnSelectionChanged and OnCurrentChanged and become LVN_ITEMCHANGED
// unless m_quiet is set. Mouse clicks are reported separately through NotifyActivate. m_formats
// holds one entry per column and must grow with the column count, since ApplyAlignment walks it
// for a row's cells.
constexpr int kParamRole = Qt::UserRole;

// The position decides before the stored format does: a right-aligned column shows left while it
// is first, and gets its own format back when another is inserted before it.
Qt::Alignment ColumnAlignment(int format, int col) {
    if (col == 0)
        return Qt::AlignLeft | Qt::AlignVCenter; // the first column is always left-aligned
    switch (format & LVCFMT_JUSTIFYMASK) {
    case LVCFMT_RIGHT:
        return Qt::AlignRight | Qt::AlignVCenter;
    case LVCFMT_CENTER:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

// The column headings. A heading's size is its text in the header's own font, as Windows sizes
// it; Qt's header measures every section in bold, for highlighted sections, which these lists
// never draw, and so loaded the bold face of the dialog font for lists no one had seen yet.
class QvListHeader : public QHeaderView {
public:
    explicit QvListHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

protected:
    QSize sectionSizeFromContents(int logical) const override {
        ensurePolished();
        QAbstractItemModel* m = model();
        if (!m)
            return QSize();
        QVariant hint = m->headerData(logical, orientation(), Qt::SizeHintRole);
        if (hint.isValid())
            return qvariant_cast<QSize>(hint);
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        opt.section = logical;
        QVariant font = m->headerData(logical, orientation(), Qt::FontRole);
        opt.fontMetrics = QFontMetrics(font.canConvert<QFont>() ? qvariant_cast<QFont>(font)
                                                                : this->font());
        opt.text = m->headerData(logical, orientation(), Qt::DisplayRole).toString();
        QVariant decoration = m->headerData(logical, orientation(), Qt::DecorationRole);
        opt.icon = qvariant_cast<QIcon>(decoration);
        if (opt.icon.isNull())
            opt.icon = qvariant_cast<QPixmap>(decoration);
        if (isSortIndicatorShown())
            opt.sortIndicator = QStyleOptionHeader::SortDown;
        return style()->sizeFromContents(QStyle::CT_HeaderSection, &opt, QSize(), this);
    }
};

// The items' texts as shown. They are names and comments from outside (a catalog's, a saved
// connection's), so each shows on one line, its line breaks marked, and a character that would
// show nothing or turn the text after it round is named instead: two tables whose names differ
// only by such a character do not read alike, nor does a row grow or a name read backwards.
// The item keeps its own text, which the program reads back.
class QvListItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QString displayText(const QVariant& value, const QLocale& locale) const override {
        if (value.typeId() == QMetaType::QString)
            return ShownOneLine(value.toString());
        return QStyledItemDelegate::displayText(value, locale);
    }
};

} // namespace

QvListView::QvListView(DWORD style) {
    setItemDelegate(new QvListItemDelegate(this));
    {
        // The replacement comes before the header settings and the sectionClicked connection
        // below, which would otherwise go to the header that setHeader deletes. The alignment is
        // copied because a new horizontal QHeaderView centres its headings, while QTreeView's own
        // aligns them left.
        QHeaderView* given = header();
        auto* own = new QvListHeader(this);
        own->setDefaultAlignment(given->defaultAlignment());
        setHeader(own); // the view deletes the header it made
    }
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setIndentation(0);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSortingEnabled(false);
    setColumnCount(0);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode((style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                             : QAbstractItemView::ExtendedSelection);
    header()->setStretchLastSection(false);
    header()->setMinimumSectionSize(0); // widths are the program's, in pixels
    header()->setSectionsMovable(false);
    header()->setSectionsClickable(!(style & LVS_NOSORTHEADER));
    header()->setVisible(!(style & LVS_NOCOLUMNHEADER));
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &QvListView::OnSelectionChanged);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            &QvListView::OnCurrentChanged);
    // Clicks arrive only when the sections are clickable, that is without LVS_NOSORTHEADER. iItem
    // is -1 because a heading belongs to no row.
    connect(header(), &QHeaderView::sectionClicked, this, [this](int col) {
        NMLISTVIEW nm{};
        nm.iItem = -1;
        nm.iSubItem = col;
        qvctl::NotifyParent(qvctl::WindowOf(this), LVN_COLUMNCLICK, &nm.hdr);
    });
}

UINT QvListView::State(int index) const {
    QTreeWidgetItem* item = Item(index);
    if (item == nullptr)
        return 0;
    UINT s = item->isSelected() ? LVIS_SELECTED : 0;
    if (currentItem() == item)
        s |= LVIS_FOCUSED;
    return s;
}

// Bits outside mask are left as they are. Focus maps to the current index and is changed apart
// from the selection, so neither drags the other along: a mask of LVIS_FOCUSED alone moves the
// focus and keeps the selection.
void QvListView::SetState(int index, UINT state, UINT mask) {
    QTreeWidgetItem* item = Item(index);
    if (item == nullptr)
        return;
    QModelIndex mi = indexFromItem(item);
    if (mask & LVIS_FOCUSED) {
        if (state & LVIS_FOCUSED)
            selectionModel()->setCurrentIndex(mi, QItemSelectionModel::NoUpdate);
        else if (currentItem() == item)
            selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
    // An item already in the asked selection state is left alone: the selection model's merge
    // and its change signal cost more than the check, for every item of a list deselected whole.
    if ((mask & LVIS_SELECTED) && item->isSelected() != ((state & LVIS_SELECTED) != 0)) {
        auto flags =
            (state & LVIS_SELECTED) ? QItemSelectionModel::Select : QItemSelectionModel::Deselect;
        // select() on the model does not enforce the view's single selection mode, so the earlier
        // item has to be cleared here.
        if ((state & LVIS_SELECTED) && selectionMode() == QAbstractItemView::SingleSelection)
            flags = QItemSelectionModel::ClearAndSelect;
        selectionModel()->select(mi, flags | QItemSelectionModel::Rows);
    }
}

void QvListView::SetStateAll(UINT state, UINT mask) {
    const int n = Count();
    const bool select = (state & LVIS_SELECTED) != 0;
    UINT perItem = mask;
    // Selecting all in a single selection list stays with the loop below, where each row replaces
    // the one before and the last remains. Otherwise the selection bit leaves perItem; with a mask
    // of LVIS_SELECTED alone perItem becomes 0 and the loop is skipped. The n > 0 test keeps row n
    // - 1 from being -1.
    if ((mask & LVIS_SELECTED) && n > 0 &&
        !(select && selectionMode() == QAbstractItemView::SingleSelection)) {
        perItem &= ~UINT(LVIS_SELECTED);
        QItemSelection all(model()->index(0, 0), model()->index(n - 1, 0));
        selectionModel()->select(
            all, (select ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                     QItemSelectionModel::Rows);
    }
    if (perItem != 0)
        for (int i = 0; i < n; ++i)
            SetState(i, state, perItem);
}

int QvListView::InsertColumnAt(int col, const LVCOLUMNW& column) {
    int n = columnCount();
    if (col < 0)
        return -1;
    // A position past the end appends: with 2 columns, col 5 becomes 2.
    col = std::min(col, n);
    setColumnCount(n + 1);
    m_formats.insert(m_formats.begin() + col, (column.mask & LVCF_FMT) ? column.fmt : LVCFMT_LEFT);
    QTreeWidgetItem* head = headerItem();
    // Goes from the right so that no text is overwritten before it is moved: with 2 columns and
    // col 0, column 1 goes to 2, then 0 to 1.
    for (int c = n; c > col; --c)
        head->setText(c, head->text(c - 1));
    head->setText(col, (column.mask & LVCF_TEXT) ? ToQString(column.pszText) : QString());
    for (int r = 0; r < Count(); ++r) {
        QTreeWidgetItem* item = topLevelItem(r);
        for (int c = n; c > col; --c)
            item->setText(c, item->text(c - 1));
        item->setText(col, QString());
        // Alignment is not shifted with the texts but set anew from m_formats, which already has
        // the new entry.
        ApplyAlignment(item);
    }
    for (int c = 0; c <= n; ++c)
        head->setTextAlignment(c, ColumnAlignment(m_formats[size_t(c)], c));
    if ((column.mask & LVCF_WIDTH) && column.cx >= 0)
        header()->resizeSection(col, column.cx);
    return col;
}

void QvListView::ApplyAlignment(QTreeWidgetItem* item) const {
    for (int c = 0; c < int(m_formats.size()); ++c)
        item->setTextAlignment(c, ColumnAlignment(m_formats[size_t(c)], c));
}

int QvListView::InsertItemAt(const LVITEMW& lv) {
    if (lv.iItem < 0 || lv.iSubItem != 0)
        return -1;
    int at = std::min(lv.iItem, Count());
    auto* item = new QTreeWidgetItem;
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    if (lv.mask & LVIF_TEXT)
        item->setText(0, ToQString(lv.pszText));
    // Column 0 carries the program's lParam, which the notifications send back; without LVIF_PARAM
    // it is 0. InsertColumnAt shifts texts only, so the value stays in column 0.
    item->setData(0, kParamRole, QVariant(qlonglong((lv.mask & LVIF_PARAM) ? lv.lParam : 0)));
    ApplyAlignment(item);
    insertTopLevelItem(at, item);
    // State goes last, as SetState finds the item by its row and needs it in the tree.
    if (lv.mask & LVIF_STATE)
        SetState(at, lv.state, lv.stateMask);
    return at;
}

void QvListView::NotifyChanged(int row, UINT oldState, UINT newState) {
    NMLISTVIEW nm{};
    nm.iItem = row;
    nm.iSubItem = 0;
    nm.uOldState = oldState;
    nm.uNewState = newState;
    nm.uChanged = LVIF_STATE;
    if (QTreeWidgetItem* item = Item(row))
        nm.lParam = LPARAM(item->data(0, kParamRole).toLongLong());
    qvctl::NotifyParent(qvctl::WindowOf(this), LVN_ITEMCHANGED, &nm.hdr);
}

void QvListView::OnSelectionChanged(const QItemSelection& selected,
                                    const QItemSelection& deselected) {
    if (m_quiet)
        return;
    // A row selection lists one index per cell, so only column 0 is taken, to give one notice per
    // row. Both lists are filled before the first notice goes out, and deselected rows are
    // reported before selected ones.
    std::vector<int> off, on;
    for (const QModelIndex& i : deselected.indexes())
        if (i.column() == 0)
            off.push_back(i.row());
    for (const QModelIndex& i : selected.indexes())
        if (i.column() == 0)
            on.push_back(i.row());
    QModelIndex cur = currentIndex();
    for (int r : off) {
        // The focus bit appears in both states, as only the selection changed: a focused row that
        // is deselected goes from LVIS_SELECTED | LVIS_FOCUSED to LVIS_FOCUSED.
        UINT focus = cur.isValid() && cur.row() == r ? LVIS_FOCUSED : 0;
        NotifyChanged(r, LVIS_SELECTED | focus, focus);
    }
    for (int r : on) {
        UINT focus = cur.isValid() && cur.row() == r ? LVIS_FOCUSED : 0;
        NotifyChanged(r, focus, LVIS_SELECTED | focus);
    }
}

// Here the selection bit is the one that stays the same in both states. The row losing the focus
// is reported first; an invalid index, as when there was no current item, gives no notice.
void QvListView::OnCurrentChanged(const QModelIndex& current, const QModelIndex& previous) {
    if (m_quiet)
        return;
    if (previous.isValid()) {
        UINT sel = State(previous.row()) & LVIS_SELECTED;
        NotifyChanged(previous.row(), sel | LVIS_FOCUSED, sel);
    }
    if (current.isValid()) {
        UINT sel = State(current.row()) & LVIS_SELECTED;
        NotifyChanged(current.row(), sel, sel | LVIS_FOCUSED);
    }
}

// The event position is in viewport coordinates, which itemAt and columnAt expect; ptAction is
// mapped to the whole view, header included. Empty space gives iItem -1 and lParam 0.
void QvListView::NotifyActivate(UINT code, QMouseEvent* e) {
    NMITEMACTIVATE nm{};
    QTreeWidgetItem* item = itemAt(e->position().toPoint());
    nm.iItem = item ? indexOfTopLevelItem(item) : -1;
    nm.iSubItem = item ? columnAt(e->position().toPoint().x()) : 0;
    QPoint pt = viewport()->mapTo(this, e->position().toPoint());
    nm.ptAction = POINT{pt.x(), pt.y()};
    nm.lParam = item ? LPARAM(item->data(0, kParamRole).toLongLong()) : 0;
    qvctl::NotifyParent(qvctl::WindowOf(this), code, &nm.hdr);
}

void QvListView::mousePressEvent(QMouseEvent* e) {
    QTreeWidget::mousePressEvent(e);
    // clearSelection leaves the current item alone, so the focus stays and only the selection
    // change is notified.
    if (itemAt(e->position().toPoint()) == nullptr && e->button() == Qt::LeftButton)
        clearSelection(); // empty space deselects, also with single selection
}

// The base class runs first, so its own handling of the release is done when the parent gets the
// click.
void QvListView::mouseReleaseEvent(QMouseEvent* e) {
    QTreeWidget::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton)
        NotifyActivate(NM_CLICK, e);
    else if (e->button() == Qt::RightButton)
        NotifyActivate(NM_RCLICK, e);
}

void QvListView::mouseDoubleClickEvent(QMouseEvent* e) {
    QTreeWidget::mouseDoubleClickEvent(e);
    if (e->button() == Qt::LeftButton)
        NotifyActivate(NM_DBLCLK, e);
}
