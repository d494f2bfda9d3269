// CAcceleratorDlg: the category, command and current-key lists and the key edit.
#include "app/CAcceleratorDlg.h"

#include <iterator>

#include "platform/controls/CDataExchange.h"
#include "platform/framework/resources.h"
#include "platform/window/msgbox.h"
#include "res/ResOptions.h"
#include "res/resource_commands.h"
#include "res/resource_frame.h"
#include "res/resource_options.h"

namespace {

// Lets the user pick a category, then a command, and edit that command's keys in the dialog's own
// AccelTable copy. Selecting a row in one list fills the next through OnNotify, and row item data
// carries the category or command id between them. Assigning or removing a key changes the copy
// first; the key list, the key column and the buttons are then refreshed from it.
// RunKeyAssignDialog makes the copy beforehand and writes it back and saves it on OK.
struct CommandCategory {
    // Stored as the row's item data and looked up by FillCommandList. The ids have gaps, so they
    // aren't row numbers: the third row has id 3, not 2.
    int id;
    const WCHAR* name;
    std::vector<UINT> commands; // in the order the list shows them
};

// clang-format off
const std::vector<CommandCategory>& Categories() {
    // A command not listed here gets no row, so its keys can't be seen or removed by row. Its
    // records still travel with the copy until their key is assigned elsewhere or the defaults are
    // restored.
    static const std::vector<CommandCategory> categories = {
        {0, u"ファイル", {ID_SELECT_TABLE, ID_SAVE_COMMIT, ID_SAVE_DATA_FILE, ID_RECONNECT,
                          ID_APP_EXIT}},
        {1, u"編集",     {ID_EDIT_UNDO, ID_EDIT_REDO, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_SELECT_ALL,
                          ID_COPY_TAB, ID_COPY_TAB_COLNAME, ID_COPY_CSV, ID_COPY_CSV_COLNAME,
                          ID_COPY_FIXED, ID_COPY_FIXED_COLNAME, ID_EDIT_PASTE, ID_PASTE_TO_CELL,
                          ID_SEARCH, ID_SEARCH_NEXT, ID_SEARCH_PREV, ID_REPLACE,
                          ID_CLEAR_SEARCH_TEXT, ID_CELL_EDIT, ID_DATA_EDIT, ID_ENTER_NEWLINE,
                          ID_TO_LOWER, ID_TO_UPPER, ID_INPUT_SEQUENCE,
                          ID_TO_ZENKAKU, ID_TO_ZENKAKU_KANA, ID_TO_ZENKAKU_ALPHA,
                          ID_TO_HANKAKU, ID_TO_HANKAKU_KANA, ID_TO_HANKAKU_ALPHA}},
        {3, u"データ",   {ID_INSERT_ROW, ID_INSERT_ROWS, ID_DELETE_ROW, ID_DELETE_NULL_ROWS,
                          ID_DELETE_ALL_NULL_ROWS, ID_ADJUST_ALL_COL_WIDTH,
                          ID_ADJUST_ALL_COL_WIDTH_DATA, ID_EQUAL_ALL_COL_WIDTH, ID_SEARCH_COLUMN,
                          ID_GRID_SORT, ID_SWAP_ROW_COL, ID_FILTER_RESULT, ID_FILTER_OFF}},
        {4, u"表示",     {ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, ID_FONT_SETTING}},
        {5, u"ツール",   {ID_LOGIN_INFO, ID_OPTIONS, ID_KEY_ASSIGN}},
        {7, u"ヘルプ",   {ID_APP_ABOUT}},
    };
    return categories;
}
// clang-format on

enum CommandColumn { COL_NAME = 0, COL_DESCRIPTION = 1, COL_KEYS = 2 };

// The command's string: the program's string table first, else the key assignment's own text.
CString CommandString(UINT cmd) {
    if (const CString* s = FindStringResource(cmd))
        return *s;
    for (const CommandStringEntry& e : KeyAssignCommandStrings())
        if (e.id == cmd)
            return CString(e.text);
    // An id without any string gives an empty name and description; its row can still be selected,
    // since it is known by its item data.
    return CString();
}

int SelectedRow(const CListCtrl& list) {
    // Starting at -1 includes row 0 in the search; the result is -1 when no row is selected.
    return list.GetNextItem(-1, LVNI_SELECTED);
}

} // namespace

