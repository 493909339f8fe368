// SPDX-License-Identifier: Apache-2.0
#include "DesktopSupport.h"
#include "XScreen.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

using namespace desktop;

namespace {

// Neither the menu, nor a lesson, nor the letterbox around them is ever this.
constexpr unsigned long kWhite = 0xFFFFFF;
// The bare screen's own colour before the player maps its window; Xvfb's woven root would
// be white at every other pixel.
constexpr unsigned long kRootColour = 0x204020;
constexpr auto kSampleInterval = std::chrono::milliseconds(2);

struct Probe
{
    const char *name;
    QPoint at;
};

// A few pixels of the X screen, read with XGetImage every few milliseconds on a thread and a
// connection of its own, from before the player starts until stop(). Each pure white sample is
// kept with the step of the walk the test was in.
class WhiteWatch
{
public:
    explicit WhiteWatch(const QList<Probe> &probes) : m_probes(probes) {}
    ~WhiteWatch() { stop(); }

    bool start()
    {
        m_display = XOpenDisplay(nullptr);
        if (!m_display)
            return false;
        const Window root = DefaultRootWindow(m_display);
        XSetWindowBackground(m_display, root, kRootColour);
        XClearWindow(m_display, root);
        XSync(m_display, False);
        m_begin = std::chrono::steady_clock::now();
        m_running = true;
        m_thread = std::thread([this] { run(); });
        return true;
    }

    void stop()
    {
        m_running = false;
        if (m_thread.joinable())
            m_thread.join();
        if (m_display) {
            XCloseDisplay(m_display);
            m_display = nullptr;
        }
    }

    void setStep(const QString &step)
    {
        QMutexLocker locker(&m_mutex);
        m_step = step;
    }

    // "step: probe white from T ms for D ms" for each run of white samples at one probe.
    QStringList whiteRuns() const
    {
        QMutexLocker locker(&m_mutex);
        return m_whiteRuns;
    }
    int samples() const { return m_samples; }
    double longestGapMs() const { return m_longestGapMs; }

private:
    void run()
    {
        const Window root = DefaultRootWindow(m_display);
        QList<double> whiteSince(m_probes.size(), -1);
        QList<QString> whiteStep(m_probes.size());
        double last = 0;
        while (m_running) {
            QString step;
            {
                QMutexLocker locker(&m_mutex);
                step = m_step;
            }
            const double now = std::chrono::duration<double, std::milli>(
                                   std::chrono::steady_clock::now() - m_begin)
                                   .count();
            for (int i = 0; i < m_probes.size(); ++i) {
                const QPoint at = m_probes.at(i).at;
                XImage *image =
                    XGetImage(m_display, root, at.x(), at.y(), 1, 1, AllPlanes, ZPixmap);
                if (!image)
                    continue;
                const bool white = (XGetPixel(image, 0, 0) & 0xFFFFFF) == kWhite;
                XDestroyImage(image);
                if (white && whiteSince.at(i) < 0) {
                    whiteSince[i] = now;
                    whiteStep[i] = step;
                } else if (!white && whiteSince.at(i) >= 0) {
                    record(i, whiteStep.at(i), whiteSince.at(i), now);
                    whiteSince[i] = -1;
                }
            }
            if (m_samples > 0)
                m_longestGapMs = std::max(m_longestGapMs.load(), now - last);
            last = now;
            ++m_samples;
            std::this_thread::sleep_for(kSampleInterval);
        }
        for (int i = 0; i < m_probes.size(); ++i) {
            if (whiteSince.at(i) >= 0)
                record(i, whiteStep.at(i), whiteSince.at(i), last);
        }
    }

    void record(int probe, const QString &step, double from, double to)
    {
        QMutexLocker locker(&m_mutex);
        m_whiteRuns.append(QStringLiteral("%1: %2 white from %3 ms for %4 ms")
                               .arg(step, QLatin1String(m_probes.at(probe).name))
                               .arg(from, 0, 'f', 0)
                               .arg(to - from, 0, 'f', 0));
    }

