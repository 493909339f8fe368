#pragma once

#include "FlashPlayer.h"

#include <QList>
#include <QObject>
#include <QString>

namespace player {

// The loader movie's players for the coming lesson windows. Starting a player takes most of
// a second, so players are kept running off screen, their loaders waiting for a request; a
// lesson window takes one, and a finished lesson's player has its lesson unloaded and its
// loader started again for a later window.
class LessonPlayers : public QObject
{
    Q_OBJECT
public:
    static const QString loaderMovie;
    // Ruffle runs no frame of a movie that does not play; the loader's one frame must run.
    static constexpr bool loaderAutoplay = true;
    // A restarted loader is ready again in about 0.2 s, so with two waiting the next lesson
    // finds one ready. Every waiting player keeps its movie running: more of them starve a
    // small machine (two cores) until lessons stop taking clicks.
    static constexpr int defaultPoolSize = 2;

    LessonPlayers(const QString &folder, const FlashPlayer::Settings &settings,
                  int poolSize = defaultPoolSize, QObject *parent = nullptr);
    ~LessonPlayers() override;

    // A player for a lesson window, the caller owning it: a waiting one if there is one, else
    // the one started longest ago, else a new one.
    FlashPlayer *take();
    // A finished lesson's player: its lesson is unloaded and its loader started again, off
    // screen; when the pool is full it is released instead.
    void recycle(FlashPlayer *used);
    // Starts players until the pool is full: when the program starts, not at every lesson,
    // since finished players come back.
    void prepare();
    int waitingCount() const { return m_pool.size(); }

signals:
    void taken(FlashPlayer *player);

private:
    FlashPlayer *create() const;
    void keepOffScreen(FlashPlayer *player) const;

    QString m_folder;
    FlashPlayer::Settings m_settings;
    int m_poolSize;
    QList<FlashPlayer *> m_pool;
};

} // namespace player
