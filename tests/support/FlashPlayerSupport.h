// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "PlayerCall.h"
#include "PlayerTestMain.h"
#include "player/flash/CourseProfile.h"
#include "player/flash/FlashPlayer.h"

#include <QSignalSpy>
#include <QStringList>
#include <QTest>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

#include <memory>

namespace playertest {

inline player::FlashPlayer::Settings buildSettings()
{
    player::FlashPlayer::Settings settings;
    settings.ruffleFolder = QStringLiteral(VERADANE_RUFFLE_DIR);
    return settings;
}

// Runs source in the main world of every page of the players of folder, before the page's
// own scripts.
inline void addPageScript(const QString &folder, const char *source)
{
    QWebEngineScript script;
    script.setSourceCode(QString::fromLatin1(source));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    player::CourseProfile::forFolder(folder, QStringLiteral(VERADANE_RUFFLE_DIR))
        .profile()
        ->scripts()
        ->insert(script);
}

// A player shown on the test's screen, its movie's first frame run.
inline std::unique_ptr<player::FlashPlayer> startPlayer(const QString &movie, const QString &folder)
{
    auto fls = std::make_unique<player::FlashPlayer>(movie, buildSettings(), folder);
    QSignalSpy ready(fls.get(), &player::FlashPlayer::movieReady);
    fls->resize(1024, 768);
    fls->show();
    if (!fls->isMovieReady())
        ready.wait(30000);
    return fls;
}

// <invoke name="NAME" returntype="xml"><arguments>ARGS</arguments></invoke>
inline QString invoke(const QString &name, const QStringList &arguments = {})
{
    return QStringLiteral(
               "<invoke name=\"%1\" returntype=\"xml\"><arguments>%2</arguments></invoke>")
        .arg(name, arguments.join(QString()));
}

inline QString string(const QString &text)
{
    return QStringLiteral("<string>") + text.toHtmlEscaped() + QStringLiteral("</string>");
}

} // namespace playertest
