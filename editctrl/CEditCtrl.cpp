// CEditCtrl: class registration, creation and destruction, styles, fonts, colours, messages.
#include "editctrl/CEditCtrl.h"

#include <cstring>

#include "editctrl/CFontDCHolder.h"
#include "platform/window/caret.h"
#include "platform/window/clipboard.h"
#include "platform/window/cursor.h"
#include "platform/window/imm.h"
#include "platform/window/input.h"
#include "textutil/CStrToken.h"
#include "textutil/CUndoHistory.h"

namespace {

// The control is a window over text it does not own: the constructor prepares process-wide things,
// SetEditData attaches the text, and creation then registers the window as a view of that text and
// measures its fonts. Fonts, styles and colours feed cached state, so each setter here also drops
// or derives again what depended on the old value. Most messages are handed to the matching method
// and then passed on to CScrollWnd. The link cursor and the saved blink time are shared by all
// controls of the process, while the font DC and the colours belong to the attached text.
HCURSOR g_linkCursor = nullptr;
UINT g_systemBlinkTime = 0;
bool g_blinkSaved = false;

// The pointing hand: 32 x 32, rows of 4 bytes, hot spot at the fingertip (4, 0).
HCURSOR MakeLinkCursor() {
    BYTE andPlane[32 * 4];
    BYTE xorPlane[32 * 4];
    // AND bits of one with XOR bits of zero leave the screen as it is, so the cursor starts fully
    // transparent.
    std::memset(andPlane, 0xFF, sizeof andPlane);
    std::memset(xorPlane, 0, sizeof xorPlane);
    auto paint = [&](int x, int y, bool white) {
        // Clearing the AND bit alone makes a pixel black, and setting the XOR bit too makes it
        // white. Bits run from the left: x = 10 is byte 1, mask 0x20.
        andPlane[y * 4 + x / 8] &= BYTE(~(0x80 >> (x % 8)));
        if (white)
            xorPlane[y * 4 + x / 8] |= BYTE(0x80 >> (x % 8));
    };
    for (int y = 0; y < 22; y++) {
        // Rows 0 to 8 are the finger, columns 3 to 6; rows 9 to 19 are the hand, columns 0 to 13;
        // the last two rows narrow to column 11.
        int left = y < 9 ? 3 : 0, right = y < 9 ? 6 : (y < 20 ? 13 : 11);
        for (int x = left; x <= right; x++) {
            bool edge = x == left || x == right || y == 0 || y == 21;
            paint(x, y, !edge);
        }
    }
    return CreateCursor(nullptr, 4, 0, 32, 32, andPlane, xorPlane);
}

// Every constructor calls this; a class that is already registered ends it early.
void RegisterEditCtrlClass() {
    WNDCLASSW wc{};
    if (GetClassInfoW(AfxGetInstanceHandle(), EDITCTRL_CLASSNAME, &wc))
        return;
    // Without CS_DBLCLKS the window would get no double-click messages.
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_BYTEALIGNCLIENT | CS_BYTEALIGNWINDOW;
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = AfxGetInstanceHandle();
    wc.hCursor = LoadCursorW(nullptr, IDC_IBEAM);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(5));
    wc.lpszClassName = EDITCTRL_CLASSNAME;
    AfxRegisterClass(&wc);
}

// clang-format off
const LOGFONTW kDefaultFont = {
    -18, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, OUT_CHARACTER_PRECIS,
    CLIP_CHARACTER_PRECIS, DEFAULT_QUALITY, FIXED_PITCH, u"Terminal"};
// clang-format on

} // namespace

HCURSOR CEditCtrl::GetLinkCursor() {
    if (!g_linkCursor)
        g_linkCursor = MakeLinkCursor();
    return g_linkCursor;
}

// Once a control has been constructed this answers the saved first reading, even if the caret
// blink time has been changed since.
UINT CEditCtrl::GetSystemBlinkTime() {
    return g_blinkSaved ? g_systemBlinkTime : GetCaretBlinkTime();
}

CEditCtrl::CEditCtrl() : m_dropTarget(this) {
    RegisterEditCtrlClass();
    if (!g_linkCursor)
        g_linkCursor = MakeLinkCursor();
    if (!g_blinkSaved) {
        g_systemBlinkTime = GetCaretBlinkTime();
        g_blinkSaved = true;
    }
    m_blinkTime = GetCaretBlinkTime();
    m_boxFormat = RegisterClipboardFormatW(EDITCTRL_BOX_FORMAT);
}

