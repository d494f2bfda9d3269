// The program's entry: the one application object and the class library's start.
//
// With QUORVIN_SCREENSHOT set, the main window is grabbed about 1.5 s after it is shown, saved
// as PNG to that path, and the program closes (the run script proves the program this way).
// With QUORVIN_SHOWN_MARK set, the program writes a line "<seconds> <resident KiB>" to that
// path as soon as its main window has been painted with a table on show (the monotonic clock,
// which every process of the machine shares) and closes: the open benchmark times the whole
// open from outside with it.
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/CQuorvinApp.h"
#include "app/QuorvinCommandLine.h"
#include "platform/framework/CFrameWnd.h"
#include "platform/framework/frameconst.h"
#include "platform/window/CGdiObject.h"
#include "platform/window/CWnd.h"
#include "tableedit/CQuorvinDoc.h"

namespace {

long ResidentKiB() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, pages = 0;
    statm >> size >> pages;
    return pages * (sysconf(_SC_PAGESIZE) / 1024);
}

// Watches the paints of the main window; the first one with a table on show ends the run once
// that paint pass (every widget of the window, and its flush to the screen) is through.
class ShownMark : public QObject {
public:
    ShownMark(QObject* parent, CWinApp* app, std::string path)
        : QObject(parent), m_app(app), m_path(std::move(path)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !m_fired && TableOnShow(watched)) {
            m_fired = true;
            QTimer::singleShot(0, this, [this] { Write(); });
        }
        return false;
    }

private:
    bool TableOnShow(QObject* watched) const {
        auto* frame = dynamic_cast<CFrameWnd*>(m_app->m_pMainWnd);
        QWidget* main = frame ? frame->GetWidget() : nullptr;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!main || !widget || !main->isVisible() || widget->window() != main->window())
            return false;
        // The frame shows while the table is chosen and fetched: only a paint once the rows
        // are attached counts.
        auto* doc = dynamic_cast<CQuorvinDoc*>(frame->GetActiveDocument());
        return doc && doc->HasTable() && doc->GetGridData()->GetColCount() > 0;
    }
    void Write() {
        double now =
            std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
                .count();
        std::string part = m_path + ".part";
        if (FILE* f = std::fopen(part.c_str(), "w")) {
            std::fprintf(f, "%.6f %ld\n", now, ResidentKiB());
            if (std::fclose(f) == 0)
                std::rename(part.c_str(), m_path.c_str());
        }
        m_app->m_pMainWnd->PostMessage(WM_COMMAND, ID_APP_EXIT, 0);
    }

    CWinApp* m_app;
    std::string m_path;
    bool m_fired = false;
};

class CQuorvinProgram : public CQuorvinApp {
public:
    BOOL InitInstance() override {
        // Watching from the start: the window may paint before InitInstance returns.
        if (const char* mark = std::getenv("QUORVIN_SHOWN_MARK"); mark && mark[0]) {
            QCoreApplication* qt = QCoreApplication::instance();
            qt->installEventFilter(new ShownMark(qt, this, mark)); // Qt's instance owns it
        }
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
    // The font configuration loads on a thread of its own while Qt starts.
    CFont::LoadConfigAhead();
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
