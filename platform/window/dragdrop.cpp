// Drag and drop: data sources and objects over QMimeData, drop targets fed by Qt drag events.
#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <cstdio>
#include <cstring>
#include <exception>
#include <unordered_map>

#include "platform/window/dragdrop.h"
#include "platform/window/qt/QvHost.h"
#include "platform/window/seams.h"

// Carries blocks of clipboard data from a drag source to the drop target registered for a window.
// A source copies global memory into byte vectors and hands them on as MIME data for a Qt drag, or
// directly to a hook or an in-process drop. On the receiving side a data object takes its own copy
// of every format it can read, and the target's callbacks work on that copy. Targets are found
// through one table keyed by window handle, so a window must be registered before its drag events
// are handled. Real drags share one data object, filled on enter and emptied on leave or drop.
void QvPutFormat(QMimeData* mime, UINT format, const BYTE* p, size_t n);
bool QvGetFormat(const QMimeData* mime, UINT format, std::vector<BYTE>& out);

namespace {

DragDropHook& Hook() {
    static DragDropHook h;
    return h;
}

std::unordered_map<HWND, COleDropTarget*>& Targets() {
    // Never deleted, so a target destroyed during process exit can still take itself out of the
    // table.
    static auto* map = new std::unordered_map<HWND, COleDropTarget*>;
    return *map;
}

// The data object of the Qt drag in progress over a window (one at a time).
COleDataObject& CurrentDrag() {
    static COleDataObject d;
    return d;
}

DWORD KeyStateOf(Qt::MouseButtons b, Qt::KeyboardModifiers m) {
    return qvwnd::MouseKeyFlags(b, m);
}

// One action is picked from a possible combination, move before copy before link: an effect of 3
// (copy and move) gives MoveAction.
Qt::DropAction ActionOf(DROPEFFECT e) {
    if (e & DROPEFFECT_MOVE)
        return Qt::MoveAction;
    if (e & DROPEFFECT_COPY)
        return Qt::CopyAction;
    if (e & DROPEFFECT_LINK)
        return Qt::LinkAction;
    return Qt::IgnoreAction;
}

} // namespace

// Answers the hook that was in place, so the caller can put it back; an empty hook returns
// DoDragDrop to QDrag.
DragDropHook SetDragDropHook(DragDropHook hook) {
    return std::exchange(Hook(), std::move(hook));
}

// ---- COleDataSource ----------------------------------------------------------------------

COleDataSource::~COleDataSource() {
    Empty();
}

// The bytes are copied at once, so later writes to the block are not seen by the drag. The block
// itself is kept only to be freed by Empty; if it cannot be locked, it is not taken over and stays
// the caller's. A second call for the same format replaces the bytes.
void COleDataSource::CacheGlobalData(CLIPFORMAT format, HGLOBAL mem) {
    const BYTE* p = static_cast<const BYTE*>(GlobalLock(mem));
    if (!p)
        return;
    m_blocks[format].assign(p, p + GlobalSize(mem));
    GlobalUnlock(mem);
    m_owned.push_back(mem);
}

void COleDataSource::Empty() {
    for (HGLOBAL h : m_owned)
        GlobalFree(h);
    m_owned.clear();
    m_blocks.clear();
}

QMimeData* COleDataSource::CreateMimeData() const {
    auto* mime = new QMimeData;
    // The map runs in ascending format order, which decides the text: CF_TEXT (1) sets it,
    // CF_OEMTEXT (7) leaves text already there, and CF_UNICODETEXT (13) comes last and overwrites
    // it, so the Unicode form wins.
    for (const auto& b : m_blocks)
        QvPutFormat(mime, b.first, b.second.data(), b.second.size());
    return mime;
}

DROPEFFECT COleDataSource::DoDragDrop(DROPEFFECT effects) {
    if (Hook())
        return Hook()(*this, effects);
    // QDrag needs a source widget; with neither a focused widget nor an active window no drag is
    // started.
    QWidget* source = QApplication::focusWidget();
    if (!source)
        source = QApplication::activeWindow();
    if (!source)
        return DROPEFFECT_NONE;
    auto* drag = new QDrag(source);
    drag->setMimeData(CreateMimeData());
    Qt::DropActions allowed;
    if (effects & DROPEFFECT_COPY)
        allowed |= Qt::CopyAction;
    if (effects & DROPEFFECT_MOVE)
        allowed |= Qt::MoveAction;
    // exec returns only when the drag has ended. Move is the default action whenever the caller
    // permits it, so the default effects propose a move.
    Qt::DropAction a =
        drag->exec(allowed, (effects & DROPEFFECT_MOVE) ? Qt::MoveAction : Qt::CopyAction);
    return a == Qt::MoveAction   ? DROPEFFECT_MOVE
           : a == Qt::CopyAction ? DROPEFFECT_COPY
                                 : DROPEFFECT_NONE;
}

