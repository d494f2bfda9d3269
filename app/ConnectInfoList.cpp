// ConnectInfoList: the saved connections in memory and in section "CONNECT_INFO".
#include "app/ConnectInfoList.h"

#include <random>
#include <vector>

#include "app/PasswordScramble.h"
#include "app/ProfileRedirect.h"
#include "platform/framework/CWinApp.h"
#include "platform/framework/passwordstore.h"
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

constexpr int kPasswordField = 1;
// In the program's own profile: the key under which the desktop's password store keeps entry
// %d's password, whose "PASSWD-%d" is then empty.
const WCHAR kStoreKey[] = u"PASSWD-STORE-%d";

CString StoreKeyName(int index) {
    CString k;
    k.Format(kStoreKey, index);
    return k;
}

// A key of the store that no other profile or entry uses.
CString NewStoreKey() {
    std::random_device random;
    CString key(u"CONNECT_INFO-");
    for (int i = 0; i < 4; ++i) {
        CString part;
        part.Format(u"%08x", unsigned(random()));
        key += part;
    }
    return key;
}

// Only the program's own list goes to the store: a shared list keeps the scrambled form that
// the sibling editor reads.
bool UsesStore(const ConnectInfoList& list) {
    return list.GetProfileName().IsEmpty() && AfxGetPasswordStore().IsAvailable();
}

// Entry i's password as the store keeps it, scrambled as the list holds passwords; the
// profile's own text when the entry has none in the store.
CString LoadedPassword(CWinApp* app, bool ownProfile, int i, const CString& inProfile) {
    CString key =
        ownProfile ? app->GetProfileString(CONNECT_INFO_SECTION, StoreKeyName(i), u"") : CString();
    if (key.IsEmpty())
        return inProfile;
    CString plain, scrambled;
    if (!AfxGetPasswordStore().ReadPassword(key, plain) || !ScramblePassword(plain, scrambled))
        return CString();
    return scrambled;
}

// Forgets entry i's password in the store, and its key in the profile.
BOOL ForgetStoredPassword(CWinApp* app, bool ownProfile, int i) {
    if (!ownProfile)
        return TRUE;
    CString key = app->GetProfileString(CONNECT_INFO_SECTION, StoreKeyName(i), u"");
    if (key.IsEmpty())
        return TRUE;
    AfxGetPasswordStore().DeletePassword(key);
    return app->WriteProfileString(CONNECT_INFO_SECTION, StoreKeyName(i), nullptr);
}

// An entry of the list as the profile held it before a save: its texts other than the
// password, and the key its password has in the desktop's store.
struct StoredEntry {
    ConnectInfo texts;
    CString storeKey;
    bool taken = false;
};

bool SameConnection(const ConnectInfo& a, const ConnectInfo& b) {
    return a.user == b.user && a.dbname == b.dbname && a.host == b.host && a.port == b.port &&
           a.option == b.option && a.name == b.name;
}

// The store's key of the password of a connection saved while the store does not run (its
// password then reads empty): the key of the entry that was this same connection, at its old
// place first, each key given to one entry only. Deleting or moving entries meanwhile must not
// give a connection the password of the one that held its place.
CString KeptStoreKey(std::vector<StoredEntry>& before, int i, const ConnectInfo& c) {
    auto take = [&](StoredEntry& e) {
        if (e.taken || e.storeKey.IsEmpty() || !SameConnection(e.texts, c))
            return false;
        e.taken = true;
        return true;
    };
    if (i < int(before.size()) && take(before[size_t(i)]))
        return before[size_t(i)].storeKey;
    for (StoredEntry& e : before)
        if (take(e))
            return e.storeKey;
    return CString();
}

