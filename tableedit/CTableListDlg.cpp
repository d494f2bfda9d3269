// CTableListDlg: initialisation, the owner, object and column lists, the chosen columns, OK,
// search-condition files and the layout.
#include "tableedit/CTableListDlg.h"

#include <algorithm>

#include "platform/base/wstr.h"
#include "platform/controls/CDataExchange.h"
#include "platform/framework/CWinApp.h"
#include "platform/window/cursor.h"
#include "platform/window/input.h"
#include "platform/window/msgbox.h"
#include "res/resource_tablelist.h"
#include "tableedit/catalog_query.h"
#include "tableedit/query_worker.h"
#include "tableedit/sql_text.h"
#include "textutil/regex/Regex.h"
#include "textutil/winutil/DialogPlacement.h"

namespace {

// clang-format off
// Columns of the object list and of the all-columns list (subitem order).
enum { OBJ_NAME = 0, OBJ_TYPE = 1, OBJ_SCHEMA = 2, OBJ_OWNER = 3 };
enum { COL_NAME = 0, COL_TYPE = 1, COL_LENGTH = 2, COL_NOTNULL = 3, COL_COMMENT = 4, COL_NO = 5 };

struct ListColumn {
    const WCHAR* heading;
    int width;
    int format;
};
const ListColumn kObjectColumns[] = {
    {u"table_name", 200, LVCFMT_LEFT}, {u"type", 70, LVCFMT_LEFT},
    {u"schema",      70, LVCFMT_LEFT}, {u"owner", 70, LVCFMT_LEFT},
};
const ListColumn kColumnColumns[] = {
    {u"column name", 120, LVCFMT_LEFT},  {u"data type", 70, LVCFMT_LEFT},
    {u"length",       30, LVCFMT_RIGHT}, {u"nullable",  30, LVCFMT_LEFT},
    {u"comments",    100, LVCFMT_LEFT},  {u"no",        25, LVCFMT_RIGHT},
};
const ListColumn kChosenColumns[] = {
    {u"column name", 120, LVCFMT_LEFT},
};
const WCHAR kSection[] = u"TABLE_DLG";
const WCHAR kConfirmWhereHead[] =
    u"ファイルから読み込んだWHERE条件は入力欄に収まりきりません。全文は次のとおりです"
    u"（続く空行と空白は〔 〕にまとめています）。\n\n";
const WCHAR kConfirmWhereComment[] =
    u"ファイルから読み込んだWHERE条件には、引用符の中に「--」または「/*」があります。"
    u"入力欄ではその後ろがコメントの色で表示されますが、コメントではなく条件として実行されます。"
    u"全文は次のとおりです（続く空行と空白は〔 〕にまとめています）。\n\n";
const WCHAR kConfirmWhereTail[] = u"\n\nこの条件で検索しますか？";
const WCHAR kRelockFailed[] =
    u"表示中の行のロックを取得し直せませんでした。表示中の行はロックされていません。\n%s";
// clang-format on

constexpr DWORD kWhereStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP; // 0x50810000
constexpr int kMinRestoredSize = 200;

// Each column is at least as wide as its heading in the list's font (the lists are empty here,
// so sizing to the contents sizes to the heading).
template <size_t N> void InsertColumns(CListCtrl& list, const ListColumn (&columns)[N]) {
    for (size_t i = 0; i < N; ++i) {
        list.InsertColumn(int(i), columns[i].heading, columns[i].format, columns[i].width);
        list.SetColumnWidth(int(i), LVSCW_AUTOSIZE_USEHEADER);
        if (list.GetColumnWidth(int(i)) < columns[i].width)
            list.SetColumnWidth(int(i), columns[i].width);
    }
}

// Window size and place of a child in the dialog's client coordinates.
CRect ChildRect(const CWnd* dlg, int id) {
    CRect rc;
    if (CWnd* w = dlg->GetDlgItem(id)) {
        w->GetWindowRect(&rc);
        dlg->ScreenToClient(&rc);
    }
    return rc;
}

void MoveChild(CWnd* dlg, int id, int x, int y, int cx, int cy) {
    if (CWnd* w = dlg->GetDlgItem(id))
        w->MoveWindow(x, y, cx < 0 ? 0 : cx, cy < 0 ? 0 : cy);
}

// Moves a child keeping its own size.
void PlaceChild(CWnd* dlg, int id, int x, int y) {
    CRect rc = ChildRect(dlg, id);
    MoveChild(dlg, id, x, y, rc.Width(), rc.Height());
}

void SelectItem(CListCtrl& list, int item, BOOL select) {
    list.SetItemState(item, select ? LVIS_SELECTED : 0u, LVIS_SELECTED);
}

} // namespace

CTableListDlg::CTableListDlg(CWnd* parent) : CDialog(IDD_TABLE_LIST_DLG, parent) {}

CTableListDlg::~CTableListDlg() {
    if (m_hWnd)
        DestroyWindow(); // the editor's window goes before its text
    pg_free_dataset(m_objectRecord);
}

void CTableListDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_TL_OWNER, m_ownerBox);
    DDX_Control(dx, IDC_TL_FILTER, m_filterEdit);
    DDX_Control(dx, IDC_TL_TABLES, m_objectList);
    DDX_Control(dx, IDC_TL_COLUMNS, m_columnList);
    DDX_Control(dx, IDC_TL_CHOSEN, m_chosenList);
    DDX_Control(dx, IDC_TL_MOVE, m_moveButton);
    DDX_Check(dx, IDC_TL_LOCK, m_lock);
}

// ---- Initialisation

