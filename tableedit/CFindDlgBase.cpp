// CFindDlgBase: the shared sizing, closing and target handling of the search, replace and
// filter dialogs.
#include "tableedit/CFindDlgBase.h"

#include <algorithm>

#include "platform/framework/CWinApp.h"
#include "platform/window/msgbox.h"
#include "res/resource_griddlg.h"
#include "textutil/winutil/DialogPlacement.h"

namespace {

// Carries one search condition through the life of a dialog. SetTargetView records the view and
// the condition, TakeCondition copies the condition into members and fills the text box, and
// PutCondition and RememberText hand the members back to the condition and the history around a
// request. ComputeHeight has to run before ApplyStoredSize, because the height and template width
// it measures feed both the placement and the limits in OnGetMinMaxInfo. Closing through OnCancel
// stores the width, and OnDestroy clears the target, so a new one must be set before the condition
// is used again.
const WCHAR kWidthKey[] = u"DLG_WIDTH";

} // namespace

CFindDlgBase::CFindDlgBase(UINT idTemplate, const WCHAR* section, int minWidth)
    : CDialog(idTemplate), m_section(section), m_minWidth(minWidth) {}

CFindDlgBase::~CFindDlgBase() = default;

CComboBox* CFindDlgBase::Combo(int id) const {
    return dynamic_cast<CComboBox*>(GetDlgItem(id));
}

int CFindDlgBase::LoadTextHistory(CComboBox* combo) {
    // The option bits and the texts read back below share an index: m_historyBits[i] belongs to
    // m_historyTexts[i].
    m_historyCount =
        LoadSearchHistory(combo, SEARCH_HISTORY_SECTION, SEARCH_HISTORY_COUNT, m_historyBits);
    // Runs over the whole array, not just the loaded count, so that texts of an earlier, longer
    // history do not stay behind.
    for (int i = 0; i < SEARCH_HISTORY_COUNT; ++i) {
        m_historyTexts[i].Empty();
        if (i < m_historyCount && combo != nullptr)
            combo->GetLBText(i, m_historyTexts[i]);
    }
    return m_historyCount;
}

// The list may hold one entry more than the history (a text inserted at its top), so an entry
// is matched by its text, not by its place.
bool CFindDlgBase::TakeHistoryOptions(const CString& text) {
    for (int i = 0; i < m_historyCount; ++i)
        if (m_historyTexts[i] == text) {
            // Only a match changes the three option members; when the text is unknown they keep
            // their values.
            SplitSearchOptionBits(m_historyBits[i], &m_regex, &m_matchCase, &m_matchWidth);
            return true;
        }
    return false;
}

void CFindDlgBase::SetTargetView(CWnd* view, SearchCondition* condition, int modal) {
    // The handle is kept instead of the CWnd pointer, so TargetGone can still test it after the
    // view object is gone.
    m_targetWnd = view ? view->m_hWnd : nullptr;
    m_condition = condition;
    // The flag is raised for a null condition too, so a user of m_condition tests the pointer as
    // well.
    m_hasCondition = 1;
    m_modal = modal;
}

CComboBox* CFindDlgBase::TakeCondition() {
    // The caller must have checked m_condition, which is dereferenced here without a test.
    m_text = m_condition->searchText;
    m_matchCase = m_condition->matchCase;
    m_matchWidth = m_condition->matchWidth;
    m_regex = m_condition->regex;
    CComboBox* combo = Combo(IDC_SEARCH_TEXT);
    // The load stands first in the test because the box has to be filled even when the condition
    // brings its own text. With an empty history the condition's text and options stay as they
    // are.
    if (LoadTextHistory(combo) > 0 && m_text.IsEmpty()) {
        m_text = m_historyTexts[0];
        TakeHistoryOptions(m_text);
    }
    return combo;
}

void CFindDlgBase::PutCondition(int direction) {
    m_condition->searchText = m_text;
    m_condition->matchCase = m_matchCase;
    m_condition->matchWidth = m_matchWidth;
    m_condition->regex = m_regex;
    m_condition->direction = direction;
}

