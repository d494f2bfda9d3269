// CWinApp: profile, templates, shell commands, the loop with idle and the key filter.
#include "platform/framework/CWinApp.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QFont>
#include <QIcon>
#include <QIconEngine>
#include <QImageReader>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QPixmap>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTimer>
#include <QTranslator>
#include <QWidget>
#include <map>
#include <optional>

#include "platform/base/module.h"
#include "platform/controls/CDialog.h"
#include "platform/controls/commdlg.h"
#include "platform/framework/CCmdUI.h"
#include "platform/framework/CCommandLineInfo.h"
#include "platform/framework/CDocTemplate.h"
#include "platform/framework/CDocument.h"
#include "platform/framework/CFrameWnd.h"
#include "platform/framework/ProfileStore.h"
#include "platform/framework/frameconst.h"
#include "platform/framework/resources.h"
#include "platform/framework/shellreg.h"
#include "platform/window/CGdiObject.h"
#include "platform/window/CWnd.h"
#include "platform/window/msgbox.h"
#include "platform/window/qt/QvGdi.h"
#include "platform/window/qt/QvKeys.h"

IMPLEMENT_DYNAMIC_ROOT(CWinApp)

namespace {

CWinApp*& TheApp() {
    static CWinApp* app = nullptr;
    return app;
}

// Events after which the bars are brought up to date at the next idle moment (painting,
// layout and timers are not: the idle update itself causes them).
bool WakesIdle(QEvent::Type type) {
    switch (type) {
    case QEvent::Paint:
    case QEvent::UpdateRequest:
    case QEvent::UpdateLater:
    case QEvent::LayoutRequest:
    case QEvent::Timer:
    case QEvent::HoverMove:
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
    case QEvent::Polish:
    case QEvent::PolishRequest:
    case QEvent::ChildPolished:
    case QEvent::DeferredDelete:
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::MetaCall:
        return false;
    default:
        return true;
    }
}

// Offers every key press typed into a window to the windows up to its top-level window
// (the frame's accelerators), before the widget sees it.
class AppKeyFilter : public QObject {
public:
    explicit AppKeyFilter(CWinApp* app) : m_app(app) {}
    bool m_idleWanted = true;

    bool eventFilter(QObject* obj, QEvent* ev) override {
        if (WakesIdle(ev->type()))
            m_idleWanted = true;
        if (ev->type() != QEvent::KeyPress || !obj->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(obj);
        QWidget* focus = QApplication::focusWidget();
        if (widget != (focus ? focus : QApplication::activeWindow()))
            return false; // the same event again, passed on to a parent
        if (QApplication::activeModalWidget() || QApplication::activePopupWidget())
            return false;
        CWnd* wnd = CWnd::FromWidget(widget);
        if (!wnd)
            return false;
        auto* ke = static_cast<QKeyEvent*>(ev);
        qvkeys::TrackModifiers(ke->modifiers());
        UINT vk = qvkeys::VirtualKey(ke->key(), ke->modifiers());
        if (vk == 0)
            return false;
        bool alt = (ke->modifiers() & Qt::AltModifier) != 0;
        MSG msg{wnd->m_hWnd, UINT(alt ? WM_SYSKEYDOWN : WM_KEYDOWN),
                vk,          qvkeys::KeyLParam(vk, true, ke->isAutoRepeat(), alt),
                0,           POINT{0, 0}};
        if (!m_app->PreTranslateMessage(&msg))
            return false;
        ke->accept();
        return true;
    }

private:
    CWinApp* m_app;
};

} // namespace

CWinApp* AfxGetApp() {
    return TheApp();
}
CWnd* AfxGetMainWnd() {
    return TheApp() ? TheApp()->m_pMainWnd : nullptr;
}
LPCWSTR AfxGetAppName() {
    return TheApp() ? TheApp()->m_pszAppName : u"";
}
BOOL AfxOleInit() {
    return TRUE;
}

CWinApp::CWinApp(LPCWSTR appName) : m_appName(appName ? appName : u"") {
    m_pszAppName = m_appName;
    if (!TheApp())
        TheApp() = this;
    if (QApplication::instance())
        AttachToQt();
}

CWinApp::~CWinApp() {
    for (CDocTemplate* t : m_templates)
        delete t;
    delete m_filter;
    if (TheApp() == this)
        TheApp() = nullptr;
}

void CWinApp::AttachToQt() {
    if (m_filter || !QApplication::instance())
        return;
    auto* filter = new AppKeyFilter(this);
    m_filter = filter;
    qApp->installEventFilter(filter);
    if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance(qApp->thread())) {
        QObject::connect(d, &QAbstractEventDispatcher::aboutToBlock, filter, [this, filter] {
            if (m_inIdle || !filter->m_idleWanted || QApplication::activeModalWidget() ||
                IsHiddenModalLoopRunning())
                return;
            filter->m_idleWanted = false;
            m_inIdle = true;
            for (LONG count = 0; count < 8 && OnIdle(count); ++count) {
            }
            m_inIdle = false;
        });
    }
}

