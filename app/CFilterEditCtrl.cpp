// CFilterEditCtrl: history file, pattern check, red text and the context menu of the filter.
#include "app/CFilterEditCtrl.h"

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "platform/base/filereplace.h"
#include "platform/base/wstr.h"
#include "platform/framework/CMenu.h"
#include "platform/framework/resources.h"
#include "platform/window/CDC.h"
#include "platform/window/msgbox.h"
#include "res/resource_login.h"
#include "textutil/winutil/winutil.h"

namespace {

// Lines longer than this are read in pieces, each piece an entry of its own.
constexpr size_t kReadLineChars = 1023;
// Entries this long or longer are never compared or written.
constexpr int kSkipEntryChars = 512;

void RegisterFilterMenu() {
    if (FindMenuTemplate(IDR_LOGIN_FILTER_MENU))
        return;
    auto item = [](UINT id, const WCHAR* text) {
        MenuTemplateItem i;
        i.id = id;
        i.text = text;
        return i;
    };
    MenuTemplateItem sep;
    sep.flags = MF_SEPARATOR;
    MenuTemplateItem edit;
    edit.text = u"編集(&E)";
    edit.flags = MF_POPUP;
    edit.children = {item(ID_FILTER_ADD_HISTORY, u"リストに追加"),
                     item(ID_FILTER_REMOVE_HISTORY, u"リストから削除"),
                     item(ID_FILTER_CLEAR, u"フィルタをクリア"),
                     sep,
                     item(ID_EDIT_CUT, u"切り取り(&T)"),
                     item(ID_EDIT_COPY, u"コピー(&C)"),
                     item(ID_EDIT_PASTE, u"貼り付け(&P)"),
                     item(ID_FILTER_DELETE, u"削除(&D)"),
                     sep,
                     item(ID_FILTER_SELECT_ALL, u"すべて選択")};
    MenuTemplate menu;
    menu.id = IDR_LOGIN_FILTER_MENU;
    menu.items.push_back(edit);
    RegisterMenuTemplate(menu);
}

// The file's UTF-16 little-endian units cut into lines as a line reader with a buffer of
// kReadLineChars + 1 would return them (each with its line feed when it had one).
std::vector<std::u16string> ReadLines(const CString& path) {
    std::vector<std::u16string> lines;
    FILE* f = std::fopen(path.ToUtf8().c_str(), "rb");
    if (f == nullptr)
        return lines;
    std::u16string line;
    int lo;
    while ((lo = std::fgetc(f)) != EOF) {
        int hi = std::fgetc(f);
        if (hi == EOF)
            break; // an odd last byte is no unit
        WCHAR c = WCHAR(lo | (hi << 8));
        line.push_back(c);
        if (c == u'\n' || line.size() == kReadLineChars) {
            lines.push_back(line);
            line.clear();
        }
    }
    if (!line.empty())
        lines.push_back(line);
    std::fclose(f);
    return lines;
}

void TrimLineEnd(std::u16string& s) {
    while (!s.empty() && (s.back() == u'\r' || s.back() == u'\n' || s.back() == u' '))
        s.pop_back();
}

} // namespace

BOOL CFilterEditCtrl::Create(LPCWSTR historyPath, const RECT& rect, CWnd* parent, UINT id,
                             LPCWSTR oldHistoryPath) {
    m_historyPath = historyPath ? historyPath : u"";
    m_oldHistoryPath = oldHistoryPath ? oldHistoryPath : u"";
    DWORD style = WS_CHILD | WS_VISIBLE | CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP;
    if (!CComboBox::Create(style, rect, parent, id))
        return FALSE;
    // The combo box's edit field is part of this window here: its mouse and context-menu
    // messages arrive at WindowProc, which stands in for the edit field's own procedure.
    ResetContent();
    LoadHistory();
    return TRUE;
}

void CFilterEditCtrl::LoadHistory() {
    bool current = IsFileExist(m_historyPath) || m_oldHistoryPath.IsEmpty();
    for (std::u16string& line : ReadLines(current ? m_historyPath : m_oldHistoryPath)) {
        TrimLineEnd(line);
        if (!line.empty() && line.size() < size_t(kMaxEntryChars))
            AddString(CString(line));
    }
}

BOOL CFilterEditCtrl::SaveHistory() const {
    int n = std::min(GetCount(), kMaxHistory);
    std::vector<unsigned char> bytes;
    for (int i = 0; i < n; ++i) {
        CString s;
        GetLBText(i, s);
        if (s.GetLength() >= kSkipEntryChars)
            continue;
        s += u'\n';
        for (int k = 0; k < s.GetLength(); ++k) {
            bytes.push_back(static_cast<unsigned char>(s[k] & 0xFF));
            bytes.push_back(static_cast<unsigned char>(s[k] >> 8));
        }
    }
    std::string path = m_historyPath.ToUtf8();
    // The data folder of a first run, with any folder above it that is missing.
    for (size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1))
        ::mkdir(path.substr(0, slash).c_str(), 0700);
    return ReplaceFileContents(path, bytes.data(), bytes.size()) ? TRUE : FALSE;
}

