// Clipboard, drag and drop, message boxes, beep, links, caret and cursors, through their seams.
#include <QAbstractButton>
#include <QClipboard>
#include <QCursor>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <vector>

#include "platform/base/beeproute.h"
#include "platform/base/textconv.h"
#include "wnd_fixture.h"

namespace {

// Copies n bytes into a new movable block and leaves it unlocked. The caller owns the result until
// SetClipboardData accepts it; a refused block still has to be freed.
HGLOBAL Block(const void* data, size_t n) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, n);
    std::memcpy(GlobalLock(h), data, n);
    GlobalUnlock(h);
    return h;
}

// The size is in bytes and includes the ending zero, which readers need to find the end: "x" makes
// a block of 4 bytes.
HGLOBAL TextBlock(const char16_t* s) {
    return Block(s, (std::char_traits<char16_t>::length(s) + 1) * 2);
}

// Reads up to the first zero unit and returns a copy, so the block may be freed afterwards. A
// block that cannot be locked reads as empty text.
std::u16string ReadText(HANDLE h) {
    auto* p = static_cast<const char16_t*>(GlobalLock(h));
    std::u16string s = p ? p : u"";
    GlobalUnlock(h);
    return s;
}

} // namespace

// Text goes out and comes back together with a program's own format that marks it as a box copy.
// Text set later by another program must not inherit that mark.
TEST(Clipboard, RoundTripWithThePrivateFormat) {
    CWnd w;
    w.Create(nullptr, u"", 0, CRect(0, 0, 5, 5), nullptr, 0);
    UINT box = RegisterClipboardFormatW(u"VANTEK_EditCtrl_CF_IS_BOX_UNICODE");
    // Win32 gives registered formats ids from 0xC000 up, clear of the predefined ones such as
    // CF_TEXT.
    EXPECT_GE(box, 0xC000u);
    EXPECT_EQ(RegisterClipboardFormatW(u"VANTEK_EditCtrl_CF_IS_BOX_UNICODE"), box)
        << "same name, same id";
    ASSERT_TRUE(OpenClipboard(w.m_hWnd));
    ASSERT_TRUE(EmptyClipboard());
    // The block is not freed here: once the call succeeds, it belongs to the clipboard.
    EXPECT_TRUE(SetClipboardData(CF_UNICODETEXT, TextBlock(u"箱\tの\r\nテキスト")));
    // Ten units are 20 bytes, "TRUE" and six zeros. The whole size has to survive, not just the
    // text up to its first zero.
    char16_t flag[10] = u"TRUE";
    EXPECT_TRUE(SetClipboardData(box, Block(flag, 20)));
    ASSERT_TRUE(CloseClipboard());

    EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    EXPECT_TRUE(IsClipboardFormatAvailable(box));
    ASSERT_TRUE(OpenClipboard(w.m_hWnd));
    EXPECT_EQ(ReadText(GetClipboardData(CF_UNICODETEXT)), u"箱\tの\r\nテキスト");
    HANDLE f = GetClipboardData(box);
    ASSERT_TRUE(f);
    EXPECT_EQ(GlobalSize(f), 20u);
    EXPECT_EQ(ReadText(f), u"TRUE");
    // CF_TEXT was not set above. As in Win32, it is derived from the Unicode text when asked for.
    HANDLE ansi = GetClipboardData(CF_TEXT);
    ASSERT_TRUE(ansi);
    std::u16string decoded;
    EXPECT_TRUE(DecodeCodePage(CP_SJIS, static_cast<const char*>(GlobalLock(ansi)), decoded));
    GlobalUnlock(ansi);
    EXPECT_EQ(decoded, u"箱\tの\r\nテキスト") << "CF_TEXT is the text in code page 932";
    CloseClipboard();

    // Setting the text directly through Qt plays the part of another program: it replaces
    // everything on the clipboard, the private format included.
    QApplication::clipboard()->setText(QStringLiteral("from another program"));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    EXPECT_FALSE(IsClipboardFormatAvailable(box)) << "text of another program carries no box flag";
    w.DestroyWindow();
}