int CWinApp::ExitInstance() {
    return 0;
}

int CWinApp::Run() {
    if (QApplication::instance() && m_pMainWnd) {
        m_running = true;
        QApplication::exec();
        m_running = false;
    }
    return ExitInstance();
}

void CWinApp::OnMainWindowGone() {
    m_pMainWnd = nullptr;
    if (m_running)
        QCoreApplication::exit(0);
}

BOOL CWinApp::OnIdle(LONG count) {
    if (count == 0 && m_pMainWnd && IsWindow(m_pMainWnd->m_hWnd)) {
        m_pMainWnd->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
        if (m_pMainWnd && IsWindow(m_pMainWnd->m_hWnd))
            m_pMainWnd->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE);
    }
    return FALSE;
}

BOOL CWinApp::PreTranslateMessage(MSG* msg) {
    HWND h = msg ? msg->hwnd : nullptr;
    for (CWnd* w = CWnd::FromHandle(h); w;
         w = (w->GetStyle() & WS_CHILD) ? w->GetParent() : nullptr) {
        HWND self = w->m_hWnd;
        if (w->PreTranslateMessage(msg))
            return TRUE;
        if (CWnd::FromHandle(self) != w)
            return TRUE; // the window went while it looked at the key
    }
    return FALSE;
}

void CWinApp::SetCommandLine(int argc, char** argv) {
    m_args.clear();
    m_cmdLine.Empty();
    for (int i = 1; i < argc; ++i) {
        m_args.push_back(CString::FromUtf8(argv[i]));
        if (i > 1)
            m_cmdLine += u' ';
        m_cmdLine += m_args.back();
    }
    m_lpCmdLine = m_cmdLine.GetBuffer();
    if (argc > 0) {
        m_exeName = CString::FromUtf8(argv[0]);
        int slash = m_exeName.ReverseFind(u'/');
        m_exeName = m_exeName.Mid(slash + 1);
        m_pszExeName = m_exeName;
    }
}

// ---- profile -----------------------------------------------------------------------------

void CWinApp::SetRegistryKey(LPCWSTR key) {
    m_registryKey = CString(key ? key : u"");
    m_pszRegistryKey = m_registryKey;
    m_profileName = CString(m_pszAppName ? m_pszAppName : u"");
    m_pszProfileName = m_profileName;
}

ProfileStore* CWinApp::GetProfileStore() {
    CString key(m_pszRegistryKey ? m_pszRegistryKey : u"");
    CString name(m_pszProfileName ? m_pszProfileName : u"");
    bool isFile = key.IsEmpty();
    if (m_store && key == m_storeKey && name == m_storeName && isFile == m_storeIsFile)
        return m_store.get();
    m_store.reset();
    m_storeKey = key, m_storeName = name, m_storeIsFile = isFile;
    if (name.IsEmpty())
        return nullptr;
    if (!isFile) {
        m_store = std::make_unique<ProfileStore>(key, name);
    } else {
        // Without a registry key the profile name is an INI file; a bare name lives in the
        // per-user configuration folder.
        CString path = name.GetAt(0) == u'/' ? name : ProfileConfigHome() + u"/" + name;
        m_store = std::make_unique<ProfileStore>(path.GetString());
    }
    return m_store.get();
}

UINT CWinApp::GetProfileInt(LPCWSTR section, LPCWSTR entry, int defaultValue) {
    ProfileStore* s = GetProfileStore();
    return s ? s->GetProfileInt(section, entry, defaultValue) : UINT(defaultValue);
}

