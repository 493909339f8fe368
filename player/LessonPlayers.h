// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "player/flash/FlashPlayer.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>

namespace player {

class LessonHost;
class TAC_1_Form;

// The lesson windows for the coming lessons. Starting a player takes most of a second, so
// whole lesson windows wait under the menu on the stage, each with its loader started and then
// suspended; a lesson takes one, which only has to be raised. A finished lesson's window goes
// back under the menu once the next lesson covers it, and its loader is started again.
//
// A restart costs a renderer's main thread about as much as a lesson's start, and all pages
// of a site share one renderer. So the windows alternate between two
// lesson sites: a finished window on the other site than the lesson that covers it restarts
// at once, in its own process, while that lesson starts; one on the same site restarts once
// the lesson's first frames have run (restartDelayMs after it showed), so as not to compete
// with them. Neither is the menu's site: a lesson that hangs or crashes its renderer leaves
// the menu's running. At the menu one window waits, and the other site's renderer ends.
//
// The course's order is known: the menu opens the first lesson, and after a lesson comes the
// next one of the course. So a waiting window's loader reads and unshifts that lesson's file
// as soon as it waits (prepare in Load1), and a request for it only has to show it; any other
// lesson takes a window as before, whose loader drops what it prepared. A loader prepares on
// the other site than the lesson up only: what it holds then is not in the renderer whose
// growth bounds the lesson shown.
class LessonPlayers : public QObject
{
    Q_OBJECT
public:
    static const QString loaderMovie;
    // Windows waiting under the menu. Each holds a Ruffle of its own, which costs memory; a
    // restarted loader is ready again well before a student reads a lesson through, so one
    // that waits is ready for the next lesson, and while a lesson is up one more is started
    // should none wait.
    static constexpr int defaultPoolSize = 1;
    // From a lesson's first frame to the restart of the loaders it uncovered: a few frames of
    // the lesson's own on the screen first.
    static constexpr int restartDelayMs = 50;
    // From a waiting loader's first frame to its preparing the next lesson, or to its
    // suspension when it does not: hidden from Chromium at the menu, where it costs nothing
    // then; while a lesson is up, visible, so that it shows the next lesson's first frame at
    // once.
    static constexpr int suspendDelayMs = 100;
    // The loader's fscommands about the lesson it prepares; the argument of the first is the
    // file, of the second why it failed.
    static const QString preparedCommand;
    static const QString prepareFailedCommand;

    // stage: the widget that the lesson windows cover when up and wait under otherwise.
    LessonPlayers(const QString &folder, const FlashPlayer::Settings &settings, LessonHost &host,
                  QWidget *stage, int poolSize = defaultPoolSize, QObject *parent = nullptr);
    ~LessonPlayers() override;

    // A window for the lesson of file (as "BAK/11.bak"), the caller owning it until it gives it
    // back: a waiting one whose loader is ready if there is one, else the one started longest
    // ago, else a new one. Its player is running.
    TAC_1_Form *take(const QString &file = QString());
    // A finished lesson's window: it waits again, or is freed when enough wait or when its
    // lesson failed. It stays on the screen until uncover(), so that no menu shows between two
    // lessons.
    void recycle(TAC_1_Form *used);
    // Moves the finished lessons' windows under the menu: once the next lesson's window covers
    // them, or once the menu is ready to be seen again.
    void uncover();
    // Starts waiting windows until the pool is full: when the program starts, not at every
    // lesson, since finished windows come back.
    void prepare();
    // Starts the loaders of the finished windows again, and a new window should none wait
    // while a lesson is up; called restartDelayMs after the next lesson shows, or when no
    // lesson follows.
    void restartFinished();
    int waitingCount() const { return int(m_pool.size()); }
    // Every lesson window there is, waiting, up or finished.
    QList<TAC_1_Form *> windows() const;
    // The bound on a lesson's showing given to the windows taken from now on.
    void setShowTimeout(int ms) { m_showTimeoutMs = ms; }
    // Whether waiting loaders prepare the next lesson (on by default); from their next start.
    void setPrepareNext(bool on) { m_prepareNext = on; }
    // The lesson file expected next ("BAK/11.bak" first), which waiting loaders prepare.
    QString nextLesson() const { return m_nextLesson; }
    // The lesson of the course after file; the first after the last, where the course starts
    // again, and after a file that is none of the course's.
    static QString lessonAfter(const QString &file);
    // The window taken last had its loader prepare its lesson: read it, or reading it still.
    bool takenPrepared() const { return m_takenPrepared; }

signals:
    // A lesson window took this player, before the lesson's request.
    void taken(FlashPlayer *player);
    // A waiting loader read the lesson of file (ok), or could not.
    void lessonPrepared(const QString &file, bool ok);

private:
    TAC_1_Form *create(const QString &site);
    // The site for a window started now: the other one than the last lesson's.
    QString nextSite() const;
    void release(TAC_1_Form *window);
    void scheduleRestart();
    bool lessonUp() const;
    // Once a waiting loader started: it prepares the next lesson when it may, and then, or at
    // once, stops playing and drawing.
    void settle(TAC_1_Form *window);
    bool mayPrepare(const TAC_1_Form *window) const;
    void onPrepared(TAC_1_Form *window, const QString &command, const QString &args);
    void suspendWaiting(TAC_1_Form *window);
    void forget(TAC_1_Form *window);

    QString m_folder;
    FlashPlayer::Settings m_settings;
    LessonHost &m_host;
    QWidget *m_stage;
    int m_poolSize;
    int m_showTimeoutMs;
    int m_replacements = 0; // windows freed after a failed lesson, to be made anew
    QList<TAC_1_Form *> m_pool;
    QList<TAC_1_Form *> m_finished;
    QList<TAC_1_Form *> m_covering; // finished, still on the screen
    QTimer m_restartTimer;
    QString m_lastSite; // of the window taken last
    bool m_prepareNext = true;
    QString m_nextLesson;
    // The lesson each waiting window's loader was asked to prepare and did not fail to read,
    // and which of them have not answered yet.
    QHash<const TAC_1_Form *, QString> m_preparedFile;
    QSet<const TAC_1_Form *> m_preparing;
    bool m_takenPrepared = false;
};

} // namespace player
