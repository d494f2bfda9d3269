// CEditablePgGridData: attaching a result, the cells over the records, explicit empty strings.
#include "tableedit/CEditablePgGridData.h"

#include <algorithm>
#include <climits>

#include "platform/base/wstr.h"
#include "tableedit/pg_type_name.h"
#include "textutil/CUndoGroup.h"

// The extern declaration in the header gives this const array external linkage. There must be one
// definition, since SetCellText recognises it by address.
const WCHAR g_blankStrMarker[] = u"\b_blank_str";

namespace {
// clang-format off
const unsigned kTypeInt8   = 20;
// Object ids of PostgreSQL's built-in types, compared with the type the record reports for a
// column.
const unsigned kTypeInt2   = 21;
const unsigned kTypeInt4   = 23;
const unsigned kTypeFloat4 = 700;
const unsigned kTypeFloat8 = 701;
const unsigned kTypeBpchar  = 1042;
const unsigned kTypeVarchar = 1043;
const unsigned kTypeNumeric = 1700;
const unsigned kTypeXid     = 28;
// clang-format on
const WCHAR kIntermediate[] = u"\b";
const WCHAR kNullKey[] =
    u"この行はキーの値がNULLのため、サーバー上の行を特定できません。編集も削除もできません。";
const WCHAR kDeletedRow[] = u"削除する行のセルは編集できません。";
const WCHAR kCommitInDoubt[] =
    u"前回のコミットの結果が分からないため、編集できません。"
    u"「接続先を変更...」で再接続すると、保存されたかどうかをサーバーに確かめます。";
const int kTypmodHeader = 4; // the server adds it to the declared length of every modifier

// Characters (code points) in a UTF-16 text: a surrogate pair counts once.
int CountChars(const WCHAR* text, int len) {
    // Starts from the unit count and takes one off for each pair: an "a" followed by one pair has
    // 3 units and gives 2. A lone surrogate counts as one character, and the loop bound keeps the
    // look-ahead inside len.
    int chars = len;
    for (int i = 0; i + 1 < len; i++)
        if (IsHighSurrogate(text[i]) && IsLowSurrogate(text[i + 1])) {
            chars--;
            i++;
        }
    return chars;
}
} // namespace

CEditablePgGridData::CEditablePgGridData() {
    // One extra byte for each cell, the flag that SetCellTextKeepingEmpty writes and
    // IsExplicitEmpty reads.
    m_extraSize = 1;
    m_keyCount = 1;
}

CEditablePgGridData::~CEditablePgGridData() = default;

// Starts over for a new result: lock and commit states of the previous rows are cleared before the
// new record is attached. Null data detaches, leaving an empty grid that takes no inserts or
// deletes.
int CEditablePgGridData::SetPgResult(PgSession* session, PgDataset* data, PgDataset* keys,
                                     const WCHAR* owner, const WCHAR* table,
                                     const WCHAR* lockStatement, int lockFlag) {
    m_session = session;
    m_sessionSerial = session ? session->serial : 0;
    m_lockStatement = lockStatement;
    m_lockFlag = lockFlag;
    m_locksLost = 0;
    m_commitUnknown = 0;
    m_commitId.Empty();
    m_owner = owner;
    m_table = table;
    m_keyCasts.clear();
    // Drops the old editable data before m_data and m_keys are replaced.
    FreeData();
    if (data) {
        m_canInsertRows = 1;
        m_canDeleteRows = 1;
        m_data = data;
        m_keys = keys;
        // The key record has one row for each key column. The count has to be known before
        // ReadsRowVersion looks past the keys.
        m_keyCount = pg_dataset_rows(keys);
        m_versionCount = ReadsRowVersion(data, m_keyCount) ? 1 : 0;
        // The base class gets the full width, hidden columns included: 3 shown columns, 1 key and
        // the version make 5, while GetColCount answers 3.
        return InitData(pg_dataset_rows(data), pg_dataset_cols(data));
    }
    m_canInsertRows = 0;
    m_canDeleteRows = 0;
    m_data = nullptr;
    m_keys = nullptr;
    m_keyCount = 1;
    m_versionCount = 0;
    return InitData(0, 0);
}