void GetCommandTexts(UINT cmd, CString& name, CString& description) {
    CString full = CommandString(cmd);
    // For "Undo the edit\nUndo" the line feed is at 13: Left(13) is the description and Mid(14)
    // the name.
    int lf = full.Find(u'\n');
    if (lf < 0) {
        description = full;
        name.Empty();
        return;
    }
    description = full.Left(lf);
    name = full.Mid(lf + 1);
}

INT_PTR RunKeyAssignDialog(CWnd* parent, AccelTable& table) {
    CAcceleratorDlg dlg(parent);
    // A record-by-record copy, so whatever the dialog does, Cancel leaves the owner's table
    // untouched.
    dlg.m_accel.CopyAccelTable(table);
    if (dlg.DoModal() != IDOK)
        return IDCANCEL;
    table.CopyAccelTable(dlg.m_accel);
    // The table has already been replaced here. A failed save is reported, but the new keys stay
    // in the table and the result is still IDOK, so the owner must apply them.
    if (!table.SaveAccelTable())
        MessageBoxW(parent ? parent->GetSafeHwnd() : nullptr, u"キー割り当てを保存できませんでした",
                    u"Error", MB_OK | MB_ICONEXCLAMATION);
    return IDOK;
}

CAcceleratorDlg::CAcceleratorDlg(CWnd* parent) : CDialog(IDD_ACCELERATOR_DLG, parent) {}

CAcceleratorDlg::~CAcceleratorDlg() = default;

void CAcceleratorDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_ACCEL_CATEGORY_LIST, m_categoryList);
    DDX_Control(dx, IDC_ACCEL_COMMAND_LIST, m_commandList);
    DDX_Control(dx, IDC_ACCEL_CURRENT_KEY_LIST, m_keyList);
    // Binding the edit to a CAccelKeyEdit sends its messages through that class, which turns key
    // presses into key texts.
    DDX_Control(dx, IDC_ACCEL_KEY_EDIT, m_keyEdit);
}

BOOL CAcceleratorDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // The base call above has to come first, because the lists must be bound to their windows
    // before they take styles and columns.
    for (CListCtrl* list : {&m_categoryList, &m_commandList, &m_keyList})
        list->SetExtendedStyle(list->GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    m_categoryList.InsertColumn(0, u"分類", LVCFMT_LEFT, 170);
    m_commandList.InsertColumn(COL_NAME, u"機能", LVCFMT_LEFT, 170);
    m_commandList.InsertColumn(COL_DESCRIPTION, u"説明", LVCFMT_LEFT, 240);
    m_commandList.InsertColumn(COL_KEYS, u"キー", LVCFMT_LEFT, 100);
    m_keyList.InsertColumn(0, u"キー", LVCFMT_LEFT, 170);
    FillCategoryList();
    UpdateButtons();
    return TRUE;
}

// Empties the two dependent lists as well, since without a selected category they have nothing to
// show.
void CAcceleratorDlg::FillCategoryList() {
    m_keyList.DeleteAllItems();
    m_commandList.DeleteAllItems();
    m_categoryList.DeleteAllItems();
    int row = 0;
    for (const CommandCategory& c : Categories()) {
        int at = m_categoryList.InsertItem(row++, c.name);
        m_categoryList.SetItemData(at, DWORD_PTR(c.id));
    }
}

