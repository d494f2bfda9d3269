// CEditCtrl: the program's own multi-line text edit window, one pane over a CEditData.
//
// The text, cursor, selection and what all panes of one text share live in the CEditData and
// its CEditDispData; the window keeps only what belongs to one pane: metrics, fonts, margins,
// styles, caret, timers, the search pattern, the drop target and the back buffer. Positions
// are EditPos {column in UTF-16 units, line}; display rows are the wrapped rows of the lines
// (the row map of CEditDispData), and horizontal positions count column widths.
//
// The owner creates the CEditData, attaches it (SetEditData) before Create, and deletes it
// after the window.
#pragma once

#include <cstdint>

#include "editctrl/CEditData.h"
#include "editctrl/CLineAttrCache.h"
#include "editctrl/CScrollWnd.h"
#include "editctrl/CSearchPattern.h"
#include "editctrl/DropTargetTmpl.h"
#include "editctrl/editconst.h"
#include "textutil/CUndoGroup.h"
#include "platform/window/CDC.h"
#include "platform/window/CGdiObject.h"
#include "platform/window/dragdrop.h"

class CFontDCHolder;

// clang-format off
// First style word (ECS_NOCOLOR and ECS_MARKUP come with editconst.h)
#define ECS_SHOWLINEFEED     0x1u
#define ECS_SHOWTAB          0x2u
#define ECS_BRACKETFLASH     0x4u
#define ECS_NOTABENTER       0x8u
#define ECS_CTRLKEYS         0x10u
#define ECS_LINENUMBERS      0x20u
#define ECS_RULER            0x40u
#define ECS_SHOWWIDESPACE    0x200u
#define ECS_LINKS            0x400u
#define ECS_FINDMESSAGE      0x800u
#define ECS_NOKEYS           0x1000u
#define ECS_DRAGDROP         0x2000u
#define ECS_CURLINE          0x4000u
#define ECS_CHANGEMARKS      0x8000u
#define ECS_COPYONSELECT     0x10000u
#define ECS_EXTRAROW         0x20000u
#define ECS_NOBLINK          0x40000u
#define ECS_COPYLINE         0x80000u
#define ECS_SHOWSPACE        0x100000u
#define ECS_SHOWWRAP         0x200000u
#define ECS_KEEPSELCOLOR     0x400000u
#define ECS_IMECARETCOLOR    0x800000u
#define ECS_ACCEPTDROP       0x1000000u
#define ECS_BRACKETHIGHLIGHT 0x2000000u
#define ECS_WORDDRAG         0x4000000u
#define ECS_SMOOTHTEXT       0x8000000u
#define ECS_HIDEPOINTER      0x10000000u
#define ECS_RULEDLINES       0x20000000u
#define ECS_COPYCLEARSEL     0x40000000u
#define ECS_MODIFIEDCOLOR    0x80000000u
// Second style word (ECS2_DEPTHCOLORS comes with editconst.h; it is kept by the control)
#define ECS2_BRACKETDEPTH    0x01u

// Notifications to the parent
#define ECN_WORDDBLCLK  0x8201u
#define ECN_REDRAWN     0x8202u
#define ECN_CARETMOVED  0x8203u
#define ECN_SCROLLED    0x8204u
#define ECN_KILLFOCUS   0x8205u
#define ECN_SETFOCUS    0x8206u
#define ECN_SELCLEARED  0x8207u

// Messages taken by the control (ECM_MODIFIEDCHANGED comes with editconst.h)
#define ECM_INSERTTEXT             0x8208u
#define ECM_PANE_REDRAW            0x8210u
#define ECM_PANE_TEXTCHANGED       0x8211u
#define ECM_PANE_INVALIDATELINE    0x8212u
#define ECM_PANE_INVALIDATELINES   0x8213u
#define ECM_PANE_INVALIDATELINENUM 0x8214u
#define ECM_PANE_INVALIDATERULER   0x8215u
#define ECM_PANE_RELAYOUT          0x8216u
#define ECM_RELAYOUT               0x8220u

// Timers
#define ECT_AUTOSCROLL   100
#define ECT_TRIPLECLICK  101
#define ECT_BRACKETFLASH 102
#define ECT_HIDEPOINTER  103
// clang-format on

