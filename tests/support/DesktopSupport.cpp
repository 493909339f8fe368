// SPDX-License-Identifier: Apache-2.0
#include "DesktopSupport.h"

#include "XScreen.h"

#include <QRegularExpression>
#include <QTest>

using namespace testsupport;

namespace desktop {

namespace {

// What the menu's first frame draws at stage (20, 100); the entry and 退出 below it.
const QColor kMenuBanner(0x1F, 0x3A, 0x5F);
// Stage coordinates, not screen pixels; stagePoint() converts them for the screen in use.
const QPointF kMenuEntry(512, 462);
const QPointF kMenuQuit(512, 572);

// Returns what the program wrote to standard output. A program that does not start or takes more
// than 10 s gives an empty string, which the callers read as nothing found; the exit code is not
// looked at.
QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(10000)) {
        process.kill();
        // Waits for the killed process to end, so that the QProcess is not destroyed while it
        // still runs.
        process.waitForFinished();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

// Without DISPLAY a program finds no X server to fall back on, and without QT_QPA_PLATFORM Qt
// picks the platform itself. The rest of the environment is passed on.
QProcessEnvironment nativeWayland()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    return environment;
}

InstalledPlayer::InstalledPlayer()
{
    m_tree.writeConfig(serverConfig(m_standIn.serverName(), QStringLiteral("secret")));
}

// Ends a player the test left running, before the members it was started with are destroyed.
InstalledPlayer::~InstalledPlayer()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

// Returns without waiting for the program to be up. Its standard output goes to the test's own,
// while standard error is kept for errors().
void InstalledPlayer::start(const QProcessEnvironment &environment)
{
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    m_process.start(program(), {});
}

QString InstalledPlayer::errors()
{
    // Reading empties the channel, so the bytes are collected and each call returns everything so
    // far. Decoding the whole again also mends a character split between two reads.
    m_errors += m_process.readAllStandardError();
    return QString::fromLocal8Bit(m_errors);
}

QList<ClientWindow> clientWindows(qint64 pid)
{
    // wmctrl -lp: id, desktop, pid, host, title.
    static const QRegularExpression line(
        QStringLiteral("^(0x[0-9a-f]+)\\s+-?\\d+\\s+(\\d+)\\s+\\S+ ?(.*)$"));
    QList<ClientWindow> windows;
    const QStringList lines = run(QStringLiteral("wmctrl"), {QStringLiteral("-lp")})
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &text : lines) {
        const QRegularExpressionMatch match = line.match(text);
        // A line such as "0x03a00007  0 4321 host Title" gives the id 0x03a00007, the pid 4321 and
        // the title "Title". Windows of other processes are passed over.
        if (match.hasMatch() && match.captured(2).toLongLong() == pid)
            windows.append({match.captured(1), pid, match.captured(3)});
    }
    return windows;
}

QStringList windowState(const QString &id)
{
    const QString text =
        run(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_WM_STATE")});
    // The states follow the equals sign. When the window lacks the property, xprop's answer has no
    // such sign and the list is empty.
    return text.section(QLatin1Char('='), 1)
        .split(QLatin1Char(','), Qt::SkipEmptyParts)
        .replaceInStrings(QStringLiteral(" "), QString());
}

QRect windowGeometry(const QString &id)
{
    const QString text = run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
    // Finds the label and takes the first number after it, which may be negative for a window
    // partly off the screen: "Width: 800" gives 800.
    auto value = [&](const QString &name) {
        static const QRegularExpression number(QStringLiteral("-?\\d+"));
        const int at = text.indexOf(name);
        return at < 0 ? 0 : number.match(text, at + name.size()).captured().toInt();
    };
    // Tells a failed query, which gives a null rectangle, from a window that really is at 0,0.
    if (!text.contains(QLatin1String("Absolute upper-left X")))
        return {};
    return QRect(value(QStringLiteral("Absolute upper-left X:")),
                 value(QStringLiteral("Absolute upper-left Y:")), value(QStringLiteral("Width:")),
                 value(QStringLiteral("Height:")));
}

// True means that wmctrl ended normally with exit code 0, not that the window is active already.
bool activateWindow(const QString &id)
{
    QProcess wmctrl;
    wmctrl.start(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-a"), id});
    return wmctrl.waitForFinished(10000) && wmctrl.exitStatus() == QProcess::NormalExit &&
           wmctrl.exitCode() == 0;
}

bool pressKeys(const QString &keys)
{
    return pressKeysToFocus(keys);
}

// The scaled point is relative to the screen, so the screen's corner is added; this matters when
// the screen does not start at 0,0.
QPoint PlayerScreen::stagePoint(const QPointF &stage) const
{
    return m_screen.topLeft() + stageToScreen(stage, m_screen.size());
}

// Polls one pixel until it is near the colour, or with shown false until it no longer is.
bool PlayerScreen::waitForColour(QPoint at, const QColor &colour, bool shown, int timeoutMs) const
{
    return QTest::qWaitFor([&] { return lessonscreen::near(screenPixel(at), colour) == shown; },
                           timeoutMs);
}

bool PlayerScreen::menuShown(int timeoutMs) const
{
    return waitForColour(stagePoint(QPointF(20, 100)), kMenuBanner, true, timeoutMs);
}

bool PlayerScreen::lessonShown(int code, int timeoutMs) const
{
    return waitForColour(m_screen.topLeft() + lessonscreen::markPoint(m_screen.size()),
                         lessonscreen::markColour(code), true, timeoutMs);
}

// Also true at once if the lesson never appeared, so it tells something only after lessonShown()
// has succeeded.
bool PlayerScreen::lessonGone(int code, int timeoutMs) const
{
    return waitForColour(m_screen.topLeft() + lessonscreen::markPoint(m_screen.size()),
                         lessonscreen::markColour(code), false, timeoutMs);
}

// Clicks without looking; menuShown() tells whether the menu is there to receive it.
bool PlayerScreen::clickEntry() const
{
    return clickAt(stagePoint(kMenuEntry));
}

bool PlayerScreen::clickMenuQuit() const
{
    return clickAt(stagePoint(kMenuQuit));
}

bool PlayerScreen::press(lessonscreen::Button button) const
{
    return clickAt(m_screen.topLeft() + lessonscreen::buttonPoint(m_screen.size(), button));
}

int differingPixels(const QImage &a, const QImage &b, const QRect &area)
{
    // A missing image counts as different in every pixel, so a failed screenshot cannot pass for
    // an equal one.
    if (a.isNull() || b.isNull())
        return area.width() * area.height();
    int differing = 0;
    // bottom() and right() are the last row and column inside the area, hence <=: top 10 and
    // height 5 cover rows 10 to 14. The area must lie within both images.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y))
                ++differing;
        }
    }
    return differing;
}

// Takes a new screenshot on each call and returns an invalid colour when there is none.
QColor pixelOfScreenshot(QPoint at)
{
    const QImage shot = screenshot();
    return shot.isNull() ? QColor() : shot.pixelColor(at);
}

} // namespace desktop
