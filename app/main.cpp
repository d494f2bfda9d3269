// Start-up of the program. Until the application shell lands this is the smallest real window
// that proves the stack: libpq loaded at run time, a login from "LOGON=", the server version.
#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdlib>
#include <libpq-fe.h>
#include <string>

#include "platform/base/base.h"

namespace {

struct MiniPq {
    HMODULE lib = nullptr;
    PGconn* (*connectdb)(const char*) = nullptr;
    ConnStatusType (*status)(const PGconn*) = nullptr;
    char* (*errorMessage)(const PGconn*) = nullptr;
    int (*serverVersion)(const PGconn*) = nullptr;
    void (*finish)(PGconn*) = nullptr;

    bool Load() {
        lib = LoadLibraryW(u"libpq.so.5");
        if (!lib)
            return false;
        connectdb = reinterpret_cast<decltype(connectdb)>(GetProcAddress(lib, "PQconnectdb"));
        status = reinterpret_cast<decltype(status)>(GetProcAddress(lib, "PQstatus"));
        errorMessage = reinterpret_cast<decltype(errorMessage)>(GetProcAddress(lib, "PQerrorMessage"));
        serverVersion = reinterpret_cast<decltype(serverVersion)>(GetProcAddress(lib, "PQserverVersion"));
        finish = reinterpret_cast<decltype(finish)>(GetProcAddress(lib, "PQfinish"));
        return connectdb && status && errorMessage && serverVersion && finish;
    }
};

// The connection string is the rest of the command line after "LOGON=".
std::string LogonString(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i)
        line += (i > 1 ? " " : "") + std::string(argv[i]);
    size_t p = line.find("LOGON=");
    return p == std::string::npos ? std::string() : line.substr(p + 6);
}

CString Describe(MiniPq& pq, const std::string& conninfo) {
    if (!pq.Load())
        return CString(u"libpq.dll が見つかりません: ") + CString::FromUtf8(GetLastLoadError());
    if (conninfo.empty())
        return CString(u"未接続");
    PGconn* conn = pq.connectdb(conninfo.c_str());
    CString text;
    if (pq.status(conn) == CONNECTION_OK) {
        int v = pq.serverVersion(conn);
        text.Format(u"接続しました。サーバーのバージョン: %d.%d", v / 10000, v % 10000);
    } else {
        text = CString(u"接続できません: ") + CString::FromUtf8(pq.errorMessage(conn));
    }
    pq.finish(conn);
    return text;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    MiniPq pq;
    CString text = Describe(pq, LogonString(argc, argv));

    QWidget window;
    window.setWindowTitle(QStringLiteral("quorvin"));
    auto* layout = new QVBoxLayout(&window);
    auto* label = new QLabel(QString::fromUtf16(text.GetString()), &window);
    label->setFont(QFont(QStringLiteral("Noto Sans CJK JP"), 14));
    layout->addWidget(label);
    window.resize(640, 200);
    window.show();

    if (const char* shot = std::getenv("QUORVIN_SCREENSHOT")) {
        std::string path = shot;
        QTimer::singleShot(1500, [&window, path] {
            window.grab().save(QString::fromStdString(path));
            QApplication::quit();
        });
    }
    return app.exec();
}
