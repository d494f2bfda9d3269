// CQuorvinDoc: taking results, the table selection, the save, the export, swap and filter.
#include "tableedit/CQuorvinDoc.h"

#include <algorithm>

#include "grid/CGridData_Filter.h"
#include "platform/base/threads.h"
#include "platform/framework/CCmdUI.h"
#include "platform/framework/CFrameWnd.h"
#include "platform/framework/CStatusBar.h"
#include "platform/framework/CWinApp.h"
#include "platform/window/cursor.h"
#include "platform/window/msgbox.h"
#include "tableedit/AppSettings.h"
#include "tableedit/CCommonCancelDlg.h"
#include "tableedit/DocumentGlobals.h"
#include "tableedit/query_worker.h"
#include "textutil/winutil/winutil.h"

IMPLEMENT_DYNCREATE(CQuorvinDoc, CDocument)

namespace {

TableSelectDialogFn g_tableSelectDialog = nullptr;
int g_openRunsQuery = 0;

const WCHAR kLoginFirst[] =
    u"データベースに接続していません。\n"
    u"「接続先を変更...」でログインしてから、検索条件ファイルを開いてください。";

HWND MainWindowHandle() {
    CWnd* main = AfxGetMainWnd();
    return main ? main->GetSafeHwnd() : nullptr;
}

int Ask(const WCHAR* text, UINT type) {
    return MessageBoxW(MainWindowHandle(), text, u"MESSAGE", type);
}

const WCHAR kKeepForRetryQuestion[] =
    u"データベースとの接続が切れています。編集中のデータはまだ保存されていません。\n"
    u"編集中のデータを残して再接続しますか？\n\n"
    u"はい: 残します。同じデータベースに再接続した後、もう一度保存できます。\n"
    u"いいえ: 編集中のデータを破棄して再接続します。";
const WCHAR kRetryOtherDatabase[] =
    u"接続先のデータベースが変わったため、残していた編集中のデータを破棄しました。";
const WCHAR kKeepUnknownQuestion[] =
    u"データベースとの接続が切れています。コミット中に切れたため、編集結果は保存された可能性が"
    u"あります。\n編集中のデータを残して再接続しますか？\n\n"
    u"はい: 残します。同じデータベースに再接続した後、保存されたかどうかをサーバーに確かめます。\n"
    u"いいえ: 編集中のデータを破棄して再接続します。";
const WCHAR kDiscardQuestion[] = u"編集中のデータは保存されません。よろしいですか？";
const WCHAR kDiscardUnknownQuestion[] =
    u"編集中のデータは、保存されたかどうか分かりません(前回のコミットの結果が不明です)。\n"
    u"破棄してよろしいですか？";
const WCHAR kOutcomeCommitted[] =
    u"前回のコミットは完了していました。編集結果はデータベースに保存されています。\n"
    u"保存済みの編集中のデータを閉じました。テーブルを選択し直すと、保存された内容を表示します。";
const WCHAR kOutcomeAborted[] =
    u"前回のコミットは完了していませんでした。編集結果は保存されていません。\n"
    u"編集中のデータはそのまま残っています。もう一度保存できます。";
const WCHAR kOutcomeUnknown[] =
    u"前回のコミットが完了したかどうか、サーバーから確かめられませんでした。"
    u"編集結果は保存された可能性があります。\n"
    u"編集中のデータは残しますが、二重に保存しないよう、テーブルを検索し直すまで保存できません。";

const WCHAR kOtherSettings[] =
    u"再接続したセッションでは値の書き方と読み方の設定(%s)が、行を読み込んだときと異なり、"
    u"元に戻せませんでした。\n同じ値が別の値として保存されるおそれがあるため、"
    u"残していた編集中のデータを破棄しました。";

// The settings that change how values are written and read as text; the edits of rows read
// under them are saved only under the same ones. These are reported by the server, so they are
// known without a statement, also of a session that was lost; the others (the unreported ones)
// are read with the rows.
const WCHAR* const kValueSettings[] = {u"DateStyle",       u"IntervalStyle",
                                       u"TimeZone",        u"standard_conforming_strings",
                                       u"client_encoding", u"server_encoding"};

SettingValues ReadValueSettings(const PgSession* session) {
    SettingValues out;
    WCHAR value[256];
    for (const WCHAR* name : kValueSettings) {
        pg_parameter_status(session, name, value, 256);
        out.emplace_back(CString(name), CString(value));
    }
    return out;
}

bool IsUnreported(const CString& name) {
    for (const WCHAR* unreported : kUnreportedValueSettings) {
        if (name == unreported)
            return true;
    }
    return false;
}

// The settings of wanted whose value in now differs (or that now lacks).
SettingValues DifferingSettings(const SettingValues& wanted, const SettingValues& now) {
    SettingValues out;
    for (const auto& setting : wanted) {
        auto found = std::find_if(now.begin(), now.end(),
                                  [&](const auto& n) { return n.first == setting.first; });
        if (found == now.end() || found->second != setting.second)
            out.push_back(setting);
    }
    return out;
}

// The session's value settings now: the reported ones, and the unreported ones read with a
// statement when `unreported` (left out when they could not be read, so they count as differing).
SettingValues SettingsNow(PgSession* session, bool unreported, const CancelState* cancel) {
    SettingValues now = ReadValueSettings(session);
    WCHAR message[PG_MESSAGE_CAPACITY] = {};
    if (unreported)
        ReadUnreportedSettings(session, &now, message, cancel);
    return now;
}

// Sets the session's value settings back to those the rows were read with, in a transaction of
// their own that is committed (a later rollback would take them back). The names of those that
// differ afterwards, joined by ", "; empty when all match. All of it runs on a worker under the
// progress dialog: the unreported settings are read and set with statements.
CString SetValueSettingsBack(PgSession* session, const SettingValues& wanted) {
    const bool unreported = std::any_of(wanted.begin(), wanted.end(),
                                        [](const auto& s) { return IsUnreported(s.first); });
    SettingValues differing;
    WCHAR message[PG_MESSAGE_CAPACITY] = {};
    if (RunUnderProgress(
            MainWindowHandle(),
            [&](const CancelState* cancel) {
                differing = DifferingSettings(wanted, SettingsNow(session, unreported, cancel));
                if (differing.empty())
                    return;
                int rc = RC_OK;
                for (const auto& setting : differing) {
                    if (setting.first == u"server_encoding")
                        continue; // the database's own: it cannot be set
                    const WCHAR* values[2] = {setting.first.GetString(),
                                              setting.second.GetString()};
                    rc = pg_exec_sql_params(session, u"select set_config($1, $2, false)", 2, values,
                                            message, nullptr, cancel);
                    if (rc != RC_OK)
                        break;
                }
                if (rc == RC_OK)
                    rc = pg_commit(session, message, cancel);
                if (rc != RC_OK && pg_transaction_failed(session))
                    pg_rollback(session, nullptr);
                // What holds now, as the server has it: a setting not set back (a refused
                // value, a lost connection) stays named.
                differing =
                    rc == RC_OK
                        ? DifferingSettings(wanted, SettingsNow(session, unreported, cancel))
                        : differing;
            },
            message) != 0)
        differing = wanted;
    CString names;
    for (const auto& setting : differing) {
        if (!names.IsEmpty())
            names += u", ";
        names += setting.first;
    }
    return names;
}

// Asking about a transaction whose commit's answer was lost: while the old session's end is not
// yet through on the server, it reads "in progress" for a moment.
const int kOutcomeTries = 25;
const DWORD kOutcomeRetryMs = 200;

bool IsTransactionId(const CString& id) {
    if (id.IsEmpty())
        return false;
    for (int i = 0; i < id.GetLength(); ++i) {
        if (id[i] < u'0' || id[i] > u'9')
            return false;
    }
    return true;
}

// "committed" or "aborted" as the server tells of the transaction, else empty (it cannot tell,
// or still holds it open). Runs under the progress dialog; the session's transaction is fresh
// again afterwards.
CString AskCommitOutcome(PgSession* session, const CString& id) {
    CString outcome;
    if (!session || !IsTransactionId(id) || pg_server_version(session) < 100000)
        return outcome;
    CString sql;
    if (pg_server_version(session) >= 130000)
        sql.Format(u"select pg_xact_status('%s'::xid8)", id.GetString());
    else
        sql.Format(u"select txid_status(%s)", id.GetString());
    WCHAR message[PG_MESSAGE_CAPACITY] = {};
    RunUnderProgress(
        MainWindowHandle(),
        [&](const CancelState* cancel) {
            for (int i = 0; i < kOutcomeTries; ++i) {
                PgDataset* row = nullptr;
                int rc = pg_create_dataset_ex(session, sql, message, cancel, nullptr, &row);
                CString status;
                if (rc == RC_OK && row && pg_dataset_rows(row) == 1)
                    status = CString(pg_dataset_value(row, 0, 0));
                pg_free_dataset(row);
                if (rc != RC_OK || status != u"in progress") {
                    if (status == u"committed" || status == u"aborted")
                        outcome = status;
                    return;
                }
                if (cancel && cancel->load() == CANCEL_STATE_REQUESTED)
                    return;
                Sleep(kOutcomeRetryMs);
            }
        },
        message);
    if (pg_transaction_failed(session))
        pg_rollback(session, nullptr);
    return outcome;
}

// Who is connected where: the edits kept over a reconnect are saved only on the same database.
CString SessionIdentity(const PgSession* session) {
    CString text(pg_session_user(session));
    text += u"@";
    text += pg_session_host(session);
    text += u":";
    text += pg_session_port(session);
    text += u".";
    text += pg_session_dbname(session);
    return text;
}

bool SameColumns(const std::vector<CString>& a, const std::vector<CString>& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); i++) {
        if (a[i] != b[i])
            return false;
    }
    return true;
}

} // namespace