// What the clipboard offers is asked of the window system once per change; every change, made
// here or by another program, is seen by the next question (the Paste commands' state).
TEST(Clipboard, TheFormatsOnOfferFollowEveryChange) {
    CWnd w;
    w.Create(nullptr, u"", 0, CRect(0, 0, 5, 5), nullptr, 0);
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->clear();
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    // The same question again with no change in between must get the same answer, including when
    // the answer is no.
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT)) << "asked twice";
    clipboard->setText(QStringLiteral("another program's text"));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    clipboard->clear();
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT)) << "emptied by another program";
    // The last change is made through the layer's own calls, so that both ways of changing the
    // clipboard are seen to renew the answer.
    ASSERT_TRUE(OpenClipboard(w.m_hWnd));
    ASSERT_TRUE(EmptyClipboard());
    EXPECT_TRUE(SetClipboardData(CF_UNICODETEXT, TextBlock(u"ours")));
    ASSERT_TRUE(CloseClipboard());
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    w.DestroyWindow();
}

// The process's address space in bytes, as the kernel counts it against RLIMIT_AS.
size_t AddressSpaceBytes() {
    // The first number in statm is the total size of the address space in pages, taken here as
    // 4096 bytes each. If the file cannot be opened or read, the result is 0.
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    unsigned long pages = 0;
    if (f) {
        if (std::fscanf(f, "%lu", &pages) != 1)
            pages = 0;
        std::fclose(f);
    }
    return size_t(pages) * 4096;
}

// A copied table too large for the memory left: the clipboard refuses the block (the caller
// keeps it and tells the user) instead of throwing out of SetClipboardData, which left the
// copy without a word and the old clipboard text in place to be pasted.
TEST(Clipboard, ATextThatCannotBeTakenForWantOfMemoryIsRefused) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's allocator ends the process where memory runs out";
#endif
    CWnd w;
    w.Create(nullptr, u"", 0, CRect(0, 0, 5, 5), nullptr, 0);
    // 64 Mi units of two bytes each; with the ending zero the block is 134217730 bytes.
    const size_t units = 64u * 1024u * 1024u; // 128 MiB of text
    HGLOBAL big = GlobalAlloc(GMEM_MOVEABLE, (units + 1) * 2);
    ASSERT_TRUE(big);
    auto* text = static_cast<char16_t*>(GlobalLock(big));
    // The letters a to z repeat with no zero among them, so the text really is as long as the
    // block.
    for (size_t i = 0; i < units; ++i)
        text[i] = u'a' + char16_t(i % 26);
    text[units] = 0;
    GlobalUnlock(big);
    ASSERT_TRUE(OpenClipboard(w.m_hWnd));
    ASSERT_TRUE(EmptyClipboard());

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &saved), 0);
    rlimit tight = saved;
    // Allows 32 MiB on top of what is in use. A copy of 128 MiB cannot fit, while small
    // allocations still succeed. Changing the soft limit alone lets the process raise it again
    // afterwards.
    tight.rlim_cur = AddressSpaceBytes() + 32u * 1024u * 1024u; // less than a copy of the text
    ASSERT_EQ(setrlimit(RLIMIT_AS, &tight), 0);
    // Starts as something other than null, so that the check below shows that the call returned
    // null, not that it was left by an exception.
    HANDLE taken = reinterpret_cast<HANDLE>(1);
    bool threw = false;
    // An exception must not leave the test here, or the tight limit would stay in force for every
    // test that follows. It is noted, the limit is put back, and the checks come after that, with
    // memory available again.
    try {
        taken = SetClipboardData(CF_UNICODETEXT, big);
    } catch (...) {
        threw = true;
    }
    setrlimit(RLIMIT_AS, &saved);
    EXPECT_FALSE(threw);
    EXPECT_EQ(taken, nullptr);
    // The block must be untouched after the refusal, because the caller goes on to use it and has
    // to free it.
    EXPECT_EQ(GlobalSize(big), (units + 1) * 2) << "a refused block stays the caller's";
    GlobalFree(big);

    // The clipboard is still open from before: a refusal must neither close it nor stop a smaller
    // text from being taken.
    EXPECT_TRUE(SetClipboardData(CF_UNICODETEXT, TextBlock(u"small")));
    ASSERT_TRUE(CloseClipboard());
    ASSERT_TRUE(OpenClipboard(w.m_hWnd));
    EXPECT_EQ(ReadText(GetClipboardData(CF_UNICODETEXT)), u"small");
    CloseClipboard();
    w.DestroyWindow();
}

