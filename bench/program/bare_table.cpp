// The floor of the open benchmark's start-up: a bare Qt program that opens a QMainWindow with a
// QTableView of one row (nine columns) and ends as soon as that window has been painted. It
// writes "<seconds> <resident KiB>" (the monotonic clock) to the path in QUORVIN_SHOWN_MARK, as
// the program does with a table on show.
#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

class PaintMark : public QObject {
public:
    PaintMark(QObject* parent, std::string path) : QObject(parent), m_path(std::move(path)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && !m_fired) {
            m_fired = true;
            QTimer::singleShot(0, this, [this] { Write(); });
        }
        return false;
    }

private:
    void Write() {
        double now =
            std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
                .count();
        std::ifstream statm("/proc/self/statm");
        long size = 0, pages = 0;
        statm >> size >> pages;
        std::string part = m_path + ".part";
        if (FILE* f = std::fopen(part.c_str(), "w")) {
            std::fprintf(f, "%.6f %ld\n", now, pages * (sysconf(_SC_PAGESIZE) / 1024));
            if (std::fclose(f) == 0)
                std::rename(part.c_str(), m_path.c_str());
        }
        QCoreApplication::quit();
    }
    std::string m_path;
    bool m_fired = false;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const char* mark = std::getenv("QUORVIN_SHOWN_MARK");
    QMainWindow window;
    QStandardItemModel model(1, 9);
    for (int c = 0; c < 9; ++c)
        model.setItem(0, c, new QStandardItem(QString("value %1").arg(c + 1)));
    auto* view = new QTableView;
    view->setModel(&model);
    window.setCentralWidget(view);
    if (mark && mark[0])
        view->viewport()->installEventFilter(new PaintMark(&app, mark));
    window.resize(1000, 700);
    window.show();
    return app.exec();
}