CString CWinApp::GetProfileString(LPCWSTR section, LPCWSTR entry, LPCWSTR defaultValue) {
    ProfileStore* s = GetProfileStore();
    return s ? s->GetProfileString(section, entry, defaultValue ? defaultValue : u"")
             : CString(defaultValue ? defaultValue : u"");
}

BOOL CWinApp::WriteProfileInt(LPCWSTR section, LPCWSTR entry, int value) {
    ProfileStore* s = GetProfileStore();
    return s ? s->WriteProfileInt(section, entry, value) : FALSE;
}

BOOL CWinApp::WriteProfileString(LPCWSTR section, LPCWSTR entry, LPCWSTR value) {
    ProfileStore* s = GetProfileStore();
    return s ? s->WriteProfileString(section, entry, value) : FALSE;
}

// ---- documents and shell commands --------------------------------------------------------

void CWinApp::AddDocTemplate(CDocTemplate* tmpl) {
    if (tmpl)
        m_templates.push_back(tmpl);
}

CDocument* CWinApp::OpenDocumentFile(LPCWSTR path) {
    return m_templates.empty() ? nullptr : m_templates.front()->OpenDocumentFile(path);
}

BOOL CWinApp::SaveAllModified() {
    for (CDocTemplate* t : m_templates)
        if (!t->SaveAllModified())
            return FALSE;
    return TRUE;
}

void CWinApp::CloseAllDocuments(BOOL endSession) {
    for (CDocTemplate* t : m_templates)
        t->CloseAllDocuments(endSession);
}

namespace {
// Options begin with '-'; a '/' begins one only for the known option names, since on this
// system a '/' also begins every absolute path.
bool IsFlag(const CString& arg) {
    if (arg.GetAt(0) == u'-')
        return arg.GetLength() > 1;
    if (arg.GetAt(0) != u'/')
        return false;
    static const WCHAR* const names[] = {u"nologo", u"unregister", u"unregserver", u"dde",
                                         u"p",      u"pt",         u"embedding"};
    for (const WCHAR* n : names)
        if (arg.Mid(1).CompareNoCase(n) == 0)
            return true;
    return false;
}
} // namespace

void CWinApp::ParseCommandLine(CCommandLineInfo& info) {
    for (size_t i = 0; i < m_args.size(); ++i) {
        bool flag = IsFlag(m_args[i]);
        CString param = flag ? m_args[i].Mid(1) : m_args[i];
        info.ParseParam(param, flag, i + 1 == m_args.size());
    }
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& info) {
    switch (info.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
        if (!OnCmdMsg(ID_FILE_NEW, CN_COMMAND, nullptr, nullptr))
            OnFileNew();
        return m_pMainWnd != nullptr;
    case CCommandLineInfo::FileOpen:
        return OpenDocumentFile(info.m_strFileName) != nullptr;
    case CCommandLineInfo::AppUnregister:
        UnregisterShellFileTypes();
        return FALSE;
    default:
        return TRUE;
    }
}

void CWinApp::OnFileNew() {
    if (!m_templates.empty())
        m_templates.front()->OpenDocumentFile(nullptr);
}

void CWinApp::OnFileOpen() {
    CString filter;
    for (CDocTemplate* t : m_templates) {
        CString name, ext;
        if (t->GetDocString(name, CDocTemplate::filterName) &&
            t->GetDocString(ext, CDocTemplate::filterExt) && !name.IsEmpty() && !ext.IsEmpty())
            filter += name + u"|*" + ext + u"|";
    }
    filter += u"すべてのファイル (*.*)|*.*||";
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, filter,
                    m_pMainWnd);
    if (dlg.DoModal() == IDOK)
        OpenDocumentFile(dlg.GetPathName());
}

void CWinApp::OnAppExit() {
    if (m_pMainWnd && IsWindow(m_pMainWnd->m_hWnd))
        m_pMainWnd->SendMessage(WM_CLOSE);
}

BOOL CWinApp::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
    static const CommandEntry<CWinApp> table[] = {
        OnCommandEntry(ID_FILE_NEW, &CWinApp::OnFileNew),
        OnCommandEntry(ID_FILE_OPEN, &CWinApp::OnFileOpen),
        OnCommandEntry(ID_APP_EXIT, &CWinApp::OnAppExit),
    };
    return RouteCommand(this, table, nID, nCode, pExtra, pHandlerInfo);
}

