// Catalog queries of the table editor: the statement texts by server version, and their readers.
#include "tableedit/catalog_query.h"

#include <mutex>

#include "pgclient/pg_client.h"
#include "platform/base/wformat.h"
#include "tableedit/SearchConditionFile.h"
#include "tableedit/sql_text.h"

namespace {

// clang-format off
const WCHAR kOwnerList[] = u"select usename \nfrom pg_user \norder by usename";

const WCHAR kObjectList73[] =
    u"select distinct c.relname as object_name, c.nspname, \n"
    u"\tpg_get_userbyid(c.relowner) as owner, \n"
    u"\tcase c.relkind \n\t\twhen 'r' then 'table' \n\t\twhen 'v' then 'view' \n"
    u"\t\telse 'other' end as object_type \n"
    u"from (select n.nspname, c.relname, c.relowner, c.oid as objoid, c.relkind \n"
    u"\tfrom pg_class c, pg_namespace n \n\twhere c.relnamespace = n.oid ) c \n"
    u"where c.relkind in ('r', 'v') \n"
    u"and c.nspname not in ('pg_catalog', 'information_schema') \n"
    u" %s \norder by object_name \n";
const WCHAR kObjectListOld[] =
    u"select distinct c.relname::\"name\" as object_name, ''::\"name\" as nspname, \n"
    u"\tpg_get_userbyid(c.relowner) as owner, \n"
    u"\tcase c.relkind \n\t\twhen 'r' then 'table' \n\t\twhen 'v' then 'view' \n"
    u"\t\telse 'other' end as object_type \n"
    u"from pg_class c \nwhere c.relkind in ('r', 'v') \n"
    u" %s \norder by object_name \n";
const WCHAR kOwnerFilter[] = u"and pg_get_userbyid(c.relowner) = '%s' \n";

// Columns. The %s between the number test and the end of the inner select is the dropped-column
// test on servers that keep dropped columns in the catalog.
const WCHAR kColumnsSchema[] =
    u"select att.attname, att.typname, att.attlen, \n"
    u"\tatt.attnotnull, d.description, att.objsubid \n"
    u"from (select a.attname, t.typname,  \n"
    u"\t(case when a.atttypmod > 4 then a.atttypmod - 4 else a.attlen end) as attlen, \n"
    u"\ta.attnotnull, a.attrelid as objoid, a.attnum as objsubid \n"
    u"\tfrom pg_attribute a, pg_class c, pg_type t \n"
    u"\twhere c.oid = a.attrelid \n\tand t.oid = a.atttypid \n"
    u"\tand c.relname = '%s' \n"
    u"\tand c.relnamespace = (select oid from pg_namespace n where n.nspname = '%s') \n"
    u"\tand a.attnum > 0%s) att \n"
    u"\t\tleft outer join pg_description d using(objoid, objsubid) \n"
    u"order by att.objsubid \n";
const WCHAR kColumnsOldest[] =
    u"select att.attname, att.typname, att.attlen, \n"
    u"\tatt.attnotnull, d.description, att.attnum \n"
    u"from (select a.attname, t.typname, a.attlen, \n"
    u"\ta.attnotnull, a.attnum, a.oid as objoid \n"
    u"\tfrom pg_attribute a, pg_class c, pg_type t \n"
    u"\twhere c.oid = a.attrelid \n\tand t.oid = a.atttypid \n"
    u"\tand c.relname = '%s' \n"
    u"\tand a.attnum > 0) att \n"
    u"\t\tleft outer join pg_description d using(objoid) \n"
    u"order by att.objoid \n";
const WCHAR kColumnsComments[] =
    u"select att.attname, att.typname, att.attlen, \n"
    u"\tatt.attnotnull, d.description, att.objsubid \n"
    u"from (select a.attname, t.typname,  \n"
    u"\t(case when a.atttypmod > 4 then a.atttypmod - 4 else a.attlen::int4 end) as attlen, \n"
    u"\ta.attnotnull, a.attrelid as objoid, a.attnum as objsubid \n"
    u"\tfrom pg_attribute a, pg_class c, pg_type t \n"
    u"\twhere c.oid = a.attrelid \n\tand t.oid = a.atttypid \n"
    u"\tand c.relname = '%s' \n"
    u"\tand a.attnum > 0%s) att  \n"
    u"\t\tleft outer join pg_description d using(objoid, objsubid) \n"
    u"order by att.objsubid \n";
const WCHAR kColumnsNoComments[] =
    u"select att.attname, att.typname, att.attlen, \n"
    u"\tatt.attnotnull, ''::\"text\" as description, att.objsubid \n"
    u"from (select a.attname, t.typname,  \n"
    u"\t(case when a.atttypmod > 4 then a.atttypmod - 4 else a.attlen::int4 end) as attlen, \n"
    u"\ta.attnotnull, a.attrelid as objoid, a.attnum as objsubid \n"
    u"\tfrom pg_attribute a, pg_class c, pg_type t \n"
    u"\twhere c.oid = a.attrelid \n\tand t.oid = a.atttypid \n"
    u"\tand c.relname = '%s' \n"
    u"\tand a.attnum > 0%s) att  \n"
    u"order by att.objsubid \n";
const WCHAR kNotDropped[] = u" \n\tand not a.attisdropped";

const WCHAR kPropsFrom[] = u"from pg_class c \nwhere c.relname = '%s' \n";
const WCHAR kPropsSchema[] =
    u"and c.relnamespace = (select oid from pg_namespace n where n.nspname = '%s') \n";
const WCHAR kProps12[] =
    u"select 'f'::bool as RELHASOIDS, (select i.indisprimary from pg_index i "
    u"where i.indrelid = c.oid and i.indisprimary = true) as relhaspkey \n";
const WCHAR kProps11[] =
    u"select c.relhasoids, (select i.indisprimary from pg_index i "
    u"where i.indrelid = c.oid and i.indisprimary = true) as relhaspkey \n";
const WCHAR kProps72[] = u"select c.relhasoids, c.relhaspkey \n";
const WCHAR kPropsOld[] = u"select 't'::bool as RELHASOIDS, c.relhaspkey \n";

// The names are the table's own columns (a), taken in the order of the index's columns (ia):
// the index keeps the name a column had when the index was made, not its name after a rename.
const WCHAR kPrimaryKey[] =
    u"select a.attname as columnname \n"
    u"from pg_index x, pg_class c, pg_class i, pg_attribute a, pg_attribute ia \n"
    u"where c.relkind = 'r'::\"char\" \nand i.relkind = 'i'::\"char\" \n"
    u"and c.oid = x.indrelid \nand i.oid = x.indexrelid \n"
    u"and c.relname = '%s' \nand i.oid = ia.attrelid \n"
    u"and a.attrelid = c.oid \nand a.attnum = x.indkey[ia.attnum - 1] \n"
    u"and x.indisprimary = 't' \n";
const WCHAR kPrimaryKeyOrder[] = u"order by i.relname, ia.attnum \n";
// The same names from the index's column numbers themselves: the planner's work on the five
// catalogs of the form above took most of the statement's time (a function in the list of a
// FROM refers to the items before it from 9.3 on).
// From 11 on an index also holds the columns of its INCLUDE list after its key's: only the first
// indnkeyatts are the key.
const WCHAR kPrimaryKey93[] =
    u"select a.attname as columnname \n"
    u"from pg_class c, pg_index x, generate_series(0, x.%s - 1) k, pg_attribute a \n"
    u"where c.relkind = 'r'::\"char\" \nand c.relname = '%s' \n"
    u"and x.indrelid = c.oid \nand x.indisprimary \n"
    u"and a.attrelid = c.oid \nand a.attnum = x.indkey[k] \n";
const WCHAR kPrimaryKey93Order[] = u"order by k \n";
const int kPrimaryKeyByNumberVersion = 90300;
const int kIncludedColumnsVersion = 110000;
const WCHAR kOidKey[] = u"select 'oid'::\"name\"";

// Whether the rows carry the system column xmin, their version: tables do, views do not.
// The same statement reads the value settings the server does not report, as they are for the
// rows read next in the transaction: null for one the server does not have.
const WCHAR kRowVersion[] =
    u"select count(*) as rowversion%s \nfrom pg_attribute a, pg_class c \n"
    u"where a.attrelid = c.oid \nand c.relname = '%s' \n";
const WCHAR kSettingNow[] = u", \ncurrent_setting('%s', true) as %s";
const WCHAR kSettingNowOld[] = u", \n(select setting from pg_settings where name = '%s') as %s";
const int kSettingMissingOkVersion = 90600;
const int kSettingsViewVersion = 70300;
const WCHAR kRowVersionColumn[] = u"and a.attname = 'xmin' \nand a.attnum < 0 \n";

const WCHAR kTableOwner[] =
    u"select schemaname, tablename, tableowner \nfrom pg_tables t \n"
    u"where t.schemaname = '%s' \nand t.tablename = '%s' \n";

const WCHAR kNoProperties[] = u"テーブルプロパティが取得できませんでした(%s,%s)";
const WCHAR kNoKey[] = u"OIDまたはPrimary Keyの存在しないテーブルでは利用できません";
// clang-format on

CString Fmt(const WCHAR* format, ...) {
    va_list ap;
    va_start(ap, format);
    CString out(FormatStringV(format, ap));
    va_end(ap);
    return out;
}

CString Body(const WCHAR* text, int backslashEscape) {
    return SqlLiteralBody(text, backslashEscape);
}

// The row-version read's columns of the unreported value settings, in the form the server
// version understands; none before 7.3 (no way to read them by a query).
CString UnreportedSettingColumns(int version) {
    CString out;
    if (version < kSettingsViewVersion)
        return out;
    const WCHAR* form = version >= kSettingMissingOkVersion ? kSettingNow : kSettingNowOld;
    for (const WCHAR* name : kUnreportedValueSettings)
        out += Fmt(form, name, name);
    return out;
}

} // namespace