// The SELECT appends the rows' version after the key columns as "xmin" of type xid. A table
// cannot have a column of its own by that name, and a key column comes from a primary key or
// is "oid", so such a last column is always the version.
bool CEditablePgGridData::ReadsRowVersion(const PgDataset* data, int keyCount) {
    // A last column that falls within the first keyCount columns cannot be a version after the
    // keys; an empty record gives -1 and fails the same test.
    const int last = pg_dataset_cols(data) - 1;
    return last >= keyCount && pg_dataset_col_type(data, last) == kTypeXid &&
           CString(pg_dataset_col_name(data, last)) == u"xmin";
}

const WCHAR* CEditablePgGridData::GetRowVersion(int row) {
    if (!m_data || !m_versionCount)
        return nullptr;
    // An inserted row has no record row, so GetDataRow is negative and the answer is null.
    int dataRow = GetDataRow(row);
    return dataRow < 0 ? nullptr : pg_dataset_value(m_data, dataRow, pg_dataset_cols(m_data) - 1);
}

int CEditablePgGridData::GetColCount() {
    if (!m_data)
        return 0;
    // Key columns and version sit at the end of the record, so leaving them off the count hides
    // them while shown column numbers stay equal to record column numbers.
    int n = pg_dataset_cols(m_data) - m_keyCount - m_versionCount;
    return n > 0 ? n : 0;
}

int CEditablePgGridData::GetKeyColumnCount() {
    return m_keyCount;
}

const WCHAR* CEditablePgGridData::GetColName(int col) {
    return m_data ? pg_dataset_col_name(m_data, col) : u"";
}

CString CEditablePgGridData::GetColTypeName(int col) {
    return m_data ? PgTypeName(pg_dataset_col_type(m_data, col), pg_dataset_col_mod(m_data, col))
                  : CString();
}

int CEditablePgGridData::GetColDataSize(int col) {
    return m_data ? pg_dataset_col_size(m_data, col) : 0;
}

int CEditablePgGridData::GetColDecimals(int col) {
    if (!m_data || pg_dataset_col_type(m_data, col) != kTypeNumeric)
        return 0;
    // A negative scale rounds to tens or more: its values have no decimals.
    int mod = pg_dataset_col_mod(m_data, col);
    // numeric(10,2) gives 2. A plain numeric has the modifier -1, which carries no scale, and
    // gives 0.
    return mod >= kTypmodHeader ? std::max(0, PgNumericScale(mod)) : 0;
}

// Numeric types give 0 and everything else, dates and booleans included, gives 2.
int CEditablePgGridData::IsTextCell(int, int col) {
    switch (pg_dataset_col_type(m_data, col)) {
    case kTypeInt8:
    case kTypeInt2:
    case kTypeInt4:
    case kTypeFloat4:
    case kTypeFloat8:
    case kTypeNumeric:
        return 0;
    default:
        return 2;
    }
}

// The value as fetched, whatever has been edited since; an inserted row has none and gives an
// empty text.
const WCHAR* CEditablePgGridData::GetOrgText(int row, int col) {
    if (!m_data)
        return u"";
    int dataRow = GetDataRow(row);
    return dataRow < 0 ? u"" : pg_dataset_value(m_data, dataRow, col);
}

// NULL and empty are told from the record's offsets: no fetched text is read.
int CEditablePgGridData::IsOrgTextEmpty(int row, int col) {
    int dataRow = m_data ? GetDataRow(row) : -1;
    return dataRow < 0 || pg_dataset_is_null(m_data, dataRow, col) ||
           pg_dataset_is_empty(m_data, dataRow, col);
}

// An inserted row or edited cell is judged by its flag byte. An untouched cell is judged by the
// record, because SetPgResult sets no flags for fetched empty strings.
int CEditablePgGridData::IsExplicitEmpty(int row, int col) {
    if (!m_data)
        return 0;
    if (IsRowInserted(row) || IsCellModified(row, col)) {
        const BYTE* extra = GetCellExtraData(row, col);
        return extra && *extra == 1;
    }
    int dataRow = GetDataRow(row);
    return dataRow < 0 ? 0 : pg_dataset_is_empty(m_data, dataRow, col);
}

