// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonValue>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <functional>
#include <memory>

class QWebEngineProfile;

namespace player {

class CourseSchemeHandler;
class FlashBridge;
class FlashPage;
class RendererWatch;

// The courseware's Flash player: a web view whose page runs Ruffle on one embedded movie.
// Every file the page sees comes through one scheme handler of ours (CourseSchemeHandler).
class FlashPlayer : public QWebEngineView
{
    Q_OBJECT
public:
    struct Settings
    {
        // Ruffle's runtime files, trailing separator kept; empty means folder + "ruffle/".
        QString ruffleFolder;
        // Bound of call's wait for the movie and for its reply.
        int callTimeoutMs = 15000;
        // The host of the page's address: the menu's, or one of the lesson loaders'.
        QString site = QStringLiteral("player");
        // The stage's colour from the page's first frame on, in place of the movie's own; a
        // movie may still set its stage's colour by script. Invalid: the movie's own, which
        // Ruffle knows only once the movie's first frame runs and draws white until then.
        QColor background;
    };

    // movie: a Qt resource path such as ":/movies/Menu.swf"; folder: the program's folder
    // (trailing separator kept), from which lesson files BAK/NN.bak are served.
    FlashPlayer(const QString &movie, const Settings &settings, const QString &folder,
                QWidget *parent = nullptr);
    ~FlashPlayer() override;

    // Each restart of the movie leaves memory in its page that only a new page gives back:
    // Ruffle 0.6.0 keeps each stopped movie's closed AudioContext and its buffers referenced
    // from its WebAssembly side, and its WebAssembly memory never shrinks. After this many
    // restarts the page is loaded anew, which makes the switch that meets it longer.
    static constexpr int restartsPerPage = 50;

    // A watched page whose thread gives no answer for this long is hung: the movie fails and
    // its renderer is ended. Flash itself waits 15 s; a class should not. The longest honest
    // hold is the start of the largest lesson, from its request to its first frame; the bound
    // leaves a slow machine several times that, and keeps a lesson that hangs after its first
    // frame within 5 s of its box.
    static constexpr int hangTimeoutMs = 3000;
    // How often a watched page is asked for an answer.
    static constexpr int heartbeatIntervalMs = 250;

    // While on, the page's thread is asked for an answer every heartbeatIntervalMs, as long as
    // the movie runs; one that takes hangTimeoutMs fails the movie (movieFailed) and ends its
    // renderer, unless another page shares that renderer. For a lesson on the screen: a
    // waiting or suspended page need not answer.
    void watchForHang(bool on);

    // What the player is, for the line that reports the end of its renderer: "menu",
    // "lesson BAK/11.bak", "waiting lesson player".
    void setRole(const QString &role) { m_role = role; }
    QString role() const { return m_role; }
    // The last movieFailed came from the end of the page's renderer (a crash, a kill from
    // outside), not from the movie.
    bool rendererEnded() const { return m_rendererEnded; }

    // The movie's first frame has run.
    bool isMovieReady() const;
    // The host of the page's address (Settings::site).
    QString site() const { return m_settings.site; }
    const Settings &settings() const { return m_settings; }

    // The name that Ruffle's reports on standard error begin with, such as "BAK/11.bak" for
    // a lesson the loader movie plays; the embedded movie's file name until set.
    void setSourceName(const QString &name);
    QString sourceName() const { return m_sourceName; }

    // ok with the callback's value (undefined when it returned none), or not ok with why.
    using CallDone = std::function<void(bool ok, const QJsonValue &value, const QString &error)>;
    using ReplyDone = std::function<void(const QString &reply)>;

    // Calls the callback name that the movie registered with ExternalInterface.addCallback,
    // once the movie is ready, and answers through done, later, from the event loop: at most
    // Settings::callTimeoutMs after the call. Not ok when name is no registered callback, the
    // page ended or the wait timed out.
    void call(const QString &name, const QJsonArray &arguments = {}, const CallDone &done = {});