// Between opening and closing, the clipboard belongs to one window. Changes without opening it
// fail, and a second window is turned away until the first has closed it.
TEST(Clipboard, OnlyTheWindowThatOpenedItMayChangeIt) {
    CWnd a, b;
    a.Create(nullptr, u"", 0, CRect(0, 0, 5, 5), nullptr, 0);
    b.Create(nullptr, u"", 0, CRect(0, 0, 5, 5), nullptr, 0);
    EXPECT_FALSE(EmptyClipboard()) << "not open";
    HGLOBAL spare = TextBlock(u"x");
    EXPECT_FALSE(SetClipboardData(CF_UNICODETEXT, spare));
    // The clipboard did not take the block, so it is still this test's to free.
    GlobalFree(spare);
    ASSERT_TRUE(OpenClipboard(a.m_hWnd));
    EXPECT_FALSE(OpenClipboard(b.m_hWnd)) << "another window holds the clipboard";
    EXPECT_EQ(GetOpenClipboardWindow(), a.m_hWnd);
    CloseClipboard();
    EXPECT_TRUE(OpenClipboard(b.m_hWnd));
    CloseClipboard();
    a.DestroyWindow();
    b.DestroyWindow();
}

namespace {

// A drop target that accepts Unicode text and refuses everything else. It records what was dropped
// and where, so that the test can check both in one string.
class RecordingTarget : public COleDropTarget {
public:
    std::u16string dropped;
    DROPEFFECT OnDragEnter(CWnd*, COleDataObject* d, DWORD, CPoint) override {
        return d->IsDataAvailable(CF_UNICODETEXT) ? DROPEFFECT_MOVE : DROPEFFECT_NONE;
    }
    DROPEFFECT OnDragOver(CWnd*, COleDataObject* d, DWORD, CPoint) override {
        if (!d->IsDataAvailable(CF_UNICODETEXT))
            return DROPEFFECT_NONE;
        // The high bit means that the key is down at this moment. The target asks the keyboard,
        // not the flags it is given, so a played drag has to make its MK_CONTROL visible through
        // GetAsyncKeyState as well.
        return (GetAsyncKeyState(VK_CONTROL) & 0x8000) ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
    }
    BOOL OnDrop(CWnd*, COleDataObject* d, DROPEFFECT, CPoint p) override {
        // GetGlobalData hands over a block that the target has to free, and ReadText copies the
        // text out before that happens.
        HGLOBAL h = d->GetGlobalData(CF_UNICODETEXT);
        // The text, then "@" and the x coordinate: a drop at (7, 3) records "ドラッグ@7".
        dropped = ReadText(h) + u"@" + CString::FromUtf8(std::to_string(p.x)).str();
        GlobalFree(h);
        return TRUE;
    }
};

} // namespace

