// Checks that a dialog on screen holds its controls: every shown control lies inside the client
// area, none covers another (a group box frames others and is left out of that), no text of a
// label, check box, radio button, push button or group box is cut by its control's width, and a
// progress bar is as tall as its frame around a line of its font, all measured in the fonts the
// controls were given.
#pragma once

#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

#include "platform/controls/CDialog.h"
#include "platform/window/placement.h"

namespace dialog_fit {

// Pixels a control's text needs and the width it has; both 0 for a control without a text.
struct TextRoom {
    int need = 0, room = 0;
};

inline TextRoom RoomOf(QWidget* w) {
    QFontMetrics fm(w->font());
    if (auto* label = qobject_cast<QLabel*>(w))
        return {label->text().isEmpty() ? 0 : fm.horizontalAdvance(label->text()),
                label->contentsRect().width()};
    if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w))
        return {w->sizeHint().width(), w->width()};
    if (auto* push = qobject_cast<QPushButton*>(w)) {
        if (push->text().isEmpty())
            return {};
        int margin = w->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, w);
        return {fm.horizontalAdvance(push->text()) + 2 * margin, w->width()};
    }
    if (auto* group = qobject_cast<QGroupBox*>(w))
        return {fm.horizontalAdvance(group->title()) + 2 * fm.averageCharWidth(), w->width()};
    return {};
}

inline std::string NameOf(CWnd* c) {
    CString text;
    c->GetWindowText(text);
    return "control " + std::to_string(c->GetDlgCtrlID()) + " \"" + text.ToUtf8() + "\"";
}

inline void ExpectControlsFit(CDialog& dlg) {
    CRect client;
    dlg.GetClientRect(&client);
    std::vector<std::pair<CRect, std::string>> placed;
    for (CWnd* c = dlg.GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT)) {
        if (!c->IsWindowVisible())
            continue;
        const std::string name = NameOf(c);
        SCOPED_TRACE(name);
        CRect rc;
        c->GetWindowRect(&rc);
        dlg.ScreenToClient(&rc);
        EXPECT_GE(rc.left, 0);
        EXPECT_GE(rc.top, 0);
        EXPECT_LE(rc.right, client.right);
        EXPECT_LE(rc.bottom, client.bottom);
        QWidget* w = c->GetWidget();
        if (w == nullptr)
            continue;
        TextRoom room = RoomOf(w);
        EXPECT_LE(room.need, room.room) << "the text is cut";
        if (qobject_cast<QProgressBar*>(w)) {
            EXPECT_GE(w->height(), w->minimumSizeHint().height()) << "the bar is cut";
        }
        if (qobject_cast<QGroupBox*>(w))
            continue;
        for (const auto& [other, otherName] : placed) {
            CRect both;
            EXPECT_FALSE(both.IntersectRect(rc, other)) << "covers " << otherName;
        }
        placed.emplace_back(rc, name);
    }
}

// The screen's work area.
inline CRect WorkArea() {
    RECT work{};
    EXPECT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    return CRect(work);
}

// The dialog and its button lie inside the work area.
inline void ExpectOnWorkArea(CDialog& dlg, int buttonId) {
    const CRect work = WorkArea();
    CRect rc, button;
    dlg.GetWindowRect(&rc);
    EXPECT_GE(rc.left, work.left);
    EXPECT_GE(rc.top, work.top);
    EXPECT_LE(rc.right, work.right);
    EXPECT_LE(rc.bottom, work.bottom);
    ASSERT_NE(dlg.GetDlgItem(buttonId), nullptr);
    dlg.GetDlgItem(buttonId)->GetWindowRect(&button);
    EXPECT_LE(button.bottom, work.bottom) << "the button is below the screen";
    EXPECT_LE(button.right, work.right) << "the button is right of the screen";
}

} // namespace dialog_fit
