// SPDX-License-Identifier: Apache-2.0
#include "CourseProfile.h"

#include "CjkFont.h"
#include "CourseSchemeHandler.h"
#include "RequestInterceptor.h"

#include <QCoreApplication>
#include <QHash>
#include <QWebEngineProfile>

#include <memory>

namespace player {

// Keeps one web profile for each pair of program folder and runtime folder, built at the first
// request together with the scheme handler that serves its pages and the name of the built-in
// font.
CourseProfile &CourseProfile::forFolder(const QString &folder, const QString &ruffleFolder)
{
    static QHash<QString, std::shared_ptr<CourseProfile>> profiles;
    // The line break keeps the two paths apart, so that "a" with "bc" and "ab" with "c" give
    // different keys.
    const QString key = folder + QLatin1Char('\n') + ruffleFolder;
    auto it = profiles.find(key);
    if (it == profiles.end())
        it = profiles.insert(
            key, std::shared_ptr<CourseProfile>(new CourseProfile(folder, ruffleFolder)));
    // The hash holds pointers, so this reference stays valid when later insertions move its
    // entries.
    return **it;
}

CourseProfile::CourseProfile(const QString &folder, const QString &ruffleFolder)
{
    // Owned by the application, so that it goes after every page made on it.
    m_profile = new QWebEngineProfile(QCoreApplication::instance());
    m_profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    m_profile->setSpellCheckEnabled(false);
    sealProfile(m_profile);
    const CjkFont &font = playerCjkFont();
    m_fontName = font.fullName;
    m_handler = new CourseSchemeHandler({QString(), ruffleFolder, font.file, font.index, folder},
                                        m_profile);
    m_profile->installUrlSchemeHandler(CourseSchemeHandler::scheme, m_handler);
}

} // namespace player