BOOL CTableListDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    if (!m_session) {
        // Not logged in (a search-condition file opened while disconnected): nothing to list.
        WCHAR* message = m_ownerErrorText ? m_ownerErrorText : m_errorText;
        WriteMessageText(message, u"socket is not open.");
        ShowError(message, u"Error");
        EndDialog(IDCANCEL);
        return FALSE;
    }
    SetupListColumns();
    if (!CreateWhereEditor()) {
        EndDialog(IDCANCEL);
        return FALSE;
    }
    FillOwnerList(m_owner);
    if (!LoadObjects(m_owner)) {
        EndDialog(IDCANCEL);
        return FALSE;
    }
    int item = GetSelectedObject();
    CString schema = item >= 0 ? m_objectList.GetItemText(item, OBJ_SCHEMA) : CString();
    CString name = item >= 0 ? m_objectList.GetItemText(item, OBJ_NAME) : CString();
    // The selection of the object may have shown its columns already (all selected).
    if (item >= 0 && m_columnsOf == MakeTableText(schema, name)) {
        DeselectAllColumns();
        m_chosenList.DeleteAllItems();
    } else if (!LoadColumns(m_owner, schema, name, FALSE)) {
        EndDialog(IDCANCEL);
        return FALSE;
    }
    {
        ButtonsFreeze freeze(*this);
        for (const CString& column : m_columns)
            AddChosenColumn(column, TRUE);
    }
    // A file read right here finds the owners, the objects and the columns just read.
    m_catalogJustRead = 1;
    int fileRead = m_filePath.IsEmpty() || ReadSearchConditionFile(m_filePath);
    m_catalogJustRead = 0;
    if (!fileRead) {
        EndDialog(IDCANCEL);
        return FALSE;
    }
    UpdateButtons();
    CWnd* ok = GetDlgItem(IDOK);
    if (m_runAtOnce && ok && ok->IsWindowEnabled()) {
        PostMessage(WM_TABLELIST_RUN_AT_ONCE);
        m_runAtOncePending = 1;
        // Nobody needs the dialog while it runs the choice by itself: it shows only when the
        // run leaves it open for the user.
        SetShowDelay(INFINITE);
        ok->EnableWindow(FALSE);
        m_filterEdit.SetReadOnly(TRUE);
    }
    m_layoutReady = 1;
    RestoreSize();
    UpdateData(FALSE);
    LayoutControls();
    return TRUE;
}

void CTableListDlg::SetupListColumns() {
    CFont* font = GetFont();
    CListCtrl* lists[] = {&m_objectList, &m_columnList, &m_chosenList};
    for (CListCtrl* list : lists) {
        list->SetExtendedStyle(list->GetExtendedStyle() | LVS_EX_FULLROWSELECT);
        if (font)
            list->SetFont(font);
    }
    InsertColumns(m_objectList, kObjectColumns);
    InsertColumns(m_columnList, kColumnColumns);
    InsertColumns(m_chosenList, kChosenColumns);
}

BOOL CTableListDlg::CreateWhereEditor() {
    m_whereData.SetUndoLevels(0x7FFFFFFF);
    m_whereData.SetAllText(m_where);
    m_whereData.ClearUndo();
    m_whereData.SetStrToken(m_token);
    CRect columns = ChildRect(this, IDC_TL_COLUMNS);
    CRect chosen = ChildRect(this, IDC_TL_CHOSEN);
    CRect ok = ChildRect(this, IDOK);
    CRect rc(columns.left, columns.bottom + 5, chosen.right, ok.top - 10);
    if (rc.bottom < rc.top)
        rc.bottom = rc.top;
    m_whereEdit.SetEditData(&m_whereData);
    if (m_gridFont && m_gridFont->m_hObject)
        m_whereEdit.SetFont(m_gridFont); // measured once, as the window is made
    if (!m_whereEdit.Create(kWhereStyle, rc, this, IDC_TL_WHERE))
        return FALSE;
    m_whereEdit.SetEditStyle(ECS_CTRLKEYS, 0);
    PlaceAfterInTabOrder(m_whereEdit, &m_chosenList);
    return TRUE;
}

void CTableListDlg::RestoreSize() {
    CWinApp* app = AfxGetApp();
    if (!app)
        return;
    int width = int(app->GetProfileInt(kSection, u"WIDTH", 0));
    int height = int(app->GetProfileInt(kSection, u"HEIGHT", 0));
    m_storedWidth = width;
    m_storedHeight = height;
    m_cutSize = CSize();
    if (width <= kMinRestoredSize || height <= kMinRestoredSize)
        return;
    // The template's size in this machine's dialog font holds every control; a stored size
    // taken with narrower fonts, or simply smaller, is widened to it.
    CRect fit;
    GetWindowRect(&fit);
    width = std::max(width, fit.Width());
    height = std::max(height, fit.Height());
    m_cutSize = PlaceStoredSize(*this, width, height, kMinRestoredSize, kMinRestoredSize);
}

LRESULT CTableListDlg::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg != WM_TABLELIST_RUN_AT_ONCE)
        return CDialog::WindowProc(msg, wp, lp);
    if (m_runAtOncePending) {
        m_runAtOncePending = 0;
        OnOK();
        EndShowDelay(); // still open: the user takes over
    }
    return 0;
}

