// CStatusBar over a row of Qt labels.
#include "platform/framework/CStatusBar.h"

#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QWidget>
#include <algorithm>
#include <utility>
#include <vector>

#include "platform/controls/qtconv.h"
#include "platform/framework/CCmdUI.h"
#include "platform/framework/CFrameWnd.h"
#include "platform/framework/resources.h"

IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)

namespace {

QString Q(const CString& s) {
    return QString::fromUtf16(s.GetString(), s.GetLength());
}

class CStatusCmdUI : public CCmdUI {
public:
    void Enable(BOOL on) override {
        m_bEnableChanged = TRUE;
        auto* bar = static_cast<CStatusBar*>(m_pOther);
        UINT style = bar->GetPaneStyle(int(m_nIndex)) & ~SBPS_DISABLED;
        bar->SetPaneStyle(int(m_nIndex), on ? style : style | SBPS_DISABLED);
    }
    void SetCheck(int check) override {
        auto* bar = static_cast<CStatusBar*>(m_pOther);
        UINT style = bar->GetPaneStyle(int(m_nIndex)) & ~SBPS_POPOUT;
        bar->SetPaneStyle(int(m_nIndex), check ? style | SBPS_POPOUT : style);
    }
    void SetText(LPCWSTR text) override {
        static_cast<CStatusBar*>(m_pOther)->SetPaneText(int(m_nIndex), text);
    }
};

constexpr int kPanePadding = 8; // pixels around a pane's text

const char kFullText[] = "qv_full_text";
const char kFullWidth[] = "qv_full_width"; // the full text's width, measured once per text

void SetFullText(QLabel* label, const QString& text) {
    if (label->property(kFullText).toString() == text)
        return;
    label->setProperty(kFullText, text);
    label->setProperty(kFullWidth, QVariant());
}

void ShowElided(QLabel* label) {
    const QString full = label->property(kFullText).toString();
    const QFontMetrics fm(label->font());
    // QLabel indents a framed label's text by half an x unless told otherwise.
    const int indent = label->indent() >= 0                            ? label->indent()
                       : label->frameWidth() > 0 ? fm.horizontalAdvance(QLatin1Char('x')) / 2
                                                 : 0;
    const int room = label->contentsRect().width() - 2 * label->margin() - indent;
    bool measured = false;
    int width = label->property(kFullWidth).toInt(&measured);
    if (!measured) {
        width = fm.horizontalAdvance(full);
        label->setProperty(kFullWidth, width);
    }
    const QString shown =
        room > 0 && width > room ? fm.elidedText(full, Qt::ElideRight, room) : full;
    if (label->text() != shown)
        label->setText(shown);
}

constexpr int kMarginX = 2, kMarginY = 1, kSpacing = 2;

// The bar's widget places its panes from the left: each fixed pane keeps its width and the
// stretching pane takes what is left, none when nothing is; panes beyond a narrow bar's right
// edge are cut off there instead of drawn over each other.
//
// It keeps its clicks: a click on the bar is the bar's message only and does not go on to the
// frame's widget as a second click.
class StatusWidget : public QWidget {
public:
    // The labels in pane order with their stretch flags; the old labels go.
    void SetPanes(std::vector<std::pair<QLabel*, bool>> panes) {
        for (auto& pane : m_panes)
            delete pane.first;
        m_panes = std::move(panes);
        updateGeometry();
        Arrange();
    }
    void Arrange() {
        int fixed = 0;
        for (auto& [label, stretch] : m_panes)
            if (!stretch)
                fixed += label->maximumWidth();
        fixed += kSpacing * std::max(0, int(m_panes.size()) - 1);
        int x = kMarginX, h = std::max(0, height() - 2 * kMarginY);
        for (auto& [label, stretch] : m_panes) {
            int w = stretch ? std::max(0, width() - 2 * kMarginX - fixed) : label->maximumWidth();
            label->setGeometry(x, kMarginY, w, h);
            ShowElided(label);
            x += w + kSpacing;
        }
    }
    QSize sizeHint() const override {
        int w = 2 * kMarginX, h = 0;
        for (auto& [label, stretch] : m_panes) {
            w += (stretch ? label->sizeHint().width() : label->maximumWidth()) + kSpacing;
            h = std::max(h, label->sizeHint().height());
        }
        return QSize(w, h + 2 * kMarginY);
    }
    QSize minimumSizeHint() const override { return QSize(0, sizeHint().height()); }

protected:
    void resizeEvent(QResizeEvent*) override { Arrange(); }
    void changeEvent(QEvent* e) override {
        if (e->type() == QEvent::FontChange) { // the labels have the new font: measure again
            for (auto& pane : m_panes)
                pane.first->setProperty(kFullWidth, QVariant());
            updateGeometry();
            Arrange();
        }
        QWidget::changeEvent(e);
    }
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override { e->accept(); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { e->accept(); }

private:
    std::vector<std::pair<QLabel*, bool>> m_panes;
};

} // namespace

CStatusBar::CStatusBar() = default;
CStatusBar::~CStatusBar() = default;

BOOL CStatusBar::Create(CWnd* parent, DWORD style, UINT id) {
    return CreateBar(new StatusWidget, parent, style, id);
}

int CStatusBar::TextWidth(const CString& text) const {
    QWidget* w = GetWidget();
    QFontMetrics fm(w ? w->font() : QFont());
    return fm.horizontalAdvance(ShownOneLine(Q(text))); // as the pane shows it
}

BOOL CStatusBar::SetIndicators(const UINT* ids, int count) {
    m_panes.clear();
    for (int i = 0; i < count; ++i) {
        Pane pane;
        pane.id = ids[i];
        if (pane.id != ID_SEPARATOR) {
            pane.text = LoadResString(pane.id);
            pane.width = TextWidth(pane.text);
        } else if (i == 0) {
            pane.style = SBPS_STRETCH | SBPS_NOBORDERS;
        }
        m_panes.push_back(pane);
    }
    RebuildLabels();
    if (CFrameWnd* frame = GetOwnerFrame())
        frame->RecalcLayout();
    return TRUE;
}

void CStatusBar::RebuildLabels() {
    auto* w = static_cast<StatusWidget*>(GetWidget());
    if (!w)
        return;
    std::vector<std::pair<QLabel*, bool>> labels;
    for (Pane& pane : m_panes) {
        pane.label = new QLabel(w);
        pane.label->setTextFormat(Qt::PlainText);
        pane.label->setAttribute(Qt::WA_TransparentForMouseEvents); // clicks are the bar's own
        pane.label->show();
        labels.emplace_back(pane.label, (pane.style & SBPS_STRETCH) != 0);
    }
    for (Pane& pane : m_panes)
        ShowPane(pane);
    w->SetPanes(std::move(labels));
}

void CStatusBar::ShowPane(Pane& pane) {
    if (!pane.label)
        return;
    // A pane shows one line (ShownOneLine: a cell's value, a server's message shows its line
    // breaks and invisible characters marked) and what does not fit ends in an ellipsis, so that
    // the bar keeps its height, a cut value never reads as a whole one, nor a value as another.
    SetFullText(pane.label, (pane.style & SBPS_DISABLED) ? QString() : ShownOneLine(Q(pane.text)));
    pane.label->setFrameShape((pane.style & SBPS_NOBORDERS) ? QFrame::NoFrame : QFrame::Panel);
    // A framed label indents its text by half an x of its font: with a large font more than a
    // pane's padding leaves, and a text the pane was sized for would end in an ellipsis.
    pane.label->setIndent((pane.style & SBPS_NOBORDERS) ? 0 : kPanePadding / 2 - 1);
    pane.label->setFrameShadow((pane.style & SBPS_POPOUT) ? QFrame::Raised : QFrame::Sunken);
    if (pane.style & SBPS_STRETCH) {
        pane.label->setMinimumWidth(0);
        pane.label->setMaximumWidth(QWIDGETSIZE_MAX);
    } else if (pane.label->maximumWidth() != pane.width + kPanePadding) {
        pane.label->setFixedWidth(pane.width + kPanePadding);
        if (auto* w = static_cast<StatusWidget*>(GetWidget())) {
            w->updateGeometry();
            w->Arrange();
        }
    }
    ShowElided(pane.label);
}

int CStatusBar::CommandToIndex(UINT id) const {
    for (size_t i = 0; i < m_panes.size(); ++i)
        if (m_panes[i].id == id)
            return int(i);
    return -1;
}

UINT CStatusBar::GetItemID(int index) const {
    return index >= 0 && size_t(index) < m_panes.size() ? m_panes[size_t(index)].id : 0;
}

void CStatusBar::GetPaneInfo(int index, UINT& id, UINT& style, int& width) const {
    if (index < 0 || size_t(index) >= m_panes.size()) {
        id = 0, style = 0, width = 0;
        return;
    }
    const Pane& p = m_panes[size_t(index)];
    id = p.id, style = p.style, width = p.width;
}

void CStatusBar::SetPaneInfo(int index, UINT id, UINT style, int width) {
    if (index < 0 || size_t(index) >= m_panes.size())
        return;
    Pane& p = m_panes[size_t(index)];
    bool stretchChanged = ((p.style ^ style) & SBPS_STRETCH) != 0;
    p.id = id, p.style = style, p.width = width;
    if (stretchChanged)
        RebuildLabels();
    else
        ShowPane(p);
}

UINT CStatusBar::GetPaneStyle(int index) const {
    return index >= 0 && size_t(index) < m_panes.size() ? m_panes[size_t(index)].style : 0;
}

void CStatusBar::SetPaneStyle(int index, UINT style) {
    if (index < 0 || size_t(index) >= m_panes.size())
        return;
    Pane& p = m_panes[size_t(index)];
    SetPaneInfo(index, p.id, style, p.width);
}

CString CStatusBar::GetPaneText(int index) const {
    return index >= 0 && size_t(index) < m_panes.size() ? m_panes[size_t(index)].text : CString();
}

BOOL CStatusBar::SetPaneText(int index, LPCWSTR text, BOOL) {
    if (index < 0 || size_t(index) >= m_panes.size())
        return FALSE;
    Pane& p = m_panes[size_t(index)];
    CString t(text ? text : u"");
    if (t == p.text)
        return TRUE;
    p.text = t;
    ShowPane(p);
    return TRUE;
}

void CStatusBar::OnUpdateCmdUI(CFrameWnd* target, BOOL) {
    CStatusCmdUI state;
    state.m_pOther = this;
    state.m_nIndexMax = UINT(m_panes.size());
    for (size_t i = 0; i < m_panes.size(); ++i) {
        state.m_nIndex = UINT(i);
        state.m_nID = m_panes[i].id;
        state.DoUpdate(target->GetCommandRouter(),
                       FALSE); // panes are never disabled for lack of a handler
    }
}