TableSelectDialogFn SetTableSelectDialog(TableSelectDialogFn dialog) {
    TableSelectDialogFn old = g_tableSelectDialog;
    g_tableSelectDialog = dialog;
    return old;
}

void SetOpenDocumentRunsQuery(int runAtOnce) {
    g_openRunsQuery = runAtOnce ? 1 : 0;
}

CQuorvinDoc::CQuorvinDoc() {
    m_swapGridData.SetInner(&m_gridData);
}

CQuorvinDoc::~CQuorvinDoc() {
    m_gridData.SetPgResult(nullptr, nullptr, nullptr, u"", u"", u"", 0);
    m_swapGridData.SetInner(nullptr);
    FreeRecords();
}

void CQuorvinDoc::FreeRecords() {
    pg_free_dataset(m_data);
    pg_free_dataset(m_keys);
    m_data = nullptr;
    m_keys = nullptr;
}

BOOL CQuorvinDoc::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
    static const CommandEntry<CQuorvinDoc> table[] = {
        OnCommandEntry(ID_SAVE_COMMIT, &CQuorvinDoc::OnSaveCommit),
        OnUpdateEntry(ID_SAVE_COMMIT, &CQuorvinDoc::OnUpdateHasTable),
        OnCommandEntry(ID_SELECT_TABLE, &CQuorvinDoc::OnSelectTable),
        OnUpdateEntry(ID_SELECT_TABLE, &CQuorvinDoc::OnUpdateSelectTable),
        OnCommandEntry(ID_SAVE_DATA_FILE, &CQuorvinDoc::OnSaveDataFile),
        OnUpdateEntry(ID_SAVE_DATA_FILE, &CQuorvinDoc::OnUpdateHasTable),
        OnCommandEntry(ID_SWAP_ROW_COL, &CQuorvinDoc::OnSwapRowCol),
        OnUpdateEntry(ID_SWAP_ROW_COL, &CQuorvinDoc::OnUpdateSwapRowCol),
        OnCommandEntry(ID_FILTER_RESULT, &CQuorvinDoc::OnFilterResult),
        OnUpdateEntry(ID_FILTER_RESULT, &CQuorvinDoc::OnUpdateFilterResult),
        OnCommandEntry(ID_FILTER_OFF, &CQuorvinDoc::OnFilterOff),
        OnUpdateEntry(ID_FILTER_OFF, &CQuorvinDoc::OnUpdateFilterOff),
        OnUpdateEntry(ID_INDICATOR_DATALOCK, &CQuorvinDoc::OnUpdateDataLock),
    };
    return RouteCommand(this, table, nID, nCode, pExtra, pHandlerInfo) ||
           CDocument::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

