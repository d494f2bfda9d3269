// CPropertyPage: a page's template as a child dialog of its sheet, and its activation steps.
#include "platform/controls/CPropertyPage.h"

#include "platform/controls/CPropertySheet.h"

namespace {

// A page is a child dialog of the sheet whatever its template says.
DialogTemplate AsChild(const DialogTemplate& t) {
    DialogTemplate c = t;
    // WS_VISIBLE is dropped so that a new page stays hidden until the sheet has activated it and
    // shows it.
    c.style = (t.style &
               ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME | WS_VISIBLE)) |
              WS_CHILD | DS_CONTROL;
    c.x = 0;
    c.y = 0;
    return c;
}

} // namespace

CPropertyPage::CPropertyPage(UINT idTemplate, UINT) : CDialog(idTemplate, nullptr) {
    // With an unknown id m_haveTemplate stays false: the caption is then empty, the page adds
    // nothing to the sheet's size, and CreatePage fails.
    if (const DialogTemplate* t = FindDialogTemplate(idTemplate)) {
        m_pageTemplate = AsChild(*t);
        m_haveTemplate = true;
    }
}

CPropertyPage::CPropertyPage(const DialogTemplate& tmpl) : CDialog() {
    m_pageTemplate = AsChild(tmpl);
    m_haveTemplate = true;
}

CPropertyPage::~CPropertyPage() = default;

const DialogTemplate* CPropertyPage::PageTemplate() const {
    return m_haveTemplate ? &m_pageTemplate : nullptr;
}

CString CPropertyPage::Caption() const {
    return m_haveTemplate ? m_pageTemplate.caption : CString();
}

BOOL CPropertyPage::CreatePage(CPropertySheet* sheet, const CRect& area) {
    if (!m_haveTemplate)
        return FALSE;
    // Set before the window is made, so GetSheet already answers while the page initializes.
    m_sheet = sheet;
    m_firstSetActive = true;
    if (!CreateIndirect(m_pageTemplate, sheet))
        return FALSE;
    MoveWindow(area.left, area.top, area.Width(), area.Height());
    return TRUE;
}

// The first activation after CreatePage skips the transfer; later ones write the members back to
// the controls, which shows values changed while the page was hidden.
BOOL CPropertyPage::OnSetActive() {
    if (m_firstSetActive)
        m_firstSetActive = false;
    else
        UpdateData(FALSE);
    return TRUE;
}

// The result of the transfer decides: FALSE makes the sheet keep this page shown and abandon the
// tab change, OK or Apply.
BOOL CPropertyPage::OnKillActive() {
    return UpdateData(TRUE);
}

// Does not close anything, since the sheet calls it on each created page and then ends the dialog
// itself.
void CPropertyPage::OnOK() {}

void CPropertyPage::OnCancel() {}

BOOL CPropertyPage::OnApply() {
    OnOK();
    return TRUE;
}
