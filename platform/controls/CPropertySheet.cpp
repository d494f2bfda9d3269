// CPropertySheet: the sheet as a dialog of its own, with a tab bar over the pages and the buttons.
#include "platform/controls/CPropertySheet.h"

#include <QTabBar>
#include <algorithm>

#include "platform/controls/qtconv.h"

namespace {

// Pixels, used for the layout once the window exists, unlike the placeholder sizes in the
// template.
constexpr int kMargin = 7;
constexpr int kButtonW = 75, kButtonH = 23, kGap = 6;

} // namespace

CPropertySheet::CPropertySheet(LPCWSTR caption, CWnd* parent, UINT selectPage)
    : CDialog(), m_caption(caption) {
    m_pParentWnd = parent;
    m_psh.nStartPage = selectPage;
}

CPropertySheet::CPropertySheet(UINT, CWnd* parent, UINT selectPage) : CDialog() {
    m_pParentWnd = parent;
    m_psh.nStartPage = selectPage;
}

CPropertySheet::~CPropertySheet() = default;

// The sheet stores the bare pointer and does not delete it, so the page must outlive the sheet's
// use of it. Null is ignored.
void CPropertySheet::AddPage(CPropertyPage* page) {
    if (page != nullptr)
        m_pages.push_back(page);
}

// An index out of range gives null; m_active at -1 relies on this to mean that no page is shown
// yet.
CPropertyPage* CPropertySheet::GetPage(int index) const {
    return index >= 0 && index < int(m_pages.size()) ? m_pages[size_t(index)] : nullptr;
}

