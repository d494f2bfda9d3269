// The Qt side of the list view: a QTreeWidget in report mode with Windows item semantics (platform
// only).
#pragma once

#include <QTreeWidget>
#include <vector>

#include "platform/controls/ctrlconst.h"
#include "platform/window/CWnd.h"

class QvListView : public QTreeWidget {
public:
    explicit QvListView(DWORD style);

    std::vector<int> m_formats; // LVCFMT_ per column
    DWORD m_exStyle = 0;
    // While set, selection changes are the layer's own (deleting, sorting) and notify nothing.
    int m_quiet = 0;

    int Count() const { return topLevelItemCount(); }
    QTreeWidgetItem* Item(int index) const {
        return index >= 0 && index < topLevelItemCount() ? topLevelItem(index) : nullptr;
    }
    UINT State(int index) const;
    void SetState(int index, UINT state, UINT mask);
    // The state of every item (an index of -1): the selection is changed in one step, and each
    // item whose selection changed is notified, in order, as when they are set one by one.
    void SetStateAll(UINT state, UINT mask);
    int InsertColumnAt(int col, const LVCOLUMNW& column);
    void ApplyAlignment(QTreeWidgetItem* item) const;
    int InsertItemAt(const LVITEMW& item);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    void NotifyActivate(UINT code, QMouseEvent* e);
    void OnSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void OnCurrentChanged(const QModelIndex& current, const QModelIndex& previous);
    void NotifyChanged(int row, UINT oldState, UINT newState);
};

namespace qvctl {
// The list-view messages (LVM_*); *handled tells whether msg was one of them.
LRESULT ListViewMessage(QvListView* view, UINT msg, WPARAM wp, LPARAM lp, bool* handled);
} // namespace qvctl