CGridData* CQuorvinDoc::GetCurrentGridData() {
    if (m_swap)
        return &m_swapGridData;
    if (m_gridData.IsFiltering() && m_gridData.GetFilterView())
        return m_gridData.GetFilterView();
    return &m_gridData;
}

void CQuorvinDoc::UpdateSwapSource() {
    CGridData* beneath = &m_gridData;
    if (m_gridData.IsFiltering() && m_gridData.GetFilterView())
        beneath = m_gridData.GetFilterView();
    m_swapGridData.SetInner(beneath);
    // The transposed view's widths are one per row beneath: the row count may have changed.
    m_swapGridData.RecalcRowHeaderWidth(1);
}

void CQuorvinDoc::RebuildSwapView() {
    UpdateSwapSource();
    m_swapBuilt = 1;
}

int CQuorvinDoc::SetQuery(PgDataset* data, PgDataset* keys, const WCHAR* owner, const WCHAR* table,
                          const WCHAR* lockStatement, int changed,
                          const SettingValues& readSettings) {
    CWaitCursor wait;
    m_owner = CString(owner ? owner : u"");
    m_table = CString(table ? table : u"");
    SetTitle(m_table);

    int wasFiltering = m_gridData.IsFiltering();
    // A filter belongs to the rows it filtered: it goes with them, before anything else is
    // attached, and its undo step goes with the old rows' history.
    m_gridData.ClearFilter();
    m_gridData.SetPgResult(nullptr, nullptr, nullptr, u"", u"", u"", 0);
    FreeRecords();
    m_data = data;
    m_keys = keys;

    bool tableChanged = false;
    if (!m_table.IsEmpty()) {
        m_gridData.SetPgResult(g_connection, m_data, m_keys, m_owner, m_table,
                               lockStatement ? lockStatement : u"", g_settings.DATA_LOCK);
        m_readSettings = ReadValueSettings(g_connection);
        m_readSettings.insert(m_readSettings.end(), readSettings.begin(), readSettings.end());
        if (wasFiltering || m_gridData.IsFiltering())
            UpdateAllViews(nullptr, HINT_FILTER_OFF);
        m_swapBuilt = 0;
        if (m_swap)
            RebuildSwapView();
        else
            UpdateSwapSource();
        tableChanged = changed != 0;
    } else {
        UpdateSwapSource();
    }
    UpdateAllViews(nullptr, HINT_NEW_RESULT, NewResultHintObject(tableChanged));
    return 0;
}

