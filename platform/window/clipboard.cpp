// The clipboard with Win32 semantics over QClipboard, and global memory blocks.
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

#include "platform/base/textconv.h"
#include "platform/window/clipboard.h"
#include "platform/window/qt/QvWndData.h"

// ---- global memory -----------------------------------------------------------------------

namespace {

struct Block {
    std::vector<BYTE> bytes;
    int locks = 0;
};

std::mutex g_memMutex;
std::unordered_map<HGLOBAL, Block*>& Blocks() {
    static auto* map = new std::unordered_map<HGLOBAL, Block*>;
    return *map;
}

Block* BlockOf(HGLOBAL h) {
    auto it = Blocks().find(h);
    return it == Blocks().end() ? nullptr : it->second;
}

} // namespace

HGLOBAL GlobalAlloc(UINT, SIZE_T bytes) {
    auto* b = new (std::nothrow) Block;
    if (!b)
        return nullptr;
    try {
        b->bytes.assign(bytes ? bytes : 1, 0); // always zero-filled
    } catch (const std::bad_alloc&) {
        delete b;
        return nullptr;
    }
    HGLOBAL h = reinterpret_cast<HGLOBAL>(b);
    std::lock_guard<std::mutex> lock(g_memMutex);
    Blocks()[h] = b;
    return h;
}

LPVOID GlobalLock(HGLOBAL mem) {
    std::lock_guard<std::mutex> lock(g_memMutex);
    Block* b = BlockOf(mem);
    if (!b)
        return nullptr;
    ++b->locks;
    return b->bytes.data();
}

BOOL GlobalUnlock(HGLOBAL mem) {
    std::lock_guard<std::mutex> lock(g_memMutex);
    Block* b = BlockOf(mem);
    if (!b || b->locks == 0)
        return FALSE;
    return --b->locks > 0 ? TRUE : FALSE;
}

SIZE_T GlobalSize(HGLOBAL mem) {
    std::lock_guard<std::mutex> lock(g_memMutex);
    Block* b = BlockOf(mem);
    return b ? b->bytes.size() : 0;
}

HGLOBAL GlobalFree(HGLOBAL mem) {
    std::lock_guard<std::mutex> lock(g_memMutex);
    Block* b = BlockOf(mem);
    if (!b)
        return mem;
    Blocks().erase(mem);
    delete b;
    return nullptr;
}

// ---- formats -----------------------------------------------------------------------------

namespace {

std::map<UINT, CString>& FormatNames() {
    static auto* map = new std::map<UINT, CString>;
    return *map;
}

QString MimeOf(UINT format) {
    auto it = FormatNames().find(format);
    if (it == FormatNames().end())
        return QString();
    return QStringLiteral("application/x-qv-") +
           QString::fromUtf8(QByteArray(it->second.ToUtf8().c_str()).toPercentEncoding());
}

struct Clip {
    HWND owner = nullptr;
    bool open = false;
    bool changed = false;
    std::unique_ptr<QMimeData> pending;
    std::vector<HGLOBAL> handedOut; // blocks given by GetClipboardData, freed on close
};

Clip& C() {
    static Clip c;
    return c;
}

std::vector<BYTE> ToBytes(const void* p, size_t n) {
    const auto* b = static_cast<const BYTE*>(p);
    return std::vector<BYTE>(b, b + n);
}

HGLOBAL MakeBlock(const void* data, size_t n) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, n);
    if (void* p = GlobalLock(h)) {
        std::memcpy(p, data, n);
        GlobalUnlock(h);
    }
    return h;
}

// The text of a UTF-16 block, up to its terminator.
QString TextOfBlock(const BYTE* p, size_t n) {
    const auto* u = reinterpret_cast<const char16_t*>(p);
    size_t len = 0;
    while (len < n / 2 && u[len])
        ++len;
    return QString::fromUtf16(u, qsizetype(len));
}

} // namespace

UINT RegisterClipboardFormatW(LPCWSTR name) {
    if (!name || !name[0])
        return 0;
    CString n(name);
    for (const auto& f : FormatNames())
        if (f.second.CompareNoCase(n) == 0)
            return f.first;
    UINT id = 0xC000 + UINT(FormatNames().size());
    FormatNames()[id] = n;
    return id;
}

int GetClipboardFormatNameW(UINT format, LPWSTR name, int maxCount) {
    auto it = FormatNames().find(format);
    if (it == FormatNames().end() || !name || maxCount <= 0)
        return 0;
    int n = std::min(maxCount - 1, it->second.GetLength());
    std::memcpy(name, it->second.GetString(), size_t(n) * 2);
    name[n] = 0;
    return n;
}

// Platform side: the mime form of a block (dragdrop.cpp shares it).
void QvPutFormat(QMimeData* mime, UINT format, const BYTE* p, size_t n) {
    if (format == CF_UNICODETEXT) {
        mime->setText(TextOfBlock(p, n));
    } else if (format == CF_TEXT || format == CF_OEMTEXT) {
        size_t len = strnlen(reinterpret_cast<const char*>(p), n);
        std::u16string u;
        DecodeCodePage(CP_SJIS, std::string_view(reinterpret_cast<const char*>(p), len), u);
        if (!mime->hasText())
            mime->setText(QString::fromStdU16String(u));
    } else if (QString m = MimeOf(format); !m.isEmpty()) {
        mime->setData(m, QByteArray(reinterpret_cast<const char*>(p), qsizetype(n)));
    }
}

