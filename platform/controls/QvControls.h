// Shared pieces of the standard controls: notifications to the parent, fonts, text colours,
// classes.
//
// Platform only (includes Qt). A control's state lives in its Qt widget, so every message of
// a control works through its handle whatever object holds the window; signal handlers find
// the window from the widget at the moment they run.
#pragma once

#include <QFont>
#include <QWidget>

#include "platform/controls/ctrlconst.h"
#include "platform/window/CWnd.h"
#include "platform/window/qt/QvWndData.h"

namespace qvctl {

// Makes sure the standard window classes ("BUTTON", "EDIT", ...) are registered.
void EnsureControlClasses();

// After creation: a control made without WS_VISIBLE stays hidden when its parent is shown.
BOOL FinishControl(CWnd* ctl, BOOL created, DWORD style);

// The live window of a control widget, or nullptr once it is gone.
CWnd* WindowOf(QWidget* widget);
// WM_COMMAND (id, code) to the control's parent.
void NotifyCommand(CWnd* ctl, UINT code);
// WM_NOTIFY to the parent; hdr's fields are filled here. Answers the parent's result.
LRESULT NotifyParent(CWnd* ctl, UINT code, NMHDR* hdr);
// The Qt font of a font handle (the widget's own font for null).
bool FontOf(HFONT font, QFont* out);
// WM_SETFONT for a control: applies the font to the widget and keeps it for WM_GETFONT.
void ApplyFont(CWnd* ctl, QWidget* widget, WPARAM wp, LPARAM lp);
// Asks the parent for the control's colours (WM_CTLCOLOR...) before each paint of widget.
void WatchCtlColor(QWidget* widget, UINT ctlColorMsg);
// The control's text for WM_SETTEXT / WM_GETTEXT kept in the layer's record too.
LRESULT CopyText(const CString& text, WPARAM wp, LPARAM lp);

} // namespace qvctl