const WCHAR* const kUnreportedValueSettings[kUnreportedCount] = {u"extra_float_digits",
                                                                 u"bytea_output", u"lc_monetary"};

CString MakeOwnerListQuery() {
    return CString(kOwnerList);
}

CString MakeObjectListQuery(int version, const WCHAR* owner, int editOtherOwner, int bs) {
    CString filter;
    if (!editOtherOwner)
        filter = Fmt(kOwnerFilter, Body(owner, bs).GetString());
    return Fmt(version >= 70300 ? kObjectList73 : kObjectListOld, filter.GetString());
}

CString MakeColumnListQuery(int version, int comments, const WCHAR* table, const WCHAR* schema,
                            int bs) {
    CString t = Body(table, bs);
    const WCHAR* dropped = version >= 70300 ? kNotDropped : u"";
    if (version >= 70300 && schema && *schema)
        return Fmt(kColumnsSchema, t.GetString(), Body(schema, bs).GetString(), dropped);
    if (version < 70200)
        return Fmt(kColumnsOldest, t.GetString());
    return Fmt(comments ? kColumnsComments : kColumnsNoComments, t.GetString(), dropped);
}

CString MakeTablePropertyQuery(int version, const WCHAR* table, const WCHAR* schema, int bs) {
    const WCHAR* select = kPropsOld;
    if (version >= 120000)
        select = kProps12;
    else if (version >= 110000)
        select = kProps11;
    else if (version >= 70200)
        select = kProps72;
    CString out = CString(select) + Fmt(kPropsFrom, Body(table, bs).GetString());
    if (version >= 70300)
        out += Fmt(kPropsSchema, Body(schema, bs).GetString());
    return out;
}

