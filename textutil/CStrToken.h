// CStrToken: character classes, comment and quote rules, brackets, and the sorted keyword table
// with its first-character index, keyword lookup and keyword completion.
#pragma once

#include <string>

#include "platform/base/wintypes.h"

// One entry of the keyword table and of a completion list. The texts are not owned by the
// entry: the token that made it owns them (or, for catalog names, the result they point into).
struct KeywordEntry {
    const WCHAR* lookup;   // the lower-case copy when the token is case-insensitive, else written
    const WCHAR* written;  // the keyword as written in the keyword file
    const WCHAR* lower;    // written with A-Z lowered
    int length;            // units of lookup
    int type;              // 1 or 2 for keywords (catalog names of the SQL flavour use 4)
    const WCHAR* typeName; // "KEYWORD" (1), "KEYWORD2" (2), or a catalog kind
    const WCHAR* value;    // a shared empty text for keywords
    int letterMask;        // bit n: letter a+n in either case; bit 26: '$'; bit 27: any digit
};

// Letter mask of a text, as kept in KeywordEntry::letterMask.
int KeywordLetterMask(const WCHAR* text);

// Computes every entry's letter mask and sorts the entries by lookup text in UTF-16 unit
// order, entries with equal texts by type (ascending); equal entries keep their order.
void SortKeywordTable(KeywordEntry* entries, int count);

// Past tabs, line feeds, carriage returns and spaces; nullptr for nullptr.
const WCHAR* SkipWhiteSpace(const WCHAR* text);

// The opening partner of a closing bracket: "(" for ")", "<" for ">", "[" for "]", "{" for
// "}", 0 otherwise.
WCHAR GetOpenBracket(WCHAR c);

// The list that CStrToken::FillCompletionList fills: rows of text cells, one width word per
// column (bit 15 set = column visible, bits 0-14 = width in pixels). Columns are 0-based here.
class CCompletionListModel {
public:
    virtual ~CCompletionListModel() = default;
    // Empties the list and gives it `columns` columns; rowCapacity is a sizing hint.
    virtual void SetListSize(int columns, int rowCapacity) = 0;
    // Appends an empty row and returns its index, or -1 when it cannot be added.
    virtual int AppendListRow() = 0;
    virtual int GetListRowCount() const = 0;
    // The width word of a column, or nullptr outside the columns.
    virtual WORD* GetListColWidth(int column) = 0;
    virtual void SetListCellText(int row, int column, const WCHAR* text) = 0;
};

class CStrToken {
public:
    // The six character tables, indexed by the units 0-255.
    enum CharTable {
        TABLE_BREAK = 0,
        TABLE_QUOTE = 1,
        TABLE_COMMENT_QUOTE = 2,
        TABLE_BRACKET = 3, // 1 closing, 2 opening
        TABLE_OPERATOR = 4,
        TABLE_WORD_PREFIX = 5,
        TABLE_COUNT = 6
    };
    enum { CHAR_TABLE_SIZE = 256, MAX_LINE_COMMENTS = 4, INDEX_BUCKETS = 129 };
    enum { COMPLETION_PREFIX = 0, COMPLETION_LETTER_MASK = 1 };
    // Error texts written by the keyword-file functions hold at most this many units, the
    // terminator included (the size of every message buffer in this program).
    enum { MESSAGE_CAPACITY = 2000 };

    CStrToken();
    virtual ~CStrToken();
    CStrToken(const CStrToken&) = delete;
    CStrToken& operator=(const CStrToken&) = delete;

    // Character classes.
    void InitCharTables(); // clears the tables; NUL, tab, LF, CR and space are breaks
    void SetBreakChars(const WCHAR* text);
    void SetOperatorChars(const WCHAR* text);
    void SetQuoteChars(const WCHAR* text);
    void SetCommentChars(const WCHAR* text);
    void SetBracketChars(const WCHAR* closingBrackets);
    void AddLineComment(const WCHAR* text); // ignored when empty or when four are set
    void SetOpenComment(const WCHAR* text); // empty or nullptr clears
    void SetCloseComment(const WCHAR* text);

    int IsBreakChar(char32_t codePoint) const;
    // Entry of a character table for a unit; 0 from 256 up and outside the tables.
    WORD GetCharClass(int table, WCHAR unit) const {
        return (table >= 0 && table < TABLE_COUNT && unit < CHAR_TABLE_SIZE)
                   ? m_charTable[table][unit]
                   : WORD(0);
    }
    int IsLineCommentStart(const WCHAR* text) const;
    int GetWordLen(const WCHAR* text) const;

    // Comment texts and brackets as set (empty texts when unset).
    const WCHAR* GetOpenComment() const { return m_openComment ? m_openComment : u""; }
    int GetOpenCommentLen() const { return m_openCommentLen; }
    const WCHAR* GetCloseComment() const { return m_closeComment ? m_closeComment : u""; }
    int GetCloseCommentLen() const { return m_closeCommentLen; }
    int GetLineCommentCount() const { return m_lineCommentCount; }
    const WCHAR* GetLineComment(int i) const {
        return (i >= 0 && i < m_lineCommentCount) ? m_lineComment[i] : u"";
    }
    int GetLineCommentLen(int i) const {
        return (i >= 0 && i < m_lineCommentCount) ? m_lineCommentLen[i] : 0;
    }
    const WCHAR* GetBracketString() const { return m_bracketString ? m_bracketString : u""; }
    int IsCaseInsensitive() const { return m_caseInsensitive; }
    int GetCompletionMode() const { return m_completionMode; }
    void SetCompletionMode(int mode) { m_completionMode = mode; }

