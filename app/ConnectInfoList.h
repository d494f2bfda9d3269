// ConnectInfo and ConnectInfoList: the saved connections and where they live, with their
// loading from and saving to section "CONNECT_INFO" of that place.
#pragma once

#include <memory>
#include <vector>

#include "platform/base/CString.h"

// One saved connection. In a ConnectInfoList the password is in its scrambled form.
struct ConnectInfo {
    CString user, password, dbname, host, port, option, name;
};

class ConnectInfoList {
public:
    // Both empty: the program's own profile. "brevant" with "VANTEK\POSTGRESQL": the sibling
    // editor's profile. A path with an empty key: that INI file.
    ConnectInfoList() = default;
    ConnectInfoList(LPCWSTR profileName, LPCWSTR registryKey);
    ConnectInfoList(const ConnectInfoList&) = delete;
    ConnectInfoList& operator=(const ConnectInfoList&) = delete;

    void SetPlace(LPCWSTR profileName, LPCWSTR registryKey);
    const CString& GetProfileName() const { return m_profileName; }
    const CString& GetRegistryKey() const { return m_registryKey; }

    void Append(LPCWSTR user, LPCWSTR password, LPCWSTR dbname, LPCWSTR host, LPCWSTR port,
                LPCWSTR option, LPCWSTR name);
    void Clear() { m_items.clear(); }
    int GetCount() const { return int(m_items.size()); }
    // nullptr outside 0 .. GetCount() - 1.
    const ConnectInfo* Get(int index) const;

private:
    std::vector<std::unique_ptr<ConnectInfo>> m_items;
    CString m_profileName, m_registryKey;
};

// Empties the list and reads it from its place; missing keys read empty, a missing "COUNT" 0.
// A password of the program's own list that the desktop's store keeps ("PASSWD-STORE-%d"
// names it) is read from there; it reads empty when the store cannot give it.
int LoadConnectInfo(ConnectInfoList& list);
// Writes every record numbered from 0, then "COUNT" and "ENCODE_VER"; the keys of entries past
// the new count are removed. The program's own list keeps its passwords in the desktop's store
// when one runs, and the profile then holds none of them; without a store, and always for a
// shared list (whose sibling editor reads the scrambled form), they are written scrambled.
// 1, or 0 when a write failed.
int SaveConnectInfo(const ConnectInfoList& list);
// TRUE when the program's own saved passwords go to the desktop's store; FALSE when they can
// only be scrambled into the profile.
BOOL SavedPasswordsAreProtected();

// Where the shared saved connections live: the sibling editor's profile "brevant" under
// "VANTEK\POSTGRESQL", or its "brevant.ini" in the program folder when that file says
// "USE_INI_FILE" = 1 in section "APPLICATION" (then the registry key is empty).
void ChooseConnectInfoPlace(CString& profileName, CString& registryKey);

// The section and the keys of the last login in the program's own profile.
#define CONNECT_INFO_SECTION u"CONNECT_INFO"