int CQuorvinDoc::SelectTable(int runAtOnce, const WCHAR* filePath) {
    if (m_owner.IsEmpty() && g_connection)
        m_owner = CString(pg_session_user(g_connection));
    TableSelectRequest request;
    request.session = g_connection;
    request.runAtOnce = runAtOnce;
    request.swap = m_swap;
    request.font = &g_gridFont;
    if (filePath)
        request.filePath = CString(filePath);
    request.owner = m_owner;
    request.table = m_table;
    request.where = m_where;
    request.alias = m_alias;
    request.lock = g_settings.DATA_LOCK;
    request.columns = m_columns;
    if (HasTable() && m_gridData.GetLockFlag() && !m_gridData.AreRowLocksLost())
        request.relockStatement = m_gridData.GetLockStatement();
    INT_PTR result = g_tableSelectDialog ? g_tableSelectDialog(AfxGetMainWnd(), request) : IDCANCEL;
    if (request.locksLost)
        m_gridData.SetRowLocksLost();
    if (result != IDOK) {
        pg_free_dataset(request.data); // never set on a cancel; freed should a dialog leave one
        pg_free_dataset(request.keys);
        return 1;
    }
    TakeSelection(request, request.swap);
    return 0;
}

void CQuorvinDoc::TakeSelection(const TableSelectRequest& request, int swapGiven) {
    int changed = (request.table != m_table || !SameColumns(request.columns, m_columns)) ? 1 : 0;
    m_table = request.table;
    m_alias = request.alias;
    m_where = request.where;
    if (swapGiven) {
        m_swap = 1;
        UpdateAllViews(nullptr, HINT_SWAP_ROWCOL);
    }
    g_settings.DATA_LOCK = request.lock;
    m_columns = request.columns;
    SetQuery(request.data, request.keys, request.owner, request.table, request.statement, changed,
             request.readSettings);
}

