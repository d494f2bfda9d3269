// CDataEditDlg: edits the whole text of one grid cell in the program's own edit control
// ("データ編集"), with the line-end code of the written-back text and line wrapping.
#pragma once

#include "editctrl/CEditCtrl.h"
#include "platform/controls/CDialog.h"

// clang-format off
// Posted by the dialog's edit control to the dialog
#define WM_DATAEDIT_CANCEL  0x8001u  // Esc in the editor: close as with Cancel
#define WM_DATAEDIT_NEXTCTL 0x8002u  // move the focus to the next control
#define WM_DATAEDIT_OK      0x8003u  // Alt+Enter in the editor: close as with OK
// clang-format on

// The edit control of the dialog: Esc and Alt+Enter close the dialog instead of editing.
class CDataEditCtrl : public CEditCtrl {
public:
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
};

class CDataEditDlg : public CDialog {
public:
    CDataEditDlg(CWnd* parent = nullptr);
    ~CDataEditDlg() override;

    // Before DoModal: the text (not owned), its line-end code (1 CR+LF, 2 LF, 3 CR, 0 none),
    // the font and the sixteen grid colours (not owned), and the edit control's two style
    // words (the first gets ECS_CTRLKEYS | ECS_NOCOLOR).
    void SetEditData(CEditData* data, int lineEndType, CFont* font, UINT style, UINT style2,
                     const COLORREF* colors);
    int GetLineEndType() const { return m_lineEndType; }
    int GetWrap() const { return m_wrap; }
    CEditCtrl& GetEditCtrl() { return m_edit; }

    BOOL OnInitDialog() override;
    void OnOK() override; // Enter outside the editor: the class library's plain OK
    void OnCancel() override;
    BOOL OnCommand(WPARAM wp, LPARAM lp) override;
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
    void OnGetMinMaxInfo(MINMAXINFO* mmi) override;
    void OnSize(UINT type, int cx, int cy) override;

    CString m_caption; // never set by the program; replaces the title when not empty

private:
    BOOL CreateEditCtrl();
    void ApplyLineMode();
    void StoreChoices();
    void Finish(int result);
    void LayoutControls();
    // The window width the bottom row needs side by side in this font: the wrap check box,
    // OK, Cancel and the labelled line-end list with the gaps the layout keeps.
    int BottomRowWidth() const;

    CDataEditCtrl m_edit;
    CEditData* m_data = nullptr;
    CFont* m_font = nullptr;
    const COLORREF* m_colors = nullptr;
    UINT m_style = 0;
    UINT m_style2 = 0;
    int m_lineEndType = 1;
    int m_orgLineEndType = 1;
    int m_wrap = 0;
};
