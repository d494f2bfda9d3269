// CGridProgress: how a long grid command reports its progress and learns that the user stopped it.
#pragma once

#include "platform/base/wintypes.h"

// A command that may run long (replace all, copy, emptying a range) reports here on the
// user-interface thread every so many cells. The owner may show a progress window with Cancel
// once the command has run a while, and let window messages through meanwhile. A command that
// is told to stop leaves the grid, the clipboard and the undo history as they were before it.
class CGridProgress {
public:
    virtual ~CGridProgress() = default;
    // The command begins: text names it, total is the count that Step reaches at the end.
    virtual void Begin(const WCHAR* text, long long total) = 0;
    // done of total so far; 0 when the user asked to stop.
    virtual int Step(long long done) = 0;
    // The command is over (finished or stopped).
    virtual void End() = 0;
};

// Begin and End around one command, and Step only every so many calls, so that a loop may
// call Go for every cell. Without a progress object every Go answers 1.
class CGridProgressScope {
public:
    CGridProgressScope(CGridProgress* progress, const WCHAR* text, long long total)
        : m_progress(progress) {
        if (m_progress)
            m_progress->Begin(text, total);
    }
    ~CGridProgressScope() { Close(); }
    CGridProgressScope(const CGridProgressScope&) = delete;
    CGridProgressScope& operator=(const CGridProgressScope&) = delete;

    // 0 once the user asked to stop (and from then on).
    int Go(long long done) {
        if (!m_progress || m_stopped)
            return m_stopped ? 0 : 1;
        if (++m_calls % kCallsPerStep == 0 && !m_progress->Step(done))
            m_stopped = true;
        return m_stopped ? 0 : 1;
    }
    // Go without the thinning: for a loop whose every turn is a large piece of work.
    int GoNow(long long done) {
        if (m_progress && !m_stopped && !m_progress->Step(done))
            m_stopped = true;
        return m_stopped ? 0 : 1;
    }
    bool Stopped() const { return m_stopped; }
    // Ends the command's progress before the scope does (before a message about its outcome);
    // no Step follows.
    void Close() {
        if (m_progress)
            m_progress->End();
        m_progress = nullptr;
    }

private:
    static constexpr unsigned kCallsPerStep = 256;
    CGridProgress* m_progress;
    unsigned m_calls = 0;
    bool m_stopped = false;
};
