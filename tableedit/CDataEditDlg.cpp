// CDataEditDlg: the data edit dialog and its edit control.
#include "tableedit/CDataEditDlg.h"

#include <algorithm>

#include "platform/controls/CComboBox.h"
#include "platform/framework/CWinApp.h"
#include "platform/window/input.h"
#include "platform/window/msgbox.h"
#include "res/resource_griddlg.h"

namespace {

// clang-format off
struct LineEndEntry {
    const WCHAR* text;
    int code;
};
// LineEndEntry's text is what the user sees and its code is what the list keeps as item data, so
// the order here is free to change.
const LineEndEntry kLineEnds[] = {
    {u"CR+LF(\\r\\n)", LINE_FEED_CRLF},
    {u"LF(\\n)",       LINE_FEED_LF},
    {u"CR(\\r)",       LINE_FEED_CR},
};
// clang-format on

const WCHAR kLineSection[] = u"DATA_EDIT";
const WCHAR kLineKey[] = u"LINE_TYPE";
const WCHAR kWrapSection[] = u"SHOW_DATA_DLG";
const WCHAR kWrapKey[] = u"LINE_MODE_RIGHT";
constexpr int kMargin = 5;

// Without an application object the caller gets def, the same as for a key that was not stored.
int ProfileInt(const WCHAR* section, const WCHAR* key, int def) {
    CWinApp* app = AfxGetApp();
    return app ? int(app->GetProfileInt(section, key, def)) : def;
}

// False covers both a missing application object and a failed write, so StoreChoices reports the
// two alike.
bool WriteInt(const WCHAR* section, const WCHAR* key, int value) {
    CWinApp* app = AfxGetApp();
    return app && app->WriteProfileInt(section, key, value);
}

// The child's rectangle in the parent's client coordinates. A missing child gives an empty
// rectangle at 0,0, which callers must be able to work with.
CRect ChildRect(CWnd* parent, CWnd* child) {
    CRect rc(0, 0, 0, 0);
    if (child != nullptr) {
        child->GetWindowRect(&rc);
        parent->ScreenToClient(&rc);
    }
    return rc;
}

} // namespace

// Both keys are posted to the parent, not sent, so the dialog starts to close after this control
// has finished with the key message.
LRESULT CDataEditCtrl::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_KEYDOWN && wp == VK_ESCAPE) {
        if (CWnd* parent = GetParent())
            parent->PostMessage(WM_DATAEDIT_CANCEL, 0, 0);
        return 0;
    }
    // Bit 29 of a key message's lParam is set while Alt is held. Either sign of Alt is enough.
    const bool altDown = (GetKeyState(VK_MENU) & 0x8000) || (lp & (1 << 29));
    if (msg == WM_SYSKEYDOWN && wp == VK_RETURN && altDown) {
        if (CWnd* parent = GetParent())
            parent->PostMessage(WM_DATAEDIT_OK, 0, 0);
        return 0;
    }
    return CEditCtrl::WindowProc(msg, wp, lp);
}

CDataEditDlg::CDataEditDlg(CWnd* parent) : CDialog(IDD_DATA_EDIT_DLG, parent) {}

// Destroys a window that still exists while m_edit is a complete object; members are torn down
// after this body.
CDataEditDlg::~CDataEditDlg() {
    if (m_edit.m_hWnd != nullptr)
        m_edit.DestroyWindow();
}

// Stores the pointers without copying what they point to, so text, font and colours must outlive
// the dialog. With data null, CreateEditCtrl fails and the dialog ends with IDCANCEL.
void CDataEditDlg::SetEditData(CEditData* data, int lineEndType, CFont* font, UINT style,
                               UINT style2, const COLORREF* colors) {
    m_data = data;
    m_lineEndType = lineEndType;
    m_orgLineEndType = lineEndType;
    m_font = font;
    m_style = style | ECS_CTRLKEYS | ECS_NOCOLOR;
    m_style2 = style2;
    m_colors = colors;
}

BOOL CDataEditDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // A text without line ends takes LF, the line end a text column holds, whatever was
    // chosen for another cell; the list converts the text on request.
    if (m_lineEndType == 0) {
        m_lineEndType = LINE_FEED_LF;
        if (m_data != nullptr)
            m_data->SetLineFeedType(m_lineEndType);
    }
    if (auto* list = dynamic_cast<CComboBox*>(GetDlgItem(IDC_DATAEDIT_LINEEND))) {
        list->ResetContent();
        for (const LineEndEntry& e : kLineEnds) {
            // The code goes with the index AddString returns, so it stays right even if the list
            // sorts its entries. A code missing from the table leaves nothing selected.
            int at = list->AddString(e.text);
            list->SetItemData(at, DWORD_PTR(e.code));
            if (e.code == m_lineEndType)
                list->SetCurSel(at);
        }
    }
    // EndDialog is called directly, not through Finish: m_wrap has not been read from the profile
    // yet, and storing it here would overwrite the user's choice with 0.
    if (!CreateEditCtrl()) {
        EndDialog(IDCANCEL);
        return FALSE;
    }
    m_wrap = ProfileInt(kWrapSection, kWrapKey, 0) ? 1 : 0;
    CheckDlgButton(IDC_DATAEDIT_WRAP, m_wrap ? BST_CHECKED : BST_UNCHECKED);
    ApplyLineMode();
    // Needed even if a size message came earlier, since LayoutControls skips the editor until its
    // window exists.
    LayoutControls();
    m_edit.SetFocus();
    if (!m_caption.IsEmpty())
        SetWindowText(m_caption);
    // FALSE tells the dialog manager that the focus has been set here; TRUE would move it to the
    // default control.
    return FALSE;
}

