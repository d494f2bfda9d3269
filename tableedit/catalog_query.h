// Catalog queries of the table editor: owners, tables and views, columns, key columns, owners of
// a named table, each in the form the session's server version understands.
//
// The Make* functions give the statement texts; the Create* readers run them on a session and
// return the record (none on failure, with the reason in the message buffer). Every value put
// into a statement is written as the inside of a literal (quotes doubled, and backslashes too
// where the session treats them as escapes), so a name can never change what a query does.
#pragma once

#include <utility>
#include <vector>

#include "pgclient/pg_client.h"
#include "platform/base/CString.h"
#include "platform/base/wintypes.h"

// Settings by name and value, as a session had them.
using SettingValues = std::vector<std::pair<CString, CString>>;
// The settings that change how values are written and read as text but that the server does not
// report as parameter status: they are known only by reading them.
constexpr int kUnreportedCount = 3;
extern const WCHAR* const kUnreportedValueSettings[kUnreportedCount];

// clang-format off
CString MakeOwnerListQuery();
CString MakeObjectListQuery(int serverVersion, const WCHAR* owner, int editOtherOwner, int backslashEscape);
CString MakeColumnListQuery(int serverVersion, int columnComments, const WCHAR* table, const WCHAR* schema,
                            int backslashEscape);
CString MakeTablePropertyQuery(int serverVersion, const WCHAR* table, const WCHAR* schema, int backslashEscape);
CString MakePrimaryKeyQuery(int serverVersion, const WCHAR* table, const WCHAR* schema, int backslashEscape);
CString MakeTableOwnerQuery(const WCHAR* schema, const WCHAR* table, int backslashEscape);
CString MakeRowVersionQuery(int serverVersion, const WCHAR* table, const WCHAR* schema, int backslashEscape);
// clang-format on

// Reads, on a session that has just logged in, the lists the first table selection starts with:
// the owners, the objects of the session's user as the dialog lists them (editOtherOwner as the
// setting) and, for a search-condition file that it opens (filePath, null for none), the
// objects of the file's owner and the columns, the key columns and the row version of the
// file's table (what its query reads before the SELECT). Each record is kept for the
// first reader that asks the same statement on the same session, which then takes it instead
// of asking the server; a failed read keeps nothing (the reader's own read meets the failure).
// Runs while the session is nobody else's. A cancel (null: none) ends the read in hand, as the
// readers' own waits do, and reads nothing more: what was not kept, the dialog reads itself.
void ReadCatalogAhead(PgSession* session, int editOtherOwner, const WCHAR* filePath,
                      const CancelState* cancel = nullptr);
// Frees the records read ahead that no reader took: before their session closes, and once the
// first table selection is over (later reads ask the server again).
void DropCatalogReadAhead();

// While one lives on a thread, the catalog readers on that thread answer only from the records
// read ahead: a statement none holds fails at once, without a message and without the server,
// and Missed() tells the caller to run it the ordinary way.
class CatalogReadAheadOnly {
public:
    CatalogReadAheadOnly();
    ~CatalogReadAheadOnly();
    CatalogReadAheadOnly(const CatalogReadAheadOnly&) = delete;
    CatalogReadAheadOnly& operator=(const CatalogReadAheadOnly&) = delete;
    bool Missed() const;

private:
    int m_outerMisses;
};

// Each reader's wait honours `cancel` (null: none): a cancel fails it with
// "キャンセルされました。".

// Rows of USENAME, by name.
PgDataset* CreateOwnerList(PgSession* session, WCHAR* message, const CancelState* cancel = nullptr);
// Rows of OBJECT_NAME, NSPNAME, OWNER, OBJECT_TYPE by name; only the owner's objects unless
// editOtherOwner is set. 0 done (*record set), 1 failed.
int CreateObjectList(PgSession* session, const WCHAR* owner, int editOtherOwner, WCHAR* message,
                     PgDataset** record, const CancelState* cancel = nullptr);
// Rows of ATTNAME, TYPNAME, ATTLEN, ATTNOTNULL, DESCRIPTION, OBJSUBID (ATTNUM on the oldest
// servers) in column order; dropped columns are left out.
PgDataset* CreateColumnList(PgSession* session, const WCHAR* table, const WCHAR* schema,
                            WCHAR* message, const CancelState* cancel = nullptr);
// The key-column list (COLUMNNAME): the primary-key columns in index order, else the single
// name "oid" when the rows have ids; none (with the reason) for a table that has neither.
PgDataset* CreateKeyColumnList(PgSession* session, const WCHAR* table, const WCHAR* schema,
                               WCHAR* message, const CancelState* cancel = nullptr);
// Whether the rows of the table carry their version, the system column xmin (a table's rows do,
// a view's do not): 1 or 0; -1 (with the reason) when the catalog could not be read. The same
// statement reads the unreported value settings: appended to *settings when given (none on a
// server older than 7.3, whose settings cannot be read by a query; "" for one the server lacks).
int ReadRowVersion(PgSession* session, const WCHAR* table, const WCHAR* schema, WCHAR* message,
                   const CancelState* cancel = nullptr, SettingValues* settings = nullptr);
// The unreported value settings alone, appended to *settings: 0, or 1 with the reason.
int ReadUnreportedSettings(PgSession* session, SettingValues* settings, WCHAR* message,
                           const CancelState* cancel = nullptr);
// The owner of a table written as schema.table (either part may be quoted; no schema means
// "public"); an empty text when the server knows no such table.
CString LookupTableOwner(PgSession* session, const WCHAR* qualifiedTable, WCHAR* message,
                         const CancelState* cancel = nullptr);