// ---- COleDataObject ----------------------------------------------------------------------

COleDataObject::~COleDataObject() {
    Release();
}

BOOL COleDataObject::AttachClipboard() {
    Release();
    if (!QApplication::instance())
        return FALSE;
    // The contents are copied now, so later clipboard changes do not reach this object. An empty
    // clipboard still answers TRUE, with no formats available.
    AttachMimeData(QApplication::clipboard()->mimeData());
    return TRUE;
}

void COleDataObject::Release() {
    m_blocks.clear();
    m_attached = false;
}

void COleDataObject::AttachMimeData(const QMimeData* mime) {
    Release();
    m_attached = true;
    if (!mime)
        return;
    std::vector<BYTE> bytes;
    for (UINT f : {UINT(CF_UNICODETEXT), UINT(CF_TEXT), UINT(CF_OEMTEXT)})
        if (QvGetFormat(mime, f, bytes))
            m_blocks[f] = bytes;
    // Registered ids are handed out consecutively from 0xC000, so the first id without a name ends
    // the search. The name only proves that the id exists; being cut to 7 characters by the small
    // buffer does no harm.
    for (UINT f = 0xC000; f < 0xC400; ++f) {
        WCHAR name[8];
        if (!GetClipboardFormatNameW(f, name, 8))
            break;
        if (QvGetFormat(mime, f, bytes))
            m_blocks[f] = bytes;
    }
}

void COleDataObject::AttachSource(const COleDataSource* source) {
    Release();
    m_attached = true;
    if (!source)
        return;
    m_blocks = source->Blocks();
    // A source holding only Unicode text also offers CF_TEXT, converted by a round trip through
    // MIME data, as a Qt drag would: the UTF-16 text "A" becomes the bytes 41 00.
    if (m_blocks.count(CF_UNICODETEXT) && !m_blocks.count(CF_TEXT)) {
        std::unique_ptr<QMimeData> mime(source->CreateMimeData());
        std::vector<BYTE> bytes;
        if (QvGetFormat(mime.get(), CF_TEXT, bytes))
            m_blocks[CF_TEXT] = bytes;
    }
}

BOOL COleDataObject::IsDataAvailable(CLIPFORMAT format) const {
    return m_blocks.count(format) ? TRUE : FALSE;
}

HGLOBAL COleDataObject::GetGlobalData(CLIPFORMAT format) const {
    auto it = m_blocks.find(format);
    if (it == m_blocks.end())
        return nullptr;
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, it->second.size());
    if (void* p = GlobalLock(h)) {
        std::memcpy(p, it->second.data(), it->second.size());
        GlobalUnlock(h);
    }
    return h;
}

// ---- COleDropTarget ----------------------------------------------------------------------

COleDropTarget::~COleDropTarget() {
    Revoke();
}

BOOL COleDropTarget::Register(CWnd* wnd) {
    if (!wnd || !wnd->m_hWnd)
        return FALSE;
    // A target serves one window at a time, so the earlier registration goes first. Registering on
    // a window that already has a target replaces that target's entry.
    Revoke();
    m_wnd = wnd;
    Targets()[wnd->m_hWnd] = this;
    if (QWidget* c = wnd->GetClientWidget())
        c->setAcceptDrops(true);
    return TRUE;
}

void COleDropTarget::Revoke() {
    if (!m_wnd)
        return;
    for (auto it = Targets().begin(); it != Targets().end(); ++it) {
        // Matched by target, not by window handle: a target whose entry was replaced by another
        // must not remove the newer one.
        if (it->second == this) {
            Targets().erase(it);
            break;
        }
    }
    m_wnd = nullptr;
}

// The default callbacks refuse everything. A derived target has to override OnDragOver to receive
// a drop, since its answer decides whether OnDrop is called.
DROPEFFECT COleDropTarget::OnDragEnter(CWnd*, COleDataObject*, DWORD, CPoint) {
    return DROPEFFECT_NONE;
}
DROPEFFECT COleDropTarget::OnDragOver(CWnd*, COleDataObject*, DWORD, CPoint) {
    return DROPEFFECT_NONE;
}
BOOL COleDropTarget::OnDrop(CWnd*, COleDataObject*, DROPEFFECT, CPoint) {
    return FALSE;
}
void COleDropTarget::OnDragLeave(CWnd*) {}
DROPEFFECT COleDropTarget::OnDragScroll(CWnd*, DWORD, CPoint) {
    return DROPEFFECT_NONE;
}

