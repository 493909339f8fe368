// SPDX-License-Identifier: Apache-2.0
#include "PageRecovery.h"

#include "NoticePage.h"
#include "ShellPage.h"
#include "Texts.h"

#include <QApplication>
#include <QPushButton>
#include <QStackedLayout>
#include <QWebEngineHttpRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEngineView>

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

namespace shell {

namespace {
constexpr int kCacheMiss = -400;
// A second death within this time is not the chance one a reload cures.
constexpr qint64 kDeathsApartMs = 60 * 1000;
// Pauses between retries, in seconds; the last repeats.
constexpr std::array<int, 5> kRetryPauses{2, 4, 8, 16, 30};

// Chromium's errors that mean the server could not be reached or broke off: they end when the
// server is back, so the shell retries them.
const char *networkErrorName(int code)
{
    static constexpr std::pair<int, const char *> kNames[] = {
        {-7, "ERR_TIMED_OUT"},
        {-15, "ERR_SOCKET_NOT_CONNECTED"},
        {-21, "ERR_NETWORK_CHANGED"},
        {-100, "ERR_CONNECTION_CLOSED"},
        {-101, "ERR_CONNECTION_RESET"},
        {-102, "ERR_CONNECTION_REFUSED"},
        {-103, "ERR_CONNECTION_ABORTED"},
        {-104, "ERR_CONNECTION_FAILED"},
        {-105, "ERR_NAME_NOT_RESOLVED"},
        {-106, "ERR_INTERNET_DISCONNECTED"},
        {-109, "ERR_ADDRESS_UNREACHABLE"},
        {-118, "ERR_CONNECTION_TIMED_OUT"},
        {-137, "ERR_NAME_RESOLUTION_FAILED"},
        {-324, "ERR_EMPTY_RESPONSE"},
    };
    for (const auto &[known, name] : kNames) {
        if (known == code)
            return name;
    }
    return nullptr;
}

const char *statusName(QWebEnginePage::RenderProcessTerminationStatus status)
{
    switch (status) {
    case QWebEnginePage::NormalTerminationStatus:
        return "normal";
    case QWebEnginePage::AbnormalTerminationStatus:
        return "abnormal";
    case QWebEnginePage::CrashedTerminationStatus:
        return "crashed";
    case QWebEnginePage::KilledTerminationStatus:
        return "killed";
    }
    return "unknown";
}
} // namespace

PageRecovery::PageRecovery(QWebEngineView *view, NoticePage *notice, QStackedLayout *stack,
                           QObject *parent)
    : QObject(parent), m_view(view), m_notice(notice), m_stack(stack)
{
    m_noAnswer.setSingleShot(true);
    // A coarse timer may fire up to 5 % early; the bound is the one the page names.
    m_noAnswer.setTimerType(Qt::PreciseTimer);
    m_noAnswer.setInterval(kNoAnswerSeconds * 1000);
    connect(&m_noAnswer, &QTimer::timeout, this, &PageRecovery::onNoAnswer);
    m_ticker.setInterval(1000);
    connect(&m_ticker, &QTimer::timeout, this, &PageRecovery::tick);
    QWebEnginePage *page = view->page();
    connect(page, &QWebEnginePage::loadingChanged, this, &PageRecovery::onLoadingChanged);
    connect(page, &QWebEnginePage::loadProgress, this, &PageRecovery::onProgress);
    connect(page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int exitCode) {
                onRendererEnded(status, exitCode);
            });
    connect(notice, &NoticePage::buttonClicked, this, &PageRecovery::onButton);
}

ShellPage *PageRecovery::page() const
{
    return static_cast<ShellPage *>(m_view->page());
}

bool PageRecovery::showsNotice() const
{
    return m_stack->currentWidget() == m_notice;
}

void PageRecovery::setNoAnswerBound(int milliseconds)
{
    m_noAnswer.setInterval(milliseconds);
}

void PageRecovery::loadFromServer(QWebEngineView *view, const QUrl &url)
{
    // max-age=0 makes Chromium's cache ask the server (a conditional request when it holds the
    // page) instead of trusting a page it guesses to be fresh.
    QWebEngineHttpRequest request(url);
    request.setHeader(QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("max-age=0"));
    view->page()->load(request);
}