    // Virtual operations, in slot order after the destructor.
    virtual int IsQuoteChar(const WCHAR* text) const;
    virtual int IsQuoteEnd(const WCHAR* text, WCHAR quote, int* length) const;
    // The next (mode 0) or previous (other modes) completion of prefix after the match
    // numbered n (-1: none shown yet). Writes the keyword into out (capacity in bytes) and
    // returns its match number, or -1.
    virtual int FindCompletionKeyword(const WCHAR* prefix, int n, WCHAR* out, int capacity,
                                      int mode);
    virtual const WCHAR* SkipComments(const WCHAR* text) const;
    // Fills model with the completions of word; 1 when it has rows, else 0.
    virtual int FillCompletionList(int flag, CCompletionListModel* model, const WCHAR* word);
    virtual int GetQuotedLength(const WCHAR* text, int stopAtLineFeed) const;
    virtual int GetCompletionFlag(int flag) const;
    // The units of the quoted run at line[at] (a quote character) up to the line's end at the
    // latest, read with the text before it, where a prefix may change how the run reads. This
    // tokenizer knows no prefixes: GetQuotedLength(line + at, 1).
    virtual int GetStringLength(const WCHAR* line, int at) const;

    // Keywords. The error text (may be nullptr) receives at most MESSAGE_CAPACITY units.
    // A file larger than kMaxKeywordFileBytes is refused unread with kTooLargeMessage.
    int LoadKeywordFile(const WCHAR* path, WCHAR* errorText); // 0 done, 1 failed
    // A keyword list is some thousand words: a file of megabytes is no keyword file, and its
    // table would hold the program for seconds and take hundreds of megabytes.
    static constexpr long long kMaxKeywordFileBytes = 4 * 1024 * 1024;
    static const WCHAR kTooLargeMessage[]; // "%s" is the file's path
    // TRUE when the file at path is larger than kMaxKeywordFileBytes.
    static BOOL IsKeywordFileTooLarge(const WCHAR* path);
    void FreeKeywords();
    void BuildKeywordIndex();
    int LookupKeyword(const WCHAR* text, int length);
    int GetKeywordType(const WCHAR* text, int* length, int wordLength);

    int GetKeywordCount() const { return m_keywordCount; }
    const KeywordEntry* GetKeyword(int i) const {
        return (i >= 0 && i < m_keywordCount) ? &m_keywords[i] : nullptr;
    }
    int GetLongestKeyword() const { return m_longest; }
    WCHAR GetSmallestFirstChar() const { return m_smallestFirst; }
    WCHAR GetLargestFirstChar() const { return m_largestFirst; }

protected:
    // Appends the keywords of a keyword file to the table: 0 done (also for an empty path or
    // a file without keywords), 1 failed with the message in errorText.
    int initDefaultKeyword(const WCHAR* path, WCHAR* errorText);

    // The list that completion reads: the keyword table unless a subclass points it elsewhere.
    // Subclasses that share it between threads guard these two fields and m_completionLongest.
    const KeywordEntry* m_completion = nullptr;
    int m_completionCount = 0;
    int m_completionLongest = 0;

private:
    struct Bucket {
        int first; // entry index in the sorted table, -1 = none
        int last;
        int kind; // 0 no break inside its keywords, 1 some, 2 a break at their start
    };

    int alloc_keywords(int more, WCHAR* errorText);
    int set_keyword(KeywordEntry* entry, const WCHAR* text, int length, int type, WCHAR* errorText);
    int AddKeyword(const std::u16string& keyword, int type, WCHAR* errorText);
    int EnsureWorkBuffer(int units, WCHAR* errorText);
    int FindInBucket(const Bucket& bucket, const WCHAR* word, int length) const;
    int MatchMultiWord(const Bucket& bucket, const WCHAR* text, const WCHAR* word,
                       int length) const;
    static void SetText(WCHAR*& field, int& length, const WCHAR* text);

    WCHAR* m_work = nullptr; // a word is lowered here before a lookup
    int m_workCapacity = 0;
    WCHAR m_smallestFirst = 0xFFFF;
    WCHAR m_largestFirst = 0;
    int m_completionMode = COMPLETION_PREFIX;
    Bucket m_index[INDEX_BUCKETS];
    int m_longest = 0;
    KeywordEntry* m_keywords = nullptr;
    int m_keywordCount = 0;
    WORD m_charTable[TABLE_COUNT][CHAR_TABLE_SIZE];
    WCHAR* m_bracketString = nullptr;
    int m_caseInsensitive = 1;
    WCHAR* m_openComment = nullptr;
    int m_openCommentLen = 0;
    WCHAR* m_closeComment = nullptr;
    int m_closeCommentLen = 0;
    WCHAR* m_lineComment[MAX_LINE_COMMENTS] = {};
    int m_lineCommentLen[MAX_LINE_COMMENTS] = {};
    int m_lineCommentCount = 0;
};

// The process-wide default tokenizer: no keywords, only the default break characters.
extern CStrToken g_defaultStrToken;
