// The suspended worker of a progress dialog: resumed exactly once, cancelled when the dialog never ran.
#pragma once

#include "pgclient/pg_client.h"
#include "platform/base/threads.h"

struct WorkerResume {
    HANDLE thread = nullptr;
    bool resumed = false;

    void Resume() {
        if (!resumed && thread != nullptr) {
            resumed = true;
            ResumeThread(thread);
        }
    }
    // A dialog that could not start lets its worker run with the cancel word already set, so
    // that the worker ends at once and the starter's wait for it returns.
    void ResumeCancelled(CancelState& word) {
        if (resumed || thread == nullptr)
            return;
        word = CANCEL_STATE_REQUESTED;
        Resume();
    }
};
