// The desktop's store of secrets (the Secret Service, through QtKeychain): saved passwords kept
// where the desktop keeps them instead of in the profile. Calls wait for the store's answer
// (a locked store may first ask the user to unlock it).
#pragma once

#include "platform/base/CString.h"
#include "platform/base/wintypes.h"

class CPasswordStore {
public:
    virtual ~CPasswordStore() = default;
    // TRUE when the desktop runs a store this process can use. Without a session bus there is
    // none, and nothing is started to find one.
    virtual BOOL IsAvailable() = 0;
    // Keeps password under key (in the program's own service); FALSE when it could not.
    virtual BOOL WritePassword(const CString& key, const CString& password) = 0;
    // TRUE with the password kept under key; FALSE when there is none or it cannot be read.
    virtual BOOL ReadPassword(const CString& key, CString& password) = 0;
    // Forgets the password under key; TRUE also when there was none.
    virtual BOOL DeletePassword(const CString& key) = 0;
};

// The store in use: the one a test installed, else the desktop's.
CPasswordStore& AfxGetPasswordStore();
// Test seam: tests put a store of their own in place of the desktop's (nullptr restores it);
// the program never does. Answers the store that was installed before.
CPasswordStore* SetPasswordStoreHook(CPasswordStore* store);
