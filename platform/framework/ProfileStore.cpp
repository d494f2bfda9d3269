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

// Creates the folder (0700) and an empty file (0600) when missing, and keeps the mode 0600.
void SecureFile(const QString& path) {
    QFileInfo info(path);
    QDir().mkpath(info.absolutePath());
    ::chmod(QFile::encodeName(info.absolutePath()).constData(), 0700);
    QByteArray native = QFile::encodeName(path);
    int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
    ::chmod(native.constData(), 0600);
}

QString Key(const WCHAR* section, const WCHAR* entry) { return Q(section) + QLatin1Char('/') + Q(entry); }

} // namespace

struct ProfileStore::Impl {
    QString path;
    std::unique_ptr<QSettings> settings;

    explicit Impl(const QString& p) : path(p) {
        SecureFile(path);
        settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    }
    BOOL Flush() {
        settings->sync();
        ::chmod(QFile::encodeName(path).constData(), 0600);
        return settings->status() == QSettings::NoError ? TRUE : FALSE;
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
