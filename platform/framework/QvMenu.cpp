// Qt menus built from the menu data when they open; choices become WM_COMMAND to the owner.
#include "platform/framework/qt/QvMenu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include "platform/base/msgroute.h"
#include "platform/framework/frameconst.h"

namespace qvmenu {

namespace {

QString Q(const CString& s) {
    return QString::fromUtf16(s.GetString(), s.GetLength());
}

// ExecPopup and RefreshMenuBar read this property back. The action of a submenu doesn't carry it,
// so an invalid value there means "no command".
constexpr const char* kIdProperty = "qv_menu_id";

void Fill(QMenu* qmenu, HMENU menu, HWND owner);

// A submenu: its items are rebuilt each time it opens, after the owner updated them.
QMenu* MakeSubMenu(QWidget* parent, HMENU sub, HWND owner, const CString& text, int position,
                   bool topLevel, HMENU barMenu) {
    auto* qsub = new QMenu(Q(text), parent);
    QObject::connect(
        qsub, &QMenu::aboutToShow, qsub, [qsub, sub, owner, position, topLevel, barMenu] {
            // SendMessage returns after the owner has handled the message, so enabling, checking
            // or text changes made there are in the menu data before Fill reads it. Filling first
            // would show the state of the previous opening.
            if (topLevel && barMenu)
                ::SendMessage(owner, WM_INITMENU, reinterpret_cast<WPARAM>(barMenu), 0);
            ::SendMessage(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(sub),
                          MAKELPARAM(position, 0));
            Fill(qsub, sub, owner);
        });
    // Closing a nested submenu leaves its parent open, so just the top-level ones report the end
    // of the menu: flags 0xFFFF with a null handle.
    if (topLevel)
        QObject::connect(qsub, &QMenu::aboutToHide, qsub, [owner] {
            ::SendMessage(owner, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
        });
    return qsub;
}

void Fill(QMenu* qmenu, HMENU menu, HWND owner) {
    // Submenus made by MakeSubMenu are children of qmenu and would pile up with each opening, so
    // they are deleted along with their actions. deleteLater puts this off until control is back
    // in the event loop.
    for (QAction* a : qmenu->actions()) {
        qmenu->removeAction(a);
        if (QMenu* m = a->menu())
            m->deleteLater();
        a->deleteLater();
    }
    int n = ItemCount(menu);
    for (int i = 0; i < n; ++i) {
        ItemView item;
        ItemInfo(menu, i, &item);
        if (item.separator) {
            qmenu->addSeparator();
            continue;
        }
        QAction* action = nullptr;
        if (item.sub) {
            QMenu* sub = MakeSubMenu(qmenu, item.sub, owner, item.text, i, false, nullptr);
            action = qmenu->addMenu(sub);
        } else {
            action = qmenu->addAction(Q(item.text));
            action->setProperty(kIdProperty, item.id);
            // An action takes a check mark only once it is checkable, so this order matters.
            // Unchecked items stay uncheckable.
            action->setCheckable(item.checked);
            action->setChecked(item.checked);
            UINT id = item.id;
            QObject::connect(action, &QAction::hovered, action, [owner, id, menu] {
                ::SendMessage(owner, WM_MENUSELECT, MAKEWPARAM(id, 0),
                              reinterpret_cast<LPARAM>(menu));
            });
        }
        action->setEnabled(item.enabled);
    }
}

} // namespace

// A 200x100 popup at (500, 400) with TPM_RIGHTALIGN | TPM_BOTTOMALIGN starts at (300, 300). If
// both horizontal bits are set, right wins over centre; likewise bottom over middle.
QPoint PopupOrigin(QSize size, int x, int y, UINT flags) {
    if (flags & TPM_RIGHTALIGN)
        x -= size.width();
    else if (flags & TPM_CENTERALIGN)
        x -= size.width() / 2;
    if (flags & TPM_BOTTOMALIGN)
        y -= size.height();
    else if (flags & TPM_VCENTERALIGN)
        y -= size.height() / 2;
    return QPoint(x, y);
}

UINT ExecPopup(HMENU menu, HWND owner, int x, int y, UINT flags) {
    QMenu qmenu;
    // The items must be in place before sizeHint is asked, or the alignment would be worked out
    // for an empty menu. The popup's own level gets no WM_INITMENUPOPUP here; its submenus send
    // theirs when they open.
    Fill(&qmenu, menu, owner);
    QAction* chosen = qmenu.exec(PopupOrigin(qmenu.sizeHint(), x, y, flags));
    // The menu is closed: the owner's message pane takes back its idle text.
    if (owner)
        ::SendMessage(owner, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    if (!chosen)
        return 0;
    // The id is only answered, not sent as WM_COMMAND; that is left to the caller.
    QVariant id = chosen->property(kIdProperty);
    return id.isValid() ? id.toUInt() : 0;
}

QMenuBar* CreateMenuBar(QWidget* parent) {
    auto* bar = new QMenuBar(parent);
    bar->setNativeMenuBar(false);
    return bar;
}

void RefreshMenuBar(QMenuBar* bar, HMENU menu, HWND owner) {
    bar->clear();
    // The bar outlives its contents. Without this, a third refresh would leave three handlers and
    // post each command three times.
    QObject::disconnect(bar, &QMenuBar::triggered, nullptr, nullptr);
    // The bar's signal also covers actions inside its submenus, so one connection serves the whole
    // tree. Posting lets the menu finish closing before the command runs.
    QObject::connect(bar, &QMenuBar::triggered, bar, [owner](QAction* action) {
        QVariant id = action->property(kIdProperty);
        if (id.isValid())
            ::PostMessage(owner, WM_COMMAND, id.toUInt(), 0);
    });
    int n = ItemCount(menu);
    for (int i = 0; i < n; ++i) {
        ItemView item;
        ItemInfo(menu, i, &item);
        // The index still counts separators, so the position sent with WM_INITMENUPOPUP is the one
        // in the menu data.
        if (item.separator)
            continue;
        if (item.sub) {
            QMenu* sub = MakeSubMenu(bar, item.sub, owner, item.text, i, true, menu);
            bar->addMenu(sub)->setEnabled(item.enabled);
        } else {
            QAction* a = bar->addAction(Q(item.text));
            a->setProperty(kIdProperty, item.id);
            a->setEnabled(item.enabled);
        }
    }
    bar->setVisible(n > 0);
}

} // namespace qvmenu
