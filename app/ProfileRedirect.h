// ProfileRedirect: points the application's profile calls at another profile or INI file for
// the guard's lifetime.
#pragma once

#include "platform/base/CString.h"

class ProfileRedirect {
public:
    // With an empty profile name nothing changes. Otherwise the profile name becomes the given
    // one and the registry key the given one, or none when it is empty (the profile name is
    // then an INI file's path).
    ProfileRedirect(LPCWSTR profileName, LPCWSTR registryKey);
    ~ProfileRedirect();
    ProfileRedirect(const ProfileRedirect&) = delete;
    ProfileRedirect& operator=(const ProfileRedirect&) = delete;

private:
    bool m_active = false;
    LPCWSTR m_savedProfileName = nullptr;
    LPCWSTR m_savedRegistryKey = nullptr;
    CString m_profileName, m_registryKey; // what the application points at meanwhile
};
