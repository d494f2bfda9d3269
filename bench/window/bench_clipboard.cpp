// The Paste commands ask IsClipboardFormatAvailable on every idle pass. With a copied table of
// 1,000,000 rows on the clipboard (about 90 million units) each question must stay cheap:
// prints the milliseconds of one SetClipboardData of such a text and the microseconds of one
// IsClipboardFormatAvailable (median of 21) with it on the clipboard.
#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/window/CWnd.h"
#include "platform/window/clipboard.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const size_t units = 90u * 1000u * 1000u;
    CWnd w;
    w.Create(nullptr, u"", 0, CRect(0, 0, 5, 5), nullptr, 0);
    HGLOBAL block = GlobalAlloc(GHND, (units + 1) * 2);
    auto* text = static_cast<WCHAR*>(GlobalLock(block));
    for (size_t i = 0; i < units; ++i)
        text[i] = (i % 90) == 89 ? u'\n' : WCHAR(u'a' + i % 26);
    text[units] = 0;
    GlobalUnlock(block);

    QElapsedTimer t;
    t.start();
    if (!OpenClipboard(w.m_hWnd) || !EmptyClipboard() || !SetClipboardData(CF_UNICODETEXT, block))
        return 1;
    CloseClipboard();
    const double setMs = double(t.nsecsElapsed()) / 1e6;

    std::vector<double> us;
    for (int i = 0; i < 21; ++i) {
        t.restart();
        if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !IsClipboardFormatAvailable(CF_TEXT))
            return 1;
        us.push_back(double(t.nsecsElapsed()) / 1e3 / 2);
    }
    std::sort(us.begin(), us.end());
    std::printf("SetClipboardData of %zu units: %.1f ms\n", units, setMs);
    std::printf("IsClipboardFormatAvailable with it on the clipboard: %.3f us (median of 21)\n",
                us[us.size() / 2]);
    w.DestroyWindow();
    return 0;
}
