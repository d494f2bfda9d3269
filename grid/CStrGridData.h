// CStrGridData: a table of strings held in memory, without row states and undo.
#pragma once

#include <vector>

#include "grid/CGridData.h"

class CStrGridData : public CGridData {
public:
    CStrGridData() = default;
    ~CStrGridData() override;

    int GetColCount() override;
    int GetRowCount() override;
    const WCHAR* GetCellText(int row, int col) override;
    int IsNull(int row, int col) override;
    const WCHAR* GetColName(int col) override;
    int GetColDataSize(int col) override;
    int IsEditable() override;
    int FillRange(POINT first, POINT second, const WCHAR* text, int len) override;
    int SetCellText(int row, int col, const WCHAR* text, int len) override;
    int IsCellEditable(int row, int col) override;
    int PasteText(const WCHAR* text, CGridProgress* progress = nullptr) override;

    // Kept for the interface's sake; nothing calls them.
    virtual int Reserved1();
    virtual int Reserved2();

    // A rows x cols table of empty strings with empty names, every column editable as given.
    // 0, or 1 when memory is short (the table is then empty).
    int InitData(int rows, int cols, int editable);
    void FreeData();
    void SetColumnName(int col, const WCHAR* text);
    void SetEditable(int editable) { m_editable = editable; }

private:
    bool InTable(int row, int col) const {
        return row >= 0 && row < m_rowCount && col >= 0 && col < m_colCount;
    }

    int m_colCount = 0;
    int m_rowCount = 0;
    std::vector<CString> m_cells;
    std::vector<CString> m_colNames;
    std::vector<int> m_colEditable;
    int m_editable = 1;
};
