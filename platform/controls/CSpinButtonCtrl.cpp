// CSpinButtonCtrl: two arrow buttons; each press proposes a delta with UDN_DELTAPOS, then moves.
#include "platform/controls/CSpinButtonCtrl.h"

#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/controls/QvControlFactories.h"
#include "platform/controls/QvControls.h"

namespace {

class QvUpDown : public QWidget {
public:
    // The default range is reversed, so until a range is set the up arrow counts down towards 0.
    int m_lower = 100, m_upper = 0, m_pos = 0;
    bool m_wrap = false, m_horz = false;
    QToolButton* m_up;
    QToolButton* m_down;

    explicit QvUpDown(DWORD style) {
        m_wrap = (style & UDS_WRAP) != 0;
        m_horz = (style & UDS_HORZ) != 0;
        auto* layout =
            m_horz ? static_cast<QBoxLayout*>(new QHBoxLayout(this)) : new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        m_up = new QToolButton(this);
        m_down = new QToolButton(this);
        m_up->setArrowType(m_horz ? Qt::RightArrow : Qt::UpArrow);
        m_down->setArrowType(m_horz ? Qt::LeftArrow : Qt::DownArrow);
        for (QToolButton* b : {m_up, m_down}) {
            // Holding a button repeats its clicked signal, so each repeat runs the whole of Press,
            // including the question to the parent.
            b->setAutoRepeat(true);
            b->setFocusPolicy(Qt::NoFocus);
            b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        }
        if (m_horz) {
            layout->addWidget(m_down);
            layout->addWidget(m_up);
        } else {
            layout->addWidget(m_up);
            layout->addWidget(m_down);
        }
        connect(m_up, &QToolButton::clicked, this, [this] { Press(true); });
        connect(m_down, &QToolButton::clicked, this, [this] { Press(false); });
    }

    // Orders the bounds first, since std::clamp needs low <= high and this range may be reversed:
    // 120 in the range 100 to 0 gives 100.
    int Clamp(int pos) const {
        return std::clamp(pos, std::min(m_lower, m_upper), std::max(m_lower, m_upper));
    }

    // The up arrow moves towards the upper bound, whichever of the two is greater.
    void Press(bool up) {
        CWnd* wnd = qvctl::WindowOf(this);
        if (wnd == nullptr)
            return;
        // With 0 to 100 the up arrow gives +1. With 100 to 0 the comparison is false, so up gives
        // -1 and down +1.
        int delta = (up == (m_upper >= m_lower)) ? 1 : -1;
        NMUPDOWN nm{};
        nm.iPos = m_pos;
        nm.iDelta = delta;
        // Copied before the parent is notified, because its handler may destroy this control; the
        // handle then shows whether the window still exists before any member is touched.
        HWND self = wnd->GetSafeHwnd();
        if (qvctl::NotifyParent(wnd, UDN_DELTAPOS, &nm.hdr) != 0 || CWnd::FromHandle(self) != wnd)
            return; // the parent refused the change, or is gone
        // The delta is read back from nm, so a parent that changed it to 5 moves the position by
        // 5.
        int next = m_pos + nm.iDelta;
        int lo = std::min(m_lower, m_upper), hi = std::max(m_lower, m_upper);
        // Wrapping goes to the opposite bound and drops the excess: in 0 to 100, 98 plus 5 gives
        // 0. Without UDS_WRAP the same press stops at 100.
        if (next < lo || next > hi)
            next = m_wrap ? (next < lo ? hi : lo) : Clamp(next);
        // Stored before the scroll messages, so a handler that calls GetPos gets the new position.
        // The messages carry just 16 bits of it: 70000 arrives as 4464. They are sent even if
        // clamping left the position unchanged.
        m_pos = next;
        HWND parent = ::GetParent(self);
        UINT scrollMsg = m_horz ? WM_HSCROLL : WM_VSCROLL;
        if (parent) {
            ::SendMessage(parent, scrollMsg, MAKEWPARAM(SB_THUMBPOSITION, WORD(m_pos)),
                          reinterpret_cast<LPARAM>(self));
            ::SendMessage(parent, scrollMsg, MAKEWPARAM(SB_ENDSCROLL, WORD(m_pos)),
                          reinterpret_cast<LPARAM>(self));
        }
    }
};

QvUpDown* UpDown(QWidget* w) {
    return dynamic_cast<QvUpDown*>(w);
}

} // namespace

