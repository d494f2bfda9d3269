// CTableListDlg: the table-selection dialog: owner, table or view, columns in SELECT order, the
// WHERE text with keyword completion, row locking, search-condition files, and the query itself.
//
// The caller fills the inputs, runs DoModal and, on IDOK, takes the outputs: the data and keys
// records then belong to the caller. On IDCANCEL nothing is to be used; the records of a failed
// query have been freed. Every catalog read and the query run on m_session, each on a worker
// thread behind the query progress dialog, which can cancel it.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "editctrl/CEditCtrl.h"
#include "editctrl/CEditData.h"
#include "pgclient/pg_client.h"
#include "platform/controls/CComboBox.h"
#include "platform/controls/CDialog.h"
#include "platform/controls/CEdit.h"
#include "platform/controls/CListCtrl.h"
#include "platform/controls/CSpinButtonCtrl.h"
#include "tableedit/SearchConditionFile.h"
#include "tableedit/catalog_query.h"

class CFont;
class CStrToken;

class CTableListDlg : public CDialog, public SearchConditionTarget {
public:
    explicit CTableListDlg(CWnd* parent = nullptr);
    ~CTableListDlg() override;

    // ---- Inputs and results (in the dialog's field order)
    PgSession* m_session = nullptr;    // in
    PgDataset* m_data = nullptr;       // out on IDOK: the rows, key columns last
    PgDataset* m_keys = nullptr;       // out on IDOK: the key-column list
    CString m_owner;                   // in, out
    CString m_tableText;               // in, out: "schema"."name"
    std::vector<CString> m_columns;    // in, out: the chosen columns in order
    CString m_where;                   // in, out: the WHERE text as typed
    CString m_alias;                   // in, out: "a" when it was empty
    int m_runAtOnce = 0;               // in: press OK by itself; cleared by OK
    int m_swap = 0;                    // in: handed back unchanged
    CFont* m_gridFont = nullptr;       // in: the WHERE editor's font
    CStrToken* m_token = nullptr;      // in: the WHERE editor's keywords and completion lists
    CString m_filePath;                // in: a search-condition file to load at start
    CString m_statement;               // out: the SELECT that was run
    SettingValues m_readSettings;      // out: the unreported value settings it ran under
    int m_lock = 0;                    // in, out: check box "データをロックする"
    int m_editOtherOwner = 0;          // in: the "EDIT_OTHER_OWNER" setting
    WCHAR* m_ownerErrorText = nullptr; // in: the owner list's message buffer (else m_errorText)
    CString m_relockStatement; // in: locks the rows on show again; empty when they hold none
    int m_locksLost = 0;       // out: 1 when the rows on show could not be locked again
    WCHAR m_errorText[PG_MESSAGE_CAPACITY] = {};

    // ---- Controls
    CComboBox m_ownerBox;
    CEdit m_filterEdit;
    CListCtrl m_objectList;
    CListCtrl m_columnList;
    CListCtrl m_chosenList;
    CSpinButtonCtrl m_moveButton;
    CEditData m_whereData; // made before the editor's window and deleted after it
    CEditCtrl m_whereEdit;

    int m_filterValid = 1; // 0 while the filter text is not a valid pattern (drawn red)

    // ---- Dialog
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnCommand(WPARAM wp, LPARAM lp) override;
    BOOL OnNotify(WPARAM wp, LPARAM lp, LRESULT* result) override;
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnDestroy() override;
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

    // ---- Lists
    // Refills the owner box from the server, selecting owner. FALSE when the list failed (shown).
    BOOL FillOwnerList(const CString& owner) override;
    // Reads the owner's tables and views into the kept record and the list. FALSE when failed.
    BOOL LoadObjects(const CString& owner) override;
    // Refills the object list from the kept record through the filter.
    void FillObjectList();
    // Empties the chosen columns and reads the table's columns (all selected when selectAll).
    BOOL LoadColumns(const CString& owner, const CString& schema, const CString& table,
                     BOOL selectAll);
    void FillColumnList(const PgDataset* record, BOOL selectAll);
    // Appends name to the chosen columns (or selects it when it is there already). With check,
    // FALSE and nothing done unless the all-columns list holds the name.
    BOOL AddChosenColumn(const CString& name, BOOL check);
    size_t AddChosenColumns(const std::vector<CString>& names) override;
    // The chosen columns in order; with the type check, FALSE after telling the user of a column
    // whose type cannot be shown.
    BOOL BuildColumnList(BOOL typeCheck);
    void UpdateButtons();
    // Holds the buttons' update while a list is filled or selected item by item: each item's
    // change would otherwise count the selections of all lists again (quadratic in the items);
    // the last guard to end updates them once.
    class ButtonsFreeze {
    public:
        explicit ButtonsFreeze(CTableListDlg& dlg) : m_dlg(dlg) { ++m_dlg.m_buttonsFrozen; }
        ~ButtonsFreeze() {
            if (--m_dlg.m_buttonsFrozen == 0)
                m_dlg.UpdateButtons();
        }
        ButtonsFreeze(const ButtonsFreeze&) = delete;
        ButtonsFreeze& operator=(const ButtonsFreeze&) = delete;

