// The common dialogs over Qt's file, colour and font dialogs, with the test seams.
#include "platform/controls/commdlg.h"

#include <QColorDialog>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFontDatabase>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QString>
#include <cmath>
#include <cstdlib>

#include "platform/base/filereplace.h"
#include "platform/base/module.h"
#include "platform/controls/qtconv.h"
#include "platform/window/CWnd.h"
#include "platform/window/msgbox.h"

namespace {

FileDialogHook& FileHook() {
    static FileDialogHook hook;
    return hook;
}
FolderDialogHook& FolderHook() {
    static FolderDialogHook hook;
    return hook;
}
ColorDialogHook& ColorHook() {
    static ColorDialogHook hook;
    return hook;
}
FontDialogHook& FontHook() {
    static FontDialogHook hook;
    return hook;
}

QWidget* OwnerWidget(CWnd* parent) {
    if (parent == nullptr || parent->GetSafeHwnd() == nullptr || parent->GetWidget() == nullptr)
        return nullptr;
    return parent->GetWidget()->window();
}

// The modal protocol of a common dialog: the focus window of before gets the focus back when it
// still exists. The owner is kept from input by the Qt dialog's own modality; it is not disabled,
// since a disabled Qt window would disable the dialog it parents as well.
class ModalGuard {
public:
    explicit ModalGuard(CWnd*) : m_focus(::GetFocus()) {}
    ~ModalGuard() {
        if (m_focus != nullptr && ::IsWindow(m_focus))
            ::SetFocus(m_focus);
    }
    ModalGuard(const ModalGuard&) = delete;
    ModalGuard& operator=(const ModalGuard&) = delete;

private:
    HWND m_focus;
};

QStringList QtNameFilters(const CString& filter) {
    QStringList out;
    for (const auto& [name, patterns] : ParseFileFilter(filter)) {
        QString pats = ToQString(patterns);
        pats.replace(QLatin1Char(';'), QLatin1Char(' '));
        out << ToQString(name) + QStringLiteral(" (") + pats + QStringLiteral(")");
    }
    return out;
}

BOOL RunQtFileDialog(const FileDialogRequest& r, QWidget* owner, CString& answer) {
    QFileDialog dlg(owner, ToQString(r.title), ToQString(r.initialDir));
    dlg.setAcceptMode(r.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dlg.setFileMode(r.open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dlg.setOption(QFileDialog::DontConfirmOverwrite, true); // asked by the layer, in its words
    QStringList filters = QtNameFilters(r.filter);
    if (!filters.isEmpty())
        dlg.setNameFilters(filters);
    if (!r.fileName.IsEmpty())
        dlg.selectFile(ToQString(r.fileName));
    // Qt takes the list's selection over the name typed in the edit, and drops the selection
    // on typing only while the edit has the focus. The completer's list of names, which opens
    // as the user erases a name down to a prefix of the one selected, takes the activation:
    // a name asked again (which opens on the refused file, selected) then came back unchanged
    // however the user retyped it. A typed name the selection does not hold lets it go.
    auto* edit = dlg.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    auto* list = dlg.findChild<QAbstractItemView*>(QStringLiteral("listView"));
    if (edit && list && list->selectionModel()) {
        QObject::connect(edit, &QLineEdit::textEdited, &dlg, [list](const QString& text) {
            QItemSelectionModel* selection = list->selectionModel();
            const QString typed = text.trimmed();
            for (const QModelIndex& row : selection->selectedRows())
                if (row.data().toString() == typed)
                    return;
            selection->clearSelection();
        });
    }
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return FALSE;
    answer = FromQString(dlg.selectedFiles().first());
    return TRUE;
}


// The font the dialog opens on: the installed family of the stored face, that family's style
// nearest the stored weight and slant (the dialog otherwise takes the family's first style, often
// an oblique one), and the stored size in points.
QFont FontDialogStart(const LOGFONTW& lf) {
    QFont f = ToQFont(lf);
    QString family = f.family();
    QString best;
    int bestDistance = 1 << 30;
    for (const QString& style : QFontDatabase::styles(family)) {
        int weight = QFontDatabase::weight(family, style);
        bool italic = QFontDatabase::italic(family, style);
        int distance = std::abs(weight - (lf.lfWeight > 0 ? int(lf.lfWeight) : 400)) +
                       (italic != (lf.lfItalic != 0) ? 10000 : 0);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = style;
        }
    }
    if (!best.isEmpty())
        f.setStyleName(best);
    if (f.pixelSize() > 0)
        f.setPointSizeF(f.pixelSize() * 72.0 / 96.0);
    return f;
}

// Shows the faces with Japanese glyphs only. Qt's own monospaced filter cannot be used: it
// drops the monospaced CJK faces, whose fonts do not say they are fixed pitch.
void ShowJapaneseFaces(QFontDialog& dlg) {
    const QString name = QFontDatabase::writingSystemName(QFontDatabase::Japanese);
    for (QComboBox* box : dlg.findChildren<QComboBox*>()) {
        int index = box->findText(name);
        if (index < 0)
            continue;
        box->setCurrentIndex(index);
        emit box->activated(index); // the dialog filters its list on the user's choice
        return;
    }
}

// Runs Qt's font dialog; false when cancelled.
bool RunQtFontDialog(const LOGFONTW& start, DWORD flags, QWidget* owner, QFont* chosen) {
    QFontDialog dlg(owner);
    if (flags & CF_FIXEDPITCHONLY)
        ShowJapaneseFaces(dlg);
    dlg.setCurrentFont(FontDialogStart(start));
    if (dlg.exec() != QDialog::Accepted)
        return false;
    *chosen = dlg.selectedFont();
    return true;
}

} // namespace

FileDialogHook SetFileDialogHook(FileDialogHook hook) {
    return std::exchange(FileHook(), std::move(hook));
}
FolderDialogHook SetFolderDialogHook(FolderDialogHook hook) {
    return std::exchange(FolderHook(), std::move(hook));
}
ColorDialogHook SetColorDialogHook(ColorDialogHook hook) {
    return std::exchange(ColorHook(), std::move(hook));
}
FontDialogHook SetFontDialogHook(FontDialogHook hook) {
    return std::exchange(FontHook(), std::move(hook));
}

std::vector<std::pair<CString, CString>> ParseFileFilter(const CString& filter) {
    std::vector<std::pair<CString, CString>> out;
    int start = 0;
    std::vector<CString> parts;
    for (int i = 0; i <= filter.GetLength(); ++i) {
        if (i == filter.GetLength() || filter[i] == u'|') {
            parts.push_back(filter.Mid(start, i - start));
            start = i + 1;
        }
    }
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].IsEmpty())
            break; // "||" ends the list
        out.emplace_back(parts[i], parts[i + 1]);
    }
    return out;
}

