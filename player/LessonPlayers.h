#pragma once

#include "FlashPlayer.h"

#include <QList>
#include <QString>

namespace player {

// The loader movie's players for the coming lesson windows. Starting a player takes
// most of a second, so the next ones are started off screen while a lesson plays; a
// lesson window then takes one whose loader is already waiting for its request.
class LessonPlayers
{
public:
    static const QString loaderMovie;
    // Ruffle runs no frame of a movie that does not play; the loader's one frame must run.
    static constexpr bool loaderAutoplay = true;

    // spare: how many players are kept prepared.
    LessonPlayers(const QString &folder, const FlashPlayer::Settings &settings, int spare = 1);
    ~LessonPlayers();
    LessonPlayers(const LessonPlayers &) = delete;
    LessonPlayers &operator=(const LessonPlayers &) = delete;

    // A player for a lesson window, the caller owning it: the longest-prepared one, or a
    // new one when none is prepared.
    FlashPlayer *take();
    // Tops the prepared players up to the spare count.
    void prepare();
    int preparedCount() const { return m_prepared.size(); }

private:
    FlashPlayer *create() const;

    QString m_folder;
    FlashPlayer::Settings m_settings;
    int m_spare;
    QList<FlashPlayer *> m_prepared;
};

} // namespace player