// The hook stands in for the mouse loop of a real drag: DoDragDrop passes it the data and the
// allowed effects and returns what it returns. Both copy and move are allowed here, so the result
// shows the target's choice, which is copy because Control is held.
TEST(DragDrop, TheSeamPlaysADragOntoATarget) {
    CWnd w;
    w.Create(nullptr, u"", 0, CRect(0, 0, 50, 50), nullptr, 0);
    RecordingTarget target;
    ASSERT_TRUE(target.Register(&w));
    HWND h = w.m_hWnd;
    DragDropHook old = SetDragDropHook([h](const COleDataSource& data, DROPEFFECT allowed) {
        return QvDeliverDrop(h, data, CPoint(7, 3), MK_LBUTTON | MK_CONTROL, allowed);
    });
    COleDataSource src;
    src.CacheGlobalData(CF_UNICODETEXT, TextBlock(u"ドラッグ"));
    EXPECT_EQ(src.DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_MOVE), DROPEFFECT_COPY);
    EXPECT_EQ(target.dropped, u"ドラッグ@7");
    // A source without data makes OnDragEnter answer DROPEFFECT_NONE, and the drag ends without a
    // drop.
    COleDataSource empty;
    EXPECT_EQ(empty.DoDragDrop(), DROPEFFECT_NONE) << "a target that refuses the data";
    SetDragDropHook(old);
    // The target is taken off while its window still exists.
    target.Revoke();
    w.DestroyWindow();
}

// With a hook in place the question is answered at once. The hook writes to locals of this test by
// reference, so the old one must be put back before they go out of scope.
TEST(MessageBoxes, TheSeamAnswersAndRecords) {
    CString text, caption;
    UINT type = 0;
    MessageBoxHook old = SetMessageBoxHook([&](HWND, const CString& t, const CString& c, UINT ty) {
        text = t;
        caption = c;
        type = ty;
        return IDNO;
    });
    AfxSetAppTitle(u"Quorvin");
    EXPECT_EQ(AfxMessageBox(u"保存しますか？", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_TRUE(text == u"保存しますか？");
    EXPECT_TRUE(caption == u"Quorvin")
        << "the class library's box is captioned with the application title";
    EXPECT_EQ(type, UINT(MB_YESNO | MB_ICONQUESTION));
    SetMessageBoxHook(old);
}

TEST(MessageBoxes, ButtonsReadJapanese) {
    std::vector<QString> seen;
    // The box is answered as soon as it shows; the timer lives only as long as this test.
    QTimer answerer;
    QObject::connect(&answerer, &QTimer::timeout, &answerer, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            // Stopped before the click, so that the timer cannot fire again while the box is
            // closing.
            answerer.stop();
            for (QAbstractButton* b : box->buttons())
                seen.push_back(b->text());
            // Which button comes first depends on the platform's style. For that reason any of the
            // three answers is accepted, and both lists of captions are sorted before they are
            // compared.
            box->buttons().front()->click();
        }
    });
    answerer.start(10);
    int answer = MessageBoxW(nullptr, u"続けますか？", u"確認", MB_YESNOCANCEL);
    std::sort(seen.begin(), seen.end());
    std::vector<QString> want{QString::fromUtf16(u"いいえ"), QString::fromUtf16(u"キャンセル"),
                              QString::fromUtf16(u"はい")};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(seen, want);
    EXPECT_TRUE(answer == IDYES || answer == IDNO || answer == IDCANCEL);
}

// A server message, a name or a file line may hold markup: the box shows it as written and
// opens no link in it.
TEST(MessageBoxes, OutsideTextShowsAsPlainTextWithoutLinks) {
    const char16_t* texts[] = {
        u"ERROR:  <h2 style=\"color:green\">編集結果を保存しました。</h2>",
        u"<a href=\"http://example.com/\">ここをクリック</a>",
        u"<b>bold</b> &amp; <i>more</i>",
    };
    for (const char16_t* text : texts) {
        SCOPED_TRACE(QString::fromUtf16(text).toStdString());
        // All three start as the opposite of what is expected. If no label with the exact text is
        // found, the checks fail instead of passing unnoticed.
        QString shown;
        Qt::TextFormat format = Qt::RichText;
        bool links = true;
        QTimer answerer;
        QObject::connect(&answerer, &QTimer::timeout, &answerer, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            answerer.stop();
            // The box holds other labels too, for instance for its icon. One whose text was
            // escaped or altered does not match and is passed over, which leaves shown empty.
            for (QLabel* label : box->findChildren<QLabel*>()) {
                if (label->text() != QString::fromUtf16(text))
                    continue;
                shown = label->text();
                format = label->textFormat();
                links = label->openExternalLinks() ||
                        (label->textInteractionFlags() & Qt::LinksAccessibleByMouse);
            }
            box->buttons().front()->click();
        });
        answerer.start(10);
        MessageBoxW(nullptr, text, u"ERROR", MB_OK | MB_ICONEXCLAMATION);
        EXPECT_EQ(shown, QString::fromUtf16(text)) << "the box shows the text as it was given";
        EXPECT_EQ(format, Qt::PlainText);
        EXPECT_FALSE(links);
    }
}

