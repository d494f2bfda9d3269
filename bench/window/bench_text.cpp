// Draws a screen of 200 x 60 cells of mixed Japanese and ASCII text into a memory bitmap,
// through CDC::ExtTextOut (advance array, clipped and opaque) and directly with
// QPainter::drawText, and prints frames per second of both and their ratio.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/window/qt/QvGdi.h"
#include "platform/window/window.h"

namespace {

// The program sets up one font, one memory bitmap and one QImage of equal size, then paints the
// same prepared lines into each through two closures, layer and qt. Text, advances and Qt strings
// are built before any clock starts, so only drawing is timed. The device context must have its
// font selected before the cell size is measured, because that size fixes the bitmap, the image
// and the row rectangles. Both closures share these measurements, which keeps the two loads
// comparable.
const int kCols = 200, kRows = 60;

// One line of 200 cells: ASCII words and Japanese words mixed (a full-width character takes
// two cells).
std::u16string MakeLine(int row) {
    // The eight words with their spaces take 47 cells. Row 0 fits four rounds (188), then SELECT
    // (195) and 表示 (200), and needs no padding; row 1 stops at 196 and gets four spaces.
    static const char16_t* words[] = {u"SELECT", u"表示", u"id",    u"テーブル",
                                      u"1234",   u"名前", u"value", u"日本語"};
    std::u16string s;
    int cells = 0;
    for (int i = row;; ++i) {
        std::u16string w = words[i % 8];
        int width = 0;
        for (char16_t c : w)
            width += c >= 0x3000 ? 2 : 1;
        if (cells + width + 1 > kCols)
            break;
        s += w;
        s += u' ';
        cells += width + 1;
    }
    while (cells++ < kCols)
        s += u' ';
    return s;
}

double Fps(int frames, qint64 ns) {
    return frames * 1e9 / double(ns);
}

} // namespace

int main(int argc, char** argv) {
    // Qt chooses its platform plugin while QApplication is constructed, so the variable has to be
    // set before that. A value from the caller's environment wins.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    // Text that is no number reads as 0 and is raised to 1, so at least one frame is timed.
    int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;

    LOGFONTW lf{};
    lf.lfHeight = -16;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    lf.lfPitchAndFamily = FIXED_PITCH;
    // Nine units are the eight letters and the terminating zero.
    std::char_traits<char16_t>::copy(lf.lfFaceName, u"Terminal", 9);
    CFont font;
    font.CreateFontIndirect(&lf);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    dc.SelectObject(&font);
    TEXTMETRIC tm;
    dc.GetTextMetrics(&tm);
    int cellW = dc.GetTextExtent(u"x", 1).cx, rowH = tm.tmHeight;
    CBitmap bmp;
    bmp.CreateCompatibleBitmap(&dc, kCols * cellW, kRows * rowH);
    dc.SelectObject(&bmp);

    std::vector<std::u16string> lines;
    std::vector<std::vector<int>> advances;
    for (int r = 0; r < kRows; ++r) {
        lines.push_back(MakeLine(r));
        std::vector<int> adv;
        for (char16_t c : lines.back())
            adv.push_back(dc.GetTextExtent(&c, 1).cx);
        advances.push_back(adv);
    }

    // Warm up both paths (glyph caches), then time them in turns.
    auto layer = [&] {
        dc.SetTextColor(RGB(0, 0, 0));
        dc.SetBkColor(RGB(255, 255, 255));
        for (int r = 0; r < kRows; ++r) {
            CRect rc(0, r * rowH, kCols * cellW, (r + 1) * rowH);
            dc.ExtTextOut(0, r * rowH, ETO_OPAQUE | ETO_CLIPPED, &rc, lines[r].c_str(),
                          UINT(lines[r].size()), advances[r].data());
        }
    };
    QImage img(kCols * cellW, kRows * rowH, QImage::Format_RGB32);
    QFont qfont = QvFontOf(&font)->font;
    std::vector<QString> qlines;
    for (const auto& l : lines)
        qlines.push_back(QString::fromStdU16String(l));
    QPainter direct(&img);
    auto qt = [&] {
        direct.setFont(qfont);
        direct.setPen(Qt::black);
        for (int r = 0; r < kRows; ++r) {
            QRect rc(0, r * rowH, kCols * cellW, rowH);
            direct.setClipRect(rc);
            direct.fillRect(rc, Qt::white);
            // drawText takes the baseline, while ExtTextOut above takes the top of the cell, hence
            // the added ascent.
            direct.drawText(QPoint(0, r * rowH + tm.tmAscent), qlines[r]);
        }
    };
    for (int i = 0; i < 5; ++i) {
        layer();
        qt();
    }
    qint64 tLayer = 0, tQt = 0;
    QElapsedTimer t;
    // Taking turns frame by frame spreads a slow spell of the machine over both sums.
    for (int i = 0; i < frames; ++i) {
        t.start();
        layer();
        tLayer += t.nsecsElapsed();
        t.start();
        qt();
        tQt += t.nsecsElapsed();
    }
    direct.end();
    double fLayer = Fps(frames, tLayer), fQt = Fps(frames, tQt);
    std::printf("screen %d x %d cells (%d x %d px), %d frames\n", kCols, kRows, kCols * cellW,
                kRows * rowH, frames);
    std::printf("CDC::ExtTextOut      %8.1f frames/s\n", fLayer);
    std::printf("QPainter::drawText   %8.1f frames/s\n", fQt);
    // With 120 frames/s directly and 100 through the layer this prints +20.0 %.
    std::printf("layer cost           %+7.1f %% (goal: at most +20 %%)\n",
                (fQt / fLayer - 1.0) * 100.0);
    return 0;
}