// Whether mime data holds a format, as QvGetFormat would find it, without taking its bytes.
bool QvHasFormat(const QMimeData* mime, UINT format) {
    if (!mime)
        return false;
    if (format == CF_UNICODETEXT || format == CF_TEXT || format == CF_OEMTEXT)
        return mime->hasText();
    QString m = MimeOf(format);
    return !m.isEmpty() && mime->hasFormat(m);
}

// The bytes of a format held by mime data; false when it is not there.
bool QvGetFormat(const QMimeData* mime, UINT format, std::vector<BYTE>& out) {
    if (!mime)
        return false;
    if (format == CF_UNICODETEXT || format == CF_TEXT || format == CF_OEMTEXT) {
        if (!mime->hasText())
            return false;
        std::u16string u = mime->text().toStdU16String();
        if (format == CF_UNICODETEXT) {
            out = ToBytes(u.c_str(), (u.size() + 1) * 2);
        } else {
            std::string s;
            EncodeCodePage(CP_SJIS, u, s);
            out = ToBytes(s.c_str(), s.size() + 1);
        }
        return true;
    }
    QString m = MimeOf(format);
    if (m.isEmpty() || !mime->hasFormat(m))
        return false;
    QByteArray b = mime->data(m);
    out = ToBytes(b.constData(), size_t(b.size()));
    return true;
}

namespace {

// What the clipboard offers, asked of the window system once after each change of its
// contents: each question costs round trips to the X server (and to the clipboard's owner), and
// the Paste commands ask at every idle pass. Qt reports every change, this program's and other
// programs' (on X11 through the XFixes extension), as QClipboard::changed.
std::map<UINT, bool>& OfferedFormats() {
    static auto* known = [] {
        auto* map = new std::map<UINT, bool>;
        QClipboard* clipboard = QApplication::clipboard();
        QObject::connect(clipboard, &QClipboard::changed, clipboard, [map](QClipboard::Mode mode) {
            if (mode == QClipboard::Clipboard)
                map->clear();
        });
        return map;
    }();
    return *known;
}

} // namespace

BOOL OpenClipboard(HWND owner) {
    Clip& c = C();
    if (c.open && c.owner != owner)
        return FALSE; // another window holds it
    if (!QApplication::instance())
        return FALSE;
    c.open = true;
    c.owner = owner;
    return TRUE;
}

BOOL CloseClipboard() {
    Clip& c = C();
    if (!c.open)
        return FALSE;
    if (c.changed && c.pending) {
        QApplication::clipboard()->setMimeData(c.pending.release());
        OfferedFormats().clear(); // also when the platform reports no change of its own
    }
    c.pending.reset();
    c.changed = false;
    for (HGLOBAL h : c.handedOut)
        GlobalFree(h);
    c.handedOut.clear();
    c.open = false;
    c.owner = nullptr;
    return TRUE;
}

BOOL EmptyClipboard() {
    Clip& c = C();
    if (!c.open)
        return FALSE;
    c.pending = std::make_unique<QMimeData>();
    c.changed = true;
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE mem) {
    Clip& c = C();
    if (!c.open || !c.pending || !mem)
        return nullptr;
    const BYTE* p = static_cast<const BYTE*>(GlobalLock(mem));
    if (!p)
        return nullptr;
    try {
        QvPutFormat(c.pending.get(), format, p, GlobalSize(mem));
    } catch (const std::bad_alloc&) {
        // No room for the clipboard's copy: refused, and the block stays the caller's.
        GlobalUnlock(mem);
        return nullptr;
    }
    GlobalUnlock(mem);
    GlobalFree(mem); // the clipboard owns the block now
    c.changed = true;
    return mem;
}

HANDLE GetClipboardData(UINT format) {
    Clip& c = C();
    if (!c.open)
        return nullptr;
    const QMimeData* mime = c.pending ? c.pending.get() : QApplication::clipboard()->mimeData();
    std::vector<BYTE> bytes;
    try {
        if (!QvGetFormat(mime, format, bytes))
            return nullptr;
    } catch (const std::bad_alloc&) {
        return nullptr; // no room for a copy of the text: nothing to hand out
    }
    HGLOBAL h = MakeBlock(bytes.data(), bytes.size());
    c.handedOut.push_back(h);
    return h;
}

// Asked on every idle pass (the Paste commands' state): it looks at the formats only, never
// converting a text that may be a copied table of a hundred megabytes.
BOOL IsClipboardFormatAvailable(UINT format) {
    if (!QApplication::instance())
        return FALSE;
    std::map<UINT, bool>& known = OfferedFormats();
    auto it = known.find(format);
    if (it == known.end())
        it =
            known.emplace(format, QvHasFormat(QApplication::clipboard()->mimeData(), format)).first;
    return it->second ? TRUE : FALSE;
}

HWND GetOpenClipboardWindow() {
    return C().open ? C().owner : nullptr;
}