CString ApplyDefaultExtension(const CString& path, const CString& defExt) {
    if (defExt.IsEmpty() || path.IsEmpty())
        return path;
    int slash = path.ReverseFind(u'/');
    int dot = path.ReverseFind(u'.');
    if (dot > slash + 1 && dot < path.GetLength() - 1)
        return path;
    CString ext = defExt[0] == u'.' ? defExt.Mid(1) : defExt;
    if (dot == path.GetLength() - 1)
        return path + ext; // "name." takes the extension after the dot it has
    return path + u"." + ext;
}

CFileDialog::CFileDialog(BOOL openFileDialog, LPCWSTR defExt, LPCWSTR fileName, DWORD flags,
                         LPCWSTR filter, CWnd* parent)
    : CCommonDialog(parent), m_open(openFileDialog), m_defExt(defExt), m_initialName(fileName),
      m_filter(filter) {
    m_ofn.Flags = flags;
    m_ofn.lpstrDefExt = defExt;
    m_ofn.hwndOwner = parent ? parent->GetSafeHwnd() : nullptr;
}

BOOL CFileDialog::AskOnce(const FileDialogRequest& request, CString& answer) {
    if (FileHook())
        return FileHook()(request, answer);
    return RunQtFileDialog(request, OwnerWidget(m_pParentWnd), answer);
}

