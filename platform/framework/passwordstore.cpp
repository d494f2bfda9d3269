// The desktop's password store over QtKeychain, and the seam that tests fill.
#include "platform/framework/passwordstore.h"

#include <QEventLoop>
#include <QFileInfo>
#include <qt6keychain/keychain.h>

#include "platform/controls/qtconv.h"

namespace {

const char kService[] = "quorvin";

// Runs a job to its end in a loop of its own; its error code. A job may end inside start().
QKeychain::Error RunJob(QKeychain::Job& job) {
    QEventLoop loop;
    bool done = false;
    job.setAutoDelete(false);
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        done = true;
        loop.quit();
    });
    job.start();
    if (!done)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return job.error();
}

// The Secret Service answers on the session bus: without one there is no store to ask, and
// asking would only start a bus of its own.
bool HasSessionBus() {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo(runtime + "/bus").exists();
}

class DesktopPasswordStore : public CPasswordStore {
public:
    BOOL IsAvailable() override {
        if (m_known)
            return m_available;
        m_known = true;
        if (!HasSessionBus())
            return m_available = FALSE;
        QKeychain::ReadPasswordJob probe(kService);
        probe.setInsecureFallback(false);
        probe.setKey("availability-probe");
        QKeychain::Error e = RunJob(probe);
        m_available = e == QKeychain::NoError || e == QKeychain::EntryNotFound;
        return m_available;
    }
    BOOL WritePassword(const CString& key, const CString& password) override {
        if (!IsAvailable())
            return FALSE;
        QKeychain::WritePasswordJob job(kService);
        job.setInsecureFallback(false);
        job.setKey(ToQString(key));
        job.setTextData(ToQString(password));
        return RunJob(job) == QKeychain::NoError;
    }
    BOOL ReadPassword(const CString& key, CString& password) override {
        password.Empty();
        if (!IsAvailable())
            return FALSE;
        QKeychain::ReadPasswordJob job(kService);
        job.setInsecureFallback(false);
        job.setKey(ToQString(key));
        if (RunJob(job) != QKeychain::NoError)
            return FALSE;
        password = FromQString(job.textData());
        return TRUE;
    }
    BOOL DeletePassword(const CString& key) override {
        if (!IsAvailable())
            return FALSE;
        QKeychain::DeletePasswordJob job(kService);
        job.setInsecureFallback(false);
        job.setKey(ToQString(key));
        QKeychain::Error e = RunJob(job);
        return e == QKeychain::NoError || e == QKeychain::EntryNotFound;
    }

private:
    bool m_known = false;
    BOOL m_available = FALSE;
};

CPasswordStore*& Hook() {
    static CPasswordStore* hook = nullptr;
    return hook;
}

} // namespace

CPasswordStore& AfxGetPasswordStore() {
    static DesktopPasswordStore desktop;
    return Hook() ? *Hook() : desktop;
}

CPasswordStore* SetPasswordStoreHook(CPasswordStore* store) {
    CPasswordStore* old = Hook();
    Hook() = store;
    return old;
}
