#include "ShellProfile.h"

#include "SiteZoom.h"
#include "Texts.h"

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QLockFile>
#include <QStandardPaths>
#include <QTranslator>
#include <QWebEngineProfile>

namespace shell {

namespace {
const QByteArray kChromiumLocale = "zh-CN";
const QByteArray kAcceptLanguage = "zh-CN,zh";
const QString kStorageName = QStringLiteral("VX590");

// A second shell on the same folder would share Chromium's databases with this one, which
// neither expects. The lock holds for the whole run, however long: never stale by age; the
// lock of a shell that was killed is taken over, its process being gone.
std::unique_ptr<QLockFile> lockFolder(const QString &folder, QString *error)
{
    if (!QDir().mkpath(folder)) {
        *error = texts::profileNotWritable(QDir::toNativeSeparators(folder));
        return nullptr;
    }
    auto lock = std::make_unique<QLockFile>(QDir(folder).filePath(QStringLiteral("VX590.lock")));
    lock->setStaleLockTime(0);
    if (lock->tryLock(0))
        return lock;
    *error = lock->error() == QLockFile::LockFailedError
                 ? texts::profileInUse(QDir::toNativeSeparators(folder))
                 : texts::profileNotWritable(QDir::toNativeSeparators(folder));
    return nullptr;
}
} // namespace

void prepareChromium()
{
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--lang="))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", (flags + " --lang=" + kChromiumLocale).trimmed());
}

void installWebEngineTranslation(QApplication &app)
{
    auto *translator = new QTranslator(&app);
    if (translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtwebengine"),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

ShellProfile::ShellProfile(const QString &folder)
{
    if (!folder.isEmpty())
        m_lock = lockFolder(folder, &m_notice);
    if (m_lock) {
        m_profile = new QWebEngineProfile(kStorageName);
        m_profile->setPersistentStoragePath(QDir(folder).filePath(QStringLiteral("storage")));
        m_profile->setCachePath(QDir(folder).filePath(QStringLiteral("cache")));
        m_profile->setHttpCacheType(QWebEngineProfile::DiskHttpCache);
        m_profile->setPersistentCookiesPolicy(QWebEngineProfile::AllowPersistentCookies);
    } else {
        m_profile = new QWebEngineProfile();
    }
    m_profile->setHttpAcceptLanguage(QString::fromLatin1(kAcceptLanguage));
    new SiteZoom(m_lock ? QDir(folder).filePath(QStringLiteral("zoom.ini")) : QString(), m_profile);
}

ShellProfile::~ShellProfile()
{
    delete m_profile;
}

QString ShellProfile::userFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

} // namespace shell
