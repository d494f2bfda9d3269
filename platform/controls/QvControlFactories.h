// The widget factories of the standard window classes (platform only).
#pragma once

#include <QWidget>

#include "platform/window/qt/QvWndData.h"

namespace qvctl {
QWidget* MakeButtonWidget(CWnd* wnd, const CREATESTRUCTW& cs);
QWidget* MakeStaticWidget(CWnd* wnd, const CREATESTRUCTW& cs);
QWidget* MakeEditWidget(CWnd* wnd, const CREATESTRUCTW& cs);
QWidget* MakeComboWidget(CWnd* wnd, const CREATESTRUCTW& cs);
QWidget* MakeListWidget(CWnd* wnd, const CREATESTRUCTW& cs);
QWidget* MakeProgressWidget(CWnd* wnd, const CREATESTRUCTW& cs);
QWidget* MakeUpDownWidget(CWnd* wnd, const CREATESTRUCTW& cs);
} // namespace qvctl