void CFindDlgBase::RememberText(CComboBox* combo) {
    CString text = m_text; // the refill below empties the box
    // The options are packed into one number, the counterpart of the split in TakeHistoryOptions.
    // A failed save is reported, but the box is still refilled.
    if (!SaveSearchHistory(SEARCH_HISTORY_SECTION, SEARCH_HISTORY_COUNT, text, 1,
                           SearchOptionBits(m_regex, m_matchCase, m_matchWidth)))
        ReportHistoryNotSaved(m_hWnd);
    // Also refreshes m_historyTexts and m_historyBits, so that a later pick finds the options just
    // saved.
    LoadTextHistory(combo);
    SelectComboText(combo, text, 1);
}

int CFindDlgBase::PickHistoryText() {
    CComboBox* combo = Combo(IDC_SEARCH_TEXT);
    if (combo == nullptr || combo->GetCurSel() < 0)
        return -1;
    // Read from the chosen list entry, since the edit field may not show the new choice yet while
    // the notification is handled.
    combo->GetLBText(combo->GetCurSel(), m_text);
    return TakeHistoryOptions(m_text) ? 1 : 0;
}

void CFindDlgBase::ShowCheckOptions(int widthId) {
    SetChecked(IDC_SEARCH_MATCHCASE, m_matchCase);
    SetChecked(IDC_SEARCH_REGEX, m_regex);
    SetChecked(widthId, m_matchWidth);
}

void CFindDlgBase::ReadCheckOptions(int widthId) {
    m_matchCase = IsChecked(IDC_SEARCH_MATCHCASE);
    m_regex = IsChecked(IDC_SEARCH_REGEX);
    m_matchWidth = IsChecked(widthId);
}

void CFindDlgBase::EnableItem(int id, BOOL enable) {
    if (CWnd* w = GetDlgItem(id))
        w->EnableWindow(enable);
}

int CFindDlgBase::GetStoredWidth() const {
    CWinApp* app = AfxGetApp();
    // A missing entry reads as 0 and so becomes the minimum: with a minimum of 450, a stored 300
    // gives 450 and a stored 600 stays 600.
    int width = app ? int(app->GetProfileInt(m_section, kWidthKey, 0)) : 0;
    return std::max(width, GetMinWidth());
}

int CFindDlgBase::GetMinWidth() const {
    // m_templateWidth is 0 until ComputeHeight has run; until then m_minWidth alone decides.
    return std::max(m_minWidth, m_templateWidth);
}

void CFindDlgBase::ComputeHeight() {
    CWnd* mark = GetDlgItem(IDC_DLG_HEIGHT_MARK);
    // Without the marker m_height stays as it was. At 0, ApplyStoredSize keeps the current height
    // and OnGetMinMaxInfo sets no height limits.
    if (mark == nullptr)
        return;
    CRect rc;
    mark->GetWindowRect(&rc);
    ScreenToClient(&rc);
    // The frame and caption: what the window has around its client area.
    CRect window, client;
    GetWindowRect(&window);
    GetClientRect(&client);
    int nonClient = window.Height() - client.Height();
    // With a marker bottom at 200 and 39 pixels of frame and caption, the height is 39 + 200 + 10
    // = 249.
    m_height = nonClient + rc.bottom + 10;
    if (const DialogTemplate* t = GetTemplate()) {
        // Template sizes are in dialog units and cover the client area only, so the width is
        // mapped to pixels and the side frames are added: 440 mapped pixels and 16 of frame give
        // 456.
        CRect fit(0, 0, t->cx, 0);
        MapDialogRect(&fit);
        m_templateWidth = fit.Width() + window.Width() - client.Width();
    }
}

void CFindDlgBase::ApplyStoredSize() {
    CRect rc;
    GetWindowRect(&rc);
    int height = m_height > 0 ? m_height : rc.Height();
    // A width stored on a larger screen is cut to this one's; the dialog is centred over the
    // main window as it shows.
    PlaceStoredSize(*this, GetStoredWidth(), height, GetMinWidth(), height);
}

