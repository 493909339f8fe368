// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <QUrl>

class QStackedLayout;
class QWebEngineLoadingInfo;
class QWebEngineView;

namespace shell {

class NoticePage;
class ShellPage;

// Keeps a window's page usable when the server or the page's renderer fails it: a server that
// does not answer within the bound, or cannot be reached, gets the shell's own page in place of
// the web page, and the shell tries again on its own with a growing pause until the server
// answers; a renderer that dies is started again once, and a second death within a minute gets
// a page of ours with a button to reload.
class PageRecovery : public QObject
{
    Q_OBJECT
public:
    static constexpr int kNoAnswerSeconds = 30;

    // stack holds view and notice; the recovery shows the one or the other.
    PageRecovery(QWebEngineView *view, NoticePage *notice, QStackedLayout *stack,
                 QObject *parent = nullptr);

    NoticePage *notice() const { return m_notice; }
    bool showsNotice() const;
    // How long a main-frame load may wait for the server's first answer; kNoAnswerSeconds.
    void setNoAnswerBound(int milliseconds);
    int noAnswerBound() const { return m_noAnswer.interval(); }
    // The pause before the next automatic retry, 0 when none is due.
    int retryPauseSeconds() const { return m_pauseSeconds; }

    // F5 while the shell's page shows: what its button does, except that a form is posted
    // again only after the question a reload asks.
    void reload();

    // Loads url asking the server, not the cache, for it: the start page, and every retry.
    static void loadFromServer(QWebEngineView *view, const QUrl &url);

private:
    enum class Fault { None, Network, CacheMiss, Crashed };

    ShellPage *page() const;
    void onLoadingChanged(const QWebEngineLoadingInfo &info);
    void onProgress(int percent);
    void onNoAnswer();
    void onRendererEnded(int status, int exitCode);
    void showNotice(Fault fault, const QString &title, const QString &text, const QString &button);
    void hideNotice();
    void scheduleRetry();
    void tick();
    void onButton();
    void retryNow();

    QWebEngineView *const m_view;
    NoticePage *const m_notice;
    QStackedLayout *const m_stack;
    QTimer m_noAnswer;
    QTimer m_ticker;
    Fault m_fault = Fault::None;
    // The address the notice stands for, and whether its load posted a form.
    QUrl m_failedUrl;
    bool m_failedPost = false;
    QUrl m_loadingUrl;
    QUrl m_stoppedUrl;
    int m_retries = 0;
    int m_pauseSeconds = 0;
    int m_firstProgress = -1;
    QElapsedTimer m_sinceDeath;
};

} // namespace shell