QWidget* qvctl::MakeUpDownWidget(CWnd*, const CREATESTRUCTW& cs) {
    return new QvUpDown(DWORD(cs.style));
}

BOOL CSpinButtonCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    qvctl::EnsureControlClasses();
    return qvctl::FinishControl(
        this, CWnd::CreateEx(0, UPDOWN_CLASSW, u"", style | WS_CHILD, rect, parent, id), style);
}

// The upper bound goes in the low word, the reverse of the progress bar's range message; the
// UDM_SETRANGE case unpacks it in the same order.
void CSpinButtonCtrl::SetRange(short lower, short upper) {
    ::SendMessage(m_hWnd, UDM_SETRANGE, 0, MAKELPARAM(upper, lower));
}
void CSpinButtonCtrl::SetRange32(int lower, int upper) {
    ::SendMessage(m_hWnd, UDM_SETRANGE32, WPARAM(lower), LPARAM(upper));
}
void CSpinButtonCtrl::GetRange32(int& lower, int& upper) const {
    ::SendMessage(m_hWnd, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lower),
                  reinterpret_cast<LPARAM>(&upper));
}
int CSpinButtonCtrl::SetPos(int pos) {
    return int(::SendMessage(m_hWnd, UDM_SETPOS32, 0, LPARAM(pos)));
}
int CSpinButtonCtrl::GetPos() const {
    return int(::SendMessage(m_hWnd, UDM_GETPOS32, 0, 0));
}

LRESULT CSpinButtonCtrl::DefWindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    QvUpDown* ud = UpDown(GetWidget());
    if (ud == nullptr)
        return CWnd::DefWindowProc(msg, wp, lp);
    switch (msg) {
    case UDM_SETRANGE:
        ud->m_upper = short(LOWORD(lp));
        ud->m_lower = short(HIWORD(lp));
        // A new range can move the position, and this happens without notifying the parent.
        ud->m_pos = ud->Clamp(ud->m_pos);
        return 0;
    case UDM_SETRANGE32:
        ud->m_lower = int(wp);
        ud->m_upper = int(lp);
        ud->m_pos = ud->Clamp(ud->m_pos);
        return 0;
    case UDM_GETRANGE:
        // Only the low 16 bits of each bound fit; UDM_GETRANGE32 returns them whole.
        return MAKELRESULT(ud->m_upper, ud->m_lower);
    case UDM_GETRANGE32:
        // Either pointer may be null when the caller wants just one bound.
        if (wp)
            *reinterpret_cast<int*>(wp) = ud->m_lower;
        if (lp)
            *reinterpret_cast<int*>(lp) = ud->m_upper;
        return 0;
    case UDM_SETPOS:
    case UDM_SETPOS32:
        // Returns the old position and stores the clamped new one. The parent gets neither
        // UDN_DELTAPOS nor scroll messages, which come from button presses. UDM_SETPOS takes a
        // signed low word, so 0xFFFF means -1.
        return std::exchange(ud->m_pos,
                             ud->Clamp(msg == UDM_SETPOS ? int(short(LOWORD(lp))) : int(lp)));
    case UDM_GETPOS:
        // The low word holds the position without its sign: -1 comes back as 65535, while
        // UDM_GETPOS32 gives -1.
        return MAKELRESULT(ud->m_pos, 0);
    case UDM_GETPOS32:
        return ud->m_pos;
    default:
        return CWnd::DefWindowProc(msg, wp, lp);
    }
}
