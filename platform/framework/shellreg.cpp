// The XDG MIME type and desktop entry of the document file type.
#include "platform/framework/shellreg.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

QString Q(const WCHAR* s) {
    return s ? QString::fromUtf16(s) : QString();
}
CString C(const QString& s) {
    return CString(reinterpret_cast<const WCHAR*>(s.utf16()), int(s.size()));
}

QString DataHome() {
    QByteArray env = qgetenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored, as the XDG base directory rules ask.
    if (!env.isEmpty() && QDir::isAbsolutePath(QString::fromLocal8Bit(env)))
        return QString::fromLocal8Bit(env);
    return QDir::homePath() + QStringLiteral("/.local/share");
}

// A type id as a file name: letters, digits, '.', '-' and '_' only.
QString SafeName(const QString& id) {
    QString out;
    for (QChar c : id)
        out += (c.isLetterOrNumber() || c == u'.' || c == u'-' || c == u'_') ? c : QChar(u'_');
    return out;
}

// Registering, unregistering and querying all find the files through this name and DesktopFile's,
// so a change here loses track of entries already on disk.
QString MimeFile(const QString& id) {
    return DataHome() + "/mime/packages/" + SafeName(id) + ".xml";
}
QString DesktopFile(const QString& id) {
    return DataHome() + "/applications/" + SafeName(id) + ".desktop";
}

QString XmlEscape(QString s) {
    // The ampersand must go first; otherwise the "&lt;" made from "<" would become "&amp;lt;".
    return s.replace('&', "&amp;").replace('<', "&lt;").replace('>', "&gt;").replace('"', "&quot;");
}

bool WriteFile(const QString& path, const QByteArray& data) {
    // QSaveFile doesn't create missing folders, so they are made first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // The data goes to a temporary file that commit renames over path. After a short write commit
    // is skipped and the old file stays as it was.
    return f.write(data) == data.size() && f.commit();
}

// Refreshes a desktop cache when its tool is installed (a few seconds at most).
void Refresh(const char* tool, const QString& folder) {
    QString exe = QStandardPaths::findExecutable(QString::fromLatin1(tool));
    if (exe.isEmpty() || !QDir(folder).exists())
        return;
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(exe, {folder});
    // The calling thread waits here, up to 2 seconds for the start and 5 for the end. The outcome
    // is not reported, since the files themselves are already written or removed.
    if (p.waitForStarted(2000) && !p.waitForFinished(5000))
        p.kill();
}

// A desktop-entry Exec argument: quoted, with the characters the format reserves escaped.
QString ExecQuote(const QString& path) {
    QString out;
    for (QChar c : path) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            out += u'\\';
        out += c;
    }
    // A percent sign starts a field code such as %f in Exec, so a literal one is doubled:
    // /opt/50%/app becomes "/opt/50%%/app".
    return u'"' + out.replace(u'%', QStringLiteral("%%")) + u'"';
}

} // namespace

CString DocumentMimeType(LPCWSTR typeId) {
    QString id = Q(typeId).toLower();
    // SafeName would keep the dots, so they are replaced here: "Quorvin.Document" gives
    // application/x-quorvin-document.
    id.replace(u'.', u'-');
    return C(QStringLiteral("application/x-") + SafeName(id));
}

BOOL RegisterDocumentFileType(LPCWSTR ext, LPCWSTR typeId, LPCWSTR typeName, LPCWSTR appName) {
    QString id = Q(typeId), mime = Q(DocumentMimeType(typeId));
    if (id.isEmpty() || Q(ext).isEmpty())
        return FALSE;
    // The extension must bring its dot: ".sql" yields the pattern *.sql. The values go in with one
    // arg call, so a "%1" inside a type name is not filled in again.
    QString xml =
        QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
            "  <mime-type type=\"%1\">\n"
            "    <comment>%2</comment>\n"
            "    <glob pattern=\"*%3\"/>\n"
            "  </mime-type>\n"
            "</mime-info>\n")
            .arg(XmlEscape(mime), XmlEscape(Q(typeName).isEmpty() ? id : Q(typeName)),
                 XmlEscape(Q(ext)));
    QString name = Q(appName).isEmpty() ? QCoreApplication::applicationName() : Q(appName);
    // The %f stays as it is, because arg replaces only numbered places. simplified() folds line
    // breaks in the name, which would otherwise begin a new line in the entry.
    QString desktop =
        QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2 %f\n"
                       "MimeType=%3;\nNoDisplay=true\nTerminal=false\n")
            .arg(name.simplified(), ExecQuote(QCoreApplication::applicationFilePath()), mime);
    // If the MIME file can't be written, the desktop entry is not tried; if only the second fails,
    // the first stays on disk.
    bool ok = WriteFile(MimeFile(id), xml.toUtf8()) && WriteFile(DesktopFile(id), desktop.toUtf8());
    Refresh("update-mime-database", DataHome() + "/mime");
    Refresh("update-desktop-database", DataHome() + "/applications");
    return ok ? TRUE : FALSE;
}

// The extension is not used: the files are found by type id alone. A file that is already gone
// counts as removed, and a failure on one doesn't stop the attempt on the other.
BOOL UnregisterDocumentFileType(LPCWSTR, LPCWSTR typeId) {
    QString id = Q(typeId);
    if (id.isEmpty())
        return FALSE;
    bool ok = true;
    for (const QString& path : {MimeFile(id), DesktopFile(id)})
        if (QFile::exists(path) && !QFile::remove(path))
            ok = false;
    Refresh("update-mime-database", DataHome() + "/mime");
    Refresh("update-desktop-database", DataHome() + "/applications");
    return ok ? TRUE : FALSE;
}

// Answers the id as it stands in the file name, so characters that SafeName replaced come back as
// '_'. Files are tried in name order and the first match wins.
CString QueryDocumentFileType(LPCWSTR ext) {
    QDir dir(DataHome() + "/mime/packages");
    // Must be spelled exactly as RegisterDocumentFileType writes it, escaping included. The
    // closing quote keeps ".sql" from matching a pattern for ".sqlx".
    QString glob = QStringLiteral("pattern=\"*%1\"").arg(XmlEscape(Q(ext)));
    for (const QFileInfo& fi :
         dir.entryInfoList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name)) {
        QFile f(fi.absoluteFilePath());
        if (!f.open(QIODevice::ReadOnly))
            continue;
        // Only the first 64 KiB are searched; a pattern further on is not seen.
        QString text = QString::fromUtf8(f.read(65536));
        // Only the files this program writes: a desktop entry of the same id exists beside it.
        if (text.contains(glob) && QFile::exists(DesktopFile(fi.completeBaseName())))
            return C(fi.completeBaseName());
    }
    return CString();
}
