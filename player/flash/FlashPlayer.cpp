// SPDX-License-Identifier: Apache-2.0
#include "FlashPlayer.h"

#include "CourseProfile.h"
#include "CourseSchemeHandler.h"
#include "ExternalInterfaceXml.h"
#include "FlashBridge.h"
#include "FlashPage.h"
#include "RendererWatch.h"

#include "webengine/ChromiumFlags.h"
#include "webengine/Sandbox.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLayout>
#include <QRegularExpression>
#include <QTimer>
#include <QUrlQuery>
#include <QWebChannel>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineUrlScheme>

#include <csignal>
#include <cstdio>
#include <memory>
#include <utility>

namespace player {

namespace {

QString jsonText(const QJsonValue &value)
{
    // A one-element array keeps any value (a plain string among them) valid JSON.
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// Every player of the process that is not released, to tell whether a renderer is shared.
QList<FlashPlayer *> &livePlayers()
{
    static QList<FlashPlayer *> players;
    return players;
}

QString terminationText(QWebEnginePage::RenderProcessTerminationStatus status)
{
    switch (status) {
    case QWebEnginePage::NormalTerminationStatus:
        return QStringLiteral("exited");
    case QWebEnginePage::AbnormalTerminationStatus:
        return QStringLiteral("exited abnormally");
    case QWebEnginePage::CrashedTerminationStatus:
        return QStringLiteral("crashed");
    case QWebEnginePage::KilledTerminationStatus:
        return QStringLiteral("killed");
    }
    return QStringLiteral("ended");
}

// The fscommand by which the loader movie says that its lesson file gave no lesson.
const QLatin1String lessonFailedCommand("veradane:lessonFailed");

// Distinct reports printed per start of the movie; a movie that throws on every frame
// would otherwise fill the log.
constexpr int printedReportsLimit = 64;

// Whether a report means that the movie cannot go on as made. Ruffle stopped; or it logged
// an error thrown while a movie was built (its construction, its definition and symbol
// tags), or a movie it could not parse. Errors thrown by handlers and scripts of a movie
// already running are only printed: Flash plays on past them, and so do many lessons. So
// are failed URL requests, which a movie may handle itself (the loader movie reports its
// own), and Ruffle's other errors, about sounds, fonts or renderers.
bool stopsTheMovie(const QString &kind, const QString &text)
{
    if (kind == QLatin1String("panic") || kind == QLatin1String("exception"))
        return true;
    if (kind != QLatin1String("error"))
        return false;
    static const QRegularExpression building(QStringLiteral(
        "^(Error running AVM2 construction|Error running (definition|queued) tag|"
        "Error running abc/symbol|Error loading movie|Unexpected EOF when reading tag)"));
    return building.match(text).hasMatch();
}

} // namespace

FlashPlayer::FlashPlayer(const QString &movie, const Settings &settings, const QString &folder,
                         QWidget *parent)
    : QWebEngineView(parent), m_movie(movie), m_settings(settings), m_folder(folder)
{
    if (m_settings.ruffleFolder.isEmpty())
        m_settings.ruffleFolder = m_folder + QStringLiteral("ruffle/");

    const CourseProfile &shared = CourseProfile::forFolder(m_folder, m_settings.ruffleFolder);
    m_profile = shared.profile();
    m_handler = shared.handler();
    m_fontName = shared.fontName();
    m_movieName = m_handler->addMovie(m_movie);
    m_sourceName = m_movieName;

    m_bridge = new FlashBridge(this);
    // Queued, so that the web channel's call into us returns before a handler opens or
    // ends a lesson.
    connect(m_bridge, &FlashBridge::commandReceived, this, &FlashPlayer::onBridgeFsCommand,
            Qt::QueuedConnection);
    connect(m_bridge, &FlashBridge::started, this, &FlashPlayer::onBridgeReady,
            Qt::QueuedConnection);
    connect(m_bridge, &FlashBridge::reported, this, &FlashPlayer::onBridgeReport,
            Qt::QueuedConnection);
    m_watch = new RendererWatch(this);
    connect(m_watch, &RendererWatch::exceeded, this, [this] {
        const QString reason =
            QStringLiteral("the lesson used more than %1 MiB").arg(RendererWatch::boundMiB);
        print(reason);
        // Stopped at once: it would go on taking memory while its box is up.
        suspend();
        fail(reason, true);
    });

    setContextMenuPolicy(Qt::NoContextMenu); // Ruffle shows its own menu
    m_role = QStringLiteral("player of ") + m_movieName;
    m_heartbeat.setInterval(heartbeatIntervalMs);
    connect(&m_heartbeat, &QTimer::timeout, this, &FlashPlayer::heartbeat);
    m_hideTimer.setSingleShot(true);
    m_hideTimer.setInterval(hideDelayMs);
    connect(&m_hideTimer, &QTimer::timeout, this, &FlashPlayer::hidePage);
    livePlayers().append(this);
    load();
}

FlashPlayer::~FlashPlayer()
{
    release();
}

void FlashPlayer::load()
{
    auto *page = new FlashPage(m_profile, this);
    QWebEngineSettings *web = page->settings();
    web->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    web->setAttribute(QWebEngineSettings::ShowScrollBars, false);
    web->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    web->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    web->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    web->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
    web->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    // The same words come from the bridge's report too, and are printed once.
    connect(page, &FlashPage::consoleError, this, [this](const QString &message) {
        if (!m_released)
            print(message);
    });
    connect(page, &FlashPage::uncaughtException, this, [this](const QString &message) {
        onBridgeReport(m_generation, QStringLiteral("exception"), message);
    });
    // Nothing more is asked of the page at once; it is replaced once its signal is through.
    connect(page, &QWebEnginePage::renderProcessTerminated, this, [this, page] {
        if (page == m_page)
            m_ready = false;
    });
    connect(
        page, &QWebEnginePage::renderProcessTerminated, this,
        [this, page](QWebEnginePage::RenderProcessTerminationStatus status, int exitCode) {
            onRenderProcessTerminated(page, status, exitCode);
        },
        Qt::QueuedConnection);
    auto *channel = new QWebChannel(page);
    channel->registerObject(QStringLiteral("bridge"), m_bridge);
    page->setWebChannel(channel);
    page->setBackgroundColor(Qt::black);
    m_page = page;
    setPage(page);
    m_watch->setPage(page);

    QUrl url = CourseSchemeHandler::url(QStringLiteral("/bridge.html"), m_settings.site);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("movie"), m_movieName);
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    // The scheme allows fetch() itself; the page keeps the browser's own.
    query.addQueryItem(QStringLiteral("fetch"), QStringLiteral("native"));
#endif
    if (m_settings.background.isValid())
        query.addQueryItem(QStringLiteral("background"), m_settings.background.name());
    const QString font = m_handler->fontPath();
    if (!font.isEmpty()) {
        query.addQueryItem(QStringLiteral("font"),
                           CourseSchemeHandler::url(font, m_settings.site).toString());
        query.addQueryItem(QStringLiteral("fontname"), m_fontName);
    }
    url.setQuery(query);
    m_url = url;
    // A few navigations, about:blank among them, never ask acceptNavigationRequest. Should
    // the page have left its bridge all the same, it goes back and the movie starts anew.
    connect(page, &QWebEnginePage::urlChanged, this, [this](const QUrl &now) {
        if (now.isEmpty() || FlashPage::isBridgePage(now))
            return;
        navigate();
    });
    navigate();
}

void FlashPlayer::navigate()
{
    m_pingPending = false;
    m_ready = false;
    m_pageBroken = false;
    m_restartsInPage = 0;
    m_printed.clear();
    m_bridge->setGeneration(++m_generation);
    m_page->load(m_url);
}

void FlashPlayer::setSourceName(const QString &name)
{
    m_sourceName = name;
}

void FlashPlayer::onBridgeReport(int generation, const QString &kind, const QString &text)
{
    if (m_released)
        return;
    const QString said =
        kind == QLatin1String("panic") ? QStringLiteral("Ruffle stopped: ") + text : text;
    // A late report of an earlier start would be printed under the next lesson's name.
    if (generation != m_generation)
        return;
    print(said);
    if (stopsTheMovie(kind, text))
        fail(said.section(QLatin1Char('\n'), 0, 0), kind != QLatin1String("error"));
}

void FlashPlayer::print(const QString &text)
{
    if (m_printed.size() > printedReportsLimit || m_printed.contains(text))
        return;
    m_printed.insert(text);
    const QString shown = m_printed.size() > printedReportsLimit
                              ? QStringLiteral("further reports are not shown")
                              : text;
    // Straight to standard error: these are for whoever runs the program, whatever its
    // logging rules say.
    QString lines;
    for (const QString &line : shown.split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty())
            lines += m_sourceName + QStringLiteral(": ") + line + QLatin1Char('\n');
    }
    std::fputs(lines.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

void FlashPlayer::fail(const QString &reason, bool pageBroken, bool rendererEnded)
{
    m_pageBroken = m_pageBroken || pageBroken;
    if (m_failedGeneration == m_generation)
        return;
    m_failedGeneration = m_generation;
    m_rendererEnded = rendererEnded;
    m_watch->stop();
    emit movieFailed(reason);
}

void FlashPlayer::watchForHang(bool on)
{
    m_pingPending = false;
    if (on && !m_released)
        m_heartbeat.start();
    else
        m_heartbeat.stop();
}

void FlashPlayer::heartbeat()
{
    if (m_released || !m_page || !m_ready) {
        m_pingPending = false;
        return;
    }
    if (m_pingPending) {
        if (m_pingSent.elapsed() >= hangTimeoutMs)
            endHungRenderer();
        return;
    }
    m_pingPending = true;
    m_pingSent.start();
    const int ping = ++m_ping;
    QPointer<FlashPlayer> self(this);
    m_page->runJavaScript(QStringLiteral("0"), QWebEngineScript::ApplicationWorld,
                          [self, ping](const QVariant &) {
                              if (self && self->m_ping == ping)
                                  self->m_pingPending = false;
                          });
}

void FlashPlayer::endHungRenderer()
{
    const qint64 waited = m_pingSent.elapsed();
    m_heartbeat.stop();
    m_pingPending = false;
    const QString reason =
        QStringLiteral("the movie gave no answer for %1 s").arg(double(waited) / 1000, 0, 'f', 1);
    fail(reason, true);
    if (m_released || !m_page)
        return;
    const qint64 pid = m_page->renderProcessPid();
    if (pid <= 0)
        return;
    if (sharesRenderer(pid)) {
        std::fprintf(stderr, "%s: the renderer of %s is shared and stays\n",
                     qUtf8Printable(QCoreApplication::applicationName()), qUtf8Printable(m_role));
        return;
    }
    std::fprintf(stderr, "%s: the renderer of %s is ended\n",
                 qUtf8Printable(QCoreApplication::applicationName()), qUtf8Printable(m_role));
    std::fflush(stderr);
    m_endedPid = pid;
    ::kill(pid_t(pid), SIGKILL);
}

bool FlashPlayer::sharesRenderer(qint64 pid) const
{
    for (const FlashPlayer *other : std::as_const(livePlayers())) {
        if (other != this && other->m_page && other->m_page->renderProcessPid() == pid)
            return true;
    }
    return false;
}

void FlashPlayer::onRenderProcessTerminated(FlashPage *page,
                                            QWebEnginePage::RenderProcessTerminationStatus status,
                                            int exitCode)
{
    if (m_released || page != m_page)
        return;
    const bool ended = m_endedPid != 0;
    m_endedPid = 0;
    std::fprintf(stderr, "%s: the renderer of %s %s, exit code %d\n",
                 qUtf8Printable(QCoreApplication::applicationName()), qUtf8Printable(m_role),
                 qUtf8Printable(terminationText(status)), exitCode);
    std::fflush(stderr);
    if (!ended)
        fail(QStringLiteral("its renderer %1").arg(terminationText(status)), true, true);
    // A page whose renderer is gone shows nothing and takes no input; a new one starts the
    // movie from its beginning in a new renderer.
    const bool focused = hasFocus() || isAncestorOf(QApplication::focusWidget());
    m_heartbeat.stop();
    m_suspended = false;
    if (std::exchange(m_hidden, false))
        restoreSize();
    setPage(nullptr);
    m_page = nullptr;
    page->deleteLater();
    load();
    if (focused)
        setFocus();
    emit pageReplaced();
}

bool FlashPlayer::isMovieReady() const
{
    return m_ready;
}

void FlashPlayer::onBridgeReady()
{
    if (m_released || m_ready)
        return;
    m_ready = true;
    emit movieReady();
}

void FlashPlayer::onBridgeFsCommand(const QString &command, const QString &args)
{
    if (m_released)
        return;
    if (command == lessonFailedCommand) {
        print(args);
        fail(args, false);
    }
    emit fsCommand(command, args);
}

void FlashPlayer::callFunction(const QString &request, const ReplyDone &done)
{
    ExternalInterfaceCall parsed;
    if (m_released || !parseExternalInterfaceCall(request, &parsed)) {
        if (done)
            QMetaObject::invokeMethod(
                this, [done] { done(QString()); }, Qt::QueuedConnection);
        return;
    }
    call(parsed.name, parsed.arguments, [done](bool ok, const QJsonValue &value, const QString &) {
        if (done)
            done(ok ? externalInterfaceReply(value, value.isUndefined()) : QString());
    });
}

// One call's way to its answer: the first of the reply, the timeout or the page's end answers
// it, and the rest find it answered.
struct FlashPlayer::PendingCall
{
    FlashPlayer::CallDone done;
    QPointer<QTimer> timeout;
    QMetaObject::Connection ready;
    QMetaObject::Connection ended;

    void answer(bool ok, const QJsonValue &value, const QString &error)
    {
        if (!done)
            return;
        const FlashPlayer::CallDone once = std::exchange(done, {});
        drop();
        once(ok, value, error);
    }
    // Nobody hears of the call any more.
    void drop()
    {
        done = {};
        QObject::disconnect(ready);
        QObject::disconnect(ended);
        if (timeout)
            timeout->deleteLater();
    }
};

void FlashPlayer::call(const QString &name, const QJsonArray &arguments, const CallDone &done)
{
    auto pending = std::make_shared<PendingCall>();
    pending->done = done ? done : [](bool, const QJsonValue &, const QString &) {};
    // A page torn down answers what it still owes; nobody may hear of it then.
    m_calls.removeIf([](const std::weak_ptr<PendingCall> &call) { return call.expired(); });
    m_calls.append(pending);
    if (m_released) {
        QMetaObject::invokeMethod(
            this,
            [pending] { pending->answer(false, {}, QStringLiteral("the player is released")); },
            Qt::QueuedConnection);
        return;
    }
    auto *timeout = new QTimer(this);
    pending->timeout = timeout;
    timeout->setSingleShot(true);
    const int ms = m_settings.callTimeoutMs;
    connect(timeout, &QTimer::timeout, this, [this, pending, name, ms] {
        pending->answer(false, {},
                        m_ready ? QStringLiteral("%1 gave no answer within %2 ms").arg(name).arg(ms)
                                : QStringLiteral("the movie was not ready within %1 ms").arg(ms));
    });
    timeout->start(ms);

    auto send = [this, pending, name, arguments] {
        if (!pending->done)
            return;
        if (m_released || !m_page) {
            pending->answer(false, {}, QStringLiteral("the player is released"));
            return;
        }
        // A page that ends before it answers never calls back; its end answers instead.
        QPointer<FlashPage> page = m_page;
        pending->ended =
            connect(page, &QWebEnginePage::renderProcessTerminated, this, [pending, name] {
                pending->answer(false, {}, QStringLiteral("%1: the page ended").arg(name));
            });
        const QString script =
            QStringLiteral("window.veradane.call(%1, %2)").arg(jsonText(name), jsonText(arguments));
        page->runJavaScript(script, [pending, name](const QVariant &reply) {
            if (reply.userType() != QMetaType::QString) {
                pending->answer(false, {},
                                QStringLiteral("the movie has no callback %1").arg(name));
                return;
            }
            // {"v": value}, or {} for a callback that returned nothing.
            const QJsonObject object = QJsonDocument::fromJson(reply.toString().toUtf8()).object();
            pending->answer(true, object.value(QLatin1String("v")), QString());
        });
    };
    if (m_ready)
        send();
    else
        pending->ready =
            connect(this, &FlashPlayer::movieReady, this, send, Qt::SingleShotConnection);
}

void FlashPlayer::gotoFrame(const QString &target, int frame)
{
    // Ruffle cannot move a timeline from the host. The one request the courseware makes of
    // frame 0 of "_root" is a restart of the movie, and that is done by loading it again.
    // Every other target or frame is left alone: the movie stays where it is.
    if (m_released || !m_page || target != QLatin1String("_root") || frame != 0)
        return;
    m_suspended = false;
    unhide();
    if (m_pageBroken || m_restartsInPage >= restartsPerPage) {
        navigate();
        return;
    }
    ++m_restartsInPage;
    m_ready = false;
    m_printed.clear();
    m_page->runJavaScript(
        QStringLiteral("window.veradane.restart(%1)").arg(QString::number(++m_generation)));
}

void FlashPlayer::suspend()
{
    if (m_released || !m_page || m_suspended)
        return;
    m_suspended = true;
    m_page->runJavaScript(QStringLiteral("window.veradane && window.veradane.suspend()"));
}

void FlashPlayer::suspendHidden()
{
    suspend();
    if (m_released || !m_page || m_hidden)
        return;
    m_hidden = true;
    // Every buffer of a whole view follows its size: the compositor's surface and its copy,
    // the scene graph's image, and the renderer's canvas and tiles. They shrink only while
    // the page still draws, so it is hidden once a frame at the small size is through.
    m_sizeBeforeHiding = size();
    setMaximumSize(hiddenSize, hiddenSize);
    m_hideTimer.start();
}

void FlashPlayer::hidePage()
{
    if (!m_hidden || m_released || !m_page)
        return;
    m_page->setVisible(false);
    m_page->setLifecycleState(QWebEnginePage::LifecycleState::Frozen);
}

void FlashPlayer::unhide()
{
    if (!m_hidden || m_released || !m_page)
        return;
    m_hidden = false;
    restoreSize();
    m_page->setLifecycleState(QWebEnginePage::LifecycleState::Active);
    m_page->setVisible(true);
}

void FlashPlayer::restoreSize()
{
    m_hideTimer.stop();
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // Back to the whole size before anything may show the view.
    QLayout *layout = parentWidget() ? parentWidget()->layout() : nullptr;
    if (layout)
        layout->activate();
    else
        resize(m_sizeBeforeHiding);
}

void FlashPlayer::resume()
{
    if (m_released || !m_page || !m_suspended)
        return;
    m_suspended = false;
    unhide();
    m_page->runJavaScript(QStringLiteral("window.veradane && window.veradane.resume()"));
}

void FlashPlayer::setMemoryWatched(bool watched)
{
    if (watched && !m_released)
        m_watch->start();
    else
        m_watch->stop();
}

bool FlashPlayer::isMemoryWatched() const
{
    return m_watch->isActive();
}

void FlashPlayer::recreate()
{
    // Ruffle keeps its state across a resize; laying its element out again for the new size
    // is what re-creating the player window comes to. The movie keeps its place.
    if (!m_released && m_page)
        m_page->runJavaScript(QStringLiteral("window.veradane && window.veradane.relayout()"));
}

void FlashPlayer::release()
{
    if (m_released)
        return;
    m_released = true;
    m_ready = false;
    m_heartbeat.stop();
    for (const std::weak_ptr<PendingCall> &call : std::as_const(m_calls)) {
        if (const std::shared_ptr<PendingCall> pending = call.lock())
            pending->drop();
    }
    m_calls.clear();
    livePlayers().removeAll(this);
    m_watch->stop();
    // The page goes now; the shared profile stays for the other players.
    if (m_page) {
        FlashPage *page = m_page;
        setPage(nullptr);
        delete page;
    }
}

} // namespace player