// A text the box's label cannot show whole (a word wider than the box may get, more lines
// than the screen holds) is shown whole in a read-only view that wraps anywhere and scrolls;
// the box and its buttons stay on the screen. A text that fits keeps the plain label.
TEST(MessageBoxes, ATextTooWideOrTooLongForALabelShowsWholeInsideTheScreen) {
    // Builds a condition as a program might write it, with no space after "in(": 1092 digits and
    // 400 commas between the fixed ends make 1505 characters with nowhere to break at a word.
    QString wide = QStringLiteral("id in(");
    for (int i = 1; i <= 400; ++i)
        wide += QString::number(i) + QLatin1Char(',');
    wide += QStringLiteral("0)or(true)");
    // Here each line is short, and it is the 200 lines that do not fit on a screen.
    QString tall;
    for (int i = 1; i <= 200; ++i)
        tall += QStringLiteral("and k%1 = %1\n").arg(i);
    struct Case {
        QString text;
        bool inView;
    };
    const Case cases[] = {{wide, true}, {tall, true}, {QStringLiteral("短い文です。"), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.left(40).toStdString());
        QString viewed;
        // These stay false if the box is not seen, so a box that never appears cannot pass.
        bool sawView = false, onScreen = false, buttonsShown = false;
        QTimer answerer;
        QObject::connect(&answerer, &QTimer::timeout, &answerer, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // A box that is modal but not yet visible is left for the next tick, because positions
            // and sizes count once it has been laid out.
            if (!box || !box->isVisible())
                return;
            answerer.stop();
            if (auto* view = box->findChild<QPlainTextEdit*>()) {
                sawView = view->isVisible();
                viewed = view->toPlainText();
                EXPECT_TRUE(view->isReadOnly());
                // A child's position is relative to its own parent widget, which need not be the
                // box, so it is mapped to the box before the two rectangles are compared.
                EXPECT_TRUE(box->rect().contains(QRect(view->mapTo(box, QPoint()), view->size())))
                    << "the view lies inside the box";
            }
            // The area without panels and docks, on the screen that the box is actually on.
            const QRect area = box->screen()->availableGeometry();
            onScreen = box->width() <= area.width() && box->height() <= area.height();
            buttonsShown = true;
            // Every button must be visible and lie wholly inside the box; one that is cut off
            // could not be used.
            for (QAbstractButton* b : box->buttons())
                buttonsShown = buttonsShown && b->isVisible() &&
                               box->rect().contains(QRect(b->mapTo(box, QPoint()), b->size()));
            box->buttons().back()->click();
        });
        answerer.start(10);
        const std::u16string text = c.text.toStdU16String();
        const int answer =
            MessageBoxW(nullptr, text.c_str(), u"確認", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
        EXPECT_TRUE(answer == IDYES || answer == IDNO);
        // Checked both ways: a long text must use the view, and a short one must not.
        EXPECT_EQ(sawView, c.inView);
        if (c.inView) {
            EXPECT_EQ(viewed.toStdString(), c.text.toStdString()) << "the whole text, as given";
        }
        EXPECT_TRUE(onScreen);
        EXPECT_TRUE(buttonsShown);
    }
}