void CTableListDlg::OnDestroy() {
    m_runAtOncePending = 0;
    // A dialog that ended in its initialisation never had the stored size: it keeps it. One
    // that ran its choice unseen was never given a size by the user: the profile stays as it
    // was (a first start's run stores nothing, and does not rewrite the file twice for it).
    CWinApp* app = m_layoutReady && WasShown() ? AfxGetApp() : nullptr;
    CRect rc;
    GetWindowRect(&rc);
    // Still the stored size cut to this screen: the user gave none, and the size stored for a
    // larger screen stays for it.
    if (app && rc.Size() != m_cutSize) {
        // Only a size that changed is written: each write renews the whole profile file.
        BOOL ok =
            rc.Width() == m_storedWidth || app->WriteProfileInt(kSection, u"WIDTH", rc.Width());
        if ((rc.Height() != m_storedHeight &&
             !app->WriteProfileInt(kSection, u"HEIGHT", rc.Height())) ||
            !ok)
            MessageBoxW(nullptr, u"ダイアログの大きさを保存できませんでした", u"Error",
                        MB_OK | MB_ICONEXCLAMATION);
    }
    CDialog::OnDestroy();
}

void CTableListDlg::ShowError(const WCHAR* text, const WCHAR* caption) {
    EndShowDelay(); // the message stands over the dialog it is about
    MessageBox(WithReconnectHint(text, m_session), caption, MB_OK | MB_ICONEXCLAMATION);
}

void CTableListDlg::RecoverSession(bool queryRan) {
    if (!m_session || pg_connection_lost(m_session))
        return;
    if (!queryRan && !pg_transaction_failed(m_session))
        return;
    // A SELECT ... FOR UPDATE that finished before a late cancel holds the locks of rows that
    // nobody sees: they go with the rollback.
    pg_rollback(m_session, nullptr);
    RelockShownRows();
}

void CTableListDlg::RelockShownRows() {
    if (m_relockStatement.IsEmpty() || m_locksLost)
        return;
    WCHAR reason[PG_MESSAGE_CAPACITY] = {};
    if (RelockRows(m_hWnd, m_session, m_relockStatement, reason) == 0)
        return;
    m_locksLost = 1;
    CString text;
    text.Format(kRelockFailed, reason);
    ShowError(text, u"Error");
}

// ---- Owner and object lists

BOOL CTableListDlg::FillOwnerList(const CString& owner) {
    if (m_catalogJustRead && m_ownerBox.GetCount() > 0) {
        // Read a moment ago by the same initialisation: only the selection changes.
        m_ownerBox.SetCurSel(-1);
        CString name;
        for (int i = 0; i < m_ownerBox.GetCount(); ++i) {
            m_ownerBox.GetLBText(i, name);
            if (name == owner) {
                m_ownerBox.SetCurSel(i);
                break;
            }
        }
        return TRUE;
    }
    m_ownerBox.ResetContent();
    WCHAR* message = m_ownerErrorText ? m_ownerErrorText : m_errorText;
    PgDataset* owners = nullptr;
    RunCatalogRead(
        m_hWnd,
        [&](const CancelState* cancel) { owners = CreateOwnerList(m_session, message, cancel); },
        message);
    if (!owners) {
        ShowError(message, u"Error");
        RecoverSession(false);
        return FALSE;
    }
    for (int row = 0; row < pg_dataset_rows(owners); ++row) {
        const WCHAR* name = pg_dataset_value(owners, row, 0);
        int index = m_ownerBox.AddString(name);
        if (index >= 0 && owner == name)
            m_ownerBox.SetCurSel(index);
    }
    pg_free_dataset(owners);
    return TRUE;
}

BOOL CTableListDlg::LoadObjects(const CString& owner) {
    if (m_catalogJustRead && m_objectRecord && m_objectsOwner == owner) {
        FillObjectList();
        return TRUE;
    }
    m_objectsOwner.Empty();
    pg_free_dataset(m_objectRecord);
    m_objectRecord = nullptr;
    int failed = 1;
    RunCatalogRead(
        m_hWnd,
        [&](const CancelState* cancel) {
            failed = CreateObjectList(m_session, owner, m_editOtherOwner, m_errorText,
                                      &m_objectRecord, cancel);
        },
        m_errorText);
    if (failed != 0) {
        m_objectRecord = nullptr;
        ShowError(m_errorText, u"Error");
        RecoverSession(false);
        return FALSE;
    }
    m_objectsOwner = owner;
    FillObjectList();
    return TRUE;
}

void CTableListDlg::FillObjectList() {
    CWaitCursor wait;
    ButtonsFreeze freeze(*this);
    m_objectList.SetRedraw(FALSE);
    m_objectList.DeleteAllItems();
    CString filter;
    m_filterEdit.GetWindowText(filter);
    RegexProgram* pattern = filter.IsEmpty() ? nullptr : RegexCompileSimple(filter, 1);
    int valid = (filter.IsEmpty() || pattern) ? 1 : 0;
    if (valid != m_filterValid) {
        m_filterValid = valid;
        m_filterEdit.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    }
    CString schema, table;
    SplitQualifiedName(m_tableText, &schema, &table);
    bool selected = false;
    for (int row = 0; row < pg_dataset_rows(m_objectRecord); ++row) {
        const WCHAR* name = pg_dataset_value_by_name(m_objectRecord, row, u"OBJECT_NAME");
        const WCHAR* nsp = pg_dataset_value_by_name(m_objectRecord, row, u"NSPNAME");
        // A pattern too complex for a name does not hide it.
        if (pattern && RegexTestStr(pattern, name) == 0)
            continue;
        int item = m_objectList.InsertItem(m_objectList.GetItemCount(), name);
        if (item < 0) {
            ShowError(u"", u"Error");
            break;
        }
        m_objectList.SetItemText(item, OBJ_TYPE,
                                 pg_dataset_value_by_name(m_objectRecord, row, u"OBJECT_TYPE"));
        m_objectList.SetItemText(item, OBJ_SCHEMA, nsp);
        m_objectList.SetItemText(item, OBJ_OWNER,
                                 pg_dataset_value_by_name(m_objectRecord, row, u"OWNER"));
        if (!selected && table == name && (schema.IsEmpty() || schema == nsp)) {
            selected = true;
            m_objectList.SetItemState(item, LVIS_SELECTED | LVIS_FOCUSED,
                                      LVIS_SELECTED | LVIS_FOCUSED);
            m_objectList.EnsureVisible(item, FALSE);
        }
    }
    RegexFree(pattern);
    m_objectList.SetRedraw(TRUE);
    m_objectList.Invalidate();
}