void PageRecovery::onLoadingChanged(const QWebEngineLoadingInfo &info)
{
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        m_firstProgress = -1;
        m_loadingUrl = info.url();
        m_noAnswer.start();
        return;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        m_noAnswer.stop();
        hideNotice();
        return;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        m_noAnswer.stop();
        if (!m_stoppedUrl.isEmpty()) {
            const QUrl url = std::exchange(m_stoppedUrl, QUrl());
            m_failedUrl = url;
            m_failedPost = page()->lastRequestPosted();
            showNotice(Fault::Network, texts::noAnswerTitle(),
                       texts::noAnswerText(url.toDisplayString(), noAnswerBound() / 1000),
                       texts::retryNow());
        }
        return;
    case QWebEngineLoadingInfo::LoadFailedStatus:
        break;
    }
    m_noAnswer.stop();
    if (info.errorCode() == kCacheMiss) {
        // A step back or forward onto a post answer the browser no longer holds.
        if (page()->repostAllowed()) {
            page()->triggerAction(QWebEnginePage::Reload);
            return;
        }
        m_failedUrl = info.url();
        showNotice(Fault::CacheMiss, texts::resubmitTitle(),
                   texts::resubmitText(info.url().toDisplayString()), texts::resubmit());
        return;
    }
    const char *name = networkErrorName(info.errorCode());
    if (!name)
        return; // Chromium's own page says it
    m_failedUrl = info.url();
    m_failedPost = page()->lastRequestPosted();
    showNotice(Fault::Network, texts::unreachableTitle(),
               texts::unreachableText(info.url().toDisplayString(), QString::fromLatin1(name)),
               texts::retryNow());
}

void PageRecovery::onProgress(int percent)
{
    // Chromium reports its first figure when the load starts, and more only once the server
    // has answered: a page that arrives slowly is not cut off.
    if (m_firstProgress < 0)
        m_firstProgress = percent;
    else if (percent > m_firstProgress)
        m_noAnswer.stop();
}

void PageRecovery::onNoAnswer()
{
    m_stoppedUrl = m_loadingUrl;
    page()->triggerAction(QWebEnginePage::Stop);
}

void PageRecovery::onRendererEnded(int status, int exitCode)
{
    const auto termination = QWebEnginePage::RenderProcessTerminationStatus(status);
    const QUrl url = m_view->url();
    std::fprintf(stderr, "%s\n",
                 texts::rendererEnded(QString::fromLatin1(statusName(termination)), exitCode,
                                      url.toDisplayString())
                     .toLocal8Bit()
                     .constData());
    if (termination == QWebEnginePage::NormalTerminationStatus)
        return;
    m_noAnswer.stop();
    if (m_sinceDeath.isValid() && m_sinceDeath.elapsed() < kDeathsApartMs) {
        m_sinceDeath.invalidate();
        m_failedUrl = url;
        showNotice(Fault::Crashed, texts::crashedTitle(), texts::crashedText(url.toDisplayString()),
                   texts::reload());
        return;
    }
    m_sinceDeath.start();
    // Once the signal has returned: the browser is still tearing the renderer down in it.
    QTimer::singleShot(0, this, [this] { page()->triggerAction(QWebEnginePage::Reload); });
}

void PageRecovery::showNotice(Fault fault, const QString &title, const QString &text,
                              const QString &button)
{
    m_fault = fault;
    m_notice->setNotice(title, text, button);
    m_stack->setCurrentWidget(m_notice);
    m_notice->button()->setFocus();
    m_ticker.stop();
    m_pauseSeconds = 0;
    if (fault != Fault::Network)
        return;
    if (m_failedPost) {
        // A retry never posts a form: the student decides.
        m_notice->setStatus(texts::postNotRetried());
        m_notice->button()->setText(texts::retry());
        return;
    }
    scheduleRetry();
}

void PageRecovery::hideNotice()
{
    m_ticker.stop();
    m_pauseSeconds = 0;
    m_retries = 0;
    m_fault = Fault::None;
    if (!showsNotice())
        return;
    const bool hadFocus = m_notice->isAncestorOf(QApplication::focusWidget());
    m_stack->setCurrentWidget(m_view);
    if (hadFocus)
        m_view->setFocus();
}

void PageRecovery::scheduleRetry()
{
    m_pauseSeconds = kRetryPauses[std::min<size_t>(size_t(m_retries), kRetryPauses.size() - 1)];
    ++m_retries;
    m_notice->setStatus(texts::retryIn(m_pauseSeconds));
    m_ticker.start();
}

void PageRecovery::tick()
{
    if (--m_pauseSeconds > 0) {
        m_notice->setStatus(texts::retryIn(m_pauseSeconds));
        return;
    }
    retryNow();
}

void PageRecovery::retryNow()
{
    m_ticker.stop();
    m_pauseSeconds = 0;
    m_notice->setStatus(texts::retrying());
    loadFromServer(m_view, m_failedUrl);
}

void PageRecovery::reload()
{
    if (m_fault == Fault::CacheMiss)
        page()->triggerAction(QWebEnginePage::Reload);
    else
        onButton();
}

void PageRecovery::onButton()
{
    switch (m_fault) {
    case Fault::Network:
        if (m_failedPost)
            page()->triggerAction(QWebEnginePage::Reload);
        else
            retryNow();
        return;
    case Fault::CacheMiss:
        // The button is the student's answer to the question the reload would ask.
        page()->allowRepost();
        page()->triggerAction(QWebEnginePage::Reload);
        return;
    case Fault::Crashed:
        page()->triggerAction(QWebEnginePage::Reload);
        return;
    case Fault::None:
        return;
    }
}

} // namespace shell