int CEditablePgGridData::IsNull(int row, int col) {
    if (!m_data)
        return 0;
    // In an edited cell an empty text without the flag means NULL, so the text and the flag have
    // to be read together.
    if (IsRowInserted(row) || IsCellModified(row, col))
        return *GetCellText(row, col) == 0 && !IsExplicitEmpty(row, col);
    int dataRow = GetDataRow(row);
    return dataRow < 0 ? 0 : pg_dataset_is_null(m_data, dataRow, col);
}

int CEditablePgGridData::ColumnCharLimit(int col) {
    if (!m_data || col < 0 || col >= GetDataColCount())
        return -1;
    unsigned type = pg_dataset_col_type(m_data, col);
    if (type != kTypeBpchar && type != kTypeVarchar)
        return -1;
    int mod = pg_dataset_col_mod(m_data, col);
    // varchar(60) has the modifier 64 and gives 60; a varchar without a length has -1 and gives
    // -1.
    return mod > kTypmodHeader ? mod - kTypmodHeader : -1;
}

int CEditablePgGridData::GetMaxTextLen(int, int col) {
    int chars = ColumnCharLimit(col);
    // varchar(60) allows 120 units, enough for 60 surrogate pairs. The INT_MAX / 2 test keeps the
    // doubling from overflowing.
    return chars < 0 || chars > INT_MAX / 2 ? INT_MAX : chars * 2;
}

bool CEditablePgGridData::TextFitsColumn(int col, const WCHAR* text, int len) {
    int limit = ColumnCharLimit(col);
    // A text has at most as many characters as units, so a length within the limit passes without
    // counting. Only a longer one is counted: three surrogate pairs are 6 units but fit a limit of
    // 3.
    if (limit < 0 || len <= limit)
        return true;
    int chars = CountChars(text, len);
    if (chars <= limit)
        return true;
    m_errorText.Format(u"カラム\"%s\"に入力できるのは%d文字までです。(入力された値は%d文字)",
                       GetColName(col), limit, chars);
    return false;
}

CString CEditablePgGridData::GetErrorMessage() {
    return m_errorText;
}

int CEditablePgGridData::HasNullKey(int row) {
    const int dataRow = m_data ? GetDataRow(row) : -1;
    if (dataRow < 0)
        return 0;
    // Runs from the first hidden column to the record's end, so it covers the keys and the
    // version. Inserted rows have left above with 0, as they have nothing to be found by.
    for (int col = GetColCount(); col < pg_dataset_cols(m_data); ++col)
        if (pg_dataset_is_null(m_data, dataRow, col))
            return 1;
    return 0;
}

int CEditablePgGridData::DeleteRows(int firstRow, int lastRow) {
    // Cleared first, so that a message found after the call does not come from an earlier refusal.
    m_errorText.Empty();
    if (m_commitUnknown) {
        m_errorText = kCommitInDoubt;
        return 1;
    }
    return CEditableGridData::DeleteRows(firstRow, lastRow);
}

// The commit test comes first because it blocks the whole grid, while the key test concerns this
// row alone. Both answer 1 and leave the mark unchanged.
int CEditablePgGridData::ToggleRowDelete(int row) {
    if (m_commitUnknown) {
        m_errorText = kCommitInDoubt;
        return 1;
    }
    if (HasNullKey(row)) {
        m_errorText = kNullKey;
        return 1;
    }
    return CEditableGridData::ToggleRowDelete(row);
}

// The same two conditions as ToggleRowDelete, asked without setting a message; keep the two in
// step.
int CEditablePgGridData::CanDeleteRow(int row) {
    return m_commitUnknown || HasNullKey(row) ? 0 : CEditableGridData::CanDeleteRow(row);
}

// Adds just the commit test. Rows with a NULL key or marked for deletion are refused in
// SetCellText, which also records the reason.
int CEditablePgGridData::IsCellEditable(int row, int col) {
    return m_commitUnknown ? 0 : CEditableGridData::IsCellEditable(row, col);
}