int CTableListDlg::GetSelectedObject() const {
    return m_objectList.m_hWnd ? m_objectList.GetNextItem(-1, LVNI_SELECTED) : -1;
}

CString CTableListDlg::GetTableText() const {
    int item = GetSelectedObject();
    if (item < 0)
        return CString();
    return MakeTableText(m_objectList.GetItemText(item, OBJ_SCHEMA),
                         m_objectList.GetItemText(item, OBJ_NAME));
}

void CTableListDlg::OnOwnerChanged() {
    int index = m_ownerBox.GetCurSel();
    m_owner.Empty();
    if (index >= 0)
        m_ownerBox.GetLBText(index, m_owner);
    LoadObjects(m_owner);
    if (GetSelectedObject() < 0)
        EmptyColumnLists();
    UpdateButtons();
}

void CTableListDlg::OnFilterChanged() {
    m_tableText = GetTableText();
    FillObjectList();
    if (GetSelectedObject() < 0)
        EmptyColumnLists();
    UpdateButtons();
    // The pointer shape comes back at once after the wait cursor.
    POINT pt;
    if (GetCursorPos(&pt))
        SetCursorPos(pt.x, pt.y);
}

void CTableListDlg::EmptyColumnLists() {
    m_columnList.DeleteAllItems();
    m_columnIndex.clear();
    m_chosenList.DeleteAllItems();
    m_columnsOf.Empty();
}

// An entry of the object list became selected. The chosen columns are kept when the lists
// already show this table (a refill by the filter or the owner selects it again).
void CTableListDlg::OnObjectSelected(int item) {
    UpdateButtons();
    CString schema = m_objectList.GetItemText(item, OBJ_SCHEMA);
    CString name = m_objectList.GetItemText(item, OBJ_NAME);
    // The pick is the dialog's table from now on: a refill of the list for another owner
    // selects it again rather than the table the dialog opened on.
    m_tableText = MakeTableText(schema, name);
    if (!m_columnsOf.IsEmpty() && m_columnsOf == m_tableText)
        return;
    LoadColumns(m_owner, schema, name, TRUE);
}

// ---- Column lists

BOOL CTableListDlg::LoadColumns(const CString& owner, const CString& schema, const CString& table,
                                BOOL selectAll) {
    (void)owner; // a table is found by its schema and name
    m_chosenList.DeleteAllItems();
    if (table.IsEmpty()) {
        m_columnList.DeleteAllItems();
        m_columnIndex.clear();
        m_columnsOf.Empty();
        UpdateButtons();
        return TRUE;
    }
    PgDataset* record = nullptr;
    RunCatalogRead(
        m_hWnd,
        [&](const CancelState* cancel) {
            record = CreateColumnList(m_session, table, schema, m_errorText, cancel);
        },
        m_errorText);
    if (!record) {
        m_columnList.DeleteAllItems();
        m_columnIndex.clear();
        m_columnsOf.Empty();
        ShowError(m_errorText, u"Error");
        RecoverSession(false);
        UpdateButtons();
        return FALSE;
    }
    FillColumnList(record, selectAll);
    pg_free_dataset(record);
    m_columnsOf = MakeTableText(schema, table);
    UpdateButtons();
    return TRUE;
}

CString CTableListDlg::FormatColumnLength(const WCHAR* typeName, const WCHAR* length) {
    if (CString(typeName) != u"numeric")
        return CString(length);
    // precision * 65536 + scale, or -1 without a declared precision. The scale is an 11-bit
    // signed number where the server allows a negative scale.
    unsigned n = unsigned(_wtoi(length));
    unsigned precision = n / 65536, scaleBits = n % 65536;
    CString text;
    if (precision == 65535 || scaleBits == 65535) {
        text = u"-1";
    } else {
        int scale = scaleBits >= 1024 && scaleBits < 2048 ? int(scaleBits) - 2048 : int(scaleBits);
        if (scale != 0)
            text.Format(u"%d,%d", int(precision), scale);
        else
            text.Format(u"%d", int(precision));
    }
    return text;
}

// The catalog tells whether a column refuses NULL; the list's heading asks whether it takes it.
CString CTableListDlg::FormatNullable(const WCHAR* notNull) {
    CString flag(notNull);
    if (flag == u"t")
        return CString(u"f");
    if (flag == u"f")
        return CString(u"t");
    return flag;
}

