// CWinApp: the one application object: start-up, message loop with idle, command line,
// document templates, shell commands and the per-user profile.
//
// The profile is the INI file of ProfileStore: with a registry key set (SetRegistryKey) it is
// $XDG_CONFIG_HOME/<key>/<profile name>.ini; without one the profile name is the INI file's
// path. Both names may be changed at run time (m_pszRegistryKey, m_pszProfileName: point them
// at strings that outlive their use); the next profile call follows them.
//
// Keys are matched against the main frame's accelerators before any widget sees them, for
// keys typed into the frame's own windows only (a modal dialog's keys stay its own).
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/base/CString.h"
#include "platform/framework/CRuntimeClass.h"
#include "platform/window/winuser.h"

class CWnd;
class CDocTemplate;
class CDocument;
class CCommandLineInfo;
class ProfileStore;
class QObject;
class QStyle;

class CWinApp : public CCmdTarget {
    DECLARE_DYNAMIC(CWinApp)
public:
    explicit CWinApp(LPCWSTR appName = nullptr);
    ~CWinApp() override;

    virtual BOOL InitInstance() { return TRUE; }
    virtual int ExitInstance();
    // The message loop until the main window goes; answers ExitInstance's result.
    virtual int Run();
    // Idle work after the queue emptied: count 0 updates the main frame's title and bars.
    // TRUE: more to do.
    virtual BOOL OnIdle(LONG count);
    // Offers a key message to the windows from msg->hwnd up to its top-level window.
    virtual BOOL PreTranslateMessage(MSG* msg);

    // Profile
    void SetRegistryKey(LPCWSTR key);
    void LoadStdProfileSettings(UINT maxMru = 4) { m_nMaxMru = maxMru; }
    UINT GetProfileInt(LPCWSTR section, LPCWSTR entry, int defaultValue);
    CString GetProfileString(LPCWSTR section, LPCWSTR entry, LPCWSTR defaultValue = nullptr);
    BOOL WriteProfileInt(LPCWSTR section, LPCWSTR entry, int value);
    // A null value deletes the entry, a null entry the section.
    BOOL WriteProfileString(LPCWSTR section, LPCWSTR entry, LPCWSTR value);
    BOOL DelRegTree(LPCWSTR section) { return WriteProfileString(section, nullptr, nullptr); }
    // The store the profile calls use now (opened on demand), or nullptr when none can be.
    ProfileStore* GetProfileStore();

    // Documents
    void AddDocTemplate(CDocTemplate* tmpl); // the application owns it
    const std::vector<CDocTemplate*>& GetDocTemplates() const { return m_templates; }
    virtual CDocument* OpenDocumentFile(LPCWSTR path);
    BOOL SaveAllModified();
    void CloseAllDocuments(BOOL endSession);
    void ParseCommandLine(CCommandLineInfo& info);
    // FileNew: a new document; FileOpen: opens the file; FALSE when that failed.
    BOOL ProcessShellCommand(CCommandLineInfo& info);
    virtual void OnFileNew();
    virtual void OnFileOpen();
    void OnAppExit();

    // Shell registration of the document types (XDG MIME type and desktop entry): TRUE when
    // every template's files were written or removed.
    void EnableShellOpen() {}
    BOOL RegisterShellFileTypes(BOOL compatibility = FALSE);
    BOOL UnregisterShellFileTypes();

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;
    // The main frame went: Run's loop ends (when it runs; outside it nothing is stopped, so
    // later modal loops still run).
    void OnMainWindowGone();
    // Sets up the key filter and the idle hook on the running QApplication (done by the
    // constructor when one exists, else by AfxWinMain).
    void AttachToQt();

    CWnd* m_pMainWnd = nullptr;
    LPCWSTR m_pszAppName = nullptr;
    LPCWSTR m_pszExeName = nullptr;
    LPCWSTR m_pszProfileName = nullptr;
    LPCWSTR m_pszRegistryKey = nullptr;
    LPCWSTR m_pszHelpFilePath = nullptr;
    // The raw command line after the program path (the arguments joined by blanks).
    LPWSTR m_lpCmdLine = nullptr;
    int m_nCmdShow = 5; // SW_SHOW
    UINT m_nMaxMru = 0;
    // The command-line arguments after the program path, as given.
    std::vector<CString> m_args;

    // Sets m_lpCmdLine and m_args from the program's arguments.
    void SetCommandLine(int argc, char** argv);

private:
    std::vector<CDocTemplate*> m_templates;
    CString m_appName, m_exeName, m_registryKey, m_profileName, m_cmdLine;
    std::unique_ptr<ProfileStore> m_store;
    CString m_storeKey, m_storeName; // the names m_store was opened for
    bool m_storeIsFile = false;
    QObject* m_filter = nullptr;
    bool m_inIdle = false;
    bool m_running = false;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
LPCWSTR AfxGetAppName();
// The start-up of the component services the program asks for: the clipboard and drag and
// drop of the window layer need none, so this answers TRUE.
BOOL AfxOleInit();
// The program's entry: makes the QApplication, runs InitInstance, the loop and ExitInstance
// of the application object.
int AfxWinMain(int argc, char** argv);
// Makes the toolkit's own dialogs and buttons (file, folder, colour and font dialogs, standard
// buttons) speak Japanese, the program's language, whatever the locale; FALSE when Qt's
// Japanese translations are not installed. Once per process.
BOOL AfxLoadToolkitTranslations();
// The toolkit's own widgets (menus, the bars' labels, tooltips) draw in the installed face that
// stands for the Windows interface font, at the toolkit's size, while that face is installed:
// one family that holds the Japanese text they show, so that their font loads without Qt's
// search for fallback faces (a sort of every installed font for each script of the text).
void AfxSetToolkitFont();
// Makes NAME.png of the program's data folder (or the installed icon theme's NAME) the icon of
// every window of the program; FALSE when neither has it.
BOOL AfxLoadAppIcon(LPCWSTR name);
// The style AfxWinMain gives the application: the one Qt chooses, but with the images of the
// menu bar's and the tool bars' extension buttons read without loading Qt's image format
// plugins (Qt's own style leaves their format to be guessed). The caller owns it.
QStyle* AfxCreateAppStyle();
// Calls call once on the user-interface thread, right after a window of the program has first
// been painted on screen (the whole paint pass of its window, flushed); never when none is.
void AfxCallAfterFirstPaint(std::function<void()> call);