    // The same with ExternalInterface request XML in, reply XML out; an empty reply when the
    // request is malformed, names no registered callback or times out.
    void callFunction(const QString &request, const ReplyDone &done);

    void gotoFrame(const QString &target, int frame);

    // Stops and starts the movie's playing and drawing, for a player nobody sees; a movie
    // started again (gotoFrame) plays.
    void suspend();
    void resume();
    bool isSuspended() const { return m_suspended; }
    // suspend(), and the page hidden from Chromium and frozen until unhide() or resume(): a
    // suspended page that counts as visible still costs its compositor's frames and the
    // movie's animation frames, for a waiting lesson player too. A hidden page shows its next
    // frame one frame later. Until then the view is hiddenSize pixels square, so that its
    // whole-screen buffers go; unhide() gives it back its size at once.
    void suspendHidden();
    void unhide();
    static constexpr int hiddenSize = 16;
    // From the view's shrinking to the page's hiding: a frame or two at the small size.
    static constexpr int hideDelayMs = 100;

    // While watched, a movie whose renderer takes more than RendererWatch::boundMiB
    // beyond what it held when the watch began fails (movieFailed): bitmaps and canvases count
    // too, which webengine::wasmMemoryPages does not bound. For a lesson that is up; nothing is
    // sampled while not watched.
    void setMemoryWatched(bool watched);
    bool isMemoryWatched() const;

    // After the host window's size changed.
    void recreate();

    // Before the host window is torn down; the player shows nothing afterwards.
    void release();

signals:
    void fsCommand(const QString &command, const QString &args);
    void movieReady();
    // The movie cannot go on as made: Ruffle stopped (a panic, a trap such as running out of
    // memory), an error was thrown while a movie was built, a movie was damaged, or the
    // loader movie reported "veradane:lessonFailed". At most once per start of the movie.
    void movieFailed(const QString &reason);
    // The page's renderer ended and a new page took its place, whose movie starts from its
    // beginning.
    void pageReplaced();

private:
    struct PendingCall;

    void load();
    void navigate();
    void onBridgeFsCommand(const QString &command, const QString &args);
    void onBridgeReady();
    void onBridgeReport(int generation, const QString &kind, const QString &text);
    void print(const QString &text);
    void fail(const QString &reason, bool pageBroken, bool rendererEnded = false);
    void heartbeat();
    void hidePage();
    void restoreSize();
    void endHungRenderer();
    bool sharesRenderer(qint64 pid) const;
    void onRenderProcessTerminated(FlashPage *page,
                                   QWebEnginePage::RenderProcessTerminationStatus status,
                                   int exitCode);

    QString m_movie;
    Settings m_settings;
    QString m_folder;
    QString m_fontName;
    QString m_movieName;
    QString m_sourceName;
    QUrl m_url;
    QWebEngineProfile *m_profile = nullptr;
    CourseSchemeHandler *m_handler = nullptr;
    FlashBridge *m_bridge = nullptr;
    RendererWatch *m_watch = nullptr;
    QPointer<FlashPage> m_page;
    bool m_ready = false;
    bool m_released = false;
    bool m_suspended = false;
    bool m_hidden = false; // by suspendHidden()
    QSize m_sizeBeforeHiding;
    QTimer m_hideTimer;
    // Numbers each start of the movie; the page's reports carry the number of theirs.
    int m_generation = 0;
    int m_failedGeneration = 0;
    // Ruffle cannot start again once it stopped; the page is loaded anew instead.
    bool m_pageBroken = false;
    int m_restartsInPage = 0;
    QSet<QString> m_printed; // this start's reports so far, each printed once
    QString m_role;
    bool m_rendererEnded = false;
    QTimer m_heartbeat;
    QElapsedTimer m_pingSent;
    bool m_pingPending = false;
    int m_ping = 0;        // numbers the asks, so that an answer from a page gone is not counted
    qint64 m_endedPid = 0; // the hung renderer we ended
    QList<std::weak_ptr<PendingCall>> m_calls;
};

} // namespace player