void CTableListDlg::FillColumnList(const PgDataset* record, BOOL selectAll) {
    CWaitCursor wait;
    ButtonsFreeze freeze(*this);
    m_columnList.DeleteAllItems();
    m_columnIndex.clear();
    for (int row = 0; row < pg_dataset_rows(record); ++row) {
        int item = m_columnList.InsertItem(m_columnList.GetItemCount(),
                                           pg_dataset_value_by_name(record, row, u"ATTNAME"));
        if (item < 0) {
            ShowError(u"", u"Error");
            break;
        }
        const WCHAR* type = pg_dataset_value_by_name(record, row, u"TYPNAME");
        const WCHAR* number = pg_dataset_value_by_name(record, row, u"OBJSUBID");
        if (!*number)
            number = pg_dataset_value_by_name(record, row, u"ATTNUM");
        m_columnList.SetItemText(item, COL_TYPE, type);
        m_columnList.SetItemText(
            item, COL_LENGTH,
            FormatColumnLength(type, pg_dataset_value_by_name(record, row, u"ATTLEN")));
        m_columnList.SetItemText(
            item, COL_NOTNULL,
            FormatNullable(pg_dataset_value_by_name(record, row, u"ATTNOTNULL")));
        m_columnList.SetItemText(item, COL_COMMENT,
                                 pg_dataset_value_by_name(record, row, u"DESCRIPTION"));
        m_columnList.SetItemText(item, COL_NO, number);
    }
    if (selectAll)
        m_columnList.SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED); // every item
    int first = m_columnList.GetNextItem(-1, LVNI_SELECTED);
    if (first >= 0)
        m_columnList.EnsureVisible(first, FALSE);
}

// The first row of each name, indexed once per fill of the list: a file or OK looks up every
// chosen column, which for a wide table read the whole list once per column.
int CTableListDlg::ColumnListIndexOf(const CString& name) const {
    if (m_columnIndex.empty() && m_columnList.GetItemCount() > 0) {
        for (int i = m_columnList.GetItemCount() - 1; i >= 0; --i)
            m_columnIndex[m_columnList.GetItemText(i, COL_NAME).str()] = i;
    }
    auto found = m_columnIndex.find(name.str());
    return found == m_columnIndex.end() ? -1 : found->second;
}

int CTableListDlg::ChosenIndexOf(const CString& name) const {
    // The list finds a text regardless of case; column names differ by case, so each hit is
    // compared exactly.
    LVFINDINFOW find{};
    find.flags = LVFI_STRING;
    find.psz = name.GetString();
    for (int i = m_chosenList.FindItem(&find, -1); i >= 0; i = m_chosenList.FindItem(&find, i))
        if (m_chosenList.GetItemText(i, 0) == name)
            return i;
    return -1;
}

BOOL CTableListDlg::AddChosenColumn(const CString& name, BOOL check) {
    if (check && ColumnListIndexOf(name) < 0)
        return FALSE;
    int item = ChosenIndexOf(name);
    if (item < 0)
        item = m_chosenList.InsertItem(m_chosenList.GetItemCount(), name);
    if (item < 0)
        return FALSE;
    SelectItem(m_chosenList, item, TRUE);
    return TRUE;
}

// A file's columns: the chosen list is looked up through an index made once, the new names are
// appended, and a list that ends up wholly selected is selected in one step (each changed item
// is still notified): a wide table's file costs a pass over the list, not a search per name.
size_t CTableListDlg::AddChosenColumns(const std::vector<CString>& names) {
    ButtonsFreeze freeze(*this);
    std::unordered_map<std::u16string, int> chosenAt; // the first item of each name
    for (int i = m_chosenList.GetItemCount() - 1; i >= 0; --i)
        chosenAt[m_chosenList.GetItemText(i, 0).str()] = i;
    std::vector<int> picked;
    size_t taken = 0;
    for (; taken < names.size(); ++taken) {
        const CString& name = names[taken];
        if (ColumnListIndexOf(name) < 0)
            break;
        auto [at, fresh] = chosenAt.try_emplace(name.str(), -1);
        if (fresh)
            at->second = m_chosenList.InsertItem(m_chosenList.GetItemCount(), name);
        if (at->second < 0)
            break;
        picked.push_back(at->second);
    }
    const int count = m_chosenList.GetItemCount();
    std::vector<char> wanted(size_t(count), 0);
    for (int item : picked)
        wanted[size_t(item)] = 1;
    bool whole = count > 0;
    for (int i = 0; i < count && whole; ++i)
        whole = wanted[size_t(i)] || (m_chosenList.GetItemState(i, LVIS_SELECTED) & LVIS_SELECTED);
    if (whole) {
        m_chosenList.SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED); // every item
    } else {
        for (int item : picked)
            SelectItem(m_chosenList, item, TRUE);
    }
    return taken;
}

void CTableListDlg::DeselectAllColumns() {
    ButtonsFreeze freeze(*this);
    m_columnList.SetItemState(-1, 0, LVIS_SELECTED); // every item
}

void CTableListDlg::OnAdd() {
    ButtonsFreeze freeze(*this);
    for (int i = 0; i < m_chosenList.GetItemCount(); ++i)
        SelectItem(m_chosenList, i, FALSE);
    for (int i = m_columnList.GetNextItem(-1, LVNI_SELECTED); i >= 0;
         i = m_columnList.GetNextItem(i, LVNI_SELECTED))
        AddChosenColumn(m_columnList.GetItemText(i, COL_NAME), FALSE);
    UpdateButtons();
}

void CTableListDlg::OnDel() {
    ButtonsFreeze freeze(*this);
    for (int i = m_chosenList.GetItemCount() - 1; i >= 0; --i)
        if (m_chosenList.GetItemState(i, LVIS_SELECTED) & LVIS_SELECTED)
            m_chosenList.DeleteItem(i);
    UpdateButtons();
}

void CTableListDlg::OnClearChosen() {
    m_chosenList.DeleteAllItems();
    UpdateButtons();
}

void CTableListDlg::OnSelectAllColumns() {
    ButtonsFreeze freeze(*this);
    for (int i = 0; i < m_columnList.GetItemCount(); ++i)
        SelectItem(m_columnList, i, TRUE);
    UpdateButtons();
}

