// The regular-expression engine: compiling patterns, text sources, searching and replacement.
//
// The engine reads UTF-16 text through a RegexTextSource, so a pattern can run over a plain
// string, the lines of an edit text or a grid cell alike. Every comparison can fold letter case
// (A-Z and full-width U+FF21-U+FF3A only) and full-width/half-width forms of ASCII.
//
// Nothing here keeps global state: two threads may compile and search at the same time, each
// with its own programs. One program must not serve two searches at once, since it holds the
// state of its latest match.
#pragma once

#include "platform/base/wintypes.h"

// Options of RegexCompile (bit values).
#define REGEX_IGNORE_CASE 1
#define REGEX_IGNORE_WIDTH 2
#define REGEX_NO_OPTIMIZE 4

// Result of a search that needed more backtracking than the engine allows (10 million
// backtracking steps in one search call, over all its start positions, or more frames than
// memory allows). It is not "no match": whoever acts on a search result shows
// REGEX_TOO_COMPLEX_TEXT.
#define REGEX_TOO_COMPLEX (-2)
// The message for REGEX_TOO_COMPLEX, shown with the caption "メッセージ".
#define REGEX_TOO_COMPLEX_TEXT u"正規表現が複雑すぎるため、検索を続けられません"
// The message for an invalid pattern (RegexCompile returned none), caption "メッセージ".
#define REGEX_INVALID_TEXT u"不正な正規表現です"

// A position in a text source: line, then column in UTF-16 units from the line start.
struct TextPos {
    int line;
    int column;
};

// The callbacks through which the engine reads a text. user is passed to every callback.
// The four range tests may be none; a pattern that uses one of them then fails there.
struct RegexTextSource {
    void* user;
    // The text from the position to the end of its line, terminated; at the end of a line
    // that has a successor a text holding one line feed; at the end of the last line "".
    const WCHAR* (*GetPtr)(void* user, const TextPos* pos);
    // The line's text and its length in units; none after the last line.
    const WCHAR* (*GetLine)(void* user, int line, int* length);
    // One character on (from the line feed of a line end to column 0 of the next line);
    // returns GetPtr of the new position.
    const WCHAR* (*NextChar)(void* user, TextPos* pos);
    // One character back (from column 0 to the end of the previous line); returns GetPtr of
    // the new position; may return none at line 0, column 0.
    const WCHAR* (*PrevChar)(void* user, TextPos* pos);
    // Column 0 of the next line and its text; none after the last line.
    const WCHAR* (*NextLine)(void* user, TextPos* pos);
    // Units from a to b, each line end counting one.
    int (*Distance)(void* user, const TextPos* a, const TextPos* b);
    // Nonzero at column 0 or right after a line feed.
    int (*IsLineStart)(void* user, const TextPos* pos);
    // Range tests behind \=A, \=z, \=^ and \=$ (optional).
    int (*IsRangeStart)(void* user, const TextPos* pos);
    int (*IsRangeEnd)(void* user, const TextPos* pos);
    int (*IsRangeLineStart)(void* user, const TextPos* pos);
    int (*IsRangeLineEnd)(void* user, const TextPos* pos);
};

// Number of capture groups a program records; groups from the eleventh on do not capture.
#define REGEX_MAX_GROUPS 10

// What one capture group took in the latest match. length is -1 when the group did not take
// part; the positions are then -1 too.
struct RegexCapture {
    int startLine;
    int startColumn;
    int endLine;
    int endColumn;
    int length;
};

// A compiled pattern (opaque). Made by RegexCompile and its siblings, released by RegexFree.
struct RegexProgram;

// Compiles a terminated pattern. Returns none for an invalid pattern (or when memory runs
// out); callers then show REGEX_INVALID_TEXT.
RegexProgram* RegexCompile(const WCHAR* pattern, int options);
// RegexCompile with REGEX_IGNORE_CASE when ignoreCase is nonzero.
RegexProgram* RegexCompileSimple(const WCHAR* pattern, int ignoreCase);
// A program that searches for text itself, not as a pattern. The empty text finds nothing
// unless REGEX_IGNORE_WIDTH is set (then it matches the empty text).
RegexProgram* RegexCompilePlain(const WCHAR* text, int options);
// Frees a program; none is accepted.
void RegexFree(RegexProgram* program);
// Frees the program *holder points to and clears the holder.
void ReleaseRegex(RegexProgram** holder);

// The program's search entry. Searches from *start; a match may begin at limit at the latest
// (limit->line == -1: no limit). On 1, *start is the match start and *end the match end
// (exclusive). Returns 1 match, 0 none, REGEX_TOO_COMPLEX. Does not store the last match.
int RegexSearchEntry(RegexProgram* program, const RegexTextSource* source, TextPos* start,
                     TextPos* end, const TextPos* limit);

// The latest match that a search function stored (or that a caller stored with
// RegexSetLastMatch); {-1, -1} twice before any.
void RegexGetLastMatch(const RegexProgram* program, TextPos* start, TextPos* end);
void RegexSetLastMatch(RegexProgram* program, const TextPos* start, const TextPos* end);
// Capture groups the pattern defines (0-10).
int RegexGetGroupCount(const RegexProgram* program);
// The capture of group 1-10 in the latest successful match; none for another number.
const RegexCapture* RegexGetCapture(const RegexProgram* program, int group);

// Fills source with a source over a terminated string: the whole string is line 0 and a
// column is an index into it (0 to the string's length). The string must outlive the source's
// use. It has no range tests.
void RegexInitStrSource(RegexTextSource* source, const WCHAR* text);

// A source over a terminated string, as above, that measures the string once however many
// searches it serves: for a caller that goes through the matches of one long string.
struct RegexStrSource {
    RegexTextSource source;
    const WCHAR* text;
    int length; // -1 until a search needs it
};
void RegexInitStrSource(RegexStrSource* source, const WCHAR* text);

// Searches text from startColumn, which must lie within the text (0 to its length): the search
// starts there without reading the text before it. 1: *matchColumn and *matchLength set and
// the last match stored; 0: none (length 0; also for a negative start column); -1: program is
// none; REGEX_TOO_COMPLEX.
int RegexSearchStr(RegexProgram* program, const WCHAR* text, int startColumn, int* matchColumn,
                   int* matchLength);
// 1 when text holds a match (the last match stored); 0 when not or the program is none;
// REGEX_TOO_COMPLEX.
int RegexTestStr(RegexProgram* program, const WCHAR* text);
// Searches the whole source from line 0, column 0. 1 (last match stored), 0, or
// REGEX_TOO_COMPLEX; 0 when the program is none.
int RegexSearchSource(RegexProgram* program, const RegexTextSource* source);

// 1 when the replacement template holds a special sequence (any backslash; a dollar sign
// followed by &, +, 1-9, ` or '), else 0.
int RegexHasReplaceSpecials(const WCHAR* templ);
// Expands templ for the match [*matchStart, *matchEnd) found through source by program.
// Returns the units of the expansion plus 1. With out none nothing is written; otherwise out
// receives the expansion and a terminator and must hold the counted units. Both passes give
// the same count for the same match.
int RegexExpandReplace(const RegexTextSource* source, const TextPos* matchStart,
                       const TextPos* matchEnd, const WCHAR* templ, const RegexProgram* program,
                       WCHAR* out);