// Writes entry i's password to the store when the list uses it (the profile then holds none),
// else scrambled to the profile; a password the store keeps no longer is forgotten there.
// oldKey is the store's key that entry i had before the save.
BOOL SavePassword(CWinApp* app, bool store, bool ownProfile, int i, const ConnectInfo& c,
                  const CString& oldKey, std::vector<StoredEntry>& before) {
    CString plain = UnscramblePassword(c.password);
    if (store && !plain.IsEmpty()) {
        CString key = oldKey.IsEmpty() ? NewStoreKey() : oldKey;
        if (AfxGetPasswordStore().WritePassword(key, plain))
            return app->WriteProfileString(CONNECT_INFO_SECTION, Key(kPasswordField, i), u"") &&
                   app->WriteProfileString(CONNECT_INFO_SECTION, StoreKeyName(i), key);
    }
    if (ownProfile && plain.IsEmpty() && !AfxGetPasswordStore().IsAvailable()) {
        // Kept in a store that does not run now: it stays there for the next time, with the
        // connection it belongs to.
        CString kept = KeptStoreKey(before, i, c);
        if (!kept.IsEmpty())
            return app->WriteProfileString(CONNECT_INFO_SECTION, Key(kPasswordField, i), u"") &&
                   app->WriteProfileString(CONNECT_INFO_SECTION, StoreKeyName(i), kept);
    }
    BOOL ok = TRUE;
    if (ownProfile && !oldKey.IsEmpty()) {
        if (AfxGetPasswordStore().IsAvailable())
            AfxGetPasswordStore().DeletePassword(oldKey);
        ok = app->WriteProfileString(CONNECT_INFO_SECTION, StoreKeyName(i), nullptr);
    }
    ok = app->WriteProfileString(CONNECT_INFO_SECTION, Key(kPasswordField, i), c.password) && ok;
    return ok;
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
    bool ownProfile = list.GetProfileName().IsEmpty();
    for (int i = 0; i < count; ++i) {
        ConnectInfo c;
        for (int f = 0; f < 7; ++f)
            *Field(c, f) = app->GetProfileString(CONNECT_INFO_SECTION, Key(f, i), u"");
        c.password = LoadedPassword(app, ownProfile, i, c.password);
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
    bool ownProfile = list.GetProfileName().IsEmpty();
    bool store = UsesStore(list);
    // The entries as they stand before the save, read before any of them is overwritten.
    std::vector<StoredEntry> before;
    if (ownProfile) {
        for (int i = 0; i < oldCount; ++i) {
            StoredEntry e;
            for (int f = 0; f < 7; ++f)
                if (f != kPasswordField)
                    *Field(e.texts, f) =
                        app->GetProfileString(CONNECT_INFO_SECTION, Key(f, i), u"");
            e.storeKey = app->GetProfileString(CONNECT_INFO_SECTION, StoreKeyName(i), u"");
            before.push_back(e);
        }
    }
    BOOL ok = TRUE;
    for (int i = 0; i < list.GetCount(); ++i) {
        ConnectInfo c = *list.Get(i);
        for (int f = 0; f < 7; ++f)
            if (f != kPasswordField)
                ok = app->WriteProfileString(CONNECT_INFO_SECTION, Key(f, i), *Field(c, f)) && ok;
        CString oldKey = i < int(before.size()) ? before[size_t(i)].storeKey : CString();
        ok = SavePassword(app, store, ownProfile, i, c, oldKey, before) && ok;
    }
    ok = app->WriteProfileInt(CONNECT_INFO_SECTION, u"COUNT", list.GetCount()) && ok;
    // The keys of connections that went (a scrambled password among them) go with them, and
    // so do their passwords in the store.
    for (int i = list.GetCount(); i < oldCount; ++i) {
        for (int f = 0; f < 7; ++f)
            ok = app->WriteProfileString(CONNECT_INFO_SECTION, Key(f, i), nullptr) && ok;
        ok = ForgetStoredPassword(app, ownProfile, i) && ok;
    }
    ok = app->WriteProfileInt(CONNECT_INFO_SECTION, u"ENCODE_VER", kScrambleVersion) && ok;
    return ok ? 1 : 0;
}

BOOL SavedPasswordsAreProtected() {
    return AfxGetPasswordStore().IsAvailable();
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