void CTableListDlg::OnMoveChosen(int delta) {
    if (delta != -1 && delta != 1)
        return;
    int from = m_chosenList.GetNextItem(-1, LVNI_SELECTED);
    int to = from + delta;
    if (from < 0 || to < 0 || to >= m_chosenList.GetItemCount())
        return;
    CString moved = m_chosenList.GetItemText(from, 0);
    m_chosenList.SetItemText(from, 0, m_chosenList.GetItemText(to, 0));
    m_chosenList.SetItemText(to, 0, moved);
    SelectItem(m_chosenList, from, FALSE);
    SelectItem(m_chosenList, to, TRUE);
    m_chosenList.EnsureVisible(to, FALSE);
}

BOOL CTableListDlg::BuildColumnList(BOOL typeCheck) {
    m_columns.clear();
    for (int i = 0; i < m_chosenList.GetItemCount(); ++i) {
        CString name = m_chosenList.GetItemText(i, 0);
        if (typeCheck) {
            int index = ColumnListIndexOf(name);
            CString type = index >= 0 ? m_columnList.GetItemText(index, COL_TYPE) : CString();
            if (type.IsEmpty() || type == u"LONG RAW") {
                CString text;
                text.Format(u"%sはサポートされていません", type.GetString());
                ShowError(text, u"ERROR");
                return FALSE;
            }
        }
        m_columns.push_back(name);
    }
    return TRUE;
}

void CTableListDlg::UpdateButtons() {
    if (!m_hWnd)
        return;
    BOOL object = GetSelectedObject() >= 0;
    BOOL columnSelected = m_columnList.GetSelectedCount() > 0;
    int chosen = m_chosenList.GetItemCount();
    UINT chosenSelected = m_chosenList.GetSelectedCount();
    BOOL canRun = object && (columnSelected || chosen > 0);
    // The run-at-once timer presses OK itself; until then the button stays off.
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->EnableWindow(canRun && !m_runAtOncePending);
    if (CWnd* save = GetDlgItem(IDC_TL_SAVE))
        save->EnableWindow(canRun);
    if (CWnd* add = GetDlgItem(IDC_TL_ADD))
        add->EnableWindow(columnSelected);
    if (CWnd* del = GetDlgItem(IDC_TL_DEL))
        del->EnableWindow(chosenSelected > 0);
    if (CWnd* clear = GetDlgItem(IDC_TL_CLEAR))
        clear->EnableWindow(chosen > 0);
    m_moveButton.EnableWindow(chosenSelected == 1);
}

// ---- OK and Cancel

BOOL CTableListDlg::TakeChoiceFromControls() {
    int index = m_ownerBox.GetCurSel();
    m_owner.Empty();
    if (index >= 0)
        m_ownerBox.GetLBText(index, m_owner);
    m_tableText = GetTableText();
    if (GetSelectedObject() < 0)
        return FALSE;
    m_where = m_whereData.GetAllText();
    return TRUE;
}

void CTableListDlg::OnOK() {
    if (!UpdateData(TRUE))
        return;
    if (m_chosenList.GetItemCount() == 0)
        OnAdd();
    int runAtOnce = m_runAtOnce;
    m_runAtOnce = 0;
    if (!TakeChoiceFromControls())
        return;
    int rc = 1;
    if (!ConfirmWhereFromFile()) {
        if (runAtOnce)
            EndDialog(IDCANCEL);
        return;
    }
    if (BuildColumnList(TRUE)) {
        if (pg_rollback(m_session, m_errorText) != RC_OK) {
            ShowError(m_errorText, u"Error");
        } else {
            // What was read ahead at the login stands for a run nobody waited on; once the
            // dialog has been on screen the table's keys are read as they now stand.
            if (!runAtOnce || WasShown())
                DropCatalogReadAhead();
            rc = RunChoice();
            if (rc != 0)
                RecoverSession(true); // the query is not shown; OK's rollback let the rows go
        }
    }
    if (rc == 0)
        EndDialog(IDOK);
    else if (runAtOnce)
        EndDialog(IDCANCEL);
}