CString CFilterEditCtrl::GetFilterText() const {
    CString text;
    if (m_hWnd && IsWindowVisible())
        GetWindowText(text);
    return text;
}

RegexProgram* CFilterEditCtrl::GetFilterRegex() {
    CString text = GetFilterText();
    if (text.IsEmpty())
        return nullptr;
    RegexProgram* program = RegexCompileSimple(text, 1);
    int valid = program ? 1 : 0;
    if (valid != m_valid) {
        m_valid = valid;
        RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
    }
    return program;
}

void CFilterEditCtrl::OnFilterCtlColor(CDC* dc) const {
    if (!m_valid && dc)
        dc->SetTextColor(RGB(255, 0, 0));
}

int CFilterEditCtrl::FindKeptEntry(LPCWSTR text) const {
    int n = std::min(GetCount(), kMaxHistory);
    for (int i = 0; i < n; ++i) {
        if (GetLBTextLen(i) >= kSkipEntryChars)
            continue;
        CString s;
        GetLBText(i, s);
        if (s == text)
            return i;
    }
    return -1;
}

void CFilterEditCtrl::AddHistory(LPCWSTR text) {
    m_modified = 1;
    int len = text ? int(wcslen(text)) : 0;
    if (len == 0 || len >= kMaxEntryChars)
        return;
    CString keep(text); // text may be this control's own
    int at = FindKeptEntry(keep);
    if (at >= 0)
        DeleteString(UINT(at));
    InsertString(0, keep);
    while (GetCount() > kMaxHistory)
        DeleteString(UINT(kMaxHistory));
    SetCurSel(0);
}

void CFilterEditCtrl::RemoveHistory(LPCWSTR text) {
    m_modified = 1;
    int len = text ? int(wcslen(text)) : 0;
    if (len == 0 || len >= kSkipEntryChars)
        return;
    CString keep(text);
    int at = FindKeptEntry(keep);
    if (at >= 0)
        DeleteString(UINT(at));
}

void CFilterEditCtrl::ShowContextMenu(CPoint screenPoint) {
    RegisterFilterMenu();
    CMenu menu;
    if (!menu.LoadMenu(IDR_LOGIN_FILTER_MENU))
        return;
    CMenu* sub = menu.GetSubMenu(0);
    CWnd* owner = GetTopLevelParent();
    if (sub && owner)
        sub->TrackPopupMenu(TPM_RIGHTBUTTON, screenPoint.x, screenPoint.y, owner);
}

// WM_CLEAR of a drop-down combo box: deletes the selected part of the edit text and tells the
// parent as typing does.
void CFilterEditCtrl::ClearSelectedText() {
    DWORD sel = GetEditSel();
    int start = LOWORD(sel), end = HIWORD(sel);
    if (start >= end)
        return;
    CString text;
    GetWindowText(text);
    text.Delete(start, end - start);
    SetWindowText(text);
    SetEditSel(start, start);
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), CBN_EDITCHANGE),
                            reinterpret_cast<LPARAM>(m_hWnd));
}

LRESULT CFilterEditCtrl::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_RBUTTONDOWN:
        SetFocus();
        break;
    case WM_CONTEXTMENU:
        ShowContextMenu(CPoint(short(LOWORD(lp)), short(HIWORD(lp))));
        return 0;
    case WM_CLEAR:
        ClearSelectedText();
        return 0;
    case WM_DESTROY: {
        LRESULT r = CComboBox::WindowProc(msg, wp, lp);
        if (m_modified && !SaveHistory())
            MessageBoxW(nullptr, u"ログインフィルタの履歴を保存できませんでした", u"Error",
                        MB_OK | MB_ICONEXCLAMATION);
        m_modified = 0;
        return r;
    }
    default:
        break;
    }
    return CComboBox::WindowProc(msg, wp, lp);
}

BOOL MatchFilter(RegexProgram* filter, LPCWSTR text) {
    if (filter == nullptr)
        return FALSE;
    std::u16string copy(text ? text : u"");
    _wcslwr(copy.data());
    RegexTextSource source;
    RegexInitStrSource(&source, copy.c_str());
    // A pattern too complex for this text decides nothing: the connection stays in the list
    // rather than vanishing as if it did not match.
    int found = RegexSearchSource(filter, &source);
    return (found == 1 || found == REGEX_TOO_COMPLEX) ? TRUE : FALSE;
}
