#include "TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QTest>

#include <cmath>

using namespace testsupport;

namespace {

QString xdotool(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    if (!process.waitForFinished(10000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// The largest mapped window whose name is exactly `name`, waiting up to timeoutMs for it.
QString waitForWindow(const QString &name, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    do {
        const QStringList ids =
            xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                     QStringLiteral("--name"), QLatin1Char('^') + name + QLatin1Char('$')})
                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QString largest;
        qint64 largestArea = 0;
        for (const QString &id : ids) {
            const QString size = xdotool({QStringLiteral("getwindowgeometry"), id})
                                     .section(QStringLiteral("Geometry: "), 1)
                                     .trimmed();
            const qint64 area =
                qint64(size.section('x', 0, 0).toInt()) * size.section('x', 1).toInt();
            if (area > largestArea) {
                largestArea = area;
                largest = id;
            }
        }
        if (!largest.isEmpty())
            return largest;
        QTest::qWait(100);
    } while (timer.elapsed() < timeoutMs);
    return {};
}

QImage screenshot()
{
    QProcess process;
    process.start(QStringLiteral("import"),
                  {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("png:-")});
    if (!process.waitForFinished(20000))
        return {};
    return QImage::fromData(process.readAllStandardOutput(), "PNG");
}

// Where a point of the 1024 x 768 stage lands on a screen of this size, shown whole.
QPoint onScreen(const QPointF &stage, const QSize &screen)
{
    const double scale = std::min(screen.width() / 1024.0, screen.height() / 768.0);
    return QPoint(int((screen.width() - 1024 * scale) / 2 + stage.x() * scale),
                  int((screen.height() - 768 * scale) / 2 + stage.y() * scale));
}

int whitePixels(const QImage &image, const QRect &area)
{
    int white = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (image.pixelColor(x, y).lightness() > 200)
                ++white;
        }
    }
    return white;
}

} // namespace

// The installed VX590_Theory, run as a user runs it, against the TDS stand-in.
class TestInstalledPlayer : public QObject
{
    Q_OBJECT
private slots:
    void failingDatabaseEndsWithoutWindow_data();
    void failingDatabaseEndsWithoutWindow();
    void menuShowsAndQuits_data();
    void menuShowsAndQuits();

private:
    void writeConfig(InstalledTree &tree, const StandIn &standIn, const QString &password,
                     const QString &database);
};

void TestInstalledPlayer::writeConfig(InstalledTree &tree, const StandIn &standIn,
                                      const QString &password, const QString &database)
{
    tree.writeConfig(QStringLiteral("[Server]\r\nServerName=%1\r\nUserName=sa\r\n"
                                    "UserPassword=%2\r\nDataBase=%3\r\n")
                         .arg(standIn.serverName(), password, database));
}

void TestInstalledPlayer::failingDatabaseEndsWithoutWindow_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("logged");
    QTest::newRow("wrong password") << "wrong"
                                    << "TovrelDemo"
                                    << "result=18456";
    QTest::newRow("missing database") << "secret"
                                      << "NoSuchBase"
                                      << "result=4060";
}

void TestInstalledPlayer::failingDatabaseEndsWithoutWindow()
{
    QFETCH(QString, password);
    QFETCH(QString, database);
    QFETCH(QString, logged);
    InstalledTree tree;
    QVERIFY(tree.copied());
    StandIn standIn;
    QVERIFY(standIn.isRunning());
    writeConfig(tree, standIn, password, database);

    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(tree.program(QStringLiteral("VX590_Theory")), {});
    QVERIFY(program.waitForStarted());
    const QString box = waitForWindow(QStringLiteral("提示"), 30000);
    QVERIFY2(!box.isEmpty(), "no message box");
    QVERIFY(waitForWindow(QStringLiteral("Veradane"), 0).isEmpty());
    QVERIFY(standIn.logLines().join('\n').contains(logged));

    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), box});
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    QVERIFY(program.waitForFinished(15000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 1);
}

void TestInstalledPlayer::menuShowsAndQuits_data()
{
    QTest::addColumn<QPointF>("quitButton");
    QTest::newRow("退出 below the entry") << QPointF(512, 572);
    QTest::newRow("退出 in the corner") << QPointF(954, 38);
}

void TestInstalledPlayer::menuShowsAndQuits()
{
    QFETCH(QPointF, quitButton);
    InstalledTree tree;
    QVERIFY(tree.copied());
    StandIn standIn;
    QVERIFY(standIn.isRunning());
    writeConfig(tree, standIn, QStringLiteral("secret"), QStringLiteral("TovrelDemo"));

    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(tree.program(QStringLiteral("VX590_Theory")), {});
    QVERIFY(program.waitForStarted());
    const QString window = waitForWindow(QStringLiteral("Veradane"), 30000);
    QVERIFY2(!window.isEmpty(), "no main window");

    // Full screen, and the menu drawn: the grey stage with its labels on the buttons.
    const QString geometry = xdotool({QStringLiteral("getwindowgeometry"), window});
    QImage shot;
    QSize screen;
    QElapsedTimer timer;
    timer.start();
    bool menuShown = false;
    while (!menuShown && timer.elapsed() < 30000) {
        QTest::qWait(250);
        shot = screenshot();
        screen = shot.size();
        if (shot.isNull())
            continue;
        const QPoint stage = onScreen({20, 400}, screen);
        const QPoint entry = onScreen({392, 440}, screen);
        const QPoint entryEnd = onScreen({632, 484}, screen);
        menuShown = shot.pixelColor(stage) == QColor(0x99, 0x99, 0x99) &&
                    whitePixels(shot, QRect(entry, entryEnd)) > 150;
    }
    QVERIFY2(menuShown, "the menu with its labels did not appear");
    QVERIFY2(geometry.contains(QStringLiteral("Position: 0,0")), qPrintable(geometry));
    QVERIFY2(geometry.contains(
                 QStringLiteral("Geometry: %1x%2").arg(screen.width()).arg(screen.height())),
             qPrintable(geometry));

    const QPoint at = onScreen(quitButton, screen);
    xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
             QStringLiteral("click"), QStringLiteral("1")});
    QVERIFY(program.waitForFinished(15000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestInstalledPlayer)

#include "tst_installedplayer.moc"