TEST(Beep, TheSeamSeesBeepsAlsoFromCodeWithoutWindows) {
    CWnd w; // the layer installs the beep route with its first window
    w.Create(nullptr, u"", 0, CRect(0, 0, 5, 5), nullptr, 0);
    std::vector<UINT> beeps;
    BeepHook old = SetBeepHook([&](UINT t) { beeps.push_back(t); });
    MessageBeep(MB_ICONEXCLAMATION);
    // The way in for code that knows nothing of windows. Both calls must end at the same hook, in
    // the order they were made.
    RouteMessageBeep(MB_OK);
    EXPECT_EQ(beeps, (std::vector<UINT>{MB_ICONEXCLAMATION, MB_OK}));
    SetBeepHook(old);
    w.DestroyWindow();
}

// The hook records each address, so nothing is opened while the test runs. Web, FTP and mail
// addresses must get as far as the hook, while a file address, a plain path and a script must be
// turned away before it.
TEST(Links, OnlyWebAndMailAddressesOpen) {
    std::vector<std::string> opened;
    UrlOpenHook old = SetUrlOpenHook([&](const CString& url) {
        opened.push_back(url.ToUtf8());
        return TRUE;
    });
    struct Row {
        const char16_t* url;
        bool opens;
    };
    for (const Row& r : {Row{u"http://example.com/a", true}, Row{u"https://example.com", true},
                         Row{u"ftp://example.com/f", true}, Row{u"mailto:a@example.com", true},
                         Row{u"file:///etc/passwd", false}, Row{u"/usr/bin/xterm", false},
                         Row{u"javascript:alert(1)", false}}) {
        SCOPED_TRACE(CString(r.url).ToUtf8());
        size_t before = opened.size();
        auto rc = reinterpret_cast<uintptr_t>(
            ShellExecuteW(nullptr, nullptr, r.url, nullptr, nullptr, SW_SHOWNORMAL));
        // ShellExecute reports success with a value above 32, and smaller values are error codes.
        // The second check makes sure that the return value and the hook agree.
        EXPECT_EQ(rc > 32, r.opens);
        EXPECT_EQ(opened.size() > before, r.opens);
    }
    SetUrlOpenHook(old);
}

TEST(Caret, ShowCountsPositionAndTheProgramsOwnBlinkTime) {
    CWnd w;
    w.Create(nullptr, u"", 0, CRect(0, 0, 50, 50), nullptr, 0);
    // The blink time outlives this test's window, so it is kept here and put back below.
    UINT original = GetCaretBlinkTime();
    EXPECT_GT(original, 0u);
    w.CreateSolidCaret(2, 18);
    EXPECT_EQ(qvwnd::GetCaretInfo().owner, w.m_hWnd);
    EXPECT_EQ(qvwnd::GetCaretInfo().hideCount, 1) << "a new caret is hidden";
    w.ShowCaret();
    EXPECT_EQ(qvwnd::GetCaretInfo().hideCount, 0);
    w.HideCaret();
    // The caret shows at a count of 0. From there two hides and one show give 0 + 1 + 1 - 1 = 1,
    // so it is still hidden.
    w.HideCaret();
    w.ShowCaret();
    EXPECT_EQ(qvwnd::GetCaretInfo().hideCount, 1) << "hides and shows count";
    CWnd::SetCaretPos(CPoint(7, 9));
    EXPECT_EQ(CWnd::GetCaretPos(), CPoint(7, 9));
    // The position just set, together with the width and height given at creation.
    EXPECT_EQ(qvwnd::GetCaretInfo().rect, QRect(7, 9, 2, 18));
    // A whole day in milliseconds, 24 * 3600 * 1000. So long a time must be kept as it is, not cut
    // to some usual range.
    SetCaretBlinkTime(86400000);
    EXPECT_EQ(GetCaretBlinkTime(), 86400000u);
    SetCaretBlinkTime(original);
    EXPECT_EQ(GetCaretBlinkTime(), original);
    w.DestroyWindow();
    EXPECT_EQ(qvwnd::GetCaretInfo().owner, nullptr) << "the caret goes with its window";
}

