// Helpers of the edit text model tests: a recording pane, text set-up and read-back, widths.
#pragma once

#include <string>

#include "editctrl/CEditData.h"
#include "editctrl/editconst.h"
#include "platform/base/msgroute.h"
#include "platform/window/CDC.h"
#include "platform/window/CGdiObject.h"

// A pane handle that counts the change notifications the model sends it.
class RecordingPane : public MessageTarget {
public:
    RecordingPane() : m_hwnd(RegisterMessageTarget(this)) {}
    ~RecordingPane() override { UnregisterMessageTarget(m_hwnd); }
    LRESULT DeliverSend(HWND, UINT msg, WPARAM, LPARAM) override {
        if (msg == ECM_MODIFIEDCHANGED)
            modified++;
        return 0;
    }
    BOOL DeliverPost(HWND, UINT, WPARAM, LPARAM) override { return TRUE; }
    HWND Handle() const { return m_hwnd; }
    int modified = 0;

private:
    HWND m_hwnd;
};

// The whole text with every line break as LF.
inline std::u16string Lines(const CEditData& d) {
    std::u16string s;
    for (int i = 0; i < d.GetLineCount(); i++) {
        if (i > 0)
            s += u'\n';
        s.append(d.GetLineText(i), size_t(d.GetLineLength(i)));
    }
    return s;
}

// Replaces the text and starts a fresh history with many levels, clean.
inline void Load(CEditData& d, const std::u16string& text) {
    d.SetUndoLevels(0x7FFFFFFF);
    d.MoveCursorTo(0, 0);
    d.SetAllText(text.c_str());
    d.ClearUndo();
    d.MoveCursorTo(0, 0);
}

// Measures the model's widths with a 16-pixel monospaced Japanese font: 'x' and every
// half-width character 8 pixels, full-width characters 16.
class MeasuredWidths {
public:
    explicit MeasuredWidths(CEditData& d) {
        m_dc.CreateCompatibleDC(nullptr);
        m_font.CreateFont(-16, 0, 0, 0, 400, 0, 0, 0, 128, 0, 0, 0, 1, u"ＭＳ ゴシック");
        m_old = m_dc.SelectObject(&m_font);
        CCharWidthCache& w = d.GetDispData().GetWidths();
        w.Init(&m_dc);
        for (UINT c = 0x20; c < 0x7F; c++)
            w.GetCharWidth(&m_dc, c, nullptr);
        const char16_t* wide = u"あいうえおかきくけこアイウエオ漢字一二三\u3000";
        for (const char16_t* p = wide; *p; p++)
            w.GetCharWidth(&m_dc, *p, nullptr);
        w.GetCharWidth(&m_dc, u'\t', nullptr);
    }
    ~MeasuredWidths() { m_dc.SelectObject(m_old); }
    CDC* DC() { return &m_dc; }

private:
    CDC m_dc;
    CFont m_font;
    CFont* m_old = nullptr;
};