    private:
        CTableListDlg& m_dlg;
    };
    void LayoutControls();
    // The table text of the selected object; empty when none is selected.
    CString GetTableText() const;
    int GetSelectedObject() const;

    // ---- Search-condition files
    // 1 loaded, 0 failed (the failure has been shown).
    int ReadSearchConditionFile(const CString& path);
    void WriteSearchConditionFile();

    // ---- The rest of the load's side
    CString GetCurrentOwner() override;
    BOOL SelectObjectByName(const CString& tableText) override;
    CString LookupTableOwner(const CString& tableText) override;
    void SetAlias(const CString& alias) override { m_alias = alias; }
    void DeselectAllColumns() override;
    void SetWhereText(const CString& text) override;

    // The text of the "length" column for one column-list row.
    static CString FormatColumnLength(const WCHAR* typeName, const WCHAR* length);
    static CString FormatNullable(const WCHAR* notNull);

    // Posted by the initialisation of a dialog that runs its choice at once: it runs as soon
    // as the dialog's loop takes it, before anything is shown.
    static constexpr UINT WM_TABLELIST_RUN_AT_ONCE = WM_APP + 0x410;

private:
    BOOL CreateWhereEditor();
    void RestoreSize();
    // Builds the query choice from the fields and runs it: RunQuery's result.
    int RunChoice();
    void LayoutColumnBand(int y, int l, int W, int d);
    void LayoutBottomRow(int y, int W);
    void SetupListColumns();
    void OnOwnerChanged();
    void OnFilterChanged();
    void OnObjectSelected(int item);
    void OnAdd();
    void OnDel();
    void OnClearChosen();
    void OnSelectAllColumns();
    void OnMoveChosen(int delta);
    void OnLoad();
    void EmptyColumnLists();
    // Takes owner, table text and WHERE text from the controls (the first steps of OK and of a
    // save); FALSE when no object is selected.
    BOOL TakeChoiceFromControls();
    int ColumnListIndexOf(const CString& name) const;
    // The kept object list holds the table (in that schema when one is given).
    bool ObjectRecordHolds(const CString& schema, const CString& table) const;
    // The list's row of the table (of the schema, when given); -1 when the list does not show it.
    int ListedObject(const CString& schema, const CString& table);
    int ChosenIndexOf(const CString& name) const;
    void ShowError(const WCHAR* text, const WCHAR* caption);
    // After a failed or cancelled statement: rolls back a transaction the failure left aborted,
    // so that the session runs statements again, and also whenever the table's query ran and
    // its rows are not shown (failed, cancelled, or cancelled after it finished: its row locks
    // must go with it); then locks the rows on show again.
    void RecoverSession(bool queryRan);
    void RelockShownRows();
    // A WHERE text read from a file runs only once the user has seen all of it: when the editor
    // does not show it whole, or it holds characters that draw nothing, the whole text is shown
    // in a question first. FALSE when the user declined.
    BOOL ConfirmWhereFromFile();

    PgDataset* m_objectRecord = nullptr; // the last object list, kept for the filter
    CString m_columnsOf;                 // the table text whose columns the lists show
    int m_layoutReady = 0;
    int m_storedWidth = 0; // the size in the profile when the dialog started
    int m_storedHeight = 0;
    CSize m_cutSize; // the stored size as RestoreSize cut it to the screen
    int m_runAtOncePending = 0; // the run at once is posted; OK stays disabled until it runs
    int m_whereFromFile = 0;    // the WHERE text came from a file and has not run yet
    int m_buttonsFrozen = 0;    // ButtonsFreeze guards open
    CString m_objectsOwner;     // whose objects m_objectRecord holds
    // Name -> row of the all-columns list; emptied with the list, built at the next lookup.
    mutable std::unordered_map<std::u16string, int> m_columnIndex;
    // Set while the initialisation reads its file: the lists it read a moment before are used
    // as they are instead of being read again.
    int m_catalogJustRead = 0;
};
