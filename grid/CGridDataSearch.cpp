// CGridData: cell search and column-name search through a compiled pattern.
#include "grid/CGridData.h"

#include <algorithm>

#include "grid/GridRegex.h"

int CGridData::SearchRange(int firstRow, int rowCount, int firstCol, int colCount, POINT* found,
                           int step, RegexProgram* prog, int selectionOnly) {
    int row = firstRow;
    for (int r = 0; r < rowCount; r++, row += step) {
        int col = firstCol;
        for (int c = 0; c < colCount; c++, col += step) {
            if (selectionOnly && !IsCellSelected(row, col))
                continue;
            const WCHAR* text = GetCopyText(row, col);
            if (GridRegexTest(prog, text ? text : u"") != 1)
                continue;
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
                           int includeStart, int selectionOnly, RegexProgram* prog) {
    if (wrapped)
        *wrapped = 0;
    const int rows = GetRowCount();
    const int cols = GetColCount();
    if (col < 0 || col >= cols || row < 0 || row >= rows)
        return 0;
    if (includeStart && SearchRange(row, 1, col, 1, found, 1, prog, selectionOnly))
        return 1;
    if (dir == 1) {
        if (SearchRange(row, 1, col + 1, cols - col - 1, found, 1, prog, selectionOnly))
            return 1;
        for (int r = row + 1; r < rows; r++)
            if (SearchRange(r, 1, 0, cols, found, 1, prog, selectionOnly))
                return 1;
        if (!wrap)
            return 0;
        if (wrapped)
            *wrapped = 1;
        for (int r = 0; r < row; r++)
            if (SearchRange(r, 1, 0, cols, found, 1, prog, selectionOnly))
                return 1;
        return SearchRange(row, 1, 0, col + 1, found, 1, prog, selectionOnly);
    }
    if (SearchRange(row, 1, col - 1, col, found, -1, prog, selectionOnly))
        return 1;
    for (int r = row - 1; r >= 0; r--)
        if (SearchRange(r, 1, cols - 1, cols, found, -1, prog, selectionOnly))
            return 1;
    if (!wrap)
        return 0;
    if (wrapped)
        *wrapped = 1;
    for (int r = rows - 1; r > row; r--)
        if (SearchRange(r, 1, cols - 1, cols, found, -1, prog, selectionOnly))
            return 1;
    return SearchRange(row, 1, cols - 1, cols - col, found, -1, prog, selectionOnly);
}

int CGridData::FindColumn(int startCol, int* foundCol, int dir, DWORD, const WCHAR*,
                          int includeStart, RegexProgram* prog) {
    const int cols = GetColCount();
    auto matches = [&](int c) {
        const WCHAR* name = GetColName(c);
        if (GridRegexTest(prog, name ? name : u"") != 1)
            return false;
        if (foundCol)
            *foundCol = c;
        return true;
    };
    if (includeStart && startCol >= 0 && startCol < cols && matches(startCol))
        return 1;
    if (dir == 1) {
        for (int c = std::max(startCol + 1, 0); c < cols; c++)
            if (matches(c))
                return 1;
        for (int c = 0; c < std::min(startCol, cols); c++)
            if (matches(c))
                return 1;
        return 0;
    }
    for (int c = std::min(startCol - 1, cols - 1); c >= 0; c--)
        if (matches(c))
            return 1;
    for (int c = cols - 1; c > std::max(startCol, -1); c--)
        if (matches(c))
            return 1;
    return 0;
}