CEditCtrl::~CEditCtrl() {
    // The window goes first, while the members its handlers use still exist.
    if (m_hWnd)
        DestroyWindow();
    // For a control that had a window OnDestroy has already done this, so it may be the second
    // call.
    DropBackBuffer();
}

void CEditCtrl::EndImeCommit() {
    m_imeCommit.End();
    if (m_data && m_data->GetUndo())
        m_data->GetUndo()->SetCurrentKind(0);
}

void CEditCtrl::SetEditData(CEditData* data) {
    // This must run while m_data still points at the old text, because the commit group was begun
    // on that text's undo history.
    EndImeCommit();
    m_imeComposing = FALSE;
    m_data = data;
    if (m_data)
        RecalcDispRows(TRUE, 0, 0);
}

// The class name and the context arguments are ignored: the window is always made with the
// control's own class. OnCreate relies on the text check here, since it uses Disp() without
// testing m_data.
BOOL CEditCtrl::Create(LPCWSTR, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                       UINT id, void*) {
    if (!m_data)
        return FALSE; // the text must be attached first
    return CWnd::Create(EDITCTRL_CLASSNAME, windowName, style, rect, parent, id, nullptr);
}

BOOL CEditCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return Create(EDITCTRL_CLASSNAME, nullptr, style, rect, parent, id, nullptr);
}

int CEditCtrl::OnCreate(LPCREATESTRUCT cs) {
    if (CScrollWnd::OnCreate(cs) == -1)
        return -1;
    Disp().AddView(m_hWnd);
    if (!m_dropTarget.Register(this))
        return -1;
    // A font given before the window was made is the one it measures; the default otherwise.
    if (!m_fontNormal.GetSafeHandle())
        CreateFonts(&kDefaultFont);
    // The metrics come from the fonts, so this has to follow CreateFonts.
    RecalcMetrics();
    return 0;
}

void CEditCtrl::OnDestroy() {
    EndImeCommit();
    m_imeComposing = FALSE;
    CScrollWnd::OnDestroy();
    DropBackBuffer();
    m_dropTarget.Revoke();
    // The text may have been detached with SetEditData(nullptr), and Disp() would then dereference
    // null.
    if (m_data) {
        Disp().RemoveView(m_hWnd);
        Disp().SetFontDC(nullptr); // it may hold this window's DC
    }
    m_fontNormal.DeleteObject();
    m_fontUnderline.DeleteObject();
    m_fontBold.DeleteObject();
}

BOOL CEditCtrl::OnEraseBkgnd(CDC*) {
    return FALSE; // every pixel is painted by OnPaint
}

// ---- fonts, styles, colours ------------------------------------------------------------

void CEditCtrl::CreateFonts(const LOGFONTW* font) {
    // The holder was built around m_fontNormal, so it goes before that font is deleted; Holder()
    // makes a new one when next asked.
    Disp().SetFontDC(nullptr);
    m_fontNormal.DeleteObject();
    m_fontUnderline.DeleteObject();
    m_fontBold.DeleteObject();
    LOGFONTW lf = *font;
    m_fontNormal.CreateFontIndirect(&lf);
    lf.lfUnderline = 1;
    m_fontUnderline.CreateFontIndirect(&lf);
    lf.lfUnderline = 0;
    // The bold font has to stand out from the normal one, so it goes a step heavier: 400 becomes
    // 700, 700 becomes 800, 800 becomes 900. Other weights above 700 are kept.
    if (lf.lfWeight < FW_BOLD)
        lf.lfWeight = FW_BOLD;
    else if (lf.lfWeight == FW_BOLD)
        lf.lfWeight = FW_EXTRABOLD;
    else if (lf.lfWeight == FW_EXTRABOLD)
        lf.lfWeight = FW_HEAVY;
    m_fontBold.CreateFontIndirect(&lf);
}

// A null font, or one whose LOGFONT cannot be read, leaves the present fonts in place. The redraw
// argument is not used.
void CEditCtrl::SetFont(CFont* font, BOOL) {
    LOGFONTW lf{};
    if (font && font->GetLogFont(&lf))
        SetFont(&lf);
}

// The text must be attached already, as CreateFonts reaches into its display data. Before the
// window exists only the fonts are made, and OnCreate measures them later.
void CEditCtrl::SetFont(const LOGFONTW* font) {
    if (!font)
        return;
    CreateFonts(font);
    if (m_hWnd)
        RecalcMetrics();
}