// The class name of the edit window.
#define EDITCTRL_CLASSNAME u"VANTEK_EditCtrl"
// The private clipboard format that says whether the text beside it is a box.
#define EDITCTRL_BOX_FORMAT u"VANTEK_EditCtrl_CF_IS_BOX_UNICODE"
// The largest text block the edit control and the grid put on the clipboard: block sizes are
// 32-bit signed there. A larger copy is refused with the message below.
inline constexpr size_t EDIT_CLIPBOARD_MAX_BYTES = 0x7FFFFFFF;
inline constexpr const WCHAR* EDIT_CLIPBOARD_TOO_LARGE_TEXT =
    u"コピーする文字列が大きすぎるため、クリップボードにコピーできません";

class CEditCtrl : public CScrollWnd {
public:
    CEditCtrl();
    ~CEditCtrl() override;

    // ---- Set-up (SetEditData before Create)
    void SetEditData(CEditData* data);
    CEditData* GetEditData() const { return m_data; }
    BOOL Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                UINT id, void* context = nullptr) override;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    void SetEditStyle(UINT style, UINT style2);
    UINT GetEditStyle() const { return m_style; }
    UINT GetEditStyle2() const { return m_style2; }
    // Takes the font's LOGFONT and rebuilds the three fonts and all metrics.
    virtual void SetFont(CFont* font, BOOL redraw = TRUE);
    void SetFont(const LOGFONTW* font);
    virtual void SetColor(int index, COLORREF colour);
    void SetLineMode(int mode, int columns, BOOL relayout);
    BOOL HasSelection() const;
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
    // Called at the end of every caret update; a hook for subclasses.
    virtual void OnCaretUpdated() {}
    // The pointing hand shown over links (made once for the process).
    static HCURSOR GetLinkCursor();
    // The caret blink time saved by the first construction, restored when a pane loses the focus.
    static UINT GetSystemBlinkTime();

    // ---- Metrics and layout
    void RecalcMetrics();
    void CalcMargins();
    void CalcVisibleRows();
    void SetWrapWidth(int clientWidth);
    int CalcLineRows(int line);
    void RecalcDispRows(BOOL remeasureAll, int firstLine, int countToRemeasure);
    void UpdateAfterEdit(int oldLineCount, int oldLength, int oldRows, int firstLine, BOOL rewrap);
    void NotifyTextChanged(int oldLineCount, int oldLength, int oldRows, int firstLine);
    void RecolorLines(int first, int last);
    void ResetLayout(BOOL ensureVisible);
    void ReloadDisplay(BOOL ensureVisible);
    void Relayout(BOOL ensureVisible, BOOL rewrap);
    void RedrawAll();
    void Redraw(BOOL erase);
    void InvalidateLine(int line);
    void InvalidateLines(int first, int last);
    void InvalidateLineNumber(int row);
    void InvalidateRuler(int x);
    int GetFirstVisibleLine();
    int GetLastVisibleLine();
    // TRUE when every display row of the text and its widest line lie whole inside the window,
    // so that nothing of the text waits behind a scroll.
    BOOL ShowsWholeText();
    int GetLineTop(int line);
    void UpdateImeArea();
    void UpdateModifiedColor();

    // Pane values (pixels)
    int GetTextHeight() const { return m_textHeight; }
    int GetColumnWidth() const { return m_columnWidth; }
    int GetDigitWidth() const { return m_digitWidth; }
    int GetRowHeight() const { return m_rowHeight; }
    int GetLineNumberDigits() const { return m_lineNumberDigits; }
    BOOL IsTrueType() const { return m_trueType; }
    const RECT& GetImeArea() const { return m_imeArea; }
    CFont* GetNormalFont() { return &m_fontNormal; }

    // ---- CScrollWnd answers (display rows and column widths)
    int GetVisibleCols() override;
    int GetVisibleRows() override;
    int GetLeftMargin() override { return m_leftMargin; }
    int GetTopMargin() override { return m_topMargin; }
    int GetRightMargin() override { return m_rightMargin; }
    int GetBottomMargin() override { return m_bottomMargin; }
    int GetContentWidth() override;
    int GetContentHeight() override;
    int GetScrollDeltaX(int oldPos, int newPos) override;
    int GetScrollDeltaY(int oldPos, int newPos) override;
    int GetVScrollMax() override;
    int GetVScrollPage() override;
    int GetHScrollMax() override;
    int GetHScrollPage() override;
    void OnScrolled(int dx, int dy, BOOL tracking) override;

    // ---- Caret, selection and pointer
    void UpdateCaret(BOOL ensureVisible, BOOL evenUnfocused, BOOL preferRowEnd);
    void EnsureVisible(int column, int row);
    void CreateEditCaret(BOOL recreate);
    void InsertChar(UINT ch);
    void StartSelection(int column, int line);
    void ExtendSelection(BOOL moveCaret, int column, int line);
    void ClearSelection(BOOL invalidate);
    void PrepareSelection(BOOL shift);
    void SelectWord();
    void SelectLine(int line);
    void SelectRange(EditPos anchor, EditPos cursor, BOOL box);
    BOOL HitTest(BOOL clamp, int x, int y, EditPos* pos);
    BOOL PtInSelection(int x, int y);
    void PlaceCaretAtPoint(BOOL shift, int x, int y);
    BOOL IsLineSelected(int line) const;
    void MoveCaretByRows(int rows, BOOL shift, BOOL scroll);
    // The display row of a position (at a wrap boundary, with preferRowEnd, the row before).
    int RowOfPos(EditPos pos, BOOL preferRowEnd) const;
    // The first unit of a display row, and the unit where it ends.
    int RowStart(int row) const;
    int RowEnd(int row) const;
    // The client point of a text position (the row's top-left of its cell).
    CPoint PosToPoint(EditPos pos, BOOL preferRowEnd);
    BOOL IsCompletionRunning() const { return m_completionIndex != -1; }

    // ---- Clipboard and drag and drop
    void Copy();
    // TRUE when the clipboard took the text.
    BOOL CopySelection();
    void Cut();
    void Paste();
    void InsertText(const WCHAR* text, BOOL box);
    BOOL CopyRangeToClipboard(EditPos start, EditPos end, BOOL box);
    BOOL StartDrag();
    void DrawDragCaret(BOOL first, int x, int y);
    BOOL DropText(COleDataObject* data, DROPEFFECT effect, int x, int y);
    UINT GetBoxFormat() const { return m_boxFormat; }
    // The drop target's events (client points).
    DROPEFFECT OnDragEnter(COleDataObject* data, DWORD keyState, CPoint point);
    DROPEFFECT OnDragOver(COleDataObject* data, DWORD keyState, CPoint point);
    BOOL OnDrop(COleDataObject* data, DROPEFFECT effect, CPoint point);
    void OnDragLeave();
    DROPEFFECT OnDragScroll(DWORD keyState, CPoint point);

    // ---- Commands
    int FindNext(const WCHAR* pattern, int direction, BOOL matchCase, BOOL matchWidth, BOOL regex);
    // Replace once answers 0 when it replaced or selected a match, 1 when it found none.
    int Replace(const WCHAR* pattern, const WCHAR* replacement, int direction, BOOL matchCase,
                BOOL matchWidth, BOOL regex, BOOL all, BOOL selectionOnly);
    BOOL ReplaceAll(const WCHAR* pattern, const WCHAR* replacement, BOOL matchCase, BOOL matchWidth,
                    BOOL regex, BOOL selectionOnly);
    int ShowFindResult(int length, EditPos pos);
    void SetSearchHighlight(const WCHAR* pattern, BOOL matchCase, BOOL matchWidth, BOOL regex);
    void ClearSearchHighlight();
    CSearchPattern& GetSearchPattern() { return m_searchPattern; }
    void Indent(BOOL unindent, int tabSize);
    void Undo();
    void Redo();
    void SelectAll();
    void DeleteRange(EditPos start, EditPos end);
    void DeleteSelection();
    void SelectLinesOfSelection();

    // ---- Painting
    void PaintContent(CDC* dc, CDC* paintDC);
    int PaintLine(CDC* dc, CDC* paintDC, int hpos, int y, int line);
    void FillArea(CDC* dc, const RECT& rect, COLORREF colour);
    void BuildBackBuffer(CDC* paintDC, int width, int height);
    void DropBackBuffer();

    // Handlers
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnDestroy() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnPaint() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnHScroll(UINT sbCode, UINT pos, CScrollBar* bar) override;
    void OnVScroll(UINT sbCode, UINT pos, CScrollBar* bar) override;
    UINT OnGetDlgCode() override { return m_dlgCode; }
    void OnChar(UINT ch, UINT repCnt, UINT flags) override;
    void OnKeyDown(UINT ch, UINT repCnt, UINT flags) override;
    void OnSetFocus(CWnd* oldWnd) override;
    void OnKillFocus(CWnd* newWnd) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    void OnTimer(UINT_PTR id) override;

    // Public colours of ECS_MODIFIEDCOLOR.
    COLORREF m_modifiedBackground = 0xE0FFFF;
    COLORREF m_cleanBackground = 0xFFFFFF;

