// Drag and drop in the class library's form: data source, data object, drop target.
//
// A drag runs through the drag-and-drop seam when a test installed one (seams.h), else
// through QDrag. A window's drop target sees Qt drag events as OnDragEnter / OnDragOver /
// OnDrop / OnDragLeave in client coordinates.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "platform/window/clipboard.h"
#include "platform/window/winuser.h"

class CWnd;
class QMimeData;

typedef DWORD DROPEFFECT;
// clang-format off
#define DROPEFFECT_NONE   0u
#define DROPEFFECT_COPY   1u
#define DROPEFFECT_MOVE   2u
#define DROPEFFECT_LINK   4u
#define DROPEFFECT_SCROLL 0x80000000u
// clang-format on

// Data offered by a drag source: blocks by clipboard format (the source owns them).
class COleDataSource {
public:
    COleDataSource() = default;
    virtual ~COleDataSource();
    COleDataSource(const COleDataSource&) = delete;
    COleDataSource& operator=(const COleDataSource&) = delete;
    void CacheGlobalData(CLIPFORMAT format, HGLOBAL mem);
    void Empty();
    // Runs the drag; answers the effect the target chose, DROPEFFECT_NONE when dropped nowhere.
    DROPEFFECT DoDragDrop(DROPEFFECT effects = DROPEFFECT_COPY | DROPEFFECT_MOVE);
    // Platform side
    const std::map<UINT, std::vector<BYTE>>& Blocks() const { return m_blocks; }
    QMimeData* CreateMimeData() const;

private:
    std::map<UINT, std::vector<BYTE>> m_blocks;
    std::vector<HGLOBAL> m_owned;
};

// Data seen by a drop target or read from the clipboard.
class COleDataObject {
public:
    COleDataObject() = default;
    ~COleDataObject();
    COleDataObject(const COleDataObject&) = delete;
    COleDataObject& operator=(const COleDataObject&) = delete;
    BOOL AttachClipboard();
    void Release();
    BOOL IsDataAvailable(CLIPFORMAT format) const;
    // A new block the caller frees with GlobalFree; null when the format is missing.
    HGLOBAL GetGlobalData(CLIPFORMAT format) const;
    // Platform side: data of a Qt drag or of a source in this process.
    void AttachMimeData(const QMimeData* mime);
    void AttachSource(const COleDataSource* source);

private:
    std::map<UINT, std::vector<BYTE>> m_blocks;
    bool m_attached = false;
};

class COleDropTarget {
public:
    COleDropTarget() = default;
    virtual ~COleDropTarget();
    COleDropTarget(const COleDropTarget&) = delete;
    COleDropTarget& operator=(const COleDropTarget&) = delete;
    BOOL Register(CWnd* wnd);
    void Revoke();
    CWnd* GetWindow() const { return m_wnd; }
    virtual DROPEFFECT OnDragEnter(CWnd* wnd, COleDataObject* data, DWORD keyState, CPoint point);
    virtual DROPEFFECT OnDragOver(CWnd* wnd, COleDataObject* data, DWORD keyState, CPoint point);
    virtual BOOL OnDrop(CWnd* wnd, COleDataObject* data, DROPEFFECT effect, CPoint point);
    virtual void OnDragLeave(CWnd* wnd);
    virtual DROPEFFECT OnDragScroll(CWnd* wnd, DWORD keyState, CPoint point);
    static COleDropTarget* ForWindow(HWND hwnd);

private:
    CWnd* m_wnd = nullptr;
};

// A drop of data on a window's target at a client point, as a real drag would end there:
// enter, over, and the drop when the target accepted; answers the effect. Used by the Qt
// drop events and by drag-and-drop seams that play a drag through.
DROPEFFECT QvDeliverDrop(HWND target, const COleDataSource& data, CPoint clientPoint,
                         DWORD keyState, DROPEFFECT allowed);
