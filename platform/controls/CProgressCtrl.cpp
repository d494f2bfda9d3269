// CProgressCtrl over QProgressBar: range, position and step kept as Windows keeps them.
#include "platform/controls/CProgressCtrl.h"

#include <QProgressBar>
#include <algorithm>

#include "platform/controls/QvControlFactories.h"
#include "platform/controls/QvControls.h"

namespace {

// The bar shows the state; the state itself is kept here so that an empty range (lower ==
// upper) and positions are answered exactly.
class QvProgressBar : public QProgressBar {
public:
    int m_lower = 0, m_upper = 100, m_pos = 0, m_step = 10;

    // Pushes the kept state into Qt and leaves m_pos, m_lower and m_upper untouched. The range
    // goes first because setValue ignores a value outside it. A reversed range collapses to its
    // lower bound for drawing: with bounds 100 and 0 and position 40, Qt gets the range 100 to 100
    // and the value 100.
    void Show() {
        setRange(m_lower, std::max(m_lower, m_upper));
        setValue(std::clamp(m_pos, minimum(), maximum()));
    }
    // Returns the position from before the call, which the set and delta messages pass on as their
    // result. The bounds are ordered with min and max because std::clamp needs low <= high. With
    // the range 0 to 100, a request for 150 stores 100.
    int SetPosition(int pos) {
        int old = m_pos;
        m_pos = std::clamp(pos, std::min(m_lower, m_upper), std::max(m_lower, m_upper));
        Show();
        return old;
    }
};

// Null both for a missing widget and for one of another class, so callers must test it.
QvProgressBar* Bar(QWidget* w) {
    return dynamic_cast<QvProgressBar*>(w);
}

} // namespace

QWidget* qvctl::MakeProgressWidget(CWnd*, const CREATESTRUCTW& cs) {
    auto* bar = new QvProgressBar;
    bar->setTextVisible(false);
    bar->setOrientation((cs.style & PBS_VERTICAL) ? Qt::Vertical : Qt::Horizontal);
    // A new QProgressBar has no valid value yet, so the default state is pushed once here.
    bar->Show();
    return bar;
}

BOOL CProgressCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    qvctl::EnsureControlClasses();
    return qvctl::FinishControl(
        this, CWnd::CreateEx(0, PROGRESS_CLASSW, u"", style | WS_CHILD, rect, parent, id), style);
}

void CProgressCtrl::SetRange(short lower, short upper) {
    ::SendMessage(m_hWnd, PBM_SETRANGE, 0, MAKELPARAM(lower, upper));
}
void CProgressCtrl::SetRange32(int lower, int upper) {
    ::SendMessage(m_hWnd, PBM_SETRANGE32, WPARAM(lower), LPARAM(upper));
}
// Reads the full 32-bit bounds from the widget without sending a message. Without a widget both
// come back as 0.
void CProgressCtrl::GetRange(int& lower, int& upper) const {
    QvProgressBar* bar = Bar(GetWidget());
    lower = bar ? bar->m_lower : 0;
    upper = bar ? bar->m_upper : 0;
}
int CProgressCtrl::SetPos(int pos) {
    return int(::SendMessage(m_hWnd, PBM_SETPOS, WPARAM(pos), 0));
}
int CProgressCtrl::GetPos() const {
    return int(::SendMessage(m_hWnd, PBM_GETPOS, 0, 0));
}
int CProgressCtrl::OffsetPos(int delta) {
    return int(::SendMessage(m_hWnd, PBM_DELTAPOS, WPARAM(delta), 0));
}
int CProgressCtrl::SetStep(int step) {
    return int(::SendMessage(m_hWnd, PBM_SETSTEP, WPARAM(step), 0));
}
int CProgressCtrl::StepIt() {
    return int(::SendMessage(m_hWnd, PBM_STEPIT, 0, 0));
}

LRESULT CProgressCtrl::DefWindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    QvProgressBar* bar = Bar(GetWidget());
    if (bar == nullptr)
        return CWnd::DefWindowProc(msg, wp, lp);
    switch (msg) {
    case PBM_SETRANGE:
    case PBM_SETRANGE32: {
        // Packed before the bounds change, lower in the low word, so just 16 bits of each survive:
        // 0 to 100 gives 0x00640000.
        LRESULT old = MAKELRESULT(bar->m_lower, bar->m_upper);
        // The cast to short restores the sign of a packed bound: 0xFFF6 becomes -10, not 65526.
        bar->m_lower = msg == PBM_SETRANGE ? int(short(LOWORD(lp))) : int(wp);
        bar->m_upper = msg == PBM_SETRANGE ? int(short(HIWORD(lp))) : int(lp);
        // Fits the position to the new range and redraws: 80 becomes 50 when the upper bound drops
        // to 50.
        bar->SetPosition(bar->m_pos);
        return old;
    }
    case PBM_GETRANGE:
        return wp ? bar->m_lower : bar->m_upper;
    case PBM_SETPOS:
        return bar->SetPosition(int(wp));
    case PBM_GETPOS:
        return bar->m_pos;
    case PBM_DELTAPOS:
        // A delta stops at the bounds where a step wraps: 95 plus 10 gives 100 here.
        return bar->SetPosition(bar->m_pos + int(wp));
    case PBM_SETSTEP:
        return std::exchange(bar->m_step, int(wp));
    case PBM_STEPIT: {
        // Past the upper bound the bar starts over from the lower one, as on Windows.
        int old = bar->m_pos;
        // Widened so that a position near the int limit plus the step cannot overflow. From 95
        // with step 10 in 0 to 100, 105 carries its excess over and lands on 5.
        long long next = (long long)old + bar->m_step;
        if (next > bar->m_upper)
            next = bar->m_lower + (next - bar->m_upper);
        // Catches a step larger than the range, such as 250 from 0, which still leaves 150, and a
        // negative step that falls under the lower bound.
        if (next > bar->m_upper || next < bar->m_lower)
            next = bar->m_lower;
        bar->SetPosition(int(next));
        return old;
    }
    case WM_SETFONT:
        qvctl::ApplyFont(this, bar, wp, lp);
        return 0;
    default:
        return CWnd::DefWindowProc(msg, wp, lp);
    }
}