void CAcceleratorDlg::FillCommandList(int category) {
    // The shown keys belong to a command of the old category, so they go together with its rows.
    m_keyList.DeleteAllItems();
    m_commandList.DeleteAllItems();
    for (const CommandCategory& c : Categories()) {
        if (c.id != category)
            continue;
        int row = 0;
        for (UINT cmd : c.commands) {
            CString name, description, keys;
            GetCommandTexts(cmd, name, description);
            m_accel.GetCommandKeyNames(cmd, keys);
            int at = m_commandList.InsertItem(row++, name);
            // SelectedCommand and RefreshKeyColumn read the command from here, so neither depends
            // on the row order.
            m_commandList.SetItemData(at, DWORD_PTR(cmd));
            m_commandList.SetItemText(at, COL_DESCRIPTION, description);
            m_commandList.SetItemText(at, COL_KEYS, keys);
        }
    }
}

void CAcceleratorDlg::FillCurrentKeys() {
    m_keyList.DeleteAllItems();
    int cmd = SelectedCommand();
    if (cmd < 0)
        return;
    CString key;
    int row = 0;
    // The returned index is where the next search starts. With the default keys of undo, next is
    // 1, then 2, then -1, and two rows are inserted.
    for (int next = m_accel.FindNextCommandKey(UINT(cmd), 0, key); next != -1;
         next = m_accel.FindNextCommandKey(UINT(cmd), next, key))
        m_keyList.InsertItem(row++, key);
}

// Goes over every row, because assigning a key may have taken it from another command in the list.
// Only the text changes, so the rows and their selection stay.
void CAcceleratorDlg::RefreshKeyColumn() {
    for (int row = 0; row < m_commandList.GetItemCount(); ++row) {
        CString keys;
        m_accel.GetCommandKeyNames(UINT(m_commandList.GetItemData(row)), keys);
        m_commandList.SetItemText(row, COL_KEYS, keys);
    }
}

int CAcceleratorDlg::SelectedCommand() const {
    int row = SelectedRow(m_commandList);
    return row < 0 ? -1 : int(m_commandList.GetItemData(row));
}

void CAcceleratorDlg::UpdateButtons() {
    CString text;
    m_keyEdit.GetWindowText(text);
    int len = text.GetLength();
    // A text ending in '+' has modifiers but no key yet: "Ctrl+" is incomplete, "Ctrl+F5" is
    // complete. A single character counts as a key by itself.
    BOOL complete = len == 1 || (len > 1 && text[len - 1] != u'+');
    if (CWnd* assign = GetDlgItem(IDC_ACCEL_ASSIGN))
        assign->EnableWindow(SelectedCommand() >= 0 && complete);
    if (CWnd* remove = GetDlgItem(IDC_ACCEL_REMOVE))
        remove->EnableWindow(SelectedRow(m_keyList) >= 0);
}

void CAcceleratorDlg::OnKeyTextChanged() {
    UpdateButtons();
    CString text, name, description, shown;
    m_keyEdit.GetWindowText(text);
    int cmd = text.IsEmpty() ? -1 : m_accel.FindKeyCommand(text);
    // Leaves out the -1 that stands for no record with this key.
    if (cmd > 0) {
        GetCommandTexts(UINT(cmd), name, description);
        if (!name.IsEmpty())
            shown.Format(u"現在の割り当て：%s", name.GetString());
    }
    // Runs in every case: with an unassigned key or a nameless command, shown is empty and wipes
    // the text of the previous key.
    SetDlgItemText(IDC_ACCEL_CURRENT_ASSIGN, shown);
}

void CAcceleratorDlg::OnAssign() {
    int cmd = SelectedCommand();
    if (cmd < 0)
        return;
    CString text;
    m_keyEdit.GetWindowText(text);
    m_accel.AssignAccelKey(WORD(cmd), text);
    m_keyEdit.SetWindowText(u"");
    SetDlgItemText(IDC_ACCEL_CURRENT_ASSIGN, u"");
    // The table has changed by now, so both lists are read anew from it; the buttons come last
    // because they depend on the refilled key list's selection.
    FillCurrentKeys();
    RefreshKeyColumn();
    UpdateButtons();
}

