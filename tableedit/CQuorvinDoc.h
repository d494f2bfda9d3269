// CQuorvinDoc: the table on show: the table choice, its fetched records, the editable model and
// its transposed view, and the document's commands.
#pragma once

#include <utility>
#include <vector>

#include "grid/CGridData_SwapRowCol.h"
#include "platform/framework/CDocument.h"
#include "res/resource_commands.h"
#include "res/resource_frame.h"
#include "tableedit/CEditablePgGridData.h"
#include "tableedit/UpdateHints.h"
#include "tableedit/catalog_query.h"

class CCmdUI;
class CFont;
class CWnd;

// What the table-selection dialog is given and gives back.
struct TableSelectRequest {
    PgSession* session = nullptr;
    int runAtOnce = 0;
    int swap = 0;
    CFont* font = nullptr;
    CString filePath;             // empty: none
    CString owner;                // in, out
    CString table;                // in, out
    CString where;                // in, out
    CString alias;                // in, out
    int lock = 0;                 // in, out
    std::vector<CString> columns; // in, out
    PgDataset* data = nullptr;    // out on IDOK: owned by the receiver
    PgDataset* keys = nullptr;    // out on IDOK
    CString statement;            // out on IDOK: the SELECT that ran
    SettingValues readSettings;   // out on IDOK: the unreported value settings it ran under
    // in: the statement that locks the rows on show again, empty when they hold no locks. A
    // failed or cancelled statement rolls the session back, which releases those locks; the
    // dialog then takes them again with it.
    CString relockStatement;
    int locksLost = 0; // out: 1 when the rows on show could not be locked again
};

// Runs the table-selection dialog modally over parent: IDOK with the outputs filled in, else
// IDCANCEL (the dialog has freed any records of a failed query).
using TableSelectDialogFn = INT_PTR (*)(CWnd* parent, TableSelectRequest& request);
// Installs the dialog (the program installs CTableListDlg at start-up; tests their own);
// answers the one replaced. Without one a table selection is cancelled.
TableSelectDialogFn SetTableSelectDialog(TableSelectDialogFn dialog);
// Whether opening a search-condition file runs its query at once (0 at start). Only the
// program's explicit "--run" switch sets it, for the one file it names; otherwise the dialog
// opens filled from the file and its query runs when the user presses OK.
void SetOpenDocumentRunsQuery(int runAtOnce);

class CQuorvinDoc : public CDocument {
    DECLARE_DYNCREATE(CQuorvinDoc)
public:
    CQuorvinDoc();
    ~CQuorvinDoc() override;

    BOOL OnNewDocument() override;
    BOOL OnOpenDocument(LPCWSTR path) override;
    // Keeps the file's path; the title stays the table's, as after any query.
    void SetPathName(LPCWSTR path, BOOL addToMru = TRUE) override;
    BOOL SaveModified() override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;

    // The model on show: the transposed view while swapped, else the filtered view while the
    // model filters, else the model.
    CGridData* GetCurrentGridData();
    // Points the transposed view at the model beneath it and its display settings.
    void UpdateSwapSource();
    // Takes a new result (data none: the grid is emptied); sends HINT_NEW_RESULT. 0. The value
    // settings the rows were read with are the session's reported ones and readSettings (the
    // unreported ones the table read read with them).
    int SetQuery(PgDataset* data, PgDataset* keys, const WCHAR* owner, const WCHAR* table,
                 const WCHAR* lockStatement, int changed,
                 const SettingValues& readSettings = SettingValues());
    // 0 when a new result was taken, 1 when the dialog was cancelled.
    int SelectTable(int runAtOnce, const WCHAR* filePath);
    // Before a reconnect: 0 when the user keeps the pending edits, 1 after emptying the table,
    // 2 when the session was lost and the user keeps the edits to save them after reconnecting.
    int ConfirmDiscard();
    // After a reconnect: edits kept by ConfirmDiscard move to the new session when it is on the
    // same database (user, host, port, database), else they are discarded with a message.
    void AfterReconnect();
    // Recomputes g_selectionSummaryText from the selection of the model on show.
    // Under progress when given (the cells read are its steps); true when the user stopped it,
    // the text then empty.
    bool CalcSelection(CGridProgress* progress = nullptr);

    // The commands
    void OnSaveCommit();
    void OnSelectTable();
    void OnSaveDataFile();
    void OnSwapRowCol();
    void OnFilterResult();
    void OnFilterOff();

    CEditablePgGridData* GetGridData() { return &m_gridData; }
    CGridData_SwapRowCol* GetSwapGridData() { return &m_swapGridData; }
    PgDataset* GetDataset() const { return m_data; }
    PgDataset* GetKeyDataset() const { return m_keys; }
    const CString& GetOwner() const { return m_owner; }
    const CString& GetTableText() const { return m_table; }
    const std::vector<CString>& GetColumns() const { return m_columns; }
    const CString& GetWhereText() const { return m_where; }
    const CString& GetAlias() const { return m_alias; }
    // The SQL text: the table text on show, empty without a table.
    const CString& GetSqlText() const { return m_table; }
    int GetSwapFlag() const { return m_swap; }
    int IsFiltering() { return m_gridData.IsFiltering(); }
    int HasTable() const { return !m_table.IsEmpty(); }

protected:
    void OnUpdateHasTable(CCmdUI* ui);
    void OnUpdateSelectTable(CCmdUI* ui);
    void OnUpdateSwapRowCol(CCmdUI* ui);
    void OnUpdateFilterResult(CCmdUI* ui);
    void OnUpdateFilterOff(CCmdUI* ui);
    void OnUpdateDataLock(CCmdUI* ui);

private:
    int RunSave(SaveFailCell* failCell);
    void ResolveCommitOutcome();
    // The question before pending edits are let go, telling edits whose commit is in doubt.
    const WCHAR* DiscardQuestion();
    // Ends the views' cell editing, storing the texts: false when an editor keeps a text the
    // model refused (the user has been told why). Such a text is an unsaved edit.
    bool EndCellEdits();
    // Edits that would be lost with the rows on show: the model's, or a refused editor text.
    bool HasPendingEdits(bool editorKept);
    void TakeSelection(const TableSelectRequest& request, int swapGiven);
    void RebuildSwapView();
    void FreeRecords();

    PgDataset* m_data = nullptr;
    PgDataset* m_keys = nullptr;
    CEditablePgGridData m_gridData;
    CGridData_SwapRowCol m_swapGridData;
    CString m_owner;
    CString m_table;
    std::vector<CString> m_columns;
    CString m_where;
    CString m_alias;
    WCHAR m_errorText[PG_MESSAGE_CAPACITY] = {};
    PgSession* m_retrySession = nullptr; // the lost session whose edits are kept; compared only
    CString m_retryIdentity;
    // The session's value settings (DateStyle, TimeZone, ...) when the rows on show were read.
    SettingValues m_readSettings;
    int m_swap = 0;
    int m_swapBuilt = 0;
};
