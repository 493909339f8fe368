#include "LessonPlayers.h"

#include <QGuiApplication>
#include <QScreen>

namespace player {

const QString LessonPlayers::loaderMovie = QStringLiteral(":/movies/Load1.swf");

LessonPlayers::LessonPlayers(const QString &folder, const FlashPlayer::Settings &settings,
                             int spare)
    : m_folder(folder), m_settings(settings), m_spare(spare)
{
    m_settings.autoplay = loaderAutoplay;
}

LessonPlayers::~LessonPlayers()
{
    for (FlashPlayer *player : std::as_const(m_prepared)) {
        player->release();
        delete player;
    }
}

FlashPlayer *LessonPlayers::take()
{
    if (m_prepared.isEmpty())
        return create();
    return m_prepared.takeFirst();
}

void LessonPlayers::prepare()
{
    while (m_prepared.size() < m_spare)
        m_prepared.append(create());
}

FlashPlayer *LessonPlayers::create() const
{
    auto *player = new FlashPlayer(loaderMovie, m_settings, m_folder);
    // Only a shown view runs its movie; this one is shown without reaching the screen, at
    // the size the lesson window will have, until a lesson window takes it over.
    player->setAttribute(Qt::WA_DontShowOnScreen);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        player->resize(screen->size());
    player->show();
    return player;
}

} // namespace player
