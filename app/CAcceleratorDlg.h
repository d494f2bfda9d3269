// CAcceleratorDlg: the key-assignment dialog: commands by category, their keys, assigning a
// typed key combination, removing a key and going back to the default keys.
//
// The caller copies its table into m_accel before DoModal and copies it back on IDOK; the
// dialog stores nothing itself.
#pragma once

#include "app/AccelTable.h"
#include "app/CAccelKeyEdit.h"
#include "platform/controls/CDialog.h"
#include "platform/controls/CListCtrl.h"

class CAcceleratorDlg : public CDialog {
public:
    explicit CAcceleratorDlg(CWnd* parent = nullptr);
    ~CAcceleratorDlg() override;

    AccelTable m_accel; // the dialog's own table

    CListCtrl m_categoryList;
    CListCtrl m_commandList;
    CListCtrl m_keyList;
    CAccelKeyEdit m_keyEdit;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wp, LPARAM lp) override;
    BOOL OnNotify(WPARAM wp, LPARAM lp, LRESULT* result) override;

private:
    void FillCategoryList();
    void FillCommandList(int category);
    void FillCurrentKeys();
    void RefreshKeyColumn();
    void UpdateButtons();
    // The command id of the selected row of the command list, or -1.
    int SelectedCommand() const;
    void OnKeyTextChanged();
    void OnAssign();
    void OnRemove();
    void OnDefault();
};

// The name (after the first line feed) and the description (before it) of a command's string;
// without a line feed the whole string is the description and the name is empty.
void GetCommandTexts(UINT cmd, CString& name, CString& description);

// The key-assignment command over the owner's table: the dialog runs on a copy; on OK the copy
// becomes the table and is saved to the profile (a failed save is reported in one box). IDOK
// (the owner then rebuilds its accelerator table) or IDCANCEL (nothing changed).
INT_PTR RunKeyAssignDialog(CWnd* parent, AccelTable& table);