bool CQuorvinDoc::EndCellEdits() {
    int kept = 0;
    UpdateAllViews(nullptr, HINT_END_CELL_EDIT, HintObject<HINT_END_CELL_EDIT>(&kept));
    return kept == 0;
}

bool CQuorvinDoc::HasPendingEdits(bool editorKept) {
    return HasTable() && (editorKept || m_gridData.IsModified());
}

int CQuorvinDoc::ConfirmDiscard() {
    // Each pane of the document passes the reconnect on: the edits kept for this lost session
    // stay kept, and nothing is asked twice.
    if (m_retrySession && m_retrySession == g_connection && HasTable())
        return 2;
    // A text still in a cell editor is an edit too: it is stored before the question.
    const bool kept = !EndCellEdits();
    if (HasPendingEdits(kept)) {
        if (pg_connection_lost(g_connection)) {
            // The edits can be kept for the next connection to the same database: saved again
            // there, or, when a commit's answer was lost, first asked about.
            const WCHAR* question =
                m_gridData.IsCommitOutcomeUnknown() ? kKeepUnknownQuestion : kKeepForRetryQuestion;
            if (Ask(question, MB_YESNO | MB_ICONQUESTION) == IDYES) {
                m_retrySession = g_connection;
                m_retryIdentity = SessionIdentity(g_connection);
                return 2;
            }
        } else if (Ask(DiscardQuestion(), MB_YESNO | MB_ICONQUESTION) == IDNO) {
            return 0;
        }
    }
    SetQuery(nullptr, nullptr, u"", u"", u"", 1);
    return 1;
}

void CQuorvinDoc::AfterReconnect() {
    PgSession* old = m_retrySession;
    m_retrySession = nullptr;
    if (!old || !HasTable()) {
        // Each pane passes this on: the edits moved for the first stay titled.
        if (!(HasTable() && m_gridData.GetSession() == g_connection))
            SetTitle(u"");
        return;
    }
    if (g_connection == old)
        return; // no new session: the edits stay where they were
    if (g_connection && SessionIdentity(g_connection) == m_retryIdentity) {
        CString differing = SetValueSettingsBack(g_connection, m_readSettings);
        if (!differing.IsEmpty()) {
            SetQuery(nullptr, nullptr, u"", u"", u"", 1);
            SetTitle(u"");
            CString text;
            text.Format(kOtherSettings, differing.GetString());
            MessageBoxW(MainWindowHandle(), text, u"MESSAGE", MB_ICONINFORMATION);
            return;
        }
        m_gridData.MoveToSession(g_connection);
        if (m_gridData.IsCommitOutcomeUnknown())
            ResolveCommitOutcome();
        return;
    }
    SetQuery(nullptr, nullptr, u"", u"", u"", 1);
    SetTitle(u"");
    MessageBoxW(MainWindowHandle(), kRetryOtherDatabase, u"MESSAGE", MB_ICONINFORMATION);
}

// The edits of a commit whose answer was lost, now on a session of the same database: the
// server tells whether that commit happened, and the edits go (saved), stay for a retry (not
// saved) or stay unsaveable until the rows are read again (nobody can tell).
void CQuorvinDoc::ResolveCommitOutcome() {
    CString outcome = AskCommitOutcome(g_connection, m_gridData.GetUnknownCommitId());
    const WCHAR* told = kOutcomeUnknown;
    if (outcome == u"committed") {
        SetQuery(nullptr, nullptr, u"", u"", u"", 1);
        SetTitle(u"");
        told = kOutcomeCommitted;
    } else if (outcome == u"aborted") {
        m_gridData.SetCommitAborted();
        told = kOutcomeAborted;
    } else {
        m_gridData.SetCommitOutcomeUnresolvable();
    }
    MessageBoxW(MainWindowHandle(), told, u"MESSAGE", MB_ICONINFORMATION);
}

const WCHAR* CQuorvinDoc::DiscardQuestion() {
    return HasTable() && m_gridData.IsCommitOutcomeUnknown() ? kDiscardUnknownQuestion
                                                             : kDiscardQuestion;
}

BOOL CQuorvinDoc::OnNewDocument() {
    if (!CDocument::OnNewDocument())
        return FALSE;
    SetQuery(nullptr, nullptr, u"", u"", u"", 1);
    return TRUE;
}

