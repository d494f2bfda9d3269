// CGridOptionPage: the grid options page "グリッド": display flags, NULL text, cell paddings and
// colours, with a sample grid that shows every change at once.
#pragma once

#include "grid/CGridCtrl.h"
#include "grid/CStrGridData.h"
#include "platform/controls/CPropertyPage.h"

constexpr int kOptionGridColorCount = 16;

class CGridOptionPage : public CPropertyPage {
public:
    CGridOptionPage();
    ~CGridOptionPage() override;

    COLORREF m_colors[kOptionGridColorCount] = {}; // by grid colour index
    int m_showSpace = 0;
    int m_show2ByteSpace = 0;
    int m_showTab = 0;
    int m_showLineFeed = 0;
    int m_noColNameFit = 0;
    int m_invertSelectText = 0;
    int m_copyEscapeDblQuote = 0;
    int m_imeCaretColor = 0;
    int m_endKeyLikeExcel = 0;
    CString m_nullText; // at most 10 characters
    CStrGridData m_sampleData;
    CGridCtrl m_sampleGrid;
    int m_paddingTop = 0;
    int m_paddingRight = 0;
    int m_paddingLeft = 0;
    int m_paddingBottom = 0;

    // The grid colour index of a colour button, or -1.
    static int ColorIndexOfButton(int id);

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wp, LPARAM lp) override;
    void OnDrawItem(int id, LPDRAWITEMSTRUCT dis) override;

private:
    void CreateSampleGrid();
    // Reads the controls and shows the values in the sample grid.
    void ApplySample();
    void OnColorButton(int id);
    void OnDefaultColors();
};
