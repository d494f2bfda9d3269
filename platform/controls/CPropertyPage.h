// CPropertyPage: one page of a property sheet, a child dialog made when it is first shown.
#pragma once

#include "platform/controls/CDialog.h"

class CPropertySheet;

class CPropertyPage : public CDialog {
public:
    explicit CPropertyPage(UINT idTemplate, UINT idCaption = 0);
    // A page over a template held in memory.
    explicit CPropertyPage(const DialogTemplate& tmpl);
    ~CPropertyPage() override;

    // The page becomes the shown one; after the first time its controls show the values again.
    virtual BOOL OnSetActive();
    // The page stops being the shown one: its values are taken; FALSE keeps it shown.
    virtual BOOL OnKillActive();
    virtual void OnOK();
    virtual void OnCancel();
    // Apply: OnOK, TRUE.
    virtual BOOL OnApply();
    void SetModified(BOOL changed = TRUE) { m_modified = changed; }
    BOOL IsModified() const { return m_modified; }
    CPropertySheet* GetSheet() const { return m_sheet; }

    // Platform side: the page's template and caption (the tab's text), and its creation.
    const DialogTemplate* PageTemplate() const;
    CString Caption() const;
    BOOL CreatePage(CPropertySheet* sheet, const CRect& area);

private:
    DialogTemplate m_pageTemplate; // the template made a child of the sheet
    bool m_haveTemplate = false;
    bool m_firstSetActive = true;
    BOOL m_modified = FALSE;
    CPropertySheet* m_sheet = nullptr;
};