BOOL CQuorvinDoc::OnOpenDocument(LPCWSTR path) {
    if (!CDocument::OnNewDocument())
        return FALSE;
    SetQuery(nullptr, nullptr, u"", u"", u"", 1);
    if (!g_connection) {
        // A file opened while not logged in: nothing can be listed; the document stays empty.
        MessageBoxW(MainWindowHandle(), kLoginFirst, u"メッセージ", MB_OK | MB_ICONINFORMATION);
        return FALSE;
    }
    if (SelectTable(g_openRunsQuery, path) != 0)
        return FALSE;
    if (CWnd* main = AfxGetMainWnd())
        main->SetForegroundWindow();
    return TRUE;
}

void CQuorvinDoc::SetPathName(LPCWSTR path, BOOL addToMru) {
    CDocument::SetPathName(path, addToMru);
    SetTitle(m_table);
}

BOOL CQuorvinDoc::SaveModified() {
    if (!HasTable())
        return TRUE;
    const bool kept = !EndCellEdits();
    if (!HasPendingEdits(kept))
        return TRUE;
    CString question(u"アプリケーションを終了します。\n");
    question += DiscardQuestion();
    return Ask(question, MB_YESNO | MB_ICONQUESTION) != IDNO;
}

void CQuorvinDoc::OnSelectTable() {
    CWaitCursor wait;
    const bool kept = !EndCellEdits();
    if (HasPendingEdits(kept)) {
        if (Ask(DiscardQuestion(), MB_YESNO | MB_ICONQUESTION) == IDNO)
            return;
    }
    SelectTable(0, nullptr);
}

// Runs the save worker under the save progress dialog; the worker's result code, or -1 when
// the worker could not be started (already reported).
int CQuorvinDoc::RunSave(SaveFailCell* failCell) {
    CCommonCancelDlg dlg(AfxGetMainWnd());
    SaveThreadParam param;
    param.model = &m_gridData;
    param.session = g_connection;
    param.failCell = failCell;
    param.errorText = m_errorText;
    param.cancel = &dlg.m_cancelState;
    param.resultCode = RC_OK;
    HANDLE thread = reinterpret_cast<HANDLE>(
        _beginthreadex(nullptr, 0, SaveThreadProc, &param, CREATE_SUSPENDED, nullptr));
    if (!thread) {
        MessageBoxW(MainWindowHandle(), u"スレッド作成エラー", u"ERROR", MB_ICONEXCLAMATION);
        return -1;
    }
    dlg.SetWorkerThread(CANCELDLG_CANCEL_BUTTON | CANCELDLG_PROGRESS_BAR, &param.progressWnd,
                        thread);
    dlg.DoModal(); // the save's result is in the block, whatever the dialog answers
    WaitForWorkerEnd(thread);
    CloseHandle(thread);
    return param.resultCode;
}

void CQuorvinDoc::OnSaveCommit() {
    CWaitCursor wait;
    // A text the cell refused cannot be saved: the save waits until the user has changed it.
    if (!EndCellEdits())
        return;
    if (Ask(u"編集結果を保存します。\nよろしいですか？", MB_YESNO | MB_ICONQUESTION) == IDNO)
        return;
    SaveFailCell failCell;
    m_errorText[0] = 0;
    int rc = RunSave(&failCell);
    if (rc < 0)
        return;
    if (rc != RC_OK) {
        MessageBoxW(MainWindowHandle(), m_errorText, u"ERROR", MB_ICONEXCLAMATION);
        UpdateAllViews(nullptr, HINT_SAVE_FAILED, HintObject<HINT_SAVE_FAILED>(&failCell));
        return;
    }
    // The edits are on the server now: whatever follows, the grid never offers them again. A
    // search again that fails or is cancelled empties the grid as No does. The commit ended
    // the transaction and so the row locks: a failed search again has nothing to lock again.
    m_gridData.SetRowLocksLost();
    CString question;
    question.Format(u"%s\n再検索しますか？", m_errorText);
    if (Ask(question, MB_YESNO | MB_ICONINFORMATION) == IDYES && SelectTable(1, nullptr) == 0)
        return;
    SetQuery(nullptr, nullptr, u"", u"", u"", 1);
}

