// CGridOptionPage: the grid option values, the colour buttons and the sample grid.
#include "app/CGridOptionPage.h"

#include "platform/controls/CDataExchange.h"
#include "platform/controls/commdlg.h"
#include "platform/window/CDC.h"
#include "platform/window/sysmetrics.h"
#include "res/resource_options.h"
#include "tableedit/AppSettings.h"

namespace {

// The sample grid is created in code, not by the dialog template, so its id is defined here.
constexpr UINT kSampleGridId = 0x7F00;
constexpr int kNullTextMax = 10;

// Ties a colour button to its slot in m_colors. Clicking and drawing both look buttons up through
// this table, so a new colour button needs a row in it.
struct ColorButton {
    int id;
    int index;
};

// clang-format off
const ColorButton kColorButtons[] = {
    {IDC_GRIDOPT_COLOR_INSERT,      GRID_COLOR_INSERT},
    {IDC_GRIDOPT_COLOR_UPDATE,      GRID_COLOR_UPDATE},
    {IDC_GRIDOPT_COLOR_DELETE,      GRID_COLOR_DELETE},
    {IDC_GRIDOPT_COLOR_BG,          GRID_COLOR_BG},
    {IDC_GRIDOPT_COLOR_HEADER_BG,   GRID_COLOR_HEADER_BG},
    {IDC_GRIDOPT_COLOR_SELECT,      GRID_COLOR_SELECT},
    {IDC_GRIDOPT_COLOR_NULL_CELL,   GRID_COLOR_NULL_CELL},
    {IDC_GRIDOPT_COLOR_LINE,        GRID_COLOR_LINE},
    {IDC_GRIDOPT_COLOR_TEXT,        GRID_COLOR_TEXT},
    {IDC_GRIDOPT_COLOR_MARK,        GRID_COLOR_MARK},
    {IDC_GRIDOPT_COLOR_SEARCH,      GRID_COLOR_SEARCH},
    {IDC_GRIDOPT_COLOR_HEADER_LINE, GRID_COLOR_HEADER_LINE},
};

// The default colours 0 to 11 (the search colour keeps its value).
const COLORREF kDefaultColors[12] = {
    0xFFFFFF, 0xFFE6E6, 0xFAC8C8, 0xDCC8C8, 0x969696, 0xFFDCDC,
    0xDCDCFF, 0xF0F0F0, 0x000000, 0xDCDCDC, 0x969600, 0x646464,
};
// clang-format on

// The controls whose change shows in the sample (the copy and caret flags do not).
bool ShowsInSample(int id) {
    switch (id) {
    case IDC_GRIDOPT_SHOW_SPACE:
    case IDC_GRIDOPT_SHOW_2BYTE_SPACE:
    case IDC_GRIDOPT_SHOW_TAB:
    case IDC_GRIDOPT_SHOW_LINE_FEED:
    case IDC_GRIDOPT_NO_COLNAME_FIT:
    case IDC_GRIDOPT_INVERT_SELECT:
    case IDC_GRIDOPT_END_KEY_EXCEL:
        return true;
    default:
        return false;
    }
}

bool IsSampleEdit(int id) {
    // The range test relies on the four padding ids being consecutive, with TOP the lowest and
    // RIGHT the highest.
    return id == IDC_GRIDOPT_NULL_TEXT ||
           (id >= IDC_GRIDOPT_PADDING_TOP && id <= IDC_GRIDOPT_PADDING_RIGHT);
}

// A bump edge: raised outside, sunken inside.
void DrawBumpEdge(CDC* dc, const RECT& r) {
    CRect outer(r);
    dc->Draw3dRect(&outer, GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_3DDKSHADOW));
    // The second frame lies one pixel further in, so the whole edge takes two pixels on each side;
    // OnDrawItem shrinks its fill by the same two.
    outer.DeflateRect(1, 1);
    dc->Draw3dRect(&outer, GetSysColor(COLOR_3DSHADOW), GetSysColor(COLOR_3DHILIGHT));
}

// Returns the style with the bit set or cleared and the other bits unchanged: style 5 with bit 4
// off gives 1.
DWORD SetBit(DWORD style, DWORD bit, bool on) {
    return on ? (style | bit) : (style & ~bit);
}

} // namespace

CGridOptionPage::CGridOptionPage() : CPropertyPage(IDD_GRID_OPTION_PAGE) {}

CGridOptionPage::~CGridOptionPage() = default;

int CGridOptionPage::ColorIndexOfButton(int id) {
    for (const ColorButton& b : kColorButtons)
        if (b.id == id)
            return b.index;
    return -1;
}

