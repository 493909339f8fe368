// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

class QWebEnginePage;

namespace player {

// Watches how much memory a page's renderer process, and the GPU process where Chromium runs
// one of its own, have taken since start(). A lesson's bitmaps and canvases live there, out of
// reach of the bound on its WebAssembly memory. Samples /proc a few times a second while
// started, and nothing at all while stopped.
class RendererWatch : public QObject
{
    Q_OBJECT
public:
    // About what a heap-eating lesson reaches when its WebAssembly memory runs out, and well
    // above what the largest honest lesson takes (CONTRIBUTING, "Figures behind the code").
    static constexpr int boundMiB = 700;
    // Often enough that a lesson showing a new large bitmap every frame is stopped soon after
    // it crosses the bound.
    static constexpr int intervalMs = 250;

    explicit RendererWatch(QObject *parent = nullptr);

    // The page watched from the next sample on; a page with a renderer of its own starts
    // from what its renderer holds then.
    void setPage(QWebEnginePage *page) { m_page = page; }
    // From now on what the processes take beyond their present size counts; started again,
    // the present size is taken anew.
    void start();
    void stop();
    bool isActive() const { return m_timer.isActive(); }

signals:
    // Once per start, when the growth crossed the bound; the watch has stopped.
    void exceeded();

private:
    void sample();
    qint64 watchedKiB() const;

    QPointer<QWebEnginePage> m_page;
    QTimer m_timer;
    qint64 m_rendererPid = 0;
    qint64 m_gpuPid = 0;
    qint64 m_baselineKiB = 0;
};

} // namespace player
