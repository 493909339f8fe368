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
    : QObject(parent), m_folder(folder), m_settings(settings), m_poolSize(poolSize),
      m_offScreen(std::make_unique<QWidget>())
{
    m_settings.autoplay = loaderAutoplay;
    // Only a shown view runs its movie. The waiting players are shown inside this window,
    // which never reaches the screen, at the size a lesson window will have.
    m_offScreen->setAttribute(Qt::WA_DontShowOnScreen);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        m_offScreen->setGeometry(screen->geometry());
    m_offScreen->show();
}

LessonPlayers::~LessonPlayers()
{
    for (FlashPlayer *player : std::as_const(m_pool))
        releasePlayer(player);
    // A player taken but not yet in its lesson window is its taker's, not ours.
    const QList<FlashPlayer *> taken =
        m_offScreen->findChildren<FlashPlayer *>(QString(), Qt::FindDirectChildrenOnly);
    for (FlashPlayer *player : taken) {
        player->hide();
        player->setParent(nullptr);
    }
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
    player->setParent(m_offScreen.get());
    player->setGeometry(m_offScreen->rect());
    player->show();
}

} // namespace player
