// The saved connections in a seven-column list view: columns, filling, sorting, and the plain
// password each row owns as its item data.
#pragma once

#include "app/ConnectInfoList.h"
#include "textutil/regex/Regex.h"

class CListCtrl;

// Columns "USER", "PASSWD", "DBNAME", "HOST", "PORT", "OPTION", "NAME".
enum ConnectListColumn {
    CONNECT_COL_USER,
    CONNECT_COL_PASSWD,
    CONNECT_COL_DBNAME,
    CONNECT_COL_HOST,
    CONNECT_COL_PORT,
    CONNECT_COL_OPTION,
    CONNECT_COL_NAME,
    CONNECT_COL_COUNT
};

// What the "PASSWD" column shows for a row with a password.
#define CONNECT_PASSWORD_MASK u"*****"

// The seven columns, 100 pixels wide and left-aligned, and full-row selection.
void InsertConnectInfoColumns(CListCtrl& list);

// Refills the list view from the list (re-read from the given place first when reload is
// set), keeping only records whose user, host, port, options or name the filter matches when
// a filter is given.
void FillConnectInfoList(CListCtrl& list, LPCWSTR profileName, LPCWSTR registryKey,
                         RegexProgram* filter, ConnectInfoList& infos, BOOL reload);

// Sorts by one column: ascending for order >= 1, descending for order <= 0; right-aligned
// columns by the integer their texts begin with, others by code unit. Each row keeps its
// password; the selected row stays selected.
void SortListByColumn(CListCtrl& list, int column, int order);

// The plain password of a row (empty when it has none).
CString GetConnectRowPassword(const CListCtrl& list, int row);
// Replaces a row's password (an empty one leaves the row without).
void SetConnectRowPassword(CListCtrl& list, int row, LPCWSTR password);
// Appends a row with the seven texts; the "PASSWD" column shows the mask for a password.
int AppendConnectRow(CListCtrl& list, const ConnectInfo& plain);
// Sets a row's seven texts and password.
void SetConnectRow(CListCtrl& list, int row, const ConnectInfo& plain);
// Sizes every column but the name to its contents and header.
void FitConnectColumns(CListCtrl& list);
// A row's seven texts and password.
ConnectInfo GetConnectRow(const CListCtrl& list, int row);
// Deletes a row and frees its password; every row of the list: ClearConnectRows.
void DeleteConnectRow(CListCtrl& list, int row);
void ClearConnectRows(CListCtrl& list);
// The selected row, or -1.
int GetSelectedConnectRow(const CListCtrl& list);