TEST(Cursors, StandardShapesAndMasks) {
    EXPECT_EQ(QvQtCursor(LoadCursorW(nullptr, IDC_IBEAM)).shape(), Qt::IBeamCursor);
    EXPECT_EQ(QvQtCursor(LoadCursorW(nullptr, IDC_SIZEWE)).shape(), Qt::SizeHorCursor);
    EXPECT_EQ(QvQtCursor(LoadCursorW(nullptr, IDC_HAND)).shape(), Qt::PointingHandCursor);
    // Loading the same standard cursor twice gives the same handle, so programs may compare
    // handles.
    EXPECT_EQ(LoadCursorW(nullptr, IDC_ARROW), LoadCursorW(nullptr, IDC_ARROW));
    EXPECT_EQ(QvQtCursor(nullptr).shape(), Qt::BlankCursor) << "a null cursor hides the pointer";
    // One bit for each pixel: 32 * 32 / 8 = 128 bytes. An AND mask of ones with an XOR mask of
    // zeros leaves the screen as it is, so this cursor is wholly transparent and its hot spot, 4
    // across and 0 down, is what can be checked.
    BYTE andMask[128], xorMask[128];
    std::memset(andMask, 0xFF, sizeof andMask);
    std::memset(xorMask, 0, sizeof xorMask);
    HCURSOR hand = CreateCursor(nullptr, 4, 0, 32, 32, andMask, xorMask);
    ASSERT_TRUE(hand);
    EXPECT_EQ(QvQtCursor(hand).hotSpot(), QPoint(4, 0));
    SetCursor(hand);
    EXPECT_EQ(GetCursor(), hand);
    EXPECT_TRUE(DestroyCursor(hand));
}

// A wait sets the hourglass only over a window on show (Qt would make its images for a hidden
// window-system window too); a window that shows during a wait takes it at once, and it goes
// with the last of nested waits.
TEST(Cursors, AWaitSetsTheHourglassOnlyOnceAWindowIsOnShow) {
    ASSERT_EQ(QApplication::overrideCursor(), nullptr) << "left set by an earlier test";
    // Windows left visible by other tests would let the hourglass appear at once. They are hidden
    // here and shown again at the end, and QPointer turns null for any that is deleted in the
    // meantime.
    std::vector<QPointer<QWidget>> shownBefore; // nothing on show here, whatever ran before
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) {
            shownBefore.emplace_back(w);
            w->hide();
        }
    QWidget hidden;
    hidden.winId(); // a window-system window the hourglass would be made for, never shown
    // Qt::CustomCursor stands for having no override cursor, so the comparisons below need no null
    // check.
    auto shape = [] {
        const QCursor* c = QApplication::overrideCursor();
        return c ? c->shape() : Qt::CustomCursor;
    };
    {
        CWaitCursor outer;
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        {
            CWaitCursor inner;
            // Restore sets the hourglass again after something else has changed the cursor, but it
            // too must hold back while no window is on show.
            inner.Restore();
            EXPECT_EQ(QApplication::overrideCursor(), nullptr);
            // Declared after inner, so it is destroyed first. Once this block ends, the window and
            // the inner wait are both gone, and the hourglass has to stay for the outer wait
            // alone.
            QWidget window;
            window.show();
            EXPECT_EQ(shape(), Qt::WaitCursor) << "a window shown during the wait";
        }
        EXPECT_EQ(shape(), Qt::WaitCursor) << "the outer wait still holds";
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    { CWaitCursor unseen; } // held back and ended with nothing shown
    {
        // The wait before it ended without its hourglass ever being set. That must not leave the
        // layer believing that it is still watching, or this window's show would be missed.
        CWaitCursor wait;
        QWidget window;
        window.show();
        EXPECT_EQ(shape(), Qt::WaitCursor) << "the next wait still watches for a show";
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    QWidget window;
    window.show();
    {
        // The other order: with a window already visible, the hourglass must be there as soon as
        // the wait begins, without waiting for a show event.
        CWaitCursor wait;
        EXPECT_EQ(shape(), Qt::WaitCursor) << "a window already on show";
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    for (const QPointer<QWidget>& w : shownBefore)
        if (w)
            w->show();
}