void CGridOptionPage::DoDataExchange(CDataExchange* dx) {
    CPropertyPage::DoDataExchange(dx);
    DDX_Check(dx, IDC_GRIDOPT_SHOW_SPACE, m_showSpace);
    DDX_Check(dx, IDC_GRIDOPT_SHOW_2BYTE_SPACE, m_show2ByteSpace);
    DDX_Check(dx, IDC_GRIDOPT_SHOW_TAB, m_showTab);
    DDX_Check(dx, IDC_GRIDOPT_SHOW_LINE_FEED, m_showLineFeed);
    DDX_Check(dx, IDC_GRIDOPT_NO_COLNAME_FIT, m_noColNameFit);
    DDX_Check(dx, IDC_GRIDOPT_INVERT_SELECT, m_invertSelectText);
    DDX_Check(dx, IDC_GRIDOPT_COPY_ESCAPE_QUOTE, m_copyEscapeDblQuote);
    DDX_Check(dx, IDC_GRIDOPT_IME_CARET_COLOR, m_imeCaretColor);
    DDX_Check(dx, IDC_GRIDOPT_END_KEY_EXCEL, m_endKeyLikeExcel);
    DDX_Text(dx, IDC_GRIDOPT_NULL_TEXT, m_nullText);
    // Each check comes straight after the exchange of its own control, as MFC asks, because a
    // failed check refers to the control exchanged last.
    DDV_MaxChars(dx, m_nullText, kNullTextMax);
    DDX_Text(dx, IDC_GRIDOPT_PADDING_TOP, m_paddingTop);
    DDV_MinMaxInt(dx, m_paddingTop, 0, APP_CELL_PADDING_MAX);
    DDX_Text(dx, IDC_GRIDOPT_PADDING_BOTTOM, m_paddingBottom);
    DDV_MinMaxInt(dx, m_paddingBottom, 0, APP_CELL_PADDING_MAX);
    DDX_Text(dx, IDC_GRIDOPT_PADDING_LEFT, m_paddingLeft);
    DDV_MinMaxInt(dx, m_paddingLeft, 0, APP_CELL_PADDING_MAX);
    DDX_Text(dx, IDC_GRIDOPT_PADDING_RIGHT, m_paddingRight);
    DDV_MinMaxInt(dx, m_paddingRight, 0, APP_CELL_PADDING_MAX);
}

BOOL CGridOptionPage::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    // The controls must hold the members' values before ApplySample reads them back. The grid is
    // created after this, so an EN_CHANGE sent while the fields are being filled finds no grid
    // window in ApplySample and reads no half-filled page.
    UpdateData(FALSE);
    CreateSampleGrid();
    ApplySample();
    return TRUE;
}

void CGridOptionPage::CreateSampleGrid() {
    if (m_sampleGrid.m_hWnd)
        return;
    // Three rows and two columns, matching the loops below. The texts give the display flags
    // something to show: a line feed in the second row, a space, a full-width space and a tab in
    // the third, and one empty cell.
    m_sampleData.InitData(3, 2, 1);
    m_sampleData.SetColumnName(0, u"CNAME1");
    m_sampleData.SetColumnName(1, u"CNAME2");
    // clang-format off
    const WCHAR* cells[3][2] = {
        {u"AAA",                  u"1"},
        {u"BBB\n",                u"2"},
        {u"C C\u3000C\tC",        u""},
    };
    // clang-format on
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c)
            m_sampleData.SetCellText(r, c, cells[r][c], -1);
    m_sampleData.SetEditable(0);

    CRect button, client;
    if (CWnd* b = GetDlgItem(IDC_GRIDOPT_DEFAULT_COLORS)) {
        b->GetWindowRect(&button);
        ScreenToClient(&button);
    }
    GetClientRect(&client);
    // The grid fills the page below the default-colours button. With a client area of 400 by 300
    // and the button ending at 100, it spans 20 to 380 across and 115 to 290 down.
    CRect area(20, button.bottom + 15, client.right - 20, client.bottom - 10);
    // The data is attached before the window exists, so the grid has its cells from the first
    // paint.
    m_sampleGrid.SetGridData(&m_sampleData);
    if (!m_sampleGrid.Create(GRIDCTRL_CLASSNAME, u"", WS_CHILD | WS_VISIBLE | WS_BORDER, area, this,
                             kSampleGridId))
        return;
    m_sampleGrid.SetGridStyle(GCS_COLHEADER | GCS_ROWHEADER | GCS_ROWHEADERSELECT | GCS_NULLCOLOR |
                                  GCS_CURSORHEADERS,
                              TRUE);
    if (g_gridFont.m_hObject)
        m_sampleGrid.SetFont(&g_gridFont);
}

