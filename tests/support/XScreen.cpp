// SPDX-License-Identifier: Apache-2.0
#include "XScreen.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTest>

#include <algorithm>

namespace testsupport {

namespace {

bool runXdotool(const QStringList &arguments, QByteArray *output)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    *output = process.readAllStandardOutput();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QStringList lines(const QString &text)
{
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

qint64 windowArea(const QString &id)
{
    const QString size = xdotoolOutput({QStringLiteral("getwindowgeometry"), id})
                             .section(QStringLiteral("Geometry: "), 1)
                             .trimmed();
    return qint64(size.section(QLatin1Char('x'), 0, 0).toInt()) *
           size.section(QLatin1Char('x'), 1).toInt();
}

} // namespace

bool xdotool(const QStringList &arguments)
{
    QByteArray output;
    if (runXdotool(arguments, &output))
        return true;
    qWarning("xdotool %s failed", qPrintable(arguments.join(QLatin1Char(' '))));
    return false;
}

QString xdotoolOutput(const QStringList &arguments)
{
    // A search that finds nothing fails; its empty output says as much.
    QByteArray output;
    runXdotool(arguments, &output);
    return QString::fromUtf8(output).trimmed();
}

QStringList visibleWindows(const QString &name, qint64 pid)
{
    QStringList arguments{QStringLiteral("search"), QStringLiteral("--onlyvisible")};
    if (pid > 0)
        arguments << QStringLiteral("--pid") << QString::number(pid);
    arguments << QStringLiteral("--name") << QLatin1Char('^') + name + QLatin1Char('$');
    return lines(xdotoolOutput(arguments));
}

QString waitForWindow(const QString &name, int timeoutMs, qint64 pid)
{
    QElapsedTimer timer;
    timer.start();
    do {
        // Qt may map more than one window of that name; the program's own is the largest.
        QString largest;
        qint64 largestArea = 0;
        for (const QString &id : visibleWindows(name, pid)) {
            const qint64 area = windowArea(id);
            if (area > largestArea) {
                largestArea = area;
                largest = id;
            }
        }
        if (!largest.isEmpty())
            return largest;
        if (timeoutMs > 0)
            QTest::qWait(100);
    } while (timer.elapsed() < timeoutMs);
    return {};
}

QString waitForFocusedWindow(const QString &name, int timeoutMs, qint64 pid)
{
    QString focused;
    const bool found = QTest::qWaitFor(
        [&] {
            // -f: the focus window itself, not the client window xdotool would look up from it.
            const QString focus =
                xdotoolOutput({QStringLiteral("getwindowfocus"), QStringLiteral("-f")});
            if (!focus.isEmpty() && visibleWindows(name, pid).contains(focus))
                focused = focus;
            return !focused.isEmpty();
        },
        timeoutMs);
    return found ? focused : QString();
}

bool pressKeysToFocus(const QString &keys)
{
    return xdotool({QStringLiteral("key"), keys});
}

QStringList windowNames(qint64 pid)
{
    // A search by name also yields the root window, which belongs to no program.
    const QString root = xdotoolOutput({QStringLiteral("search"), QStringLiteral("--maxdepth"),
                                        QStringLiteral("0"), QStringLiteral("--name"), QString()});
    QStringList names;
    const QStringList ids = lines(xdotoolOutput(
        {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
         QString::number(pid), QStringLiteral("--name"), QString()}));
    for (const QString &id : ids) {
        if (id != root)
            names << xdotoolOutput({QStringLiteral("getwindowname"), id});
    }
    return names;
}

bool clickAt(QPoint at)
{
    return xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                    QStringLiteral("click"), QStringLiteral("1")});
}

QPoint stageToScreen(const QPointF &stage, const QSize &screen)
{
    const double scale = std::min(screen.width() / 1024.0, screen.height() / 768.0);
    return QPoint(int((screen.width() - 1024 * scale) / 2 + stage.x() * scale),
                  int((screen.height() - 768 * scale) / 2 + stage.y() * scale));
}

QSize screenSize()
{
    return QGuiApplication::primaryScreen()->size();
}

QColor screenPixel(QPoint at)
{
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, at.x(), at.y(), 1, 1)
        .toImage()
        .pixelColor(0, 0);
}

QImage screenshot()
{
    QProcess process;
    process.start(QStringLiteral("import"),
                  {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("png:-")});
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return QImage::fromData(process.readAllStandardOutput(), "PNG");
}

} // namespace testsupport