int CEditablePgGridData::InsertRows(int row, int count) {
    if (m_commitUnknown) {
        m_errorText = kCommitInDoubt;
        return 1;
    }
    return CEditableGridData::InsertRows(row, count);
}

int CEditablePgGridData::CanInsertRows() {
    return m_commitUnknown ? 0 : CEditableGridData::CanInsertRows();
}

int CEditablePgGridData::CanUndo() {
    return m_commitUnknown ? 0 : CEditableGridData::CanUndo();
}

int CEditablePgGridData::CanRedo() {
    return m_commitUnknown ? 0 : CEditableGridData::CanRedo();
}

// Refuses with 1 like InsertRows, but leaves m_errorText as it is; the same holds for Redo.
int CEditablePgGridData::Undo() {
    return m_commitUnknown ? 1 : CEditableGridData::Undo();
}

int CEditablePgGridData::Redo() {
    return m_commitUnknown ? 1 : CEditableGridData::Redo();
}

// Each refusal happens before the cell is touched and leaves its reason in m_errorText.
int CEditablePgGridData::SetCellText(int row, int col, const WCHAR* text, int len) {
    m_errorText.Empty();
    if (m_commitUnknown) {
        m_errorText = kCommitInDoubt;
        return 1;
    }
    if (HasNullKey(row)) {
        m_errorText = kNullKey;
        return 1;
    }
    if (IsRowDeleted(row)) {
        m_errorText = kDeletedRow;
        return 1;
    }
    // Compared by address and before text is read, so a typed text with the same characters stays
    // ordinary text. This path passes the flag 1, the one below 0.
    if (text == g_blankStrMarker)
        return SetCellTextKeepingEmpty(row, col, u"", 0, 1);
    // Null and an empty text both end as an empty text with the flag 0, which IsNull reports as
    // NULL.
    if (!text)
        text = u"";
    // A negative length means that the text is null-terminated.
    if (len < 0)
        len = int(wcslen(text));
    if (!TextFitsColumn(col, text, len))
        return 1;
    return SetCellTextKeepingEmpty(row, col, text, len, 0);
}

// Sets the text; when the explicit-empty flag must change, first an intermediate text (so the
// cell counts as edited even when its text stays the same) and the flag, all in one undo group.
// A refused last set puts the text and the flag back, so the intermediate text never stays.
int CEditablePgGridData::SetCellTextKeepingEmpty(int row, int col, const WCHAR* text, int len,
                                                 BYTE explicitEmpty) {
    if (row < 0 || row >= GetRowCount() || col < 0 || col >= GetDataColCount())
        return 1;
    CUndoGroup group;
    // Taken through IsExplicitEmpty, not from the raw byte, so an untouched cell fetched as an
    // empty string counts as 1. Setting it to NULL is then seen as a change although both texts
    // are empty.
    const BYTE flagBefore = IsExplicitEmpty(row, col) ? 1 : 0;
    const bool flagChanges = flagBefore != (explicitEmpty ? 1 : 0);
    CString textBefore;
    if (flagChanges) {
        // A copy is needed: the cell's text is about to be replaced, and the old one must still be
        // there if the last set is refused.
        textBefore = GetCellText(row, col);
        // A group is opened just when the flag changes, since otherwise a single set does all the
        // work.
        group.Begin(GetUndoHistory(), 0);
        SetCellTextUndo(row, col, kIntermediate, 1);
        SetCellExtraData(row, col, &explicitEmpty);
    }
    int result = SetCellTextUndo(row, col, text, len);
    if (result != 0) {
        if (flagChanges) {
            // The text goes back before the flag, the same order as on the way in.
            SetCellTextUndo(row, col, textBefore.GetString(), textBefore.GetLength());
            SetCellExtraData(row, col, &flagBefore);
        }
        // A more exact reason already recorded is kept; the out-of-memory text fills in when there
        // is none.
        if (m_errorText.IsEmpty())
            m_errorText = u"メモリが確保できません";
    }
    return result;
}
