// ProfileRedirect: saves and restores the application's profile name and registry key.
#include "app/ProfileRedirect.h"

#include "platform/framework/CWinApp.h"

// Swaps the application's profile name and registry key for the guard's lifetime. The application
// then points into this object's own strings, so they must not change or go away before the
// destructor restores the saved pointers. Nested guards must end in reverse order, since each puts
// back what it found.
ProfileRedirect::ProfileRedirect(LPCWSTR profileName, LPCWSTR registryKey) {
    CWinApp* app = AfxGetApp();
    if (app == nullptr || profileName == nullptr || profileName[0] == 0)
        return;
    m_active = true;
    m_savedProfileName = app->m_pszProfileName;
    m_savedRegistryKey = app->m_pszRegistryKey;
    m_profileName = profileName;
    m_registryKey = registryKey ? registryKey : u"";
    app->m_pszProfileName = m_profileName;
    app->m_pszRegistryKey = m_registryKey.IsEmpty() ? nullptr : m_registryKey.GetString();
}

ProfileRedirect::~ProfileRedirect() {
    CWinApp* app = AfxGetApp();
    // A guard that changed nothing holds null saved pointers; restoring those would wipe the
    // application's own names.
    if (!m_active || app == nullptr)
        return;
    app->m_pszProfileName = m_savedProfileName;
    app->m_pszRegistryKey = m_savedRegistryKey;
}
