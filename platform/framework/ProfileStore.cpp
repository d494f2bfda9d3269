// The per-user profile over QSettings in INI format.
#include "platform/framework/ProfileStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString Q(const WCHAR* s) { return s ? QString::fromUtf16(s) : QString(); }
CString C(const QString& s) { return CString(reinterpret_cast<const WCHAR*>(s.utf16()), int(s.size())); }

QString ConfigHome() {
    QByteArray env = qgetenv("XDG_CONFIG_HOME");
    if (!env.isEmpty() && QDir::isAbsolutePath(QString::fromLocal8Bit(env)))
        return QString::fromLocal8Bit(env);
    return QDir::homePath() + QStringLiteral("/.config");
}

// Before the first write of a profile that does not exist yet: the folders it needs (0700,
// only those made here) and an empty file of mode 0600, whose mode every later write keeps.
// A profile that exists is left as its owner set it; reading one changes nothing.
bool PrepareNewFile(const QString& path) {
    QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::stat(native.constData(), &st) == 0)
        return true;
    QFileInfo info(path);
    QStringList missing;
    for (QString dir = info.absolutePath(); !QFileInfo::exists(dir);
         dir = QFileInfo(dir).absolutePath()) {
        missing.prepend(dir);
        if (dir == QFileInfo(dir).absolutePath())
            break;
    }
    for (const QString& dir : missing)
        if (::mkdir(QFile::encodeName(dir).constData(), 0700) != 0 && errno != EEXIST)
            return false;
    int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno == EEXIST;
    return ::close(fd) == 0;
}

QString Key(const WCHAR* section, const WCHAR* entry) { return Q(section) + QLatin1Char('/') + Q(entry); }

} // namespace

struct ProfileStore::Impl {
    QString path;
    std::unique_ptr<QSettings> settings;

    explicit Impl(const QString& p) : path(p) {
        settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
        // Written as a whole new file renamed over the old one, never in place.
        settings->setAtomicSyncRequired(true);
    }
    BOOL Flush() {
        if (!PrepareNewFile(path))
            return FALSE;
        QByteArray native = QFile::encodeName(path);
        struct stat before {};
        bool existed = ::stat(native.constData(), &before) == 0;
        settings->sync();
        if (settings->status() == QSettings::NoError)
            return TRUE;
        // QSettings keeps the first error it meets for the object's whole life, so after one
        // failed write its status says nothing about the next. Every write that goes through
        // renames a new file over the old one, which gives the path another inode; a failed
        // one leaves the old file, inode and all (the values stay pending for the next write).
        struct stat after {};
        return existed && ::stat(native.constData(), &after) == 0 &&
                       (after.st_ino != before.st_ino || after.st_dev != before.st_dev)
                   ? TRUE
                   : FALSE;
    }
};

CString ProfileConfigHome() { return C(ConfigHome()); }

CString ProfileFilePath(const WCHAR* registryKey, const WCHAR* profileName) {
    QString key = Q(registryKey);
    key.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return C(ConfigHome() + QLatin1Char('/') + key + QLatin1Char('/') + Q(profileName) +
             QStringLiteral(".ini"));
}

ProfileStore::ProfileStore(const WCHAR* registryKey, const WCHAR* profileName)
    : m_impl(std::make_unique<Impl>(Q(ProfileFilePath(registryKey, profileName)))) {}

ProfileStore::ProfileStore(const WCHAR* iniPath) : m_impl(std::make_unique<Impl>(Q(iniPath))) {}

ProfileStore::~ProfileStore() = default;

UINT ProfileStore::GetProfileInt(const WCHAR* section, const WCHAR* entry, int defaultValue) const {
    QVariant v = m_impl->settings->value(Key(section, entry));
    if (!v.isValid())
        return UINT(defaultValue);
    bool ok = false;
    qlonglong n = v.toString().trimmed().toLongLong(&ok, 0);
    if (!ok || n < -2147483648LL || n > 4294967295LL)
        return UINT(defaultValue);
    return UINT(n);
}

CString ProfileStore::GetProfileString(const WCHAR* section, const WCHAR* entry,
                                       const WCHAR* defaultValue) const {
    QVariant v = m_impl->settings->value(Key(section, entry));
    if (!v.isValid())
        return CString(defaultValue);
    if (v.typeId() == QMetaType::QStringList) // a value holding a comma reads back as a list
        return C(v.toStringList().join(QLatin1Char(',')));
    return C(v.toString());
}

BOOL ProfileStore::WriteProfileInt(const WCHAR* section, const WCHAR* entry, int value) {
    m_impl->settings->setValue(Key(section, entry), QString::number(value));
    return m_impl->Flush();
}

BOOL ProfileStore::WriteProfileString(const WCHAR* section, const WCHAR* entry, const WCHAR* value) {
    if (!entry)
        return DeleteProfileSection(section);
    if (!value)
        return DeleteProfileValue(section, entry);
    m_impl->settings->setValue(Key(section, entry), Q(value));
    return m_impl->Flush();
}

BOOL ProfileStore::DeleteProfileValue(const WCHAR* section, const WCHAR* entry) {
    m_impl->settings->remove(Key(section, entry));
    return m_impl->Flush();
}

BOOL ProfileStore::DeleteProfileSection(const WCHAR* section) {
    m_impl->settings->remove(Q(section));
    return m_impl->Flush();
}

bool ProfileStore::HasSection(const WCHAR* section) const {
    return m_impl->settings->childGroups().contains(Q(section));
}

CString ProfileStore::FilePath() const { return C(m_impl->path); }