CString MakePrimaryKeyQuery(int version, const WCHAR* table, const WCHAR* schema, int bs) {
    const bool byNumber = version >= kPrimaryKeyByNumberVersion;
    const WCHAR* keyCount = version >= kIncludedColumnsVersion ? u"indnkeyatts" : u"indnatts";
    CString out = byNumber ? Fmt(kPrimaryKey93, keyCount, Body(table, bs).GetString())
                           : Fmt(kPrimaryKey, Body(table, bs).GetString());
    if (version >= 70300)
        out += Fmt(kPropsSchema, Body(schema, bs).GetString());
    return out + (byNumber ? kPrimaryKey93Order : kPrimaryKeyOrder);
}

CString MakeRowVersionQuery(int version, const WCHAR* table, const WCHAR* schema, int bs) {
    CString out = Fmt(kRowVersion, UnreportedSettingColumns(version).GetString(),
                      Body(table, bs).GetString());
    if (version >= 70300)
        out += Fmt(kPropsSchema, Body(schema, bs).GetString());
    return out + kRowVersionColumn;
}

CString MakeTableOwnerQuery(const WCHAR* schema, const WCHAR* table, int bs) {
    return Fmt(kTableOwner, Body(schema, bs).GetString(), Body(table, bs).GetString());
}

