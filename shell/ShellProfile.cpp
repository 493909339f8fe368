// SPDX-License-Identifier: Apache-2.0
#include "ShellProfile.h"

#include "SiteZoom.h"
#include "Texts.h"

#include "webengine/ChromiumFlags.h"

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
bool lockFolder(const QString &folder, std::unique_ptr<QLockFile> *lock, QString *error)
{
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    if (!QDir().mkpath(folder))
        return fail(texts::profileNotWritable(QDir::toNativeSeparators(folder)));
    auto file = std::make_unique<QLockFile>(QDir(folder).filePath(QStringLiteral("VX590.lock")));
    file->setStaleLockTime(0);
    if (!file->tryLock(0)) {
        return fail(file->error() == QLockFile::LockFailedError
                        ? texts::profileInUse(QDir::toNativeSeparators(folder))
                        : texts::profileNotWritable(QDir::toNativeSeparators(folder)));
    }
    *lock = std::move(file);
    return true;
}
} // namespace

void prepareChromium()
{
    webengine::addChromiumFlag(QByteArray("--lang=") + kChromiumLocale);
    // QtWebEngine withholds the page from screen readers on Linux unless told otherwise.
    // Chromium builds the page's accessible tree only once an assistive technology asks Qt for
    // one, so a student without one pays nothing for it.
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY"))
        qputenv("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY", "1");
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
    if (!folder.isEmpty() && lockFolder(folder, &m_lock, &m_notice)) {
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
