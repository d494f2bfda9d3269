// CUndoGroup: a guard that opens one undo group and closes it when it ends.
#pragma once

#include "textutil/CUndoHistory.h"

class CUndoGroup {
public:
    CUndoGroup() = default;
    ~CUndoGroup() { End(); }
    CUndoGroup(const CUndoGroup&) = delete;
    CUndoGroup& operator=(const CUndoGroup&) = delete;

    // Opens a group in history unless this guard already holds one; nullptr opens nothing.
    void Begin(CUndoHistory* history, int deferred) {
        if (m_began)
            return;
        m_history = history;
        m_deferred = deferred;
        if (m_history) {
            m_history->BeginGroup(deferred);
            m_began = 1;
        }
    }
    // Closes the group this guard holds, once.
    void End() {
        if (m_began && m_history) {
            m_history->EndGroup();
            m_began = 0;
        }
    }

private:
    CUndoHistory* m_history = nullptr;
    int m_began = 0;
    int m_deferred = 0;
};
