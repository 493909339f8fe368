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
    // About what a heap-eating lesson reaches when its WebAssembly memory runs out; a lesson
    // of 52 MB took at most 280 MiB of it.
    static constexpr int defaultBoundMiB = 700;
    static constexpr int intervalMs = 250;

    explicit RendererWatch(QWebEnginePage *page, QObject *parent = nullptr);

    // From now on what the processes take beyond their present size counts. Restarting takes
    // the present size again.
    void start();
    void stop();
    bool isActive() const { return m_timer.isActive(); }
    void setPage(QWebEnginePage *page);
    void setBoundMiB(int mib) { m_boundMiB = mib; }
    int boundMiB() const { return m_boundMiB; }
    // The growth at the last sample.
    qint64 grownMiB() const { return m_grownKiB / 1024; }

    // The resident memory of a process, in KiB; -1 when it cannot be read.
    static qint64 residentKiB(qint64 pid);

signals:
    // Once per start, when the growth crossed the bound; the watch has stopped.
    void exceeded(qint64 grownMiB);

private:
    void sample();
    qint64 watchedKiB();

    QPointer<QWebEnginePage> m_page;
    QTimer m_timer;
    qint64 m_rendererPid = 0;
    qint64 m_gpuPid = 0;
    qint64 m_baselineKiB = 0;
    qint64 m_grownKiB = 0;
    int m_boundMiB = defaultBoundMiB;
};

} // namespace player
