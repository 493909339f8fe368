#include "LessonPlayers.h"

#include <QGuiApplication>
#include <QScreen>

namespace player {

const QString LessonPlayers::loaderMovie = QStringLiteral(":/movies/Load1.swf");

namespace {

void releasePlayer(FlashPlayer *player)
{
    player->release();
    delete player;
}

} // namespace

LessonPlayers::LessonPlayers(const QString &folder, const FlashPlayer::Settings &settings,
                             int poolSize, QObject *parent)
    : QObject(parent), m_folder(folder), m_settings(settings), m_poolSize(poolSize)
{
    m_settings.autoplay = loaderAutoplay;
}

LessonPlayers::~LessonPlayers()
{
    for (FlashPlayer *player : std::as_const(m_pool))
        releasePlayer(player);
}

FlashPlayer *LessonPlayers::take()
{
    FlashPlayer *player = nullptr;
    for (int i = 0; i < m_pool.size() && !player; ++i) {
        if (m_pool.at(i)->isMovieReady())
            player = m_pool.takeAt(i);
    }
    if (!player)
        player = m_pool.isEmpty() ? create() : m_pool.takeFirst();
    emit taken(player);
    return player;
}

void LessonPlayers::recycle(FlashPlayer *used)
{
    if (!used)
        return;
    if (m_pool.size() >= m_poolSize) {
        releasePlayer(used);
        return;
    }
    // Starting the loader again drops the lesson movie with the player instance that ran it.
    used->gotoFrame(QStringLiteral("_root"), 0);
    keepOffScreen(used);
    m_pool.append(used);
}

void LessonPlayers::prepare()
{
    while (m_pool.size() < m_poolSize)
        m_pool.append(create());
}

FlashPlayer *LessonPlayers::create() const
{
    auto *player = new FlashPlayer(loaderMovie, m_settings, m_folder);
    keepOffScreen(player);
    return player;
}

void LessonPlayers::keepOffScreen(FlashPlayer *player) const
{
    // Only a shown view runs its movie. A waiting player is a window of its own, shown without
    // reaching the screen, at the size a lesson window will have. (Shown inside one common
    // off-screen window, it would bring that window onto the screen.)
    player->setParent(nullptr);
    player->setAttribute(Qt::WA_DontShowOnScreen);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        player->setGeometry(screen->geometry());
    player->show();
}

} // namespace player
