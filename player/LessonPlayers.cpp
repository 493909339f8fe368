// SPDX-License-Identifier: Apache-2.0
#include "LessonPlayers.h"

#include "AC_1.h"
#include "course/LessonTable.h"
#include "player/flash/CourseSchemeHandler.h"

#include <QJsonArray>

#include <algorithm>
#include <cstdio>

namespace player {

const QString LessonPlayers::loaderMovie = QStringLiteral(":/movies/Load1.swf");
const QString LessonPlayers::preparedCommand = QStringLiteral("veradane:prepared");
const QString LessonPlayers::prepareFailedCommand = QStringLiteral("veradane:prepareFailed");

LessonPlayers::LessonPlayers(const QString &folder, const FlashPlayer::Settings &settings,
                             LessonHost &host, QWidget *stage, int poolSize, QObject *parent)
    : QObject(parent), m_folder(folder), m_settings(settings), m_host(host), m_stage(stage),
      m_poolSize(poolSize), m_showTimeoutMs(TAC_1_Form::defaultShowTimeoutMs),
      m_nextLesson(lessonAfter(QString()))
{
    m_restartTimer.setSingleShot(true);
    m_restartTimer.setInterval(restartDelayMs);
    connect(&m_restartTimer, &QTimer::timeout, this, &LessonPlayers::restartFinished);
}

LessonPlayers::~LessonPlayers()
{
    // Every window, also one taken and not given back: left to the stage's own end, it would
    // reach its host once the host is gone.
    for (TAC_1_Form *window : windows())
        release(window);
}

QList<TAC_1_Form *> LessonPlayers::windows() const
{
    return m_stage->findChildren<TAC_1_Form *>(QString(), Qt::FindDirectChildrenOnly);
}

QString LessonPlayers::lessonAfter(const QString &file)
{
    const QList<int> codes = lessons::lessonCodes();
    if (codes.isEmpty())
        return {};
    for (qsizetype i = 0; i < codes.size(); ++i) {
        if (file == lessons::lessonFilePath(codes.at(i)))
            return lessons::lessonFilePath(codes.at((i + 1) % codes.size()));
    }
    return lessons::lessonFilePath(codes.first());
}

TAC_1_Form *LessonPlayers::take(const QString &file)
{
    TAC_1_Form *window = nullptr;
    for (int i = 0; i < m_pool.size() && !window && !file.isEmpty(); ++i) {
        if (m_preparedFile.value(m_pool.at(i)) == file && m_pool.at(i)->player()->isMovieReady())
            window = m_pool.takeAt(i);
    }
    for (int i = 0; i < m_pool.size() && !window; ++i) {
        if (m_pool.at(i)->player()->isMovieReady())
            window = m_pool.takeAt(i);
    }
    if (!window && !m_pool.isEmpty())
        window = m_pool.takeFirst();
    if (!window && !m_finished.isEmpty()) {
        window = m_finished.takeFirst();
        window->player()->gotoFrame(QStringLiteral("_root"), 0);
    }
    // The lesson before may still cover the screen: the other site than its.
    if (!window)
        window = create(nextSite());
    m_takenPrepared = !file.isEmpty() && m_preparedFile.value(window) == file;
    forget(window);
    if (!file.isEmpty())
        m_nextLesson = lessonAfter(file);
    m_lastSite = window->player()->site();
    window->setShowTimeout(m_showTimeoutMs);
    if (!file.isEmpty())
        window->player()->setSourceName(file);
    window->begin(file);
    window->player()->resume();
    // The next lesson's window must not show its first frame a frame late.
    for (TAC_1_Form *waiting : std::as_const(m_pool))
        waiting->player()->unhide();
    emit taken(window->player());
    return window;
}

void LessonPlayers::recycle(TAC_1_Form *used)
{
    if (!used)
        return;
    // Until its loader starts again it keeps its lesson, suspended.
    used->player()->suspend();
    m_covering.append(used);
}

void LessonPlayers::uncover()
{
    const bool atMenu = !lessonUp();
    while (!m_covering.isEmpty()) {
        TAC_1_Form *window = m_covering.takeFirst();
        // A player whose lesson failed may be past restarting (a Ruffle panic); a new one
        // takes its place.
        if (!window->failure().isEmpty()) {
            release(window);
            ++m_replacements;
            continue;
        }
        if (m_pool.size() + m_finished.size() >= m_poolSize) {
            release(window);
            continue;
        }
        window->waitUnderneath();
        if (!atMenu && window->player()->site() != m_lastSite) {
            // Starting the loader again drops the lesson movie with the player instance that
            // ran it.
            window->player()->gotoFrame(QStringLiteral("_root"), 0);
            m_pool.append(window);
            continue;
        }
        m_finished.append(window);
    }
    // One that waited beside the lessons waits at the menu as one started there does.
    if (atMenu) {
        for (TAC_1_Form *window : std::as_const(m_pool)) {
            if (window->player()->isMovieReady() && window->player()->isSuspended())
                window->player()->suspendHidden();
        }
    }
    // The lesson that covers them may have shown already.
    for (TAC_1_Form *window : windows()) {
        if (window->isUp() && window->hasShown())
            scheduleRestart();
    }
}

void LessonPlayers::scheduleRestart()
{
    const bool due = !m_finished.isEmpty() || m_replacements > 0 || m_pool.isEmpty();
    if (due && !m_restartTimer.isActive())
        m_restartTimer.start();
}

void LessonPlayers::restartFinished()
{
    m_restartTimer.stop();
    while (!m_finished.isEmpty()) {
        TAC_1_Form *window = m_finished.takeFirst();
        // Starting the loader again drops the lesson movie with the player instance that ran it.
        window->player()->gotoFrame(QStringLiteral("_root"), 0);
        m_pool.append(window);
    }
    // A waiting loader that prepared another lesson than the next starts again, to prepare it.
    for (TAC_1_Form *window : std::as_const(m_pool)) {
        if (m_preparedFile.contains(window) && m_preparedFile.value(window) != m_nextLesson) {
            forget(window);
            window->player()->gotoFrame(QStringLiteral("_root"), 0);
        }
    }
    // A failed lesson's window is made anew as far as the pool is short of it.
    for (; m_replacements > 0; --m_replacements) {
        if (m_pool.size() < m_poolSize)
            m_pool.append(create(nextSite()));
    }
    // The lesson up took the one that waited: the next lesson's must be ready in its turn.
    // Not between two lessons, when the next one may be about to take a window: a page made
    // then would start beside its start. Back at the menu the pool shrinks to its size again
    // (uncover).
    if (m_pool.isEmpty() && m_poolSize > 0 && lessonUp())
        m_pool.append(create(nextSite()));
}

bool LessonPlayers::lessonUp() const
{
    const QList<TAC_1_Form *> all = windows();
    return std::any_of(all.begin(), all.end(), [](TAC_1_Form *w) { return w->isUp(); });
}

void LessonPlayers::prepare()
{
    while (m_pool.size() + m_finished.size() < m_poolSize)
        m_pool.append(create(nextSite()));
}

QString LessonPlayers::nextSite() const
{
    return m_lastSite == CourseSchemeHandler::lessonHost ? CourseSchemeHandler::otherLessonHost
                                                         : CourseSchemeHandler::lessonHost;
}

TAC_1_Form *LessonPlayers::create(const QString &site)
{
    FlashPlayer::Settings settings = m_settings;
    settings.site = site;
    auto *fls = new FlashPlayer(loaderMovie, settings, m_folder);
    auto *window = new TAC_1_Form(fls, m_host, m_stage);
    // Once its loader runs it prepares the next lesson and waits for its request without
    // playing or drawing, a few frames later: suspended on its first frame, it ran its next
    // lesson's first frame one frame late.
    connect(fls, &FlashPlayer::movieReady, window, [this, window] {
        // A loader started anew holds nothing it prepared.
        forget(window);
        QTimer::singleShot(suspendDelayMs, window, [this, window] { settle(window); });
    });
    connect(fls, &FlashPlayer::fsCommand, this,
            [this, window](const QString &command, const QString &args) {
                onPrepared(window, command, args);
            });
    // The next lesson covers the one before, which may then leave and start its loader again.
    connect(window, &TAC_1_Form::presented, this, &LessonPlayers::uncover);
    connect(window, &TAC_1_Form::lessonShown, this, &LessonPlayers::scheduleRestart);
    window->waitUnderneath();
    return window;
}

void LessonPlayers::settle(TAC_1_Form *window)
{
    if (!m_pool.contains(window) || !window->player()->isMovieReady())
        return;
    if (!mayPrepare(window)) {
        suspendWaiting(window);
        return;
    }
    m_preparedFile.insert(window, m_nextLesson);
    m_preparing.insert(window);
    // A loader that never answers stops playing all the same.
    QTimer::singleShot(m_settings.callTimeoutMs, window, [this, window] {
        if (m_preparing.remove(window))
            suspendWaiting(window);
    });
    window->player()->call(QStringLiteral("prepare"), QJsonArray{m_nextLesson});
}

bool LessonPlayers::mayPrepare(const TAC_1_Form *window) const
{
    if (!m_prepareNext || m_nextLesson.isEmpty())
        return false;
    const QList<TAC_1_Form *> all = windows();
    return std::none_of(all.begin(), all.end(), [window](const TAC_1_Form *w) {
        return w != window && w->isUp() && w->player()->site() == window->player()->site();
    });
}

void LessonPlayers::onPrepared(TAC_1_Form *window, const QString &command, const QString &args)
{
    const bool ok = command == preparedCommand;
    if ((!ok && command != prepareFailedCommand) || !m_preparing.remove(window))
        return;
    const QString file = m_preparedFile.value(window);
    if (!ok) {
        m_preparedFile.remove(window);
        std::fprintf(stderr, "VX590_Theory: lesson %s could not be prepared: %s\n",
                     qUtf8Printable(file), qUtf8Printable(args));
    }
    emit lessonPrepared(file, ok);
    suspendWaiting(window);
}

void LessonPlayers::suspendWaiting(TAC_1_Form *window)
{
    if (!m_pool.contains(window) || !window->player()->isMovieReady())
        return;
    // Hidden from Chromium at the menu, where it costs nothing then; while a lesson is up,
    // visible, so that it shows the next lesson's first frame at once.
    if (lessonUp())
        window->player()->suspend();
    else
        window->player()->suspendHidden();
}

void LessonPlayers::forget(TAC_1_Form *window)
{
    m_preparedFile.remove(window);
    m_preparing.remove(window);
}

void LessonPlayers::release(TAC_1_Form *window)
{
    forget(window);
    window->player()->release();
    delete window;
}

} // namespace player