void CGridOptionPage::ApplySample() {
    // The window test comes first, so without a grid no control is read. A field that fails its
    // check leaves the sample as it was.
    if (!m_sampleGrid.m_hWnd || !UpdateData(TRUE))
        return;
    // Must run before the loop, which copies all 16 colours to the grid.
    SetUnstoredGridColors(m_colors);
    for (int i = 0; i < kOptionGridColorCount; ++i)
        m_sampleGrid.SetGridColor(i, m_colors[i]);
    // Starts from the current style, so the header bits set in CreateSampleGrid survive.
    DWORD style = m_sampleGrid.GetGridStyle();
    // The NULL colour is switched on only when it differs from the background.
    style = SetBit(style, GCS_NULLCOLOR, m_colors[GRID_COLOR_NULL_CELL] != m_colors[GRID_COLOR_BG]);
    style = SetBit(style, GCS_SHOWSPACE, m_showSpace);
    style = SetBit(style, GCS_SHOW2BYTESPACE, m_show2ByteSpace);
    style = SetBit(style, GCS_SHOWTAB, m_showTab);
    style = SetBit(style, GCS_SHOWLINEFEED, m_showLineFeed);
    style = SetBit(style, GCS_NOCOLNAMEFIT, m_noColNameFit);
    style = SetBit(style, GCS_INVERTSELTEXT, m_invertSelectText);
    style = SetBit(style, GCS_ENDKEYEXCEL, m_endKeyLikeExcel);
    m_sampleGrid.SetNullText(m_nullText);
    // The order here is top, bottom, left, right, unlike the declarations in the class; all four
    // are ints, so a swap would still compile.
    m_sampleGrid.SetCellMargins(m_paddingTop, m_paddingBottom, m_paddingLeft, m_paddingRight);
    m_sampleGrid.SetGridStyle(style, TRUE);
    m_sampleGrid.RedrawAll(TRUE);
    m_sampleGrid.UpdateWindow();
}

void CGridOptionPage::OnColorButton(int id) {
    int index = ColorIndexOfButton(id);
    if (index < 0)
        return;
    CColorDialog dlg(m_colors[index], CC_RGBINIT, this);
    if (dlg.DoModal() != IDOK)
        return;
    // Stored before ApplySample runs, so the choice is kept even when an invalid field stops the
    // sample from updating.
    m_colors[index] = dlg.GetColor();
    ApplySample();
    // ApplySample redraws only the sample grid; the page is invalidated for the colour buttons,
    // which OnDrawItem paints from m_colors.
    Invalidate();
}

void CGridOptionPage::OnDefaultColors() {
    // Only slots 0 to 11 are reset; 12 to 15 are left to SetUnstoredGridColors in ApplySample.
    for (int i = 0; i < 12; ++i)
        m_colors[i] = kDefaultColors[i];
    ApplySample();
    Invalidate();
}

BOOL CGridOptionPage::OnCommand(WPARAM wp, LPARAM lp) {
    int id = LOWORD(wp);
    UINT code = HIWORD(wp);
    if (code == BN_CLICKED && ColorIndexOfButton(id) >= 0) {
        OnColorButton(id);
        return TRUE;
    }
    if (code == BN_CLICKED && id == IDC_GRIDOPT_DEFAULT_COLORS) {
        OnDefaultColors();
        return TRUE;
    }
    // Check boxes report a click and edit fields a change, so each id is tested with its own code.
    // Controls outside both groups go to the base class and are read at the next UpdateData(TRUE).
    if ((code == BN_CLICKED && ShowsInSample(id)) || (code == EN_CHANGE && IsSampleEdit(id))) {
        ApplySample();
        return TRUE;
    }
    return CPropertyPage::OnCommand(wp, lp);
}

void CGridOptionPage::OnDrawItem(int id, LPDRAWITEMSTRUCT dis) {
    int index = ColorIndexOfButton(id);
    if (index < 0 || !dis) {
        CPropertyPage::OnDrawItem(id, dis);
        return;
    }
    CDC* dc = CDC::FromHandle(dis->hDC);
    if (!dc)
        return;
    CRect r(dis->rcItem);
    DrawBumpEdge(dc, r);
    // Leaves the edge uncovered: a 24 by 16 button gets a 20 by 12 colour patch.
    r.DeflateRect(2, 2);
    dc->FillSolidRect(&r, m_colors[index]);
}