    const QList<Probe> m_probes;
    Display *m_display = nullptr;
    std::thread m_thread;
    std::atomic<bool> m_running{false};
    std::chrono::steady_clock::time_point m_begin;
    mutable QMutex m_mutex;
    QString m_step = QStringLiteral("before the start");
    QStringList m_whiteRuns;
    std::atomic<int> m_samples{0};
    std::atomic<double> m_longestGapMs{0};
};

// The player's message box has the X server's focus. Its title, "提示", may have the program's
// name after it.
bool boxHasFocus()
{
    const QString focus =
        testsupport::xdotoolOutput({QStringLiteral("getwindowfocus"), QStringLiteral("-f")});
    return !focus.isEmpty() && testsupport::xdotoolOutput({QStringLiteral("getwindowname"), focus})
                                   .startsWith(QStringLiteral("提示"));
}

// What the menu's first frame draws at stage (20, 100).
const QColor kMenuBanner(0x1F, 0x3A, 0x5F);

} // namespace

// The installed player on a bare X server, its screen read every few milliseconds through
// the start, a lesson, the next one, 返回菜单 and lessons whose files are missing: every frame is
// the menu, a lesson, or the colour around and behind them, never a white picture.
class TestWhiteFrames : public QObject
{
    Q_OBJECT

private slots:
    void noWhiteFrame()
    {
        InstalledPlayer player;
        QVERIFY(player.ready());
        const QRect area(QPoint(0, 0), testsupport::screenSize());
        const PlayerScreen screen(area);
        // Wider screens letterbox at the sides, taller ones above and below.
        const bool wide = area.width() * 3 > area.height() * 4;
        const QPoint letterbox = wide ? QPoint(area.width() / 16, area.height() / 2)
                                      : QPoint(area.width() / 2, area.height() / 64);
        const QPoint banner = screen.stagePoint({20, 100});
        WhiteWatch watch({{"the letterbox", letterbox},
                          {"the stage's top left", banner},
                          {"the stage's bottom right", screen.stagePoint({1000, 740})}});
        QVERIFY(watch.start());

        watch.setStep(QStringLiteral("start"));
        player.start();
        QVERIFY(screen.menuShown());

        watch.setStep(QStringLiteral("entering lesson 11"));
        QVERIFY(screen.clickEntry());
        QVERIFY(screen.lessonShown(11));

        watch.setStep(QStringLiteral("the next lesson"));
        QVERIFY(screen.press(lessonscreen::Button::Next));
        QVERIFY(screen.lessonShown(12));

        watch.setStep(QStringLiteral("返回菜单"));
        QVERIFY(screen.press(lessonscreen::Button::Menu));
        QVERIFY(screen.lessonGone(12));
        QVERIFY(screen.menuShown());

        // A missing lesson's box sits over the menu, as the student left it; its OK brings back
        // the menu.
        QStringList notOverTheMenu;
        auto answerBox = [&](const QString &step) {
            if (!QTest::qWaitFor([] { return boxHasFocus(); }, 30000))
                return false;
            if (!lessonscreen::near(testsupport::screenPixel(banner), kMenuBanner))
                notOverTheMenu << step;
            return testsupport::pressKeysToFocus(QStringLiteral("Return")) &&
                   QTest::qWaitFor([] { return !boxHasFocus(); }, 30000) && screen.menuShown();
        };

        watch.setStep(QStringLiteral("a missing next lesson"));
        QVERIFY(QFile::remove(player.filePath(QStringLiteral("BAK/12.bak"))));
        QVERIFY(screen.clickEntry());
        QVERIFY(screen.lessonShown(11));
        QVERIFY(screen.press(lessonscreen::Button::Next));
        QVERIFY2(answerBox(QStringLiteral("a missing next lesson")), "no box for lesson 12");

        watch.setStep(QStringLiteral("a missing lesson"));
        QVERIFY(QFile::remove(player.filePath(QStringLiteral("BAK/11.bak"))));
        QVERIFY(screen.clickEntry());
        QVERIFY2(answerBox(QStringLiteral("a missing lesson")), "no box for lesson 11");

        watch.stop();
        qInfo("%d samples of the screen, at most %.0f ms apart", watch.samples(),
              watch.longestGapMs());
        const QStringList white = watch.whiteRuns();
        QVERIFY2(white.isEmpty(), qPrintable(white.join(QLatin1Char('\n'))));
        QVERIFY2(notOverTheMenu.isEmpty(), qPrintable(QStringLiteral("a box not over the menu: ") +
                                                      notOverTheMenu.join(", ")));

        QVERIFY(screen.clickMenuQuit());
        QVERIFY2(player.process().waitForFinished(20000), qPrintable(player.errors()));
        QCOMPARE(player.process().exitCode(), 0);
    }
};

QTEST_MAIN(TestWhiteFrames)
#include "tst_whiteframes.moc"