COleDropTarget* COleDropTarget::ForWindow(HWND hwnd) {
    auto it = Targets().find(hwnd);
    return it == Targets().end() ? nullptr : it->second;
}

DROPEFFECT QvDeliverDrop(HWND target, const COleDataSource& data, CPoint point, DWORD keyState,
                         DROPEFFECT allowed) {
    COleDropTarget* t = COleDropTarget::ForWindow(target);
    CWnd* w = CWnd::FromHandle(target);
    if (!t || !w)
        return DROPEFFECT_NONE;
    // The target reads the keys as a real drag would leave them (GetAsyncKeyState).
    Qt::KeyboardModifiers mods;
    if (keyState & MK_CONTROL)
        mods |= Qt::ControlModifier;
    if (keyState & MK_SHIFT)
        mods |= Qt::ShiftModifier;
    qvwnd::TrackModifiers(mods);
    COleDataObject obj;
    obj.AttachSource(&data);
    DROPEFFECT e = t->OnDragEnter(w, &obj, keyState, point) & allowed;
    // A callback may destroy the window, so the handle is looked up again before w is used; if it
    // no longer leads to the same object, not even OnDragLeave is called.
    if (CWnd::FromHandle(target) != w)
        return DROPEFFECT_NONE;
    // This answer replaces the one from OnDragEnter. Masking drops effects the source does not
    // permit: a move (2) against allowed copy (1) gives 0, which ends in OnDragLeave.
    e = t->OnDragOver(w, &obj, keyState, point) & allowed;
    if (CWnd::FromHandle(target) != w)
        return DROPEFFECT_NONE;
    if (e == DROPEFFECT_NONE) {
        t->OnDragLeave(w);
        return DROPEFFECT_NONE;
    }
    return t->OnDrop(w, &obj, e, point) ? e : DROPEFFECT_NONE;
}

namespace {

bool DeliverDragEvent(CWnd* w, QEvent* e);

} // namespace

// Qt drag events over a window with a registered target; nothing thrown leaves the handler.
bool qvwnd::DragEvent(CWnd* w, QEvent* e) {
    try {
        return DeliverDragEvent(w, e);
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "quorvin: drop failed: %s\n", ex.what());
        e->ignore();
        return true;
    }
}

namespace {

bool DeliverDragEvent(CWnd* w, QEvent* e) {
    COleDropTarget* t = w && w->m_hWnd ? COleDropTarget::ForWindow(w->m_hWnd) : nullptr;
    if (!t)
        return false;
    // Handled before the cast below, because a leave event is not a QDropEvent and carries no
    // position, keys or data.
    if (e->type() == QEvent::DragLeave) {
        t->OnDragLeave(w);
        CurrentDrag().Release();
        return true;
    }
    auto* de = static_cast<QDropEvent*>(e);
    CPoint pt(de->position().toPoint().x(), de->position().toPoint().y());
    DWORD keys = KeyStateOf(de->buttons(), de->modifiers());
    qvwnd::TrackModifiers(de->modifiers());
    DROPEFFECT effect = DROPEFFECT_NONE;
    if (e->type() == QEvent::DragEnter) {
        // Copied once on enter; the moves and the drop that follow reuse it instead of converting
        // the data again.
        CurrentDrag().AttachMimeData(de->mimeData());
        effect = t->OnDragEnter(w, &CurrentDrag(), keys, pt);
    } else if (e->type() == QEvent::DragMove) {
        effect = t->OnDragOver(w, &CurrentDrag(), keys, pt);
    } else if (e->type() == QEvent::Drop) {
        // The target is asked again with the final position and keys, and this effect is the one
        // passed to OnDrop. If OnDrop answers FALSE, the event is ignored like a refused drag.
        effect = t->OnDragOver(w, &CurrentDrag(), keys, pt);
        if (effect != DROPEFFECT_NONE && !t->OnDrop(w, &CurrentDrag(), effect, pt))
            effect = DROPEFFECT_NONE;
        CurrentDrag().Release();
    }
    if (effect == DROPEFFECT_NONE) {
        de->ignore();
    } else {
        de->setDropAction(ActionOf(effect));
        de->accept();
    }
    return true;
}

} // namespace