// ECS2_DEPTHCOLORS is derived, not chosen by the caller: it is set when bracket depth is wanted
// and at least one of the three parenthesis colours differs from the operator colour. Run this
// again after a change to any of these.
void CEditCtrl::DeriveDepthColors() {
    m_style2 &= ~ECS2_DEPTHCOLORS;
    if (!(m_style2 & ECS2_BRACKETDEPTH) || !m_data)
        return;
    COLORREF c9 = Disp().GetColor(EDIT_COLOR_OPERATOR);
    if (Disp().GetColor(EDIT_COLOR_PAREN1) != c9 || Disp().GetColor(EDIT_COLOR_PAREN2) != c9 ||
        Disp().GetColor(EDIT_COLOR_PAREN3) != c9)
        m_style2 |= ECS2_DEPTHCOLORS;
}

void CEditCtrl::SetEditStyle(UINT style, UINT style2) {
    UINT oldStyle = m_style, oldStyle2 = m_style2;
    // The new word is put in place just long enough to derive its depth bit, then the old one is
    // restored. The comparison below thus sees two derived values; otherwise passing the same
    // style again would look like a change whenever the depth bit is set.
    m_style2 = style2;
    DeriveDepthColors();
    UINT newStyle2 = m_style2;
    m_style2 = oldStyle2;
    if (style == oldStyle && newStyle2 == oldStyle2)
        return;
    if (m_data) {
        // Bracket positions marked under the old style are forgotten; {-1, -1} means no mark.
        for (EditPos& p : Disp().m_brackets)
            p = {-1, -1};
    }
    m_style = style;
    m_style2 = newStyle2;
    if (m_style & ECS_NOTABENTER)
        SetScrollWndFlags(GetScrollWndFlags() | SCROLLWND_HSCROLL_NOBAR);
    if (m_hWnd) {
        if (m_style & ECS_HIDEPOINTER) {
            m_pointerCountdown = 3;
            SetTimer(ECT_HIDEPOINTER, 1000);
        } else {
            KillTimer(ECT_HIDEPOINTER);
        }
    }
    CalcMargins();
}

void CEditCtrl::SetColor(int index, COLORREF colour) {
    if (!m_data)
        return;
    CEditDispData& disp = Disp();
    if (disp.GetColor(index) != colour) {
        disp.SetColor(index, colour); // remakes the pens of entries 4 and 8
        if (index == EDIT_COLOR_BG || index == EDIT_COLOR_CARET)
            disp.ForgetCaretBitmap();
        // Cached lines hold the colours they were built with.
        disp.GetAttrCache().Invalidate();
        if (index == EDIT_COLOR_BG)
            DropBackBuffer();
        if (m_hWnd)
            Invalidate(FALSE);
    }
    // This stands outside the comparison, so the depth bit is derived even when the colour was the
    // same, and it must follow the store above because it reads the colours back.
    if (index == EDIT_COLOR_OPERATOR || (index >= EDIT_COLOR_PAREN1 && index <= EDIT_COLOR_PAREN3))
        DeriveDepthColors();
}

void CEditCtrl::UpdateModifiedColor() {
    if (!(m_style & ECS_MODIFIEDCOLOR) || !m_data)
        return;
    // The early return when the background is already right keeps repeated notices from
    // invalidating the line cache and the window.
    COLORREF want = m_data->IsModified() ? m_modifiedBackground : m_cleanBackground;
    if (Disp().GetColor(EDIT_COLOR_BG) == want)
        return;
    SetColor(EDIT_COLOR_BG, want);
    DropBackBuffer();
    if (m_hWnd)
        Invalidate(FALSE);
}

BOOL CEditCtrl::HasSelection() const {
    return HasNonEmptySelection();
}

BOOL CEditCtrl::HasNonEmptySelection() const {
    return m_data && Disp().HasSelection() && !Disp().IsSelectionEmpty();
}

// ---- helpers ---------------------------------------------------------------------------

CFontDCHolder* CEditCtrl::Holder() {
    // The holder is made on first need and kept in the display data, so panes of one text share
    // it. It is built on the window and normal font of whichever pane asked first, which is why
    // OnDestroy and CreateFonts clear it.
    CEditDispData& disp = Disp();
    if (!disp.GetFontDC())
        disp.SetFontDC(new CFontDCHolder(m_hWnd ? this : nullptr, &m_fontNormal));
    return disp.GetFontDC();
}

BOOL CEditCtrl::HasFocusNow() const {
    return m_hWnd && ::GetFocus() == m_hWnd;
}

void CEditCtrl::Notify(UINT code, WPARAM wp, LPARAM lp) {
    if (!m_hWnd)
        return;
    // SendMessage returns only after the parent has handled the notice, so the parent's code runs
    // in the middle of the calling method. Without a parent the notice is dropped.
    if (HWND parent = ::GetParent(m_hWnd))
        ::SendMessage(parent, code, wp, lp);
}