void CQuorvinDoc::OnSaveDataFile() {
    if (!m_data)
        return;
    CString path;
    if (!DoFileDialog(u"検索結果表を保存", 0, u"csv", nullptr, 0x88806,
                      u"CSV Files (*.csv)|*.csv|Text Files (*.txt)|*.txt|All Files (*.*)|*.*||",
                      AfxGetMainWnd(), path))
        return;
    WCHAR separator = CheckFileExt(path, u".txt") ? u'\t' : u',';
    WCHAR message[PG_MESSAGE_CAPACITY] = {};
    int header = g_settings.PUT_COLUMN_NAME == 1 ? 1 : 0;
    if (pg_save_dataset(path, m_data, header, message, m_gridData.GetColCount(), separator) !=
        RC_OK)
        MessageBoxW(MainWindowHandle(), message, u"Error", MB_ICONEXCLAMATION);
}

void CQuorvinDoc::OnSwapRowCol() {
    // The grid takes another model on show: an open edit is stored first, and a text the cell
    // refused keeps the grid as it is until the user has changed it.
    if (!EndCellEdits())
        return;
    if (m_swap) {
        m_swap = 0;
    } else {
        m_swap = 1;
        if (!m_swapBuilt)
            RebuildSwapView();
    }
    UpdateAllViews(nullptr, HINT_SWAP_ROWCOL);
}

void CQuorvinDoc::OnFilterResult() {
    UpdateAllViews(nullptr, HINT_SHOW_FILTER_DLG);
}

void CQuorvinDoc::OnFilterOff() {
    if (m_gridData.IsFiltering() && EndCellEdits())
        UpdateAllViews(nullptr, HINT_FILTER_OFF);
}

bool CQuorvinDoc::CalcSelection(CGridProgress* progress) {
    g_selectionSummaryText.Empty();
    CGridData* model = GetCurrentGridData();
    if (!m_data || model->GetRowCount() == 0 || !model->HasRangeSelection() ||
        g_settings.GRID_CALC_TYPE == 5)
        return false;
    if (auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd())) {
        CStatusBar* bar = frame->GetMessageBar();
        if (!bar || !bar->GetSafeHwnd() || !bar->IsWindowVisible())
            return false;
    }
    int type = g_settings.GRID_CALC_TYPE;
    bool stopped = false;
    if (m_swap) {
        // A column of the transposed view is a row of the model beneath it.
        CGridData* beneath = m_swapGridData.GetInner();
        g_selectionSummaryText = beneath->CalcSelectionStatistics(
            type, model->m_selRow1, model->m_selCol1, model->m_selRow2, model->m_selCol2, progress,
            &stopped);
    } else {
        g_selectionSummaryText =
            model->CalcSelectionStatistics(type, model->m_selCol1, model->m_selRow1,
                                           model->m_selCol2, model->m_selRow2, progress, &stopped);
    }
    return stopped;
}

void CQuorvinDoc::OnUpdateHasTable(CCmdUI* ui) {
    ui->Enable(HasTable());
}

void CQuorvinDoc::OnUpdateSelectTable(CCmdUI* ui) {
    ui->Enable(g_connection != nullptr);
}

void CQuorvinDoc::OnUpdateSwapRowCol(CCmdUI* ui) {
    ui->Enable(HasTable());
    ui->SetCheck(m_swap ? 1 : 0);
}

void CQuorvinDoc::OnUpdateFilterResult(CCmdUI* ui) {
    ui->Enable(m_gridData.GetRowCount() > 0);
}

void CQuorvinDoc::OnUpdateFilterOff(CCmdUI* ui) {
    ui->Enable(m_gridData.IsFiltering() != 0);
}

// The rows on show are locked while their session holds them: a lost connection took the
// locks with it. Update handlers run at idle, while no worker uses the session, so the
// session's socket is read here: a session the server ended is seen without a statement.
void CQuorvinDoc::OnUpdateDataLock(CCmdUI* ui) {
    ui->Enable(TRUE);
    const bool locked = HasTable() && g_settings.DATA_LOCK && !m_gridData.AreRowLocksLost() &&
                        !pg_check_connection(m_gridData.GetSession());
    ui->SetText(locked ? u"Data Lock" : u"");
}
