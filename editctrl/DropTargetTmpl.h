// DropTargetTmpl: a drop target that hands every drag-and-drop event to its window's class.
#pragma once

#include "platform/window/CWnd.h"
#include "platform/window/dragdrop.h"

// T provides OnDragEnter, OnDragOver, OnDrop, OnDragLeave and OnDragScroll with the data,
// key state and client point (no window argument: the window is T itself).
template <class T> class DropTargetTmpl : public COleDropTarget {
public:
    explicit DropTargetTmpl(T* owner) : m_owner(owner) {}
    ~DropTargetTmpl() override = default;

    DROPEFFECT OnDragEnter(CWnd*, COleDataObject* data, DWORD keyState, CPoint point) override {
        return m_owner->OnDragEnter(data, keyState, point);
    }
    DROPEFFECT OnDragOver(CWnd*, COleDataObject* data, DWORD keyState, CPoint point) override {
        return m_owner->OnDragOver(data, keyState, point);
    }
    BOOL OnDrop(CWnd*, COleDataObject* data, DROPEFFECT effect, CPoint point) override {
        return m_owner->OnDrop(data, effect, point);
    }
    void OnDragLeave(CWnd*) override { m_owner->OnDragLeave(); }
    DROPEFFECT OnDragScroll(CWnd*, DWORD keyState, CPoint point) override {
        return m_owner->OnDragScroll(keyState, point);
    }

private:
    T* m_owner;
};
