// CGridData: cell search and column-name search through a compiled pattern.
#include "grid/CGridData.h"

#include <algorithm>

#include "grid/GridProgress.h"
#include "grid/GridRegex.h"

namespace {

// Whether text holds a match. A pattern too complex for the text is no answer: the user is
// told, *tooComplex set and false returned, and the caller stops searching.
bool TextMatches(RegexProgram* prog, const WCHAR* text, int* tooComplex) {
    int r = GridRegexTest(prog, text ? text : u"");
    if (r == REGEX_TOO_COMPLEX) {
        *tooComplex = 1;
        GridReportTooComplex();
    }
    return r == 1;
}

} // namespace

int CGridData::SearchRange(int firstRow, int rowCount, int firstCol, int colCount, POINT* found,
                           int step, RegexProgram* prog, int selectionOnly) {
    m_searchTooComplex = 0;
    int row = firstRow;
    for (int r = 0; r < rowCount; r++, row += step) {
        int col = firstCol;
        for (int c = 0; c < colCount; c++, col += step) {
            if (selectionOnly && !IsCellSelected(row, col))
                continue;
            if (!TextMatches(prog, GetCopyText(row, col), &m_searchTooComplex)) {
                if (m_searchTooComplex)
                    return 0;
                continue;
            }
            if (found) {
                found->x = col;
                found->y = row;
            }
            return 1;
        }
    }
    return 0;
}

int CGridData::SearchCells(int col, int row, POINT* found, int dir, int wrap, int* wrapped,
                           int includeStart, int selectionOnly, RegexProgram* prog,
                           CGridProgress* progress) {
    if (wrapped)
        *wrapped = 0;
    m_searchTooComplex = 0;
    m_searchStopped = 0;
    const int rows = GetRowCount();
    const int cols = GetColCount();
    if (col < 0 || col >= cols || row < 0 || row >= rows)
        return 0;
    // A search that finds nothing visits every row once (twice the start row).
    CGridProgressScope scope(progress, u"検索しています...", (long long)rows + 1);
    long long rowsDone = 0;
    // Searches n cells of row r from column c; true when the search ends there, found, given
    // up as too complex or stopped by the user.
    auto ends = [&](int r, int c, int n, int step) {
        if (!scope.Go(++rowsDone)) {
            m_searchStopped = 1;
            return true;
        }
        return SearchRange(r, 1, c, n, found, step, prog, selectionOnly) == 1 || m_searchTooComplex;
    };
    auto result = [&] { return m_searchTooComplex || m_searchStopped ? 0 : 1; };
    if (includeStart && ends(row, col, 1, 1))
        return result();
    if (dir == 1) {
        if (ends(row, col + 1, cols - col - 1, 1))
            return result();
        for (int r = row + 1; r < rows; r++)
            if (ends(r, 0, cols, 1))
                return result();
        if (!wrap)
            return 0;
        if (wrapped)
            *wrapped = 1;
        for (int r = 0; r < row; r++)
            if (ends(r, 0, cols, 1))
                return result();
        return ends(row, 0, col + 1, 1) ? result() : 0;
    }
    if (ends(row, col - 1, col, -1))
        return result();
    for (int r = row - 1; r >= 0; r--)
        if (ends(r, cols - 1, cols, -1))
            return result();
    if (!wrap)
        return 0;
    if (wrapped)
        *wrapped = 1;
    for (int r = rows - 1; r > row; r--)
        if (ends(r, cols - 1, cols, -1))
            return result();
    return ends(row, cols - 1, cols - col, -1) ? result() : 0;
}

int CGridData::FindColumn(int startCol, int* foundCol, int dir, DWORD, const WCHAR*,
                          int includeStart, RegexProgram* prog) {
    m_searchTooComplex = 0;
    const int cols = GetColCount();
    // True when the search ends at column c: its name matches, or the pattern was too complex.
    auto ends = [&](int c) {
        if (!TextMatches(prog, GetColName(c), &m_searchTooComplex))
            return m_searchTooComplex != 0;
        if (foundCol)
            *foundCol = c;
        return true;
    };
    auto result = [&] { return m_searchTooComplex ? 0 : 1; };
    if (includeStart && startCol >= 0 && startCol < cols && ends(startCol))
        return result();
    // Round the end, the start column comes last (as the cell search's start cell does): the
    // only column of the name is found again.
    if (dir == 1) {
        for (int c = std::max(startCol + 1, 0); c < cols; c++)
            if (ends(c))
                return result();
        for (int c = 0; c <= std::min(startCol, cols - 1); c++)
            if (ends(c))
                return result();
        return 0;
    }
    for (int c = std::min(startCol - 1, cols - 1); c >= 0; c--)
        if (ends(c))
            return result();
    for (int c = cols - 1; c >= std::max(startCol, 0); c--)
        if (ends(c))
            return result();
    return 0;
}
