// The suspended worker of a progress dialog: resumed exactly once, cancelled when the dialog never
// ran.
#pragma once

#include <memory>

#include "pgclient/pg_client.h"
#include "platform/base/msgroute.h"
#include "platform/base/threads.h"

// A progress window shows only once its operation has run this long: a short one shows none.
constexpr UINT kProgressShowAfterMs = 500;

// Stands in for a progress window that could not be made: it answers the cancel-word query
// with the word (CANCEL_STATE_REQUESTED) and drops everything else.
class CancelledStandIn : public MessageTarget {
public:
    CancelledStandIn(const CancelState& word, UINT stateQuery)
        : m_word(word), m_stateQuery(stateQuery) {}
    LRESULT DeliverSend(HWND, UINT msg, WPARAM, LPARAM) override {
        return m_stateQuery != 0 && msg == m_stateQuery ? m_word.load() : 0;
    }
    BOOL DeliverPost(HWND, UINT, WPARAM, LPARAM) override { return FALSE; }

private:
    const CancelState& m_word;
    UINT m_stateQuery;
};

// The starter waits for the worker before it destroys the dialog, so the stand-in (owned here,
// with the dialog) outlives every message the worker sends it.
struct WorkerResume {
    HANDLE thread = nullptr;
    bool resumed = false;
    std::unique_ptr<CancelledStandIn> standIn;
    HWND standInHandle = nullptr;

    WorkerResume() = default;
    explicit WorkerResume(HANDLE t) : thread(t) {}
    WorkerResume(const WorkerResume&) = delete;
    WorkerResume& operator=(const WorkerResume&) = delete;
    ~WorkerResume() { Release(); }

    void Reset(HANDLE t) {
        Release();
        thread = t;
        resumed = false;
    }
    void Resume() {
        if (!resumed && thread != nullptr) {
            resumed = true;
            ResumeThread(thread);
        }
    }
    // A dialog that could not start lets its worker run with the cancel word already set and
    // a stand-in window published, so that the worker ends at once and the starter's wait for
    // it returns.
    void ResumeCancelled(CancelState& word, HWND* publish, UINT stateQuery) {
        if (resumed || thread == nullptr)
            return;
        word = CANCEL_STATE_REQUESTED;
        standIn = std::make_unique<CancelledStandIn>(word, stateQuery);
        standInHandle = RegisterMessageTarget(standIn.get());
        if (publish != nullptr)
            *publish = standInHandle;
        Resume();
    }

private:
    void Release() {
        if (standInHandle != nullptr)
            UnregisterMessageTarget(standInHandle);
        standInHandle = nullptr;
        standIn.reset();
    }
};
