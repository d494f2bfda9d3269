// CStrToken: character tables, comments, quotes, the keyword table, lookup and completion.
#include "textutil/CStrToken.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "platform/base/textconv.h"
#include "platform/base/wformat.h"
#include "platform/base/wstr.h"
#include "textutil/CTextFile.h"
#include "textutil/CharWidth.h"

// Classifies characters through small flag tables, cuts text into words, and looks those words up
// in a keyword table loaded from a file. Loading reads the lines, adds their entries, sorts the
// table and then records in an index which run of entries belongs to a first unit; lookups pick
// the run and search it, while completion searches the sorted table directly. The case flag and
// the break characters must be set before a load, because the entries' lookup text and the index
// are derived from them there. A case-insensitive lookup folds the word into a work buffer owned
// by the object, so even a lookup changes shared state.
CStrToken g_defaultStrToken;

namespace {

const WCHAR kEmptyValue[] = u"";
const WCHAR kTypeName1[] = u"KEYWORD";
const WCHAR kTypeName2[] = u"KEYWORD2";

void PutMessage(WCHAR* errorText, const WCHAR* fmt, const WCHAR* arg = nullptr) {
    // A caller that passes errorText must give it room for MESSAGE_CAPACITY units; null means that
    // no message is wanted.
    if (errorText)
        swprintf_s(errorText, CStrToken::MESSAGE_CAPACITY, fmt, arg);
}

// Case folding of a first character for the index: A-Z and full-width A-Z.
WCHAR FoldFirst(WCHAR c) {
    // The table's lookup text is lowered when matching ignores case, so the bucket must be chosen
    // by the lowered unit: 'S' (0x53) becomes 's' (0x73). A full-width letter stays in the shared
    // bucket either way.
    if ((c >= u'A' && c <= u'Z') || (c >= 0xFF21 && c <= 0xFF3A))
        return WCHAR(c + 0x20);
    return c;
}

int BucketOf(WCHAR c) {
    // Units from 128 up share the last bucket. This mapping never decreases as the unit grows, so
    // in a table sorted by unit the entries of one bucket form one unbroken run, which is what
    // lets a bucket be stored as a first and a last position.
    return c < 128 ? int(c) : 128;
}

// Compares a lookup text of `length` units with `word` of `wordLength` units in unit order.
int CompareUnits(const WCHAR* a, int aLength, const WCHAR* b, int bLength) {
    int n = std::min(aLength, bLength);
    for (int i = 0; i < n; ++i) {
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    }
    // When one text is the beginning of the other, the shorter sorts first: "do" comes before
    // "double". Keywords with a common beginning therefore stand together, which both completion
    // and the multi-word match depend on.
    return aLength == bLength ? 0 : (aLength < bLength ? -1 : 1);
}

bool StartsWith(const KeywordEntry& e, const WCHAR* word, int length) {
    // Passing the same length for both sides compares only the head of the keyword. The length
    // test comes first so that the comparison stays inside the entry's text.
    return e.length >= length && CompareUnits(e.lookup, length, word, length) == 0;
}

bool EntryLess(const KeywordEntry& a, const KeywordEntry& b) {
    int c = CompareUnits(a.lookup, a.length, b.lookup, b.length);
    // For equal texts type 1 sorts before type 2. An exact search stops at the first of them,
    // while MatchMultiWord keeps the last one that fits.
    return c != 0 ? c < 0 : a.type < b.type;
}

// The first entry in [first, last] whose lookup text is not below word, or last + 1.
int LowerBound(const KeywordEntry* entries, int first, int last, const WCHAR* word, int length) {
    // The search range is [lo, hi): entries before lo are below word, entries from hi on are not.
    // With "do", "for", "if" and the word "for", mid 1 sets hi to 1, mid 0 sets lo to 1, and 1 is
    // returned. The result can be last + 1, so a caller must check it before reading the entry.
    int lo = first, hi = last + 1;
    while (lo < hi) {
        int mid = lo + (hi - lo) / 2;
        if (CompareUnits(entries[mid].lookup, entries[mid].length, word, length) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

void TrimTrailing(std::u16string& s) {
    // Tabs are not removed, so a tab at the end of a line stays part of its text.
    while (!s.empty() && (s.back() == u'\n' || s.back() == u'\r' || s.back() == u' '))
        s.pop_back();
}

// One keyword-file line as the reader counts it: trailing line ends and spaces removed,
// empty lines and lines beginning with "//" left out.
bool IsKeywordLine(const std::u16string& line) {
    // The test looks at the very start of the line: a lone "/" is a keyword, and so is a line with
    // a blank in front of "//".
    return !line.empty() && line.compare(0, 2, u"//") != 0;
}

// Cuts a keyword-file line at its first comma and answers the type written after it (1 unless
// the number there is 2); the keyword left loses its trailing blanks, its leading ones stay.
int CutKeywordType(std::u16string& line) {
    int type = 1;
    size_t comma = line.find(u',');
    if (comma != std::u16string::npos) {
        // The number is read before the resize cuts it off. "select ,2" gives type 2 and leaves
        // "select " for the trim below; "select,7" gives type 1. A keyword cannot contain a comma
        // itself.
        type = wcstol(line.c_str() + comma + 1, nullptr, 10) == 2 ? 2 : 1;
        line.resize(comma);
    }
    TrimTrailing(line);
    return type;
}

// Reads the lines of a keyword file that name keywords, in any encoding the text-file reader
// detects. false when the file cannot be opened.
bool ReadKeywordLines(const WCHAR* path, std::vector<std::u16string>& lines) {
    CTextFile file;
    if (!file.Open(path, u"r"))
        return false;
    std::u16string line;
    while (file.ReadLine(line)) {
        TrimTrailing(line);
        if (IsKeywordLine(line))
            lines.push_back(line);
    }
    file.Close();
    return true;
}

// Columns 1 and 2 (written text, type name) are shown, 3 to 5 hidden, 6 (value) only with
// flag; a shown column without a width gets 100.
void ShowListColumns(CCompletionListModel* model, int flag) {
    for (int col = 0; col < 6; ++col) {
        WORD* w = model->GetListColWidth(col);
        if (!w)
            continue;
        // The top bit of the word says whether the column is shown and the low 15 bits are its
        // width. Hiding clears just that bit, so the width survives until the column is shown
        // again. A shown column holding 0 ends as 0x8064, which is width 100.
        bool visible = col < 2 || (col == 5 && flag);
        *w = visible ? WORD(*w | 0x8000) : WORD(*w & 0x7FFF);
        if (visible && (*w & 0x7FFF) == 0)
            *w = WORD(0x8000 | 100);
    }
}

} // namespace

int KeywordLetterMask(const WCHAR* text) {
    // One bit stands for a letter, '$' or the group of digits; order and repetition are lost, and
    // other characters set nothing. "ab2" gives bits 0, 1 and 27, or 0x8000003. If a word occurs
    // inside a keyword, its mask is a subset of the keyword's, so the mask can rule keywords out
    // but cannot prove a match.
    int mask = 0;
    for (; text && *text; ++text) {
        WCHAR c = AsciiToLower(*text);
        if (c >= u'a' && c <= u'z')
            mask |= 1 << (c - u'a');
        else if (c == u'$')
            mask |= 1 << 26;
        else if (IsAsciiDigit(c))
            mask |= 1 << 27;
    }
    return mask;
}

void SortKeywordTable(KeywordEntry* entries, int count) {
    if (!entries || count <= 0)
        return;
    for (int i = 0; i < count; ++i)
        entries[i].letterMask = KeywordLetterMask(entries[i].lower);
    // Sorting moves the entries and not their strings, so the text pointers and the masks just
    // computed travel with them. Being stable, it keeps equal entries of the same type in the
    // order they were added.
    std::stable_sort(entries, entries + count, EntryLess);
}

const WCHAR* SkipWhiteSpace(const WCHAR* text) {
    if (!text)
        return nullptr;
    while (*text == u'\t' || *text == u'\n' || *text == u'\r' || *text == u' ')
        ++text;
    return text;
}

WCHAR GetOpenBracket(WCHAR c) {
    switch (c) {
    case u')':
        return u'(';
    case u'>':
        return u'<';
    case u']':
        return u'[';
    case u'}':
        return u'{';
    default:
        return 0;
    }
}

CStrToken::CStrToken() {
    InitCharTables();
    // A first position of -1 marks an empty bucket. Zeros would not do, since position 0 is a real
    // entry.
    for (Bucket& b : m_index)
        b = Bucket{-1, -1, 0};
}

CStrToken::~CStrToken() {
    FreeKeywords();
    free(m_work);
    free(m_bracketString);
    free(m_openComment);
    free(m_closeComment);
    for (WCHAR* c : m_lineComment)
        free(c);
}

// ---- Character classes --------------------------------------------------------------------

void CStrToken::InitCharTables() {
    std::memset(m_charTable, 0, sizeof(m_charTable));
    // NUL counts as a break so that MatchMultiWord accepts a keyword that ends exactly where the
    // text ends.
    for (WCHAR c : {u'\0', u'\t', u'\n', u'\r', u' '})
        m_charTable[TABLE_BREAK][c] = 1;
}

void CStrToken::SetBreakChars(const WCHAR* text) {
    for (; text && *text; ++text) {
        if (*text < CHAR_TABLE_SIZE)
            m_charTable[TABLE_BREAK][*text] = 1;
    }
}

void CStrToken::SetOperatorChars(const WCHAR* text) {
    for (; text && *text; ++text) {
        if (*text < CHAR_TABLE_SIZE)
            m_charTable[TABLE_OPERATOR][*text] = m_charTable[TABLE_BREAK][*text] = 1;
    }
}

void CStrToken::SetQuoteChars(const WCHAR* text) {
    for (; text && *text; ++text) {
        if (*text < CHAR_TABLE_SIZE) {
            m_charTable[TABLE_QUOTE][*text] = 1;
            // A quote character is also a break, so a word in front of it ends there. GetWordLen
            // must therefore test for a quote before it tests for a break.
            m_charTable[TABLE_COMMENT_QUOTE][*text] = m_charTable[TABLE_BREAK][*text] = 1;
        }
    }
}

void CStrToken::SetCommentChars(const WCHAR* text) {
    for (; text && *text; ++text) {
        if (*text < CHAR_TABLE_SIZE)
            m_charTable[TABLE_COMMENT_QUOTE][*text] = m_charTable[TABLE_BREAK][*text] = 1;
    }
}

void CStrToken::SetBracketChars(const WCHAR* closingBrackets) {
    free(m_bracketString);
    m_bracketString = closingBrackets ? _wcsdup(closingBrackets) : nullptr;
    for (const WCHAR* p = closingBrackets; p && *p; ++p) {
        // The bracket table holds 1 for a closing bracket and 2 for its opening partner: ")" marks
        // ')' with 1 and '(' with 2. A character without a partner gets only the 1.
        if (*p < CHAR_TABLE_SIZE)
            m_charTable[TABLE_BRACKET][*p] = 1, m_charTable[TABLE_BREAK][*p] = 1;
        WCHAR open = GetOpenBracket(*p);
        if (open)
            m_charTable[TABLE_BRACKET][open] = 2, m_charTable[TABLE_BREAK][open] = 1;
    }
}

void CStrToken::AddLineComment(const WCHAR* text) {
    // An empty marker must be refused: comparing zero units succeeds on any text, so
    // IsLineCommentStart would then answer 1 everywhere.
    if (!text || !*text || m_lineCommentCount >= MAX_LINE_COMMENTS)
        return;
    WCHAR* copy = _wcsdup(text);
    if (!copy)
        return;
    m_lineComment[m_lineCommentCount] = copy;
    m_lineCommentLen[m_lineCommentCount] = int(wcslen(copy));
    ++m_lineCommentCount;
    // Unlike the setters above, this one does not make the characters breaks, so a comment marker
    // ends a word only if its characters are also registered as breaks elsewhere. The open and
    // close comment markers behave the same way.
    for (; *text; ++text) {
        if (*text < CHAR_TABLE_SIZE)
            m_charTable[TABLE_COMMENT_QUOTE][*text] = 1;
    }
}

void CStrToken::SetText(WCHAR*& field, int& length, const WCHAR* text) {
    // The old text is freed before the new one is copied, so text must not point into field. The
    // length stays 0 unless the copy succeeds, which keeps the callers' loops from touching a null
    // field.
    free(field);
    field = nullptr;
    length = 0;
    if (!text || !*text)
        return;
    field = _wcsdup(text);
    if (field)
        length = int(wcslen(field));
}

void CStrToken::SetOpenComment(const WCHAR* text) {
    SetText(m_openComment, m_openCommentLen, text);
    for (int i = 0; i < m_openCommentLen; ++i) {
        if (m_openComment[i] < CHAR_TABLE_SIZE)
            m_charTable[TABLE_COMMENT_QUOTE][m_openComment[i]] = 1;
    }
}

void CStrToken::SetCloseComment(const WCHAR* text) {
    SetText(m_closeComment, m_closeCommentLen, text);
    for (int i = 0; i < m_closeCommentLen; ++i) {
        if (m_closeComment[i] < CHAR_TABLE_SIZE)
            m_charTable[TABLE_COMMENT_QUOTE][m_closeComment[i]] = 1;
    }
}

int CStrToken::IsBreakChar(char32_t codePoint) const {
    if (codePoint < CHAR_TABLE_SIZE)
        return m_charTable[TABLE_BREAK][codePoint] ? 1 : 0;
    // Code points beyond the table have a fixed set of breaks that the setters cannot change: the
    // ideographic space, comma and full stop, and the full-width comma and full stop.
    return (codePoint >= 0x3000 && codePoint <= 0x3002) || codePoint == 0xFF0C ||
           codePoint == 0xFF0E;
}

int CStrToken::IsLineCommentStart(const WCHAR* text) const {
    if (!text)
        return 0;
    for (int i = 0; i < m_lineCommentCount; ++i) {
        if (wcsncmp(text, m_lineComment[i], size_t(m_lineCommentLen[i])) == 0)
            return 1;
    }
    return 0;
}

int CStrToken::IsQuoteChar(const WCHAR* text) const {
    return (text && text[0] < CHAR_TABLE_SIZE) ? m_charTable[TABLE_QUOTE][text[0]] : 0;
}

int CStrToken::IsQuoteEnd(const WCHAR* text, WCHAR quote, int* length) const {
    if (length)
        *length = 1;
    return (text[0] < CHAR_TABLE_SIZE && text[0] == quote) ? 1 : 0;
}

int CStrToken::GetQuotedLength(const WCHAR* text, int stopAtLineFeed) const {
    // The first unit is taken as the opening quote without a check, so text must not be empty.
    // Both quotes are counted: "ab" in quotes gives 4. Without a closing quote the length runs up
    // to the NUL, or up to but not including a line feed when stopAtLineFeed is set.
    WCHAR quote = text[0];
    int i = 1;
    while (text[i]) {
        if (stopAtLineFeed && text[i] == u'\n')
            return i;
        int len = 1;
        if (IsQuoteEnd(text + i, quote, &len))
            return i + len;
        i += CodePointUnits(text + i);
    }
    return i;
}

int CStrToken::GetStringLength(const WCHAR* line, int at) const {
    return GetQuotedLength(line + at, 1);
}

const WCHAR* CStrToken::SkipComments(const WCHAR* text) const {
    return text;
}

int CStrToken::GetWordLen(const WCHAR* text) const {
    if (!text || !*text)
        return 0;
    if (IsQuoteChar(text))
        return GetQuotedLength(text, 1);
    // A break character is a word by itself, one code point long. The result is thus 0 only for
    // null or at the end of the text, and a caller that advances by it keeps moving.
    if (IsBreakChar(GetCodePoint(text)))
        return CodePointUnits(text);
    int i = 0;
    while (text[i] && !IsBreakChar(GetCodePoint(text + i)))
        i += CodePointUnits(text + i);
    return i;
}

int CStrToken::GetCompletionFlag(int) const {
    return 0;
}

// ---- Keyword table --------------------------------------------------------------------------

void CStrToken::FreeKeywords() {
    for (int i = 0; i < m_keywordCount; ++i) {
        // An entry owns these two strings. Its lookup text is one of the two, and its type name
        // and value are constants, so none of those may be freed here.
        free(const_cast<WCHAR*>(m_keywords[i].written));
        free(const_cast<WCHAR*>(m_keywords[i].lower));
    }
    free(m_keywords);
    m_keywords = nullptr;
    m_keywordCount = 0;
    m_longest = 0;
    // The completion table is the keyword array under a second name: it is not freed separately,
    // but it must be cleared together with it.
    m_completion = nullptr;
    m_completionCount = 0;
    m_completionLongest = 0;
    // These limits describe an empty range, so the first keyword added replaces both.
    m_smallestFirst = 0xFFFF;
    m_largestFirst = 0;
    for (Bucket& b : m_index)
        b = Bucket{-1, -1, 0};
}

int CStrToken::LoadKeywordFile(const WCHAR* path, WCHAR* errorText) {
    // initDefaultKeyword adds to whatever the table holds, so the old table is dropped first. If
    // the load then fails, the table is left empty.
    FreeKeywords();
    return initDefaultKeyword(path, errorText);
}

int CStrToken::alloc_keywords(int more, WCHAR* errorText) {
    size_t count = size_t(m_keywordCount) + size_t(more);
    // When realloc fails the old block is still valid, and FreeKeywords below releases it with its
    // strings. When it succeeds the array may have moved, so m_completion must not be used until
    // the load sets it again.
    auto* grown = static_cast<KeywordEntry*>(realloc(m_keywords, count * sizeof(KeywordEntry)));
    if (!grown) {
        PutMessage(errorText, u"CStrToken::alloc_keywords(): memory allocate error");
        FreeKeywords();
        return 1;
    }
    m_keywords = grown;
    return 0;
}

int CStrToken::set_keyword(KeywordEntry* entry, const WCHAR* text, int length, int type,
                           WCHAR* errorText) {
    auto* written = static_cast<WCHAR*>(malloc((size_t(length) + 1) * sizeof(WCHAR)));
    auto* lower = static_cast<WCHAR*>(malloc((size_t(length) + 1) * sizeof(WCHAR)));
    if (!written || !lower) {
        free(written);
        free(lower);
        PutMessage(errorText, u"CStrToken::set_keyword(): memory allocate error");
        return 1;
    }
    std::memcpy(written, text, size_t(length) * sizeof(WCHAR));
    written[length] = 0;
    std::memcpy(lower, text, size_t(length) * sizeof(WCHAR));
    lower[length] = 0;
    MakeLowerAscii(lower);
    entry->written = written;
    entry->lower = lower;
    // The case flag is applied to the entry here. Changing it after a load would leave lookups
    // folding their words differently from the stored text, so the keywords have to be loaded
    // again.
    entry->lookup = m_caseInsensitive ? lower : written;
    entry->length = length;
    entry->type = type;
    entry->typeName = type == 2 ? kTypeName2 : kTypeName1;
    entry->value = kEmptyValue;
    entry->letterMask = 0;
    return 0;
}

int CStrToken::EnsureWorkBuffer(int units, WCHAR* errorText) {
    if (m_workCapacity >= units)
        return 0;
    int capacity = std::max(units, 128);
    auto* work = static_cast<WCHAR*>(malloc(size_t(capacity) * sizeof(WCHAR)));
    if (!work) {
        PutMessage(errorText, u"CStrToken::initDefaultKeyword(): memory allocate error");
        return 1;
    }
    free(m_work);
    m_work = work;
    m_workCapacity = capacity;
    return 0;
}

// Appends one keyword to the table (room was made); on failure the table is emptied.
int CStrToken::AddKeyword(const std::u16string& keyword, int type, WCHAR* errorText) {
    KeywordEntry* e = &m_keywords[m_keywordCount];
    if (set_keyword(e, keyword.c_str(), int(keyword.size()), type, errorText)) {
        FreeKeywords();
        return 1;
    }
    // The count is raised only once the entry is complete, so that FreeKeywords never releases the
    // pointers of an entry that failed. The keyword must not be empty, because its first unit
    // enters the range below.
    ++m_keywordCount;
    m_longest = std::max(m_longest, e->length);
    m_smallestFirst = std::min(m_smallestFirst, e->lookup[0]);
    m_largestFirst = std::max(m_largestFirst, e->lookup[0]);
    return 0;
}

const WCHAR CStrToken::kTooLargeMessage[] =
    u"キーワードファイルが 4 MB を超えるため読み込みません (%s)";

BOOL CStrToken::IsKeywordFileTooLarge(const WCHAR* path) {
    struct stat st {};
    // A file that cannot be examined is not reported as too large; the open that follows reports
    // the error. A file of exactly the limit is still accepted.
    if (!path || ::stat(Utf16ToUtf8(path).c_str(), &st) != 0)
        return FALSE;
    return S_ISREG(st.st_mode) && (long long)st.st_size > kMaxKeywordFileBytes;
}

int CStrToken::initDefaultKeyword(const WCHAR* path, WCHAR* errorText) {
    if (!path || !*path)
        return 0;
    if (IsKeywordFileTooLarge(path)) {
        PutMessage(errorText, kTooLargeMessage, path);
        return 1;
    }
    std::vector<std::u16string> lines;
    try {
        if (!ReadKeywordLines(path, lines)) {
            PutMessage(errorText, u"CStrToken::initDefaultKeyword(): fopen error(%s)", path);
            return 1;
        }
    } catch (const std::bad_alloc&) {
        PutMessage(errorText, u"CStrToken::alloc_keywords(): memory allocate error");
        FreeKeywords();
        return 1;
    }
    if (lines.empty())
        return 0;
    // Room is made for as many entries as there are lines, including lines that turn out to name
    // no keyword, so AddKeyword can rely on a free place.
    if (alloc_keywords(int(lines.size()), errorText))
        return 1;
    for (std::u16string& line : lines) {
        int type = CutKeywordType(line);
        if (line.empty())
            continue; // a line such as ",2" names no keyword
        if (AddKeyword(line, type, errorText))
            return 1;
    }
    if (m_caseInsensitive && m_smallestFirst >= u'a' && m_smallestFirst <= u'z')
        m_smallestFirst = AsciiToUpper(m_smallestFirst);
    if (EnsureWorkBuffer(m_longest + 2, errorText)) {
        FreeKeywords();
        return 1;
    }
    // The order matters: the index stores positions, so it can be built only after the sort, and
    // the completion pointer is taken after the array has stopped moving.
    SortKeywordTable(m_keywords, m_keywordCount);
    m_completion = m_keywords;
    m_completionCount = m_keywordCount;
    m_completionLongest = m_longest;
    BuildKeywordIndex();
    return 0;
}

void CStrToken::BuildKeywordIndex() {
    for (Bucket& b : m_index)
        b = Bucket{-1, -1, 0};
    for (int i = 0; i < m_keywordCount; ++i) {
        const KeywordEntry& e = m_keywords[i];
        Bucket& b = m_index[BucketOf(e.lookup[0])];
        if (b.first < 0)
            b.first = i;
        b.last = i;
        bool hasBreak = false;
        for (int k = 0; k < e.length && !hasBreak; k += CodePointUnits(e.lookup + k))
            hasBreak = IsBreakChar(GetCodePoint(e.lookup + k));
        if (!hasBreak)
            continue;
        b.kind = std::max(b.kind, 1);
        // Kind 0 means that no keyword of the bucket contains a break, 1 that some keyword does,
        // and 2 that one has a break among its first two units. "order by" gives 1 and "a b" gives
        // 2. Only with kind 2 can a one-unit word be the start of a longer keyword, as "a" is
        // here.
        if (IsBreakChar(e.lookup[0]) || (e.length >= 2 && IsBreakChar(e.lookup[1])))
            b.kind = 2;
    }
}

// ---- Lookup ---------------------------------------------------------------------------------

// Exact match of word (already folded) between the bucket's first and last entries.
int CStrToken::FindInBucket(const Bucket& bucket, const WCHAR* word, int length) const {
    int i = LowerBound(m_keywords, bucket.first, bucket.last, word, length);
    // The search can end one past the bucket, where another bucket's entry or the end of the array
    // lies, so the position is checked first.
    if (i <= bucket.last &&
        CompareUnits(m_keywords[i].lookup, m_keywords[i].length, word, length) == 0)
        return i;
    return -1;
}

// The last entry of the bucket that begins with word and matches the text in full, followed
// by a break character (a keyword may run past the word, across breaks: "order by").
int CStrToken::MatchMultiWord(const Bucket& bucket, const WCHAR* text, const WCHAR* word,
                              int length) const {
    int i = (length == 1 && bucket.kind == 2)
                ? bucket.first
                : LowerBound(m_keywords, bucket.first, bucket.last, word, length);
    int found = -1;
    for (; i <= bucket.last; ++i) {
        const KeywordEntry& e = m_keywords[i];
        if (!StartsWith(e, word, length)) {
            // Entries below the word are skipped, which happens when the scan began at the start
            // of the shared bucket. Once the run of matching beginnings is over, or the entries
            // are above the word, nothing further can match.
            if (found >= 0 || CompareUnits(e.lookup, std::min(e.length, length), word, length) > 0)
                break;
            continue;
        }
        // The comparison runs on the full text and not on the cut word. For "order by x" and the
        // word "order", the entry "order" fits first, then "order by" fits with a blank behind it
        // and replaces it. For "order bytes" a 't' follows, so "order" stays. As shorter
        // beginnings sort first, the last fit is the longest.
        int k = 0;
        for (; k < e.length; ++k) {
            WCHAR c = m_caseInsensitive ? AsciiToLower(text[k]) : text[k];
            if (text[k] == 0 || c != e.lookup[k])
                break;
        }
        if (k == e.length && IsBreakChar(GetCodePoint(text + k)))
            found = i;
    }
    return found;
}

int CStrToken::LookupKeyword(const WCHAR* text, int length) {
    if (!text || length <= 0 || m_keywordCount == 0)
        return -1;
    WCHAR first = m_caseInsensitive ? FoldFirst(text[0]) : text[0];
    int bucketNo = BucketOf(first);
    const Bucket& bucket = m_index[bucketNo];
    if (bucket.first < 0)
        return -1;
    // A one-unit word: in the buckets of single units the first entry is that unit itself
    // when it is a keyword; the shared bucket of units from 128 up must still compare.
    if (length == 1 && bucket.kind < 2 && bucketNo < 128)
        return m_keywords[bucket.first].length == 1 ? bucket.first : -1;
    const WCHAR* word = text;
    if (m_caseInsensitive) {
        // A load makes the buffer at least two units larger than the longest keyword, so a word
        // that does not fit with its NUL cannot be in the table.
        if (length + 1 > m_workCapacity)
            return -1; // longer than every keyword
        for (int i = 0; i < length; ++i)
            m_work[i] = AsciiToLower(text[i]);
        m_work[length] = 0;
        word = m_work;
    }
    // A single unit needs the multi-word scan only in a bucket of kind 2; otherwise no keyword can
    // continue behind it across a break.
    if (bucket.kind == 0 || (length == 1 && bucket.kind < 2))
        return FindInBucket(bucket, word, length);
    return MatchMultiWord(bucket, text, word, length);
}

int CStrToken::GetKeywordType(const WCHAR* text, int* length, int wordLength) {
    if (!text)
        return 0;
    int result = 0;
    // A marked prefix character with a word behind it counts as type 2 even when the word is not
    // in the table: a four-unit word gives length 5. A table match found below overrides both the
    // type and the length.
    if (text[0] < CHAR_TABLE_SIZE && m_charTable[TABLE_WORD_PREFIX][text[0]] && text[1] != 0 &&
        text[1] != u'\t' && text[1] != u'\n' && text[1] != u' ') {
        int rest = GetWordLen(text + 1);
        if (rest != 0) {
            result = 2;
            if (length)
                *length = rest + 1;
        }
    }
    if (m_keywordCount == 0 || text[0] < m_smallestFirst || text[0] > m_largestFirst ||
        wordLength > m_longest)
        return result;
    int i = LookupKeyword(text, wordLength);
    if (i < 0)
        return result;
    // This can exceed wordLength: for "order by" it is 8 although the word passed in had 5 units.
    // When nothing is recognised, *length is left as it was.
    if (length)
        *length = m_keywords[i].length;
    return m_keywords[i].type;
}

// ---- Completion -----------------------------------------------------------------------------

int CStrToken::FindCompletionKeyword(const WCHAR* prefix, int n, WCHAR* out, int capacity,
                                     int mode) {
    if (!prefix || !m_completion || m_completionCount <= 0)
        return -1;
    int length = int(wcslen(prefix));
    if (length > m_completionLongest)
        return -1;
    std::u16string word(prefix, size_t(length));
    if (m_caseInsensitive)
        for (WCHAR& c : word)
            c = AsciiToLower(c);
    int first = LowerBound(m_completion, 0, m_completionCount - 1, word.c_str(), length);
    // The matches follow each other from first on. An empty prefix matches the whole table.
    int count = 0;
    while (first + count < m_completionCount &&
           StartsWith(m_completion[first + count], word.c_str(), length))
        ++count;
    if (count == 0)
        return -1;
    int pick;
    // n is the previous answer, or -1 to begin. With three matches, mode 0 steps from -1 through
    // 0, 1 and 2; any other mode steps from -1 through 2, 1 and 0. Both then return -1 and do not
    // wrap around.
    if (mode == 0) {
        pick = n < 0 ? 0 : n + 1;
    } else {
        if (n == 0 || n < -1)
            return -1;
        pick = n == -1 ? count - 1 : n - 1;
    }
    if (pick >= count)
        return -1;
    const KeywordEntry& e = m_completion[first + pick];
    // The capacity must be more than twice the keyword's length: with 20, a keyword of 9 units is
    // copied and one of 10 is refused.
    if (!out || e.length * 2 >= capacity)
        return -1;
    std::memcpy(out, e.lookup, size_t(e.length) * sizeof(WCHAR));
    out[e.length] = 0;
    // The lookup text is lower case here, so a prefix that begins with a capital gets the whole
    // keyword in capitals: "Se" yields "SELECT".
    if (m_caseInsensitive && prefix[0] >= u'A' && prefix[0] <= u'Z')
        for (int i = 0; i < e.length; ++i)
            out[i] = AsciiToUpper(out[i]);
    return pick;
}

int CStrToken::FillCompletionList(int flag, CCompletionListModel* model, const WCHAR* word) {
    if (!model || !word)
        return 0;
    int length = int(wcslen(word));
    // Returning here leaves the model untouched, including rows it may already show.
    if (length > m_completionLongest)
        return 0;
    flag = GetCompletionFlag(flag);
    model->SetListSize(6, 64);
    ShowListColumns(model, flag);
    std::u16string lowered(word, size_t(length));
    for (WCHAR& c : lowered)
        c = AsciiToLower(c);
    auto append = [&](const KeywordEntry& e) {
        int row = model->AppendListRow();
        if (row < 0)
            return;
        model->SetListCellText(row, 0, e.written);
        model->SetListCellText(row, 1, e.typeName);
        if (flag)
            model->SetListCellText(row, 5, e.value ? e.value : u"");
    };
    auto lowerStarts = [&](const KeywordEntry& e) {
        return wcsncmp(e.lower, lowered.c_str(), size_t(length)) == 0;
    };
    if (m_completionMode == COMPLETION_LETTER_MASK) {
        int mask = KeywordLetterMask(lowered.c_str());
        for (int i = 0; i < m_completionCount; ++i) {
            const KeywordEntry& e = m_completion[i];
            // The cheap mask test discards most candidates' text searches where a letter is
            // missing; the text search must still confirm, because the mask ignores order. In this
            // mode the word may stand anywhere in the keyword.
            if ((e.letterMask & mask) == mask && FindNoCase(e.lower, lowered.c_str(), length))
                append(e);
        }
    } else if (m_caseInsensitive) {
        int i = length == 0
                    ? 0
                    : LowerBound(m_completion, 0, m_completionCount - 1, lowered.c_str(), length);
        // The table is sorted by the lowered text in this case, so the matches are adjacent and
        // the first miss ends them.
        for (; i < m_completionCount && lowerStarts(m_completion[i]); ++i)
            append(m_completion[i]);
    } else {
        // Here the table is sorted by the text as written, so "Select" and "select" can lie far
        // apart, and the whole table has to be scanned.
        for (int i = 0; i < m_completionCount; ++i)
            if (lowerStarts(m_completion[i]))
                append(m_completion[i]);
    }
    return model->GetListRowCount() > 0 ? 1 : 0;
}
