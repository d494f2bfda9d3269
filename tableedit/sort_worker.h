// The grid sort of a large table: its order computed on a worker thread under the progress
// dialog, so that the window stays alive and the user can stop it.
#pragma once

#include <vector>

#include "grid/CGridData.h"
#include "pgclient/pg_client.h"

// From this many rows on the view sorts under the progress dialog; a smaller table sorts at
// once.
constexpr int SORT_DIALOG_ROWS = 100000;

// The parameter block of the sort worker; lives until the worker has been joined.
struct SortThreadParam {
    CGridData* model = nullptr; // the model whose rows are sorted (GetSortModel); only read
    std::vector<int> keyCols;
    std::vector<int> dirs;
    std::vector<int> order;        // out: order[i] is the row that goes to place i
    HWND progressWnd = nullptr;    // filled in by the progress dialog before it resumes the worker
    CancelState* cancel = nullptr; // the dialog's word
    int resultCode = RC_OK;        // out: RC_OK, or RC_CANCELLED when the user stopped the sort
};

// The worker thread's procedure (a ThreadStartProc over a SortThreadParam).
unsigned SortThreadProc(void* param);

// Computes the order of a sort of model's GetSortModel by the keys on the sort worker under
// the progress dialog over owner. RC_OK with *order set, RC_CANCELLED when the user stopped it,
// RC_ERROR when the worker could not be started (after "スレッド作成エラー" was shown).
int RunSortWorker(CWnd* owner, CGridData* model, const int* keyCols, const int* dirs, int keyCount,
                  std::vector<int>* order);
