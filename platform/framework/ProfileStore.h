// The per-user profile: sections of named integer and text values in an INI file.
//
// The registry key "VANTEK\POSTGRESQL" with profile "quorvin" is the file
// $XDG_CONFIG_HOME/VANTEK/POSTGRESQL/quorvin.ini (~/.config when unset); a sibling profile
// ("brevant") sits beside it. The file holds stored logins: a profile this program creates is
// made with mode 0600 (and the folders it makes with 0700); an existing one keeps the mode its
// owner gave it, and reading a profile changes nothing. A missing value, or one that does not
// read as the asked type, answers the caller's default. Every write is flushed at once as a
// whole new file renamed over the old one, so a failed write leaves the old file as it was and
// answers FALSE. Each write answers for itself: the values of a failed one stay in memory and
// are stored by the next write that goes through.
#pragma once

#include <memory>

#include "platform/base/CString.h"

class ProfileStore {
public:
    // registryKey as the program sets it ("VANTEK\POSTGRESQL"), profile name ("quorvin").
    ProfileStore(const WCHAR* registryKey, const WCHAR* profileName);
    // An explicit INI file (the sibling editor's "brevant.ini" in the program folder).
    explicit ProfileStore(const WCHAR* iniPath);
    ~ProfileStore();
    ProfileStore(const ProfileStore&) = delete;
    ProfileStore& operator=(const ProfileStore&) = delete;

    UINT GetProfileInt(const WCHAR* section, const WCHAR* entry, int defaultValue) const;
    CString GetProfileString(const WCHAR* section, const WCHAR* entry, const WCHAR* defaultValue = u"") const;
    BOOL WriteProfileInt(const WCHAR* section, const WCHAR* entry, int value);
    // A null value deletes the entry; a null entry deletes the whole section.
    BOOL WriteProfileString(const WCHAR* section, const WCHAR* entry, const WCHAR* value);
    BOOL DeleteProfileValue(const WCHAR* section, const WCHAR* entry);
    BOOL DeleteProfileSection(const WCHAR* section);
    bool HasSection(const WCHAR* section) const;

    CString FilePath() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// The per-user configuration folder ($XDG_CONFIG_HOME, ~/.config when unset).
CString ProfileConfigHome();
// The file path of a profile under the per-user configuration folder.
CString ProfileFilePath(const WCHAR* registryKey, const WCHAR* profileName);