void CFindDlgBase::SaveWidth() {
    if (m_hWnd == nullptr)
        return;
    CRect rc;
    GetWindowRect(&rc);
    CWinApp* app = AfxGetApp();
    if (app == nullptr)
        return;
    // A missing entry counts as 0, so the first close stores the width even when the user never
    // resized the dialog.
    if (int(app->GetProfileInt(m_section, kWidthKey, 0)) != rc.Width() &&
        !app->WriteProfileInt(m_section, kWidthKey, rc.Width()))
        MessageBoxW(m_hWnd, u"ダイアログの大きさを保存できませんでした", u"Error",
                    MB_OK | MB_ICONEXCLAMATION);
}

bool CFindDlgBase::TargetGone() {
    // A null handle, as OnDestroy leaves it, counts as gone too.
    if (m_targetWnd != nullptr && ::IsWindow(m_targetWnd))
        return false;
    ShowWindow(SW_HIDE);
    return true;
}

void CFindDlgBase::OnCancel() {
    // Must come first, while there is still a window to measure.
    SaveWidth();
    // EndDialog ends a modal loop; a modeless dialog has to destroy its window itself.
    if (m_modal) {
        EndDialog(IDCANCEL);
        return;
    }
    ShowWindow(SW_HIDE);
    DestroyWindow();
}

void CFindDlgBase::OnDestroy() {
    m_hasCondition = 0;
    m_condition = nullptr;
    m_targetWnd = nullptr;
    CDialog::OnDestroy();
}

void CFindDlgBase::OnGetMinMaxInfo(MINMAXINFO* mmi) {
    CDialog::OnGetMinMaxInfo(mmi);
    mmi->ptMinTrackSize.x = GetMinWidth();
    // Equal minimum and maximum heights leave only the width to drag. An unmeasured height of 0
    // must not become a limit.
    if (m_height > 0) {
        mmi->ptMinTrackSize.y = m_height;
        mmi->ptMaxTrackSize.y = m_height;
    }
}

void CFindDlgBase::OnSize(UINT type, int cx, int cy) {
    CDialog::OnSize(type, cx, cy);
    const int* buttons = nullptr;
    const int* combos = nullptr;
    int buttonCount = 0, comboCount = 0;
    GetSizingControls(&buttons, &buttonCount, &combos, &comboCount);
    // Starts at the right edge, so without buttons the combo boxes stretch to 10 pixels before it.
    int buttonLeft = cx;
    for (int i = 0; i < buttonCount; ++i) {
        CWnd* b = GetDlgItem(buttons[i]);
        if (b == nullptr)
            continue;
        CRect rc;
        b->GetWindowRect(&rc);
        ScreenToClient(&rc);
        // In a client area 500 wide, a button 80 wide moves to 500 - 80 - 18 = 402. A combo box
        // starting at 90 then gets 402 - 10 - 90 = 302 pixels. The leftmost, that is the widest,
        // button sets the limit for the combo boxes.
        int left = cx - rc.Width() - 18;
        b->SetWindowPos(nullptr, left, rc.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        buttonLeft = std::min(buttonLeft, left);
    }
    for (int i = 0; i < comboCount; ++i) {
        CWnd* c = GetDlgItem(combos[i]);
        if (c == nullptr)
            continue;
        CRect rc;
        c->GetWindowRect(&rc);
        ScreenToClient(&rc);
        c->SetWindowPos(nullptr, 0, 0, std::max(0, buttonLeft - 10 - rc.left), rc.Height(),
                        SWP_NOMOVE | SWP_NOZORDER);
    }
    Invalidate();
}

void CFindDlgBase::OnShowWindow(BOOL show, UINT status) {
    CDialog::OnShowWindow(show, status);
    if (!show)
        return;
    CWnd* main = AfxGetMainWnd();
    // A dialog that is itself the main window must not be centred over itself.
    CenterWindow(main != nullptr && main != this ? main : nullptr);
    if (CWnd* combo = GetDlgItem(GetFocusComboId()))
        combo->SetFocus();
}