// ---- shell registration ------------------------------------------------------------------

BOOL CWinApp::RegisterShellFileTypes(BOOL) {
    BOOL ok = TRUE;
    for (CDocTemplate* t : m_templates) {
        CString ext, id, name;
        t->GetDocString(ext, CDocTemplate::filterExt);
        t->GetDocString(id, CDocTemplate::regFileTypeId);
        t->GetDocString(name, CDocTemplate::regFileTypeName);
        if (!ext.IsEmpty() && !id.IsEmpty() &&
            !RegisterDocumentFileType(ext, id, name, m_pszAppName))
            ok = FALSE;
    }
    return ok;
}

BOOL CWinApp::UnregisterShellFileTypes() {
    BOOL ok = TRUE;
    for (CDocTemplate* t : m_templates) {
        CString ext, id;
        t->GetDocString(ext, CDocTemplate::filterExt);
        t->GetDocString(id, CDocTemplate::regFileTypeId);
        if (!ext.IsEmpty() && !id.IsEmpty() && !UnregisterDocumentFileType(ext, id))
            ok = FALSE;
    }
    return ok;
}

// ---- entry -------------------------------------------------------------------------------

BOOL AfxLoadToolkitTranslations() {
    static QTranslator* loaded = nullptr;
    if (loaded)
        return TRUE;
    if (!QCoreApplication::instance())
        return FALSE;
    auto* tr = new QTranslator(QCoreApplication::instance());
    if (!tr->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"),
                  QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(tr)) {
        delete tr;
        return FALSE;
    }
    loaded = tr;
    return TRUE;
}

void AfxSetToolkitFont() {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    CFont::WaitConfigLoaded(); // the installed families are read with the configuration loaded
    const QStringList families = QvSubstituteFace(CString(u"MS UI Gothic"), VARIABLE_PITCH);
    if (families.size() != 1)
        return; // the Japanese face is missing: the toolkit's default, with its fallbacks, stays
    QFont font = QApplication::font();
    font.setFamilies(families);
    QApplication::setFont(font);
}

namespace {

// Read as the PNG it is named: left to guess the format, Qt's image reader loads every image
// format plugin to ask it about the file first.
QImage ReadPng(const QString& path) {
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

// An icon made the first time anything asks it for its images: the bars' extension buttons
// show theirs only when a bar is too short for its buttons, and most windows never are.
class DeferredIconEngine : public QIconEngine {
public:
    explicit DeferredIconEngine(std::function<QIcon()> make) : m_make(std::move(make)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        return Icon().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return Icon().availableSizes(mode, state);
    }
    bool isNull() override { return Icon().isNull(); }
    QString key() const override { return QStringLiteral("quorvin-deferred"); }
    QIconEngine* clone() const override {
        auto* copy = new DeferredIconEngine(m_make);
        copy->m_icon = m_icon;
        return copy;
    }

private:
    const QIcon& Icon() {
        if (m_make) {
            m_icon = m_make();
            m_make = nullptr;
        }
        return m_icon;
    }
    std::function<QIcon()> m_make; // empty once the icon is made
    QIcon m_icon;
};

// The style Qt chose, but for the images of the menu bar's and the tool bars' extension buttons
// (made with the bars): Qt's own style reads them from its resources leaving the format to be
// guessed, which loaded the image format plugins while the first frame was made. The same
// files are read here as the PNGs they are, once a button first shows its image; the style's
// own reading stays for any it lacks.
class AppStyle : public QProxyStyle {
public:
    explicit AppStyle(QStyle* base) : QProxyStyle(base) {}

    QIcon standardIcon(StandardPixmap which, const QStyleOption* option,
                       const QWidget* widget) const override {
        if (which != SP_ToolBarHorizontalExtensionButton &&
            which != SP_ToolBarVerticalExtensionButton)
            return QProxyStyle::standardIcon(which, option, widget);
        const bool rtl =
            option ? option->direction == Qt::RightToLeft : QGuiApplication::isRightToLeft();
        QPointer<QStyle> base = baseStyle(); // the icon may outlive this style
        std::optional<QStyleOption> kept;
        if (option)
            kept = *option;
        return QIcon(new DeferredIconEngine([which, rtl, base, kept] {
            QIcon icon = ExtensionIcon(which, rtl);
            QStyle* style = base ? base.data() : QApplication::style();
            if (icon.isNull() && style)
                icon = style->standardIcon(which, kept ? &*kept : nullptr, nullptr);
            return icon;
        }));
    }

private:
    // Every size of the image there is, smallest first: the files are "<prefix><size>.png".
    static QIcon ExtensionIcon(StandardPixmap which, bool rtl) {
        const QString prefix = which == SP_ToolBarVerticalExtensionButton ? u"toolbar-ext-v-"_qs
                               : rtl                                      ? u"toolbar-ext-h-rtl-"_qs
                                                                          : u"toolbar-ext-h-"_qs;
        const QDir folder(u":/qt-project.org/styles/commonstyle/images"_qs);
        std::map<int, QString> files;
        for (const QString& file : folder.entryList({prefix + u"*.png"_qs}, QDir::Files)) {
            bool number = false;
            const int size =
                file.mid(prefix.size(), file.size() - prefix.size() - 4).toInt(&number);
            if (number)
                files.emplace(size, folder.filePath(file));
        }
        QIcon icon;
        for (const auto& [size, path] : files)
            if (const QImage image = ReadPng(path); !image.isNull())
                icon.addPixmap(QPixmap::fromImage(image));
        return icon;
    }
};

// Calls its function once, right after the first paint pass of a window on screen.
class FirstPaintWatch : public QObject {
public:
    explicit FirstPaintWatch(std::function<void()> call) : m_call(std::move(call)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !m_seen) {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget && widget->window()->isVisible()) {
                m_seen = true;
                // After the pass: the paint of every widget of the window and its flush.
                QTimer::singleShot(0, this, [this] {
                    QCoreApplication::instance()->removeEventFilter(this);
                    std::function<void()> call = std::move(m_call);
                    deleteLater();
                    if (call)
                        call();
                });
            }
        }
        return false;
    }

private:
    std::function<void()> m_call;
    bool m_seen = false;
};

} // namespace