BOOL CTableListDlg::ConfirmWhereFromFile() {
    if (!m_whereFromFile)
        return TRUE;
    const bool misread = SearchConditionFile::HasCommentStartTheEditorMisreads(
        m_whereData, SqlBackslashIsEscape(m_session));
    if (misread || !m_whereEdit.ShowsWholeText() ||
        SearchConditionFile::HasInvisibleCharacters(m_where)) {
        CString text(misread ? kConfirmWhereComment : kConfirmWhereHead);
        text += SearchConditionFile::ShownWhereText(m_where);
        text += kConfirmWhereTail;
        EndShowDelay(); // the question is about the text in the dialog: it shows with it
        if (MessageBox(text, u"確認", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
            return FALSE;
    }
    m_whereFromFile = 0;
    return TRUE;
}

int CTableListDlg::RunChoice() {
    int item = GetSelectedObject();
    QueryChoice choice;
    choice.tableText = m_tableText;
    choice.schema = m_objectList.GetItemText(item, OBJ_SCHEMA);
    choice.tableName = m_objectList.GetItemText(item, OBJ_NAME);
    choice.alias = m_alias;
    choice.where = m_where;
    choice.columns = m_columns;
    choice.lock = m_lock;
    int rc = RunQuery(m_hWnd, m_session, choice, m_errorText, &m_data, &m_keys, &m_statement);
    m_alias = choice.alias;
    m_readSettings = choice.settings;
    return rc;
}

void CTableListDlg::OnCancel() {
    EndDialog(IDCANCEL);
}

// ---- Search-condition files

int CTableListDlg::ReadSearchConditionFile(const CString& path) {
    ButtonsFreeze freeze(*this);
    return SearchConditionFile::Read(path, *this, m_hWnd);
}

void CTableListDlg::WriteSearchConditionFile() {
    CString path;
    if (!SearchConditionFile::RunSaveDialog(this, path))
        return;
    if (!UpdateData(TRUE))
        return;
    if (m_chosenList.GetItemCount() == 0)
        OnAdd();
    if (!TakeChoiceFromControls())
        return;
    BuildColumnList(FALSE);
    SearchConditionData data;
    data.owner = m_owner;
    // With no owner chosen in the box (a loaded file named an owner that is gone) the file would
    // name none, which no read takes: the owner the list gives for the table stands for it.
    if (data.owner.IsEmpty())
        data.owner = m_objectList.GetItemText(GetSelectedObject(), OBJ_OWNER);
    data.tableText = m_tableText;
    data.alias = m_alias;
    data.columns = m_columns;
    data.where = m_where;
    SearchConditionFile::Write(path, data, m_hWnd);
}

void CTableListDlg::OnLoad() {
    CString path;
    if (!SearchConditionFile::RunLoadDialog(this, path))
        return;
    // The load puts the fields into the controls at its end: the lock box keeps what it shows.
    if (!UpdateData(TRUE))
        return;
    ReadSearchConditionFile(path);
    UpdateButtons();
}

CString CTableListDlg::GetCurrentOwner() {
    int index = m_ownerBox.GetCurSel();
    if (index < 0)
        return m_owner;
    CString owner;
    m_ownerBox.GetLBText(index, owner);
    return owner;
}

// Selects the entry the table text names and shows its columns, all selected, with no chosen
// column, also when the entry was selected already.
BOOL CTableListDlg::SelectObjectByName(const CString& tableText) {
    CString schema, table;
    SplitQualifiedName(tableText, &schema, &table);
    // The filter narrows what the list shows, not what can be chosen: a table of the owner that
    // it hides is shown again by emptying it.
    CString filter;
    m_filterEdit.GetWindowText(filter);
    int i = ListedObject(schema, table);
    if (i < 0 && !filter.IsEmpty() && ObjectRecordHolds(schema, table)) {
        m_filterEdit.SetWindowText(u""); // refills the list through the change notification
        if (!m_layoutReady)
            FillObjectList();
        i = ListedObject(schema, table);
    }
    if (i < 0)
        return FALSE;
    CString nsp = m_objectList.GetItemText(i, OBJ_SCHEMA);
    if (m_catalogJustRead && m_columnsOf == MakeTableText(nsp, table) && GetSelectedObject() == i) {
        // Its columns were read a moment ago by the same initialisation.
        ButtonsFreeze freeze(*this);
        m_chosenList.DeleteAllItems();
        for (int c = 0; c < m_columnList.GetItemCount(); ++c)
            SelectItem(m_columnList, c, TRUE);
        return TRUE;
    }
    m_columnsOf.Empty();
    m_objectList.SetItemState(i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_objectList.EnsureVisible(i, FALSE);
    if (m_columnsOf.IsEmpty()) // no selection change was reported
        LoadColumns(GetCurrentOwner(), nsp, table, TRUE);
    return TRUE;
}

int CTableListDlg::ListedObject(const CString& schema, const CString& table) {
    for (int i = 0; i < m_objectList.GetItemCount(); ++i)
        if (m_objectList.GetItemText(i, OBJ_NAME) == table &&
            (schema.IsEmpty() || m_objectList.GetItemText(i, OBJ_SCHEMA) == schema))
            return i;
    return -1;
}

bool CTableListDlg::ObjectRecordHolds(const CString& schema, const CString& table) const {
    for (int row = 0; row < pg_dataset_rows(m_objectRecord); ++row) {
        if (table == pg_dataset_value_by_name(m_objectRecord, row, u"OBJECT_NAME") &&
            (schema.IsEmpty() ||
             schema == pg_dataset_value_by_name(m_objectRecord, row, u"NSPNAME")))
            return true;
    }
    return false;
}

CString CTableListDlg::LookupTableOwner(const CString& tableText) {
    CString owner;
    RunUnderProgress(
        m_hWnd,
        [&](const CancelState* cancel) {
            owner = ::LookupTableOwner(m_session, tableText, m_errorText, cancel);
        },
        m_errorText);
    RecoverSession(false);
    return owner;
}

void CTableListDlg::SetWhereText(const CString& text) {
    m_whereData.ClearAll();
    m_whereData.InsertText(text, 1);
    m_whereEdit.ReloadDisplay(FALSE);
    m_whereFromFile = 1;
    UpdateData(FALSE);
}

// ---- Messages

BOOL CTableListDlg::OnCommand(WPARAM wp, LPARAM lp) {
    UINT id = LOWORD(wp), code = HIWORD(wp);
    if (id == IDC_TL_OWNER && code == CBN_SELCHANGE) {
        OnOwnerChanged();
    } else if (id == IDC_TL_FILTER && code == EN_CHANGE) {
        if (m_layoutReady)
            OnFilterChanged();
    } else if (code == BN_CLICKED) {
        switch (id) {
        case IDC_TL_FILTER_CLEAR:
            m_filterEdit.SetWindowText(u"");
            return TRUE;
        case IDC_TL_ADD:
            OnAdd();
            return TRUE;
        case IDC_TL_DEL:
            OnDel();
            return TRUE;
        case IDC_TL_CLEAR:
            OnClearChosen();
            return TRUE;
        case IDC_TL_ALL:
            OnSelectAllColumns();
            return TRUE;
        case IDC_TL_SAVE:
            WriteSearchConditionFile();
            return TRUE;
        case IDC_TL_LOAD:
            OnLoad();
            return TRUE;
        default:
            break;
        }
    }
    return CDialog::OnCommand(wp, lp);
}

BOOL CTableListDlg::OnNotify(WPARAM wp, LPARAM lp, LRESULT* result) {
    const NMHDR* hdr = reinterpret_cast<const NMHDR*>(lp);
    if (!hdr)
        return CDialog::OnNotify(wp, lp, result);
    UINT id = UINT(hdr->idFrom);
    if (hdr->code == LVN_ITEMCHANGED) {
        const NMLISTVIEW* nm = reinterpret_cast<const NMLISTVIEW*>(lp);
        bool selects = (nm->uChanged & LVIF_STATE) && (nm->uNewState & LVIS_SELECTED) &&
                       !(nm->uOldState & LVIS_SELECTED);
        if (id == IDC_TL_TABLES && selects && nm->iItem >= 0)
            OnObjectSelected(nm->iItem);
        else if ((id == IDC_TL_TABLES || id == IDC_TL_COLUMNS || id == IDC_TL_CHOSEN) &&
                 m_buttonsFrozen == 0)
            UpdateButtons();
    } else if (hdr->code == NM_DBLCLK && id == IDC_TL_COLUMNS) {
        OnAdd();
    } else if (hdr->code == UDN_DELTAPOS && id == IDC_TL_MOVE) {
        OnMoveChosen(reinterpret_cast<const NMUPDOWN*>(lp)->iDelta);
    }
    return CDialog::OnNotify(wp, lp, result);
}

HBRUSH CTableListDlg::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
    HBRUSH brush = CDialog::OnCtlColor(dc, wnd, ctlColor);
    if (dc && wnd && m_filterEdit.m_hWnd && wnd->m_hWnd == m_filterEdit.m_hWnd && !m_filterValid)
        dc->SetTextColor(RGB(255, 0, 0));
    return brush;
}

void CTableListDlg::OnSize(UINT type, int cx, int cy) {
    CDialog::OnSize(type, cx, cy);
    if (m_layoutReady)
        LayoutControls();
}

// ---- Layout

void CTableListDlg::LayoutControls() {
    CRect client;
    GetClientRect(&client);
    const int W = client.Width(), H = client.Height();
    const int l = ChildRect(this, IDC_TL_COLUMN_LABEL).Width() + 10;
    const CRect owner = ChildRect(this, IDC_TL_OWNER);
    const int ow = owner.Width(), oh = owner.Height();
    // 1-2: owner and filter rows
    PlaceChild(this, IDC_TL_OWNER_LABEL, 10, 10);
    PlaceChild(this, IDC_TL_OWNER, l, 10);
    int y = 10 + oh + 5;
    PlaceChild(this, IDC_TL_FILTER_LABEL, 10, y);
    MoveChild(this, IDC_TL_FILTER, l, y, W - l - 15 - ow, oh);
    PlaceChild(this, IDC_TL_FILTER_CLEAR, W - ow - 10, y);
    y += oh + 5;
    // 3-4: three bands of height d
    CRect okClient;
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->GetClientRect(&okClient);
    int d = (H - okClient.Height() - y - 20) / 3;
    if (d < 0)
        d = 0;
    PlaceChild(this, IDC_TL_TABLE_LABEL, 10, y);
    MoveChild(this, IDC_TL_TABLES, l, y, W - l - 10, d);
    y += d + 5;
    LayoutColumnBand(y, l, W, d);
    // 6: the WHERE editor
    const int w = y + d + 5;
    PlaceChild(this, IDC_TL_WHERE_LABEL, 10, w);
    if (m_whereEdit.m_hWnd)
        m_whereEdit.MoveWindow(60, w, W - 70 < 0 ? 0 : W - 70, d);
    LayoutBottomRow(w + d + 5, W);
}

// 5: the column lists with the buttons between them.
void CTableListDlg::LayoutColumnBand(int y, int l, int W, int d) {
    const CRect button = ChildRect(this, IDC_TL_ADD);
    const int bw = button.Width(), bh = button.Height();
    const int e = (W - l) / 5 * 3;
    PlaceChild(this, IDC_TL_COLUMN_LABEL, 10, y);
    MoveChild(this, IDC_TL_COLUMNS, l, y, e, d);
    PlaceChild(this, IDC_TL_ADD, l + e + 5, y + 5);
    PlaceChild(this, IDC_TL_DEL, l + e + 5, y + 5 + bh + 5);
    PlaceChild(this, IDC_TL_CLEAR, l + e + 5, y + 5 + 2 * (bh + 5));
    PlaceChild(this, IDC_TL_MOVE, l + e + 15, y + 3 * bh + 20);
    const int chosenLeft = l + e + bw + 10;
    MoveChild(this, IDC_TL_CHOSEN, chosenLeft, y, W - 10 - chosenLeft, d);
    PlaceChild(this, IDC_TL_ALL, 10, y + ChildRect(this, IDC_TL_COLUMN_LABEL).Height() + 10);
}

// 7: OK, Cancel and the lock check box about the middle; Save and Load on the left.
void CTableListDlg::LayoutBottomRow(int y, int W) {
    const int okWidth = ChildRect(this, IDOK).Width();
    PlaceChild(this, IDOK, W / 2 - okWidth - 5, y);
    PlaceChild(this, IDCANCEL, W / 2 + 5, y);
    PlaceChild(this, IDC_TL_LOCK, W / 2 + okWidth + 10, y);
    PlaceChild(this, IDC_TL_SAVE, 10, y);
    PlaceChild(this, IDC_TL_LOAD, 10 + ChildRect(this, IDC_TL_SAVE).Width() + 5, y);
}