private:
    struct EditRecord { // what an edit records before it changes the text
        int lineCount;
        int length;
        int rows;
        int line;
    };
    struct LineDrawState;

    CEditDispData& Disp() const { return m_data->GetDispData(); }
    CFontDCHolder* Holder();
    BOOL HasFocusNow() const;
    void Notify(UINT code, WPARAM wp, LPARAM lp);
    void SendToPanes(UINT msg, WPARAM wp, LPARAM lp);
    BOOL InParentMode() const { return GetUseParentScrollBar(); }
    void CreateFonts(const LOGFONTW* font);
    void DeriveDepthColors();
    BOOL HasNonEmptySelection() const;
    EditRecord Record() const;
    void EndCompletion() { m_completionIndex = -1; }
    // FindNext; without tellNotFound a search that finds nothing shows no message.
    int FindMatch(const WCHAR* pattern, int direction, BOOL matchCase, BOOL matchWidth,
                  BOOL regex, BOOL tellNotFound);
    // Closes the undo step of the input-method commit typed so far.
    void EndImeCommit();
    BOOL IsColorRelevant(char32_t c) const;
    int RowTextWidth(int row, int units);
    void InvalidateOwnLine(int line);
    void InvalidateOwnLines(int first, int last);
    void InvalidateOwnLineNumber(int row);
    void InvalidateOwnRuler(int x);
    void InvalidateAll();
    void PlaceCompositionWindow();
    void SetPointerShape();
    BOOL IsLinkAt(EditPos pos);
    CString LinkTextAt(EditPos pos);
    void DragTo(BOOL ensureVisible, int x, int y);
    void BeginDragSelect(BOOL wordMode);
    void EndDragSelect();
    void TypeIntoSelection(UINT ch);
    void AfterCharDeleted(const EditRecord& before, char32_t removed);
    void DeleteBackwards();
    void DeleteForwards();
    void KeywordCompletion(BOOL backwards);
    void MoveKey(UINT vk, BOOL shift, BOOL ctrl);
    void SmartHome();
    void BracketFlash();
    void BracketHighlight();
    BOOL FindOpeningMark(EditPos cursor, EditPos limit, EditPos* mark, WCHAR* closer);
    BOOL FindClosingMark(EditPos cursor, EditPos limit, WCHAR closer, EditPos* mark);
    void MoveBracketMark(int index, EditPos pos);
    BOOL InCode(EditPos pos);
    BOOL OfferedText(COleDataObject* data) const;
    BOOL ReadBoxFlag(COleDataObject* data) const;
    CString ReadText(COleDataObject* data) const;
    size_t TextBlockSize(EditPos start, EditPos end, BOOL box);
    // None when the block cannot be had or would be larger than the clipboard takes.
    HGLOBAL MakeTextBlock(EditPos start, EditPos end, BOOL box);
    HGLOBAL MakeFlagBlock();
    void InsertPlain(const WCHAR* text, BOOL box);
    void CorrectDropPoint(EditPos* drop);
    void PrepareFindStart(int direction, BOOL regex);

    // Painting pieces
    LRESULT OnImeRequest(WPARAM wp, LPARAM lp);
    void BuildAttributes(CLineAttrCache::Entry* entry, int line, const WCHAR* text);
    void DrawLine(CLineAttrCache::Entry* entry, CDC* dc, CDC* paintDC, int hpos, int y, int line);
    int DrawWrappedRun(LineDrawState& s, const WCHAR* text, int units);
    int DrawRun(CDC* dc, CDC* paintDC, const WCHAR* text, int units, int left, int top, int right,
                int bottom);
    int DrawSmoothText(CDC* dc, const WCHAR* text, int units, int left, int top, int right,
                       int bottom);
    void DrawRowEnd(CLineAttrCache::Entry* entry, CDC* dc, CDC* paintDC, int line, int rowIndex,
                    int y, int x);
    void DrawLineNumber(CDC* dc, CDC* paintDC, int line, int rowIndex, int y);
    void DrawUnitMark(CDC* dc, BYTE kind, int x, int y, int advance);
    void DrawEofMark(CDC* dc, const RECT& client, int y, int x);
    void DrawLineEndMark(CDC* dc, const RECT& client, int y, int x);
    void DrawWrapMark(CDC* dc, const RECT& client, int y, int x);
    BOOL MarkVisible(int x, int y, int w, int h);
    void DrawRuler(CDC* dc, CDC* paintDC);
    void DrawRulerCell(CDC* dc, long long k, int left, const CRect& caret, int base);
    CFont* SelectRunColours(CDC* dc, const LineAttr& a);
    void MeasureFont();
    void PlaceCaret(int row, int rowWidth);
    void FinishDrop(const CString& text, BOOL box, EditPos drop, int dropX);
    void DrawCaretRowLine(CDC* dc, CDC* paintDC);
    void InvertCell(CDC* dc, int column, int line);
    void MarkSelection(CLineAttrCache::Entry* entry, int line);
    void MarkSearchHits(CLineAttrCache::Entry* entry, int line);
    void MarkLinks(CLineAttrCache::Entry* entry, int line, const WCHAR* text);
    void MarkBrackets(CLineAttrCache::Entry* entry, int line);
    int RightLimit();
    int BottomLimit();

    CEditData* m_data = nullptr;
    DropTargetTmpl<CEditCtrl> m_dropTarget;
    UINT m_boxFormat = 0;
    CSearchPattern m_searchPattern;
    // A paint met a line the highlight's pattern is too complex for and ended the highlight:
    // the lines it marked before are built again once it is through.
    BOOL m_searchHitsDropped = FALSE;
    int m_textHeight = 18;
    int m_columnWidth = 9;
    int m_digitWidth = 0;
    int m_rowHeight = 18;
    BOOL m_trueType = FALSE;
    int m_leftMargin = 1;
    int m_topMargin = 1;
    CFont m_fontNormal;
    CFont m_fontUnderline;
    CFont m_fontBold;
    int m_visibleRows = 1;
    EditPos m_dblClickPos = {-1, -1};
    UINT m_style = 0;
    UINT m_style2 = 0;
    WCHAR m_completionPrefix[100] = {};
    int m_completionIndex = -1;
    int m_lineNumberDigits = 2;
    const int m_lineSpacing = 0;
    const int m_caretOffset = 0;
    const int m_topGap = 1;
    const int m_leftGap = 1;
    const int m_bottomMargin = 0;
    const int m_rightMargin = 0;
    RECT m_dragCaretRect = {0, 0, 0, 0};
    EditPos m_dragCaretPos = {-1, -1};
    RECT m_imeArea = {0, 0, 0, 0};
    int m_caretWidth = 2;
    UINT m_blinkTime = 0;
    UINT m_dlgCode = DLGC_WANTALLKEYS;
    POINT m_lastPointer = {-1, -1};
    int m_pointerCountdown = 0;
    CDC m_backDC;
    CBitmap m_backBitmap;
    CSize m_backSize = {-1, -1};
    CPoint m_caretPoint = {0, 0};   // where the caret was placed last (client pixels)
    BOOL m_forceFullLayout = FALSE; // the next layout treats the line count as changed
    BOOL m_ensuringCaretVisible = FALSE; // UpdateCaret is scrolling the caret into view
    // The units of one input-method commit arrive one by one; while a composition is open
    // they are typed inside this group, which ends with the commit, so each commit is one
    // undo step (also over a selection it replaces).
    BOOL m_imeComposing = FALSE;
    CUndoGroup m_imeCommit;
};