QStyle* AfxCreateAppStyle() {
    // Another of the style Qt chose (its default, or one named by "-style" or
    // QT_STYLE_OVERRIDE): the application's own goes when this one is set.
    return new AppStyle(QStyleFactory::create(QApplication::style()->name()));
}

void AfxCallAfterFirstPaint(std::function<void()> call) {
    QCoreApplication* qt = QCoreApplication::instance();
    if (qt)
        qt->installEventFilter(new FirstPaintWatch(std::move(call))); // deletes itself
}

BOOL AfxLoadAppIcon(LPCWSTR name) {
    if (!QCoreApplication::instance() || !name || !name[0])
        return FALSE;
    QString base = QString::fromUtf16(name);
    const QImage image =
        ReadPng(QString::fromUtf16((GetProgramDataFolder() + name + u".png").GetString()));
    QIcon icon;
    if (!image.isNull())
        icon.addPixmap(QPixmap::fromImage(image));
    if (icon.isNull() || icon.availableSizes().isEmpty())
        icon = QIcon::fromTheme(base);
    if (icon.isNull())
        return FALSE;
    QApplication::setWindowIcon(icon);
    return TRUE;
}

int AfxWinMain(int argc, char** argv) {
    // Menus stay in their frames, as on Windows. Said before the first menu bar exists, Qt
    // also skips asking the session bus for a global menu, which held the first frame's making
    // until the bus answered or failed.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    QApplication qa(argc, argv);
    QApplication::setStyle(AfxCreateAppStyle()); // the application takes it
    AfxSetToolkitFont();
    AfxLoadToolkitTranslations();
    qa.setQuitOnLastWindowClosed(false); // the main frame ends the loop when it goes
    CWinApp* app = AfxGetApp();
    if (!app)
        return 1;
    app->SetCommandLine(argc, argv);
    if (!app->m_pszAppName || !app->m_pszAppName[0]) {
        static CString title;
        title = LoadResString(AFX_IDS_APP_TITLE);
        app->m_pszAppName = title;
    }
    AfxSetAppTitle(app->m_pszAppName);
    AfxLoadAppIcon(app->m_pszAppName);
    app->AttachToQt();
    if (!app->InitInstance())
        return app->ExitInstance();
    return app->Run();
}
