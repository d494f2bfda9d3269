// SearchConditionFile: the search-condition file (".qvn"), one table choice of the
// table-selection dialog: owner, table, chosen columns and WHERE text in marked sections.
//
// Files are read in whatever Japanese encoding they use (files of the Windows program are
// Shift_JIS). They are written as CP932 without a signature when every character has a CP932
// form, so that any installation reads them, and as UTF-8 with a signature otherwise, so that
// no character of a name or a condition is lost. Lines end in CR LF.
//
// Reading works on the dialog through SearchConditionTarget, so loading a file is the same as
// making the choice by hand: the table must be one the catalog lists for the owner, and every
// column one the table has; nothing of the file but the WHERE text and the alias reaches a
// statement, and the SELECT is sent as a single statement.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/base/CString.h"
#include "platform/base/wintypes.h"

class CEditData;
class CWnd;

// What a file holds, as written.
struct SearchConditionData {
    CString owner;
    CString tableText; // "schema"."name" as statements write it
    std::vector<CString> columns;
    CString where;   // the editor's whole text
    CString alias{}; // written only when not empty
};

// The table-selection dialog's side of a load. Each call works on the dialog's controls.
class SearchConditionTarget {
public:
    virtual ~SearchConditionTarget() = default;
    // The owner box's current text.
    virtual CString GetCurrentOwner() = 0;
    // Refills the owner box selecting owner; FALSE when the list could not be read (shown).
    virtual BOOL FillOwnerList(const CString& owner) = 0;
    // Loads the owner's tables and views; FALSE when they could not be read (shown).
    virtual BOOL LoadObjects(const CString& owner) = 0;
    // Selects the object the table text names (which loads its columns); FALSE when none.
    virtual BOOL SelectObjectByName(const CString& tableText) = 0;
    // The owner the server gives for the table text; empty when it knows none.
    virtual CString LookupTableOwner(const CString& tableText) = 0;
    virtual void SetAlias(const CString& alias) = 0;
    virtual void DeselectAllColumns() = 0;
    // Adds the names in order to the chosen columns, each selected (a name chosen already is
    // only selected), stopping at the first name the all-columns list does not hold. Returns how
    // many leading names were taken.
    virtual size_t AddChosenColumns(const std::vector<CString>& names) = 0;
    // Replaces the WHERE editor's text, redisplays it and puts the data into the controls.
    virtual void SetWhereText(const CString& text) = 0;
};

class SearchConditionFile {
public:
    // The save and open file dialogs over parent: 1 with the path, 0 for Cancel.
    static int RunSaveDialog(CWnd* parent, CString& path);
    static int RunLoadDialog(CWnd* parent, CString& path);

    // Writes the file, replacing an existing one as a whole (a failed write leaves the old file
    // as it was): 1 written, 0 failed (shown over owner). A name that would read back as
    // something else (a line break in it, a column named like a section marker) is refused
    // before anything is written, and so is a condition whose file would be larger than Read
    // takes (kMaxFileBytes).
    static int Write(const WCHAR* path, const SearchConditionData& data, HWND owner);
    // Reads the file into the dialog: 1 loaded, 0 failed (shown over owner); what was loaded
    // into the dialog before a failure stays. A file larger than kMaxFileBytes, or holding a
    // NUL character, is refused before anything is loaded.
    static int Read(const WCHAR* path, SearchConditionTarget& target, HWND owner);

    // The owner (empty when the file names none) and the table text the file names, read as
    // Read reads them but shown nowhere and loaded into nothing: 1, or 0 when the file holds no
    // table that Read could take.
    static int PeekTable(const WCHAR* path, CString* owner, CString* tableText);

    // The largest file Read takes: a condition is a few lines, never megabytes.
    static constexpr long long kMaxFileBytes = 4 * 1024 * 1024;

    // The name that the file cannot hold as it stands, or nullptr when all can be written.
    static const CString* FindUnwritableName(const SearchConditionData& data);

    // A WHERE text as a question shows it before it runs: each run of empty lines becomes one
    // line "〔空行 n 行〕", each run of more than three blanks inside a line "〔空白 n 文字〕",
    // blanks at a line's end go, and a character that draws nothing or turns the direction of
    // the text shows as "〔U+XXXX〕". Nothing of the text can hide in what this gives.
    static CString ShownWhereText(const CString& where);
    // TRUE when the text holds a character that ShownWhereText shows by its code.
    static BOOL HasInvisibleCharacters(const CString& where);
    // TRUE when the WHERE editor colours as a comment a unit of its text (GetAllText) that the
    // server does not read as one (inside a quoted name, a dollar-quoted string, a string past
    // its own line break, or after a quote or a nested comment the editor pairs otherwise): the
    // editor then shows as a comment what the server runs. The editor's reading is its own
    // lexer's, with its tokenizer. backslashEscape: the session's plain strings take backslash
    // escapes (standard_conforming_strings off, SqlBackslashIsEscape).
    static BOOL HasCommentStartTheEditorMisreads(CEditData& editor, int backslashEscape);

    // The file's text, lines ending in CR LF.
    static CString FormatText(const SearchConditionData& data);
    // The file's bytes for that text: CP932 when it has a CP932 form, else UTF-8 with signature.
    static std::string EncodeText(const CString& text);
};