namespace {

// The statement that reads a table's key columns, from the first row of its properties: its
// primary key, else its oid; empty when it has neither.
CString KeyListQuery(PgSession* session, const PgDataset* props, const WCHAR* table,
                     const WCHAR* schema) {
    if (CString(pg_dataset_value_by_name(props, 0, u"RELHASPKEY")) == u"t")
        return MakePrimaryKeyQuery(pg_server_version(session), table, schema,
                                   SqlBackslashIsEscape(session));
    if (CString(pg_dataset_value_by_name(props, 0, u"RELHASOIDS")) == u"t")
        return CString(kOidKey);
    return CString();
}

// Records read ahead, each for one statement on one session.
struct ReadAheadRecord {
    const PgSession* session;
    CString sql;
    PgDataset* record;
};
std::mutex g_readAheadMutex;
std::vector<ReadAheadRecord> g_readAhead;

PgDataset* TakeReadAhead(const PgSession* session, const WCHAR* sql) {
    std::lock_guard<std::mutex> lock(g_readAheadMutex);
    for (auto it = g_readAhead.begin(); it != g_readAhead.end(); ++it) {
        if (it->session == session && it->sql == sql) {
            PgDataset* record = it->record;
            g_readAhead.erase(it);
            return record;
        }
    }
    return nullptr;
}

// Set while a CatalogReadAheadOnly lives on the thread; the statements it could not answer.
thread_local int t_readAheadOnly = 0;
thread_local int t_readAheadMisses = 0;

PgDataset* Read(PgSession* session, const WCHAR* sql, WCHAR* message, const CancelState* cancel) {
    if (PgDataset* ahead = TakeReadAhead(session, sql)) {
        WriteMessageText(message, Fmt(u"%d件選択されました。", pg_dataset_rows(ahead)));
        return ahead;
    }
    if (t_readAheadOnly) {
        ++t_readAheadMisses;
        return nullptr;
    }
    PgDataset* ds = nullptr;
    pg_create_dataset_ex(session, sql, message, cancel, nullptr, &ds);
    return ds;
}

// The record read, kept; nullptr when the read failed.
const PgDataset* KeepReadAhead(PgSession* session, const CString& sql, const CancelState* cancel) {
    if (cancel && cancel->load())
        return nullptr;
    WCHAR message[PG_MESSAGE_CAPACITY] = {};
    PgDataset* ds = nullptr;
    if (pg_create_dataset_ex(session, sql, message, cancel, nullptr, &ds) != RC_OK || !ds) {
        // The list's own read meets the failure and shows it; a statement that failed leaves
        // the transaction as it found it, so that what that read meets is its own.
        if (pg_transaction_failed(session) && !pg_connection_lost(session))
            pg_rollback(session, nullptr);
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(g_readAheadMutex);
    g_readAhead.push_back({session, sql, ds});
    return ds;
}

// The row of the object list that a table text names, as the dialog selects it: the first of
// that name, in that schema when the text names one; -1 when none.
int FindObject(const PgDataset* objects, const WCHAR* tableText) {
    CString schema, table;
    SplitQualifiedName(tableText, &schema, &table);
    for (int row = 0; row < pg_dataset_rows(objects); ++row) {
        if (table == pg_dataset_value_by_name(objects, row, u"OBJECT_NAME") &&
            (schema.IsEmpty() || schema == pg_dataset_value_by_name(objects, row, u"NSPNAME")))
            return row;
    }
    return -1;
}

} // namespace

void ReadCatalogAhead(PgSession* session, int editOtherOwner, const WCHAR* filePath,
                      const CancelState* cancel) {
    const int version = pg_server_version(session);
    const int bs = SqlBackslashIsEscape(session);
    const CString user(pg_session_user(session));
    KeepReadAhead(session, MakeOwnerListQuery(), cancel);
    const PgDataset* objects =
        KeepReadAhead(session, MakeObjectListQuery(version, user, editOtherOwner, bs), cancel);
    CString owner, tableText;
    if (!filePath || !SearchConditionFile::PeekTable(filePath, &owner, &tableText))
        return;
    if (!owner.IsEmpty() && owner != user)
        objects =
            KeepReadAhead(session, MakeObjectListQuery(version, owner, editOtherOwner, bs), cancel);
    // Read outside the lock: the records are taken only once this has returned.
    int row = objects ? FindObject(objects, tableText) : -1;
    if (row < 0)
        return;
    const CString table = pg_dataset_value_by_name(objects, row, u"OBJECT_NAME");
    const CString schema = pg_dataset_value_by_name(objects, row, u"NSPNAME");
    KeepReadAhead(session,
                  MakeColumnListQuery(version, pg_column_comments(session), table, schema, bs),
                  cancel);
    // What the file's query reads before its SELECT: the key columns and the row version.
    const PgDataset* props =
        KeepReadAhead(session, MakeTablePropertyQuery(version, table, schema, bs), cancel);
    if (props && pg_dataset_rows(props) > 0) {
        const CString keys = KeyListQuery(session, props, table, schema);
        if (!keys.IsEmpty())
            KeepReadAhead(session, keys, cancel);
    }
    KeepReadAhead(session, MakeRowVersionQuery(version, table, schema, bs), cancel);
}

CatalogReadAheadOnly::CatalogReadAheadOnly() : m_outerMisses(t_readAheadMisses) {
    ++t_readAheadOnly;
    t_readAheadMisses = 0;
}

CatalogReadAheadOnly::~CatalogReadAheadOnly() {
    --t_readAheadOnly;
    t_readAheadMisses += m_outerMisses;
}

bool CatalogReadAheadOnly::Missed() const {
    return t_readAheadMisses != 0;
}

void DropCatalogReadAhead() {
    std::vector<ReadAheadRecord> dropped;
    {
        std::lock_guard<std::mutex> lock(g_readAheadMutex);
        dropped.swap(g_readAhead);
    }
    for (ReadAheadRecord& r : dropped)
        pg_free_dataset(r.record);
}

PgDataset* CreateOwnerList(PgSession* session, WCHAR* message, const CancelState* cancel) {
    return Read(session, MakeOwnerListQuery(), message, cancel);
}

int CreateObjectList(PgSession* session, const WCHAR* owner, int editOtherOwner, WCHAR* message,
                     PgDataset** record, const CancelState* cancel) {
    CString sql = MakeObjectListQuery(pg_server_version(session), owner, editOtherOwner,
                                      SqlBackslashIsEscape(session));
    *record = Read(session, sql, message, cancel);
    return *record ? 0 : 1;
}

PgDataset* CreateColumnList(PgSession* session, const WCHAR* table, const WCHAR* schema,
                            WCHAR* message, const CancelState* cancel) {
    CString sql = MakeColumnListQuery(pg_server_version(session), pg_column_comments(session),
                                      table, schema, SqlBackslashIsEscape(session));
    return Read(session, sql, message, cancel);
}

PgDataset* CreateKeyColumnList(PgSession* session, const WCHAR* table, const WCHAR* schema,
                               WCHAR* message, const CancelState* cancel) {
    CString sql = MakeTablePropertyQuery(pg_server_version(session), table, schema,
                                         SqlBackslashIsEscape(session));
    PgDataset* props = Read(session, sql, message, cancel);
    if (!props)
        return nullptr;
    if (pg_dataset_rows(props) == 0) {
        pg_free_dataset(props);
        WriteMessageText(message, Fmt(kNoProperties, table ? table : u"", schema ? schema : u""));
        return nullptr;
    }
    const CString keys = KeyListQuery(session, props, table, schema);
    pg_free_dataset(props);
    if (keys.IsEmpty()) {
        WriteMessageText(message, kNoKey);
        return nullptr;
    }
    return Read(session, keys, message, cancel);
}

namespace {

// The unreported settings in the columns of ds's first row from `first` on; none when the
// statement did not read them.
void TakeSettings(const PgDataset* ds, int first, SettingValues* settings) {
    if (!settings || pg_dataset_rows(ds) != 1 || pg_dataset_cols(ds) < first + kUnreportedCount)
        return;
    for (int i = 0; i < kUnreportedCount; ++i) {
        settings->emplace_back(CString(kUnreportedValueSettings[i]),
                               CString(pg_dataset_value(ds, 0, first + i)));
    }
}

} // namespace

int ReadRowVersion(PgSession* session, const WCHAR* table, const WCHAR* schema, WCHAR* message,
                   const CancelState* cancel, SettingValues* settings) {
    CString sql = MakeRowVersionQuery(pg_server_version(session), table, schema,
                                      SqlBackslashIsEscape(session));
    PgDataset* ds = Read(session, sql, message, cancel);
    if (!ds)
        return -1;
    int has = pg_dataset_rows(ds) == 1 && CString(pg_dataset_value(ds, 0, 0)) != u"0" ? 1 : 0;
    TakeSettings(ds, 1, settings);
    pg_free_dataset(ds);
    return has;
}

int ReadUnreportedSettings(PgSession* session, SettingValues* settings, WCHAR* message,
                           const CancelState* cancel) {
    CString columns = UnreportedSettingColumns(pg_server_version(session));
    if (columns.IsEmpty())
        return 0;
    PgDataset* ds = Read(session, CString(u"select 1") + columns, message, cancel);
    if (!ds)
        return 1;
    TakeSettings(ds, 1, settings);
    pg_free_dataset(ds);
    return 0;
}

CString LookupTableOwner(PgSession* session, const WCHAR* qualifiedTable, WCHAR* message,
                         const CancelState* cancel) {
    CString schema, table;
    SplitQualifiedName(qualifiedTable, &schema, &table);
    if (schema.IsEmpty())
        schema = u"public";
    CString sql = MakeTableOwnerQuery(schema, table, SqlBackslashIsEscape(session));
    PgDataset* ds = Read(session, sql, message, cancel);
    CString owner;
    if (ds && pg_dataset_rows(ds) == 1)
        owner = pg_dataset_value_by_name(ds, 0, u"TABLEOWNER");
    pg_free_dataset(ds);
    return owner;
}