BOOL CDataEditDlg::CreateEditCtrl() {
    if (m_data == nullptr)
        return FALSE;
    CRect client;
    GetClientRect(&client);
    CRect ok = ChildRect(this, GetDlgItem(IDC_DATAEDIT_OK));
    // The editor ends 5 pixels above the OK button: a button top of 300 gives a bottom of 295. The
    // lower bound of 6 keeps it one pixel high when the button is missing or too near the top.
    CRect rc(kMargin, kMargin, client.right - 10, std::max(kMargin + 1, int(ok.top) - 5));
    m_edit.SetEditData(m_data);
    if (!m_edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, rc, this, 0))
        return FALSE;
    LOGFONTW lf{};
    if (m_font != nullptr && m_font->GetLogFont(&lf))
        m_edit.SetFont(&lf);
    // Indexes up to 10 are read, so a shorter array must not be passed. With null the control
    // keeps its own colours.
    if (m_colors != nullptr) {
        m_edit.SetColor(3, m_colors[0]);  // background: the grid background
        m_edit.SetColor(0, m_colors[8]);  // text: the grid text
        m_edit.SetColor(4, m_colors[10]); // marks
        m_edit.SetColor(7, m_colors[3]);  // selection
    }
    m_edit.SetEditStyle(m_style, m_style2);
    return TRUE;
}

// Reads m_wrap, so callers update that first: OnInitDialog from the profile, OnCommand from the
// check box.
void CDataEditDlg::ApplyLineMode() {
    m_edit.SetLineMode(m_wrap ? EC_LINEMODE_WINDOW : EC_LINEMODE_NOWRAP, 80, TRUE);
}

void CDataEditDlg::StoreChoices() {
    bool ok = WriteInt(kLineSection, kLineKey, m_lineEndType);
    // The write stands before the || so that it runs even when the first one failed; a failure of
    // either or both gives one message.
    if (!WriteInt(kWrapSection, kWrapKey, m_wrap) || !ok)
        MessageBoxW(m_hWnd, u"データ編集の設定を保存できませんでした", u"Error",
                    MB_OK | MB_ICONEXCLAMATION);
}

// Common exit for the OK and Cancel buttons, Esc and Alt+Enter. The line-end and wrap choices are
// stored on Cancel too.
void CDataEditDlg::Finish(int result) {
    StoreChoices();
    EndDialog(result);
}

// Does not pass through Finish, so closing this way leaves the stored choices as they were.
void CDataEditDlg::OnOK() {
    CDialog::OnOK();
}

void CDataEditDlg::OnCancel() {
    Finish(IDCANCEL);
}

// The three controls handled here return TRUE for every notification code, so the base class sees
// none of theirs; other commands go on to it.
BOOL CDataEditDlg::OnCommand(WPARAM wp, LPARAM lp) {
    const UINT code = HIWORD(wp);
    switch (LOWORD(wp)) {
    case IDC_DATAEDIT_OK:
        if (code == BN_CLICKED)
            Finish(IDOK);
        return TRUE;
    case IDC_DATAEDIT_WRAP:
        if (code == BN_CLICKED) {
            m_wrap = IsDlgButtonChecked(IDC_DATAEDIT_WRAP) == BST_CHECKED ? 1 : 0;
            ApplyLineMode();
        }
        return TRUE;
    case IDC_DATAEDIT_LINEEND:
        // CBN_SELENDOK comes when the user accepts an entry, so moving through the open list does
        // not convert the text.
        if (code == CBN_SELENDOK) {
            auto* list = dynamic_cast<CComboBox*>(GetDlgItem(IDC_DATAEDIT_LINEEND));
            if (list != nullptr && list->GetCurSel() >= 0) {
                m_lineEndType = int(list->GetItemData(list->GetCurSel()));
                if (m_data != nullptr)
                    m_data->SetLineFeedType(m_lineEndType);
            }
        }
        return TRUE;
    default:
        return CDialog::OnCommand(wp, lp);
    }
}