INT_PTR CPropertySheet::DoModal() {
    // Measured anew on each run. Width and height are maximized separately, so pages of 200x100
    // and 150x180 give an area of 200x180 that holds either.
    m_pageSize = CSize(0, 0);
    for (CPropertyPage* p : m_pages)
        if (const DialogTemplate* t = p->PageTemplate()) {
            CSize s = CDialog::TemplateClientSize(*t);
            m_pageSize.cx = std::max(m_pageSize.cx, s.cx);
            m_pageSize.cy = std::max(m_pageSize.cy, s.cy);
        }
    // The sheet's own template holds only the buttons; its size is set in pixels once made.
    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    t.caption = m_caption;
    t.cx = 10;
    t.cy = 10;
    t.Add(IDOK, WC_BUTTONW, u"OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 0, 10, 10);
    t.Add(IDCANCEL, WC_BUTTONW, u"キャンセル", WS_VISIBLE | WS_TABSTOP, 0, 0, 10, 10);
    if (!(m_psh.dwFlags & PSH_NOAPPLYNOW))
        t.Add(ID_APPLY_NOW, WC_BUTTONW, u"適用(&A)", WS_VISIBLE | WS_TABSTOP | WS_DISABLED, 0, 0,
              10, 10);
    InitModalIndirect(t, m_pParentWnd);
    // Must be reset before the dialog starts, or SetActivePage could take the start page for one
    // already shown and return without creating it.
    m_active = -1;
    INT_PTR r = CDialog::DoModal();
    m_tabs = nullptr;
    m_active = -1;
    return r;
}

// Depends on m_tabs for the top edge, so it is right only after the tab bar has its tabs. With a
// tab height of 24 and pages of 200x180 it gives left 7, top 31, right 207, bottom 211.
CRect CPropertySheet::PageArea() const {
    int top = kMargin + (m_tabs ? m_tabs->sizeHint().height() : 0);
    return CRect(kMargin, top, kMargin + m_pageSize.cx, top + m_pageSize.cy);
}

BOOL CPropertySheet::OnInitDialog() {
    CDialog::OnInitDialog();
    m_tabs = new QTabBar(GetClientWidget());
    m_tabs->setFocusPolicy(Qt::NoFocus);
    // One tab for each page, even with an empty caption, keeps tab indexes equal to indexes in
    // m_pages.
    for (CPropertyPage* p : m_pages)
        m_tabs->addTab(ToQString(p->Caption()));
    CRect area = PageArea();
    m_tabs->setGeometry(kMargin, kMargin, area.Width(), m_tabs->sizeHint().height());
    m_tabs->show();
    int width = area.right + kMargin;
    int height = area.bottom + kGap + kButtonH + kMargin;
    // Window size minus client size is the frame; adding it to the wanted client size makes the
    // client area exactly width by height.
    GetWidget()->resize(GetWidget()->size() - GetClientWidget()->size() + QSize(width, height));
    int x = width - kMargin;
    // Placed from the right edge leftwards. At a width of 400 the left edges are 318, 237 and 156;
    // without Apply, Cancel takes 318 and no hole is left.
    for (int id : {ID_APPLY_NOW, IDCANCEL, IDOK})
        if (CWnd* b = GetDlgItem(id)) {
            x -= kButtonW;
            b->MoveWindow(x, area.bottom + kGap, kButtonW, kButtonH);
            x -= kGap;
        }
    CenterWindow(m_pParentWnd);
    // Connected after the tabs are added, because Qt selects the first added tab and signals it,
    // which would activate page 0 before the layout is done.
    QObject::connect(m_tabs, &QTabBar::currentChanged, m_tabs, [this](int i) { OnTabChanged(i); });
    int start = int(m_psh.nStartPage) < GetPageCount() ? int(m_psh.nStartPage) : 0;
    SetActivePage(start);
    return FALSE; // the page has the focus
}

// The shown page is asked before anything changes, so a refusal leaves it visible and m_active as
// it was. Choosing the page already shown succeeds without taking its values.
BOOL CPropertySheet::SetActivePage(int index) {
    CPropertyPage* next = GetPage(index);
    if (next == nullptr || !m_hWnd)
        return FALSE;
    if (index == m_active)
        return TRUE;
    if (CPropertyPage* cur = GetActivePage()) {
        if (!cur->OnKillActive())
            return FALSE;
        cur->ShowWindow(SW_HIDE);
    }
    if (!next->m_hWnd && !next->CreatePage(this, PageArea()))
        return FALSE;
    m_active = index;
    if (m_tabs && m_tabs->currentIndex() != index) {
        // Blocked so that moving the tab from code does not call back into OnTabChanged for a
        // switch already under way. After a user's click the tab is already current and this is
        // skipped.
        QSignalBlocker block(m_tabs);
        m_tabs->setCurrentIndex(index);
    }
    // Runs before the window is shown, so the controls hold current values when they appear.
    next->OnSetActive();
    next->ShowWindow(SW_SHOW);
    next->NextDlgCtrl();
    return TRUE;
}

void CPropertySheet::OnTabChanged(int index) {
    if (!SetActivePage(index) && m_tabs) {
        QSignalBlocker block(m_tabs); // the shown page refused: its tab stays selected
        m_tabs->setCurrentIndex(m_active);
    }
}

// Only the shown page is asked, as the others gave their values when they were left. Pages never
// opened have no window and get no OnOK.
void CPropertySheet::OnOK() {
    if (CPropertyPage* cur = GetActivePage())
        if (!cur->OnKillActive())
            return;
    for (CPropertyPage* p : m_pages)
        if (p->m_hWnd)
            p->OnOK();
    EndDialog(IDOK);
}

// No page is asked for its values here, so invalid input cannot hold up Cancel.
void CPropertySheet::OnCancel() {
    for (CPropertyPage* p : m_pages)
        if (p->m_hWnd)
            p->OnCancel();
    EndDialog(IDCANCEL);
}

BOOL CPropertySheet::OnCommand(WPARAM wp, LPARAM lp) {
    if (LOWORD(wp) == ID_APPLY_NOW && HIWORD(wp) == BN_CLICKED) {
        CPropertyPage* cur = GetActivePage();
        // A refusal also returns TRUE: the command counts as handled, and no page gets OnApply. On
        // success the same page stays active and the sheet stays open.
        if (cur && !cur->OnKillActive())
            return TRUE;
        for (CPropertyPage* p : m_pages)
            if (p->m_hWnd)
                p->OnApply();
        return TRUE;
    }
    return CDialog::OnCommand(wp, lp);
}
