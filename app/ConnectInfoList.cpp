// ConnectInfoList: the saved connections in memory and in section "CONNECT_INFO".
#include "app/ConnectInfoList.h"

#include "app/ProfileRedirect.h"
#include "platform/framework/CWinApp.h"
#include "textutil/winutil/winutil.h"

namespace {

// clang-format off
const WCHAR* const kKeys[] = {u"USER-%d", u"PASSWD-%d", u"DBNAME-%d", u"HOST-%d",
                              u"PORT-%d", u"OPTION-%d", u"CONNECT-NAME-%d"};
// clang-format on
constexpr int kScrambleVersion = 2;
const WCHAR* const kSiblingProfile = u"brevant";
const WCHAR* const kSiblingKey = u"VANTEK\\POSTGRESQL";

CString Key(int field, int index) {
    CString k;
    k.Format(kKeys[field], index);
    return k;
}

CString* Field(ConnectInfo& c, int field) {
    CString* fields[] = {&c.user, &c.password, &c.dbname, &c.host, &c.port, &c.option, &c.name};
    return fields[field];
}

} // namespace

ConnectInfoList::ConnectInfoList(LPCWSTR profileName, LPCWSTR registryKey) {
    SetPlace(profileName, registryKey);
}

void ConnectInfoList::SetPlace(LPCWSTR profileName, LPCWSTR registryKey) {
    m_profileName = profileName ? profileName : u"";
    m_registryKey = registryKey ? registryKey : u"";
}

void ConnectInfoList::Append(LPCWSTR user, LPCWSTR password, LPCWSTR dbname, LPCWSTR host,
                             LPCWSTR port, LPCWSTR option, LPCWSTR name) {
    auto c = std::make_unique<ConnectInfo>();
    c->user = user, c->password = password, c->dbname = dbname, c->host = host;
    c->port = port, c->option = option, c->name = name;
    m_items.push_back(std::move(c));
}

const ConnectInfo* ConnectInfoList::Get(int index) const {
    return index >= 0 && index < GetCount() ? m_items[size_t(index)].get() : nullptr;
}

int LoadConnectInfo(ConnectInfoList& list) {
    list.Clear();
    CWinApp* app = AfxGetApp();
    if (app == nullptr)
        return 1;
    ProfileRedirect redirect(list.GetProfileName(), list.GetRegistryKey());
    int count = int(app->GetProfileInt(CONNECT_INFO_SECTION, u"COUNT", 0));
    for (int i = 0; i < count; ++i) {
        ConnectInfo c;
        for (int f = 0; f < 7; ++f)
            *Field(c, f) = app->GetProfileString(CONNECT_INFO_SECTION, Key(f, i), u"");
        list.Append(c.user, c.password, c.dbname, c.host, c.port, c.option, c.name);
    }
    return 1;
}

int SaveConnectInfo(const ConnectInfoList& list) {
    CWinApp* app = AfxGetApp();
    if (app == nullptr)
        return 0;
    ProfileRedirect redirect(list.GetProfileName(), list.GetRegistryKey());
    int oldCount = int(app->GetProfileInt(CONNECT_INFO_SECTION, u"COUNT", 0));
    BOOL ok = TRUE;
    for (int i = 0; i < list.GetCount(); ++i) {
        ConnectInfo c = *list.Get(i);
        for (int f = 0; f < 7; ++f)
            ok = app->WriteProfileString(CONNECT_INFO_SECTION, Key(f, i), *Field(c, f)) && ok;
    }
    ok = app->WriteProfileInt(CONNECT_INFO_SECTION, u"COUNT", list.GetCount()) && ok;
    // The keys of connections that went (a scrambled password among them) go with them.
    for (int i = list.GetCount(); i < oldCount; ++i)
        for (int f = 0; f < 7; ++f)
            ok = app->WriteProfileString(CONNECT_INFO_SECTION, Key(f, i), nullptr) && ok;
    ok = app->WriteProfileInt(CONNECT_INFO_SECTION, u"ENCODE_VER", kScrambleVersion) && ok;
    return ok ? 1 : 0;
}

void ChooseConnectInfoPlace(CString& profileName, CString& registryKey) {
    profileName = kSiblingProfile;
    registryKey = kSiblingKey;
    CString ini = GetAppPath() + u"brevant.ini";
    CWinApp* app = AfxGetApp();
    if (app == nullptr || !IsFileExist(ini))
        return;
    int useIni = 0;
    {
        ProfileRedirect redirect(ini, nullptr);
        useIni = int(app->GetProfileInt(u"APPLICATION", u"USE_INI_FILE", 0));
    }
    if (useIni == 1) {
        profileName = ini;
        registryKey.Empty();
    }
}