void CEditCtrl::SendToPanes(UINT msg, WPARAM wp, LPARAM lp) {
    // Other panes are told only when the scroll bars belong to the parent; the receiving side is
    // the ECM_PANE cases of WindowProc.
    if (InParentMode() && m_data)
        Disp().SendToOtherViews(m_hWnd, msg, wp, lp);
}

// Call this before the text changes, with text attached. The fields come in the order in which
// UpdateAfterEdit takes its first four arguments.
CEditCtrl::EditRecord CEditCtrl::Record() const {
    EditPos c = m_data->GetCursor();
    const CEditLine* rec = m_data->GetLine(c.line);
    return {m_data->GetLineCount(), rec->Length(), rec->m_rowCount, c.line};
}

BOOL CEditCtrl::IsColorRelevant(char32_t c) const {
    // Parentheses count at once when depth colours are on, since one more or less shifts the depth
    // of what follows. Otherwise they go through the class tables like other characters.
    if (c == u'(' || c == u')')
        if (m_style2 & ECS2_DEPTHCOLORS)
            return TRUE;
    // The tables are asked only about 1 to 255, so u'あ' (U+3042) answers FALSE here.
    if (c == 0 || c >= 256)
        return FALSE;
    CStrToken* token = m_data->GetStrToken();
    WCHAR u = WCHAR(c);
    return token->GetCharClass(CStrToken::TABLE_QUOTE, u) ||
           token->GetCharClass(CStrToken::TABLE_COMMENT_QUOTE, u) ||
           token->GetCharClass(CStrToken::TABLE_BRACKET, u);
}

// ---- messages --------------------------------------------------------------------------

LRESULT CEditCtrl::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    // Cases that break still reach CScrollWnd::WindowProc below; only WM_IME_CHAR and
    // WM_IME_REQUEST end here.
    switch (msg) {
    case ECM_INSERTTEXT:
        InsertText(reinterpret_cast<const WCHAR*>(wp), FALSE);
        break;
    case ECM_PANE_REDRAW:
        Redraw(BOOL(wp));
        break;
    case ECM_PANE_TEXTCHANGED: {
        // wp carries the address of four ints: old line count, old length, old rows and first
        // line. A null pointer is ignored.
        const int* v = reinterpret_cast<const int*>(wp);
        if (v)
            UpdateAfterEdit(v[0], v[1], v[2], v[3], FALSE);
        break;
    }
    case ECM_PANE_INVALIDATELINE:
        InvalidateOwnLine(int(wp));
        break;
    case ECM_PANE_INVALIDATELINES:
        InvalidateOwnLines(int(wp), int(lp));
        break;
    case ECM_PANE_INVALIDATELINENUM:
        InvalidateOwnLineNumber(int(wp));
        break;
    case ECM_PANE_INVALIDATERULER:
        InvalidateOwnRuler(int(wp));
        break;
    case ECM_PANE_RELAYOUT:
        Relayout(BOOL(wp), FALSE);
        break;
    case ECM_MODIFIEDCHANGED:
        UpdateModifiedColor();
        break;
    case ECM_RELAYOUT:
        ResetLayout(BOOL(wp));
        break;
    case WM_IME_STARTCOMPOSITION:
        // The old group is closed before the flag is set, so units of this composition cannot join
        // the previous undo step.
        EndImeCommit(); // each composition is a step of its own
        m_imeComposing = TRUE;
        break;
    case WM_IME_COMPOSITION: // the units committed before an update of the composition
        EndImeCommit();
        break;
    case WM_IME_ENDCOMPOSITION:
        EndImeCommit();
        m_imeComposing = FALSE;
        break;
    case WM_IME_NOTIFY:
        if (wp == IMN_SETOPENSTATUS && (m_style & ECS_IMECARETCOLOR) && HasFocusNow()) {
            CreateEditCaret(TRUE);
            UpdateCaret(FALSE, FALSE, FALSE);
        }
        break;
    case WM_IME_CHAR:
        // The group is opened before the unit is inserted so that the insertion falls inside it.
        // Outside a composition the unit is typed without a group.
        if (m_imeComposing && m_data)
            m_imeCommit.Begin(m_data->GetUndo(), 0);
        InsertChar(UINT(wp));
        // The message stops here because default handling turns WM_IME_CHAR into WM_CHAR, which
        // would type the character a second time.
        return 0;
    case WM_IME_REQUEST:
        return OnImeRequest(wp, lp);
    default:
        break;
    }
    return CScrollWnd::WindowProc(msg, wp, lp);
}
