// Helpers of the control and dialog tests: a recorded message box, a dialog that records
// notifications.
#pragma once

#include <QApplication>
#include <QWidget>
#include <vector>

#include "platform/controls/CDialog.h"
#include "platform/window/seams.h"

// Answers every message box with `answer` and keeps its text and caption.
struct BoxRecorder {
    struct Box {
        CString text, caption;
        UINT type;
    };
    std::vector<Box> boxes;
    int answer = IDOK;
    MessageBoxHook old;
    BoxRecorder() {
        old = SetMessageBoxHook([this](HWND, const CString& t, const CString& c, UINT type) {
            boxes.push_back({t, c, type});
            return answer;
        });
    }
    ~BoxRecorder() { SetMessageBoxHook(old); }
};

struct Notice {
    UINT msg; // WM_COMMAND or WM_NOTIFY
    int id;
    UINT code;
};

// A modeless dialog from an in-memory template that records its controls' notifications and
// does not end on IDOK / IDCANCEL.
class RecordingDlg : public CDialog {
public:
    std::vector<Notice> notices;
    std::vector<NMLISTVIEW> itemChanges; // LVN_ITEMCHANGED records
    std::vector<NMITEMACTIVATE> activations;
    std::vector<NMUPDOWN> deltas;
    LRESULT deltaAnswer = 0;
    bool record = true;

    BOOL OnCommand(WPARAM wp, LPARAM) override {
        if (record)
            notices.push_back({WM_COMMAND, LOWORD(wp), HIWORD(wp)});
        return TRUE;
    }
    BOOL OnNotify(WPARAM, LPARAM lp, LRESULT* result) override {
        auto* hdr = reinterpret_cast<NMHDR*>(lp);
        if (record)
            notices.push_back({WM_NOTIFY, int(hdr->idFrom), hdr->code});
        if (hdr->code == LVN_ITEMCHANGED)
            itemChanges.push_back(*reinterpret_cast<NMLISTVIEW*>(lp));
        if (hdr->code == NM_CLICK || hdr->code == NM_DBLCLK)
            activations.push_back(*reinterpret_cast<NMITEMACTIVATE*>(lp));
        if (hdr->code == UDN_DELTAPOS) {
            deltas.push_back(*reinterpret_cast<NMUPDOWN*>(lp));
            *result = deltaAnswer;
        }
        return TRUE;
    }
    int Count(UINT msg, int id, UINT code) const {
        int n = 0;
        for (const Notice& x : notices)
            n += x.msg == msg && x.id == id && x.code == code;
        return n;
    }
    void Clear() {
        notices.clear();
        itemChanges.clear();
        activations.clear();
        deltas.clear();
    }
};

// Shows a modeless dialog and makes it the active window, so that focus works offscreen.
inline void ShowActive(CDialog& dlg) {
    dlg.ShowWindow(SW_SHOW);
    QWidget* w = dlg.GetWidget();
    w->activateWindow();
    QApplication::setActiveWindow(w);
    QApplication::processEvents();
}

inline QWidget* ItemWidget(CDialog& dlg, int id) {
    CWnd* c = dlg.GetDlgItem(id);
    return c ? c->GetWidget() : nullptr;
}