void CAcceleratorDlg::OnRemove() {
    int row = SelectedRow(m_keyList);
    if (row < 0)
        return;
    // The row holds only the key text, which is parsed back to find the record.
    m_accel.RemoveAccelKeyText(m_keyList.GetItemText(row, 0));
    FillCurrentKeys();
    RefreshKeyColumn();
    UpdateButtons();
}

void CAcceleratorDlg::OnDefault() {
    if (MessageBox(u"キー割り当てをデフォルトの設定に戻します。\nよろしいですか？", u"確認",
                   MB_OKCANCEL | MB_ICONQUESTION) == IDCANCEL)
        return;
    // Changes only the dialog's copy; the owner's table gets the defaults when the dialog is
    // closed with OK.
    m_accel.SetDefaultAccelTable();
    // Refilling the categories also clears the commands and keys, so no row shows a key from
    // before the reset. The user picks a category again to see the defaults.
    FillCategoryList();
    UpdateButtons();
}

BOOL CAcceleratorDlg::OnCommand(WPARAM wp, LPARAM lp) {
    switch (LOWORD(wp)) {
    case IDC_ACCEL_KEY_EDIT:
        // CAccelKeyEdit replaces its text on each key press, and an edit control reports that as
        // EN_CHANGE, so the current assignment is looked up at once.
        if (HIWORD(wp) == EN_CHANGE) {
            OnKeyTextChanged();
            return TRUE;
        }
        break;
    case IDC_ACCEL_ASSIGN:
        OnAssign();
        return TRUE;
    case IDC_ACCEL_REMOVE:
        OnRemove();
        return TRUE;
    case IDC_ACCEL_DEFAULT:
        OnDefault();
        return TRUE;
    default:
        break;
    }
    return CDialog::OnCommand(wp, lp);
}

BOOL CAcceleratorDlg::OnNotify(WPARAM wp, LPARAM lp, LRESULT* result) {
    const NMHDR* hdr = reinterpret_cast<const NMHDR*>(lp);
    if (!hdr || hdr->code != LVN_ITEMCHANGED)
        return CDialog::OnNotify(wp, lp, result);
    const NMLISTVIEW* nm = reinterpret_cast<const NMLISTVIEW*>(lp);
    // True only when a row goes from unselected to selected, so a change of focus alone doesn't
    // refill a list.
    bool selectedNow = (nm->uChanged & LVIF_STATE) && (nm->uNewState & LVIS_SELECTED) &&
                       !(nm->uOldState & LVIS_SELECTED);
    // Also true when a row loses its selection. Moving from row 2 to row 5 reports both rows: row
    // 2 sets only this flag, row 5 sets both.
    bool selectionChanged =
        (nm->uChanged & LVIF_STATE) && ((nm->uNewState ^ nm->uOldState) & LVIS_SELECTED);
    switch (hdr->idFrom) {
    case IDC_ACCEL_CATEGORY_LIST:
        // An item of -1 means the change applies to all rows, so there is no single row whose
        // category could be read.
        if (selectedNow && nm->iItem >= 0) {
            FillCommandList(int(m_categoryList.GetItemData(nm->iItem)));
            UpdateButtons();
        }
        break;
    case IDC_ACCEL_COMMAND_LIST:
        if (selectedNow)
            FillCurrentKeys();
        // Losing the selection counts too, because Assign must be disabled when no command is
        // selected.
        if (selectionChanged)
            UpdateButtons();
        break;
    case IDC_ACCEL_CURRENT_KEY_LIST:
        if (selectionChanged)
            UpdateButtons();
        break;
    default:
        break;
    }
    // The base class still gets each notification handled above, along with the caller's result
    // pointer.
    return CDialog::OnNotify(wp, lp, result);
}