LRESULT CDataEditDlg::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_DATAEDIT_CANCEL:
        Finish(IDCANCEL);
        return 0;
    case WM_DATAEDIT_OK:
        Finish(IDOK);
        return 0;
    case WM_DATAEDIT_NEXTCTL:
        // With lParam 0, wParam 0 means the next control in tab order.
        return SendMessage(WM_NEXTDLGCTL, 0, 0);
    default:
        return CDialog::WindowProc(msg, wp, lp);
    }
}

void CDataEditDlg::OnGetMinMaxInfo(MINMAXINFO* mmi) {
    CDialog::OnGetMinMaxInfo(mmi);
    // The base class fills the structure first, then the minimum is replaced. Before the controls
    // exist BottomRowWidth returns just its gaps, 92, and 400 applies.
    mmi->ptMinTrackSize.x = std::max(400, BottomRowWidth());
    mmi->ptMinTrackSize.y = 200;
}

int CDataEditDlg::BottomRowWidth() const {
    // The gaps from left to right: left margin, wrap to OK, OK to Cancel, Cancel to label, label
    // to list, right margin. They must match LayoutControls, or the row overlaps at the smallest
    // width.
    int width = 10 + 20 + 20 + 20 + 2 + 20;
    for (int id : {IDC_DATAEDIT_WRAP, IDC_DATAEDIT_OK, int(IDCANCEL), IDC_DATAEDIT_LINEEND_LABEL,
                   IDC_DATAEDIT_LINEEND})
        if (CWnd* w = GetDlgItem(id)) {
            CRect rc;
            w->GetWindowRect(&rc);
            width += rc.Width();
        }
    return width;
}

void CDataEditDlg::OnSize(UINT type, int cx, int cy) {
    CDialog::OnSize(type, cx, cy);
    LayoutControls();
}

// The bottom row sits the OK button's height plus 15 pixels above the window's bottom edge;
// the editor fills the rest inside its margin.
void CDataEditDlg::LayoutControls() {
    CWnd* ok = GetDlgItem(IDC_DATAEDIT_OK);
    CWnd* cancel = GetDlgItem(IDCANCEL);
    CWnd* wrap = GetDlgItem(IDC_DATAEDIT_WRAP);
    CWnd* list = GetDlgItem(IDC_DATAEDIT_LINEEND);
    CWnd* label = GetDlgItem(IDC_DATAEDIT_LINEEND_LABEL);
    // Size messages can arrive before the controls exist; nothing moves until all five are there.
    if (!ok || !cancel || !wrap || !list || !label)
        return;
    CRect window, client;
    GetWindowRect(&window);
    GetClientRect(&client);
    CPoint clientTop(0, 0);
    ClientToScreen(&clientTop);
    const CRect okRc = ChildRect(this, ok), cancelRc = ChildRect(this, cancel);
    const CRect listRc = ChildRect(this, list), labelRc = ChildRect(this, label);
    // The window's bottom edge in client coordinates: with the bottom at 700, the client top at
    // 130 and a button 25 high, y is 700 - 130 - 25 - 15 = 530.
    const int y = int(window.bottom - clientTop.y) - okRc.Height() - 15;
    const int width = window.Width();
    const int listLeft = width - listRc.Width() - 20;
    const int labelLeft = listLeft - 2 - labelRc.Width();
    const int centre = width / 2;
    int cancelLeft = centre + 10;
    int okLeft = centre - 10 - okRc.Width();
    // OK and Cancel sit around the centre until Cancel would come within 20 pixels of the label;
    // then both shift left. With width 562, list 100, label 90 and buttons of 80, the label starts
    // at 350, Cancel moves from 291 to 250 and OK to 150.
    if (cancelLeft + cancelRc.Width() > labelLeft - 20) {
        cancelLeft = labelLeft - 20 - cancelRc.Width();
        okLeft = cancelLeft - 20 - okRc.Width();
    }
    const UINT flags = SWP_NOSIZE | SWP_NOZORDER;
    wrap->SetWindowPos(nullptr, 10, y, 0, 0, flags);
    list->SetWindowPos(nullptr, listLeft, y, 0, 0, flags);
    // Centres the label on the list's height: a list of 24 and a label of 14 put it 5 pixels
    // lower.
    label->SetWindowPos(nullptr, labelLeft, y + (listRc.Height() - labelRc.Height()) / 2, 0, 0,
                        flags);
    ok->SetWindowPos(nullptr, okLeft, y, 0, 0, flags);
    cancel->SetWindowPos(nullptr, cancelLeft, y, 0, 0, flags);
    if (m_edit.m_hWnd != nullptr) {
        CRect edit = ChildRect(this, &m_edit);
        // With y 530 and the editor's top at 5, the height is 520, which leaves a 5 pixel gap
        // above the row. A tiny window gives 0 instead of a negative size.
        m_edit.SetWindowPos(nullptr, kMargin, kMargin, std::max(0, client.Width() - 2 * kMargin),
                            std::max(0, y - int(edit.top) - kMargin), SWP_NOZORDER);
    }
    Invalidate();
}
