// The program's entry: the one application object and the class library's start.
//
// With QUORVIN_SCREENSHOT set, the main window is grabbed about 1.5 s after it is shown, saved
// as PNG to that path, and the program closes (the run script proves the program this way).
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/CQuorvinApp.h"
#include "app/QuorvinCommandLine.h"
#include "platform/framework/frameconst.h"
#include "platform/window/CWnd.h"

namespace {

class CQuorvinProgram : public CQuorvinApp {
public:
    BOOL InitInstance() override {
        if (!CQuorvinApp::InitInstance())
            return FALSE;
        if (const char* shot = std::getenv("QUORVIN_SCREENSHOT"); shot && shot[0])
            ScheduleScreenshot(shot);
        return TRUE;
    }

private:
    void ScheduleScreenshot(std::string path) {
        QTimer::singleShot(1500, [this, path] {
            if (!m_pMainWnd)
                return;
            if (QWidget* w = m_pMainWnd->GetWidget())
                w->window()->grab().save(QString::fromStdString(path), "PNG");
            m_pMainWnd->PostMessage(WM_COMMAND, ID_APP_EXIT, 0);
        });
    }
};

CQuorvinProgram theApp;

} // namespace

int main(int argc, char** argv) {
    // The program works on a copy of its arguments; the originals, which every local user can
    // read while the program runs, lose the passwords of a "LOGON=" connection string at once.
    static std::vector<std::string> args(argv, argv + argc);
    static std::vector<char*> pointers;
    for (std::string& a : args)
        pointers.push_back(a.data());
    pointers.push_back(nullptr);
    MaskLogonPasswords(argc, argv);
    return AfxWinMain(argc, pointers.data());
}