BOOL CFileDialog::AcceptAnswer(const FileDialogRequest& r, CString& path) {
    QString p = ToQString(path);
    if (QFileInfo(p).isRelative()) {
        QString base = r.initialDir.IsEmpty() ? QDir::currentPath() : ToQString(r.initialDir);
        p = QDir(base).filePath(p);
    }
    CString full = FromQString(QDir::cleanPath(p));
    CString withExt = ApplyDefaultExtension(full, r.defExt);
    if (r.open && withExt != full && QFileInfo::exists(ToQString(full)))
        withExt = full; // an existing file named without extension is taken as it is
    path = withExt;
    HWND owner = r.owner;
    QFileInfo info(ToQString(path));
    if (r.open && (r.flags & OFN_FILEMUSTEXIST) && !info.isFile()) {
        CString text = path + u"\nファイルが見つかりません。\nファイル名を確認してください。";
        MessageBoxW(owner, text, r.title.IsEmpty() ? CString(u"開く") : r.title,
                    MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    if (!r.open && (r.flags & OFN_NOREADONLYRETURN) && IsReadOnlyFile(path.ToUtf8())) {
        CString text = path + u"\nこのファイルは読み取り専用に設定されています。\n別の名前を使用してください。";
        MessageBoxW(owner, text, r.title.IsEmpty() ? CString(u"名前を付けて保存") : r.title,
                    MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    if (!r.open && (r.flags & OFN_OVERWRITEPROMPT) && info.exists()) {
        CString text = path + u" は既に存在します。\n上書きしますか?";
        if (MessageBoxW(owner, text, r.title.IsEmpty() ? CString(u"名前を付けて保存") : r.title,
                        MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
            return FALSE;
    }
    return TRUE;
}

INT_PTR CFileDialog::DoModal() {
    FileDialogRequest r;
    r.open = m_open;
    r.owner = m_ofn.hwndOwner;
    r.title = m_ofn.lpstrTitle;
    r.initialDir = m_ofn.lpstrInitialDir;
    r.fileName = m_initialName;
    r.defExt = m_ofn.lpstrDefExt;
    r.filter = m_filter;
    r.flags = m_ofn.Flags;
    ModalGuard guard(m_pParentWnd);
    for (;;) {
        CString answer;
        if (!AskOnce(r, answer) || answer.IsEmpty())
            return IDCANCEL;
        if (AcceptAnswer(r, answer)) {
            m_path = answer;
            return IDOK;
        }
        r.fileName = answer; // asked again, starting from what was entered
    }
}

CString CFileDialog::GetFileName() const {
    return m_path.Mid(m_path.ReverseFind(u'/') + 1);
}

CString CFileDialog::GetFileExt() const {
    CString name = GetFileName();
    int dot = name.ReverseFind(u'.');
    return dot < 0 ? CString() : name.Mid(dot + 1);
}

CString CFileDialog::GetFileTitle() const {
    CString name = GetFileName();
    int dot = name.ReverseFind(u'.');
    return dot < 0 ? name : name.Left(dot);
}

CColorDialog::CColorDialog(COLORREF initial, DWORD flags, CWnd* parent)
    : CCommonDialog(parent), m_color(initial), m_flags(flags) {}

INT_PTR CColorDialog::DoModal() {
    ModalGuard guard(m_pParentWnd);
    COLORREF chosen = m_color;
    BOOL ok;
    if (ColorHook()) {
        ok = ColorHook()(m_color, chosen);
    } else {
        QColor c = QColorDialog::getColor(ToQColor(m_color), OwnerWidget(m_pParentWnd));
        ok = c.isValid();
        if (ok)
            chosen = FromQColor(c);
    }
    if (!ok)
        return IDCANCEL;
    m_color = chosen & 0x00FFFFFFu;
    return IDOK;
}

CFontDialog::CFontDialog(const LOGFONTW* initial, DWORD flags, void*, CWnd* parent)
    : CCommonDialog(parent) {
    if (initial != nullptr)
        m_lf = *initial;
    m_cf.Flags = flags;
    m_cf.lpLogFont = &m_lf;
    m_cf.hwndOwner = parent ? parent->GetSafeHwnd() : nullptr;
}

INT_PTR CFontDialog::DoModal() {
    ModalGuard guard(m_pParentWnd);
    LOGFONTW start{};
    if ((m_cf.Flags & CF_INITTOLOGFONTSTRUCT) && m_cf.lpLogFont != nullptr)
        start = *m_cf.lpLogFont;
    LOGFONTW chosen = start;
    int points = 0; // tenths of a point, as chosen
    BOOL ok;
    if (FontHook()) {
        ok = FontHook()(start, m_cf.Flags, chosen);
    } else {
        QFont f;
        ok = RunQtFontDialog(start, m_cf.Flags, OwnerWidget(m_pParentWnd), &f) ? TRUE : FALSE;
        if (ok) {
            chosen = FromQFont(f);
            if (f.pointSizeF() > 0)
                points = int(std::lround(f.pointSizeF() * 10));
        }
    }
    if (!ok)
        return IDCANCEL;
    m_lf = chosen;
    m_cf.iPointSize = points;
    if (m_cf.lpLogFont != nullptr && m_cf.lpLogFont != &m_lf)
        *m_cf.lpLogFont = m_lf;
    return IDOK;
}

int CFontDialog::GetSize() const {
    if (m_cf.iPointSize > 0)
        return m_cf.iPointSize;
    LONG h = m_lf.lfHeight < 0 ? -m_lf.lfHeight : m_lf.lfHeight;
    return int((h * 72 * 10 + 48) / 96);
}

BOOL BrowseForFolder(CWnd* owner, const CString& title, const CString& initialFolder,
                     CString& folder) {
    ModalGuard guard(owner);
    if (FolderHook()) {
        FolderDialogRequest r;
        r.owner = owner ? owner->GetSafeHwnd() : nullptr;
        r.title = title;
        r.initialFolder = initialFolder;
        return FolderHook()(r, folder) && !folder.IsEmpty();
    }
    QString dir = QFileDialog::getExistingDirectory(OwnerWidget(owner), ToQString(title),
                                                    ToQString(initialFolder));
    if (dir.isEmpty())
        return FALSE;
    folder = FromQString(dir);
    return TRUE;
}
