// Process services of the program's start-up and shutdown: the sockets start-up, the current
// folder, the input attachment of threads, and giving freed memory back.
#pragma once

#include "platform/base/wintypes.h"

// The sockets library needs no start-up here: WSAStartup fills the record with the version
// asked for and answers 0; WSACleanup answers 0.
struct WSADATA {
    WORD wVersion = 0;
    WORD wHighVersion = 0;
};
typedef WSADATA* LPWSADATA;
int WSAStartup(WORD versionRequested, LPWSADATA data);
int WSACleanup();

// Makes path the process's current folder; FALSE (and the folder unchanged) when it cannot.
BOOL SetCurrentDirectoryW(LPCWSTR path);
#define SetCurrentDirectory SetCurrentDirectoryW

// Every window of this process belongs to the user-interface thread, which is the only caller:
// answers the calling thread's id for a live window (and the process id in *processId), else
// 0.
DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId);
// All input arrives through one queue here, so there is nothing to join: TRUE for two
// different threads, FALSE for a thread with itself (as on Windows).
BOOL AttachThreadInput(DWORD idAttach, DWORD idAttachTo, BOOL attach);

// Gives the pages of freed heap memory back to the system (glibc keeps them, and their resident
// size, for reuse by the process unless asked): called after a large release, such as the rows
// and undo history of a table. Costs about a walk of the free heap.
void ReturnFreedMemory();
