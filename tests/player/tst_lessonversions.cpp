// SPDX-License-Identifier: Apache-2.0
#include "LessonScreen.h"
#include "PlayerCall.h"
#include "PlayerTestMain.h"
#include "RecordingHost.h"
#include "TestSupport.h"
#include "course/LessonFile.h"
#include "player/AC_1.h"
#include "player/Dispatcher.h"
#include "player/LessonPlayers.h"
#include "player/flash/FlashPlayer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>

using player::FlashPlayer;
using player::LessonPlayers;
using player::TAC_1_Form;

namespace {

void appendU16(QByteArray &to, int value)
{
    to.append(char(value & 0xFF));
    to.append(char((value >> 8) & 0xFF));
}

void appendU32(QByteArray &to, quint32 value)
{
    appendU16(to, int(value & 0xFFFF));
    appendU16(to, int(value >> 16));
}

void appendTag(QByteArray &to, int code, const QByteArray &data)
{
    if (data.size() < 0x3F) {
        appendU16(to, code << 6 | int(data.size()));
    } else {
        appendU16(to, code << 6 | 0x3F);
        appendU32(to, quint32(data.size()));
    }
    to.append(data);
}

// The colour every lesson movie here fills its stage with.
const QColor lessonColour(0x2B, 0x57, 0x97);

// AVM1 actions: ActionPush of 32-bit integers and strings, in order.
QByteArray push(const QList<QVariant> &values)
{
    QByteArray items;
    for (const QVariant &value : values) {
        if (value.typeId() == QMetaType::Int) {
            items.append(char(7));
            appendU32(items, quint32(value.toInt()));
        } else {
            items.append(char(0));
            items.append(value.toString().toLatin1() + '\0');
        }
    }
    QByteArray action(1, char(0x96));
    appendU16(action, int(items.size()));
    return action + items;
}

// _root.method(args...), its result dropped.
QByteArray callOnRoot(const QString &method, QList<QVariant> args)
{
    std::reverse(args.begin(), args.end());
    args << int(args.size()) << QStringLiteral("_root");
    return push(args) + char(0x1C) /* ActionGetVariable */ + push({method}) +
           char(0x52) /* ActionCallMethod */ + char(0x17) /* ActionPop */;
}

// An ActionScript 2 movie of one 1024 x 768 frame whose frame script fills the stage with
// the drawing API and sends one fscommand, the way Flash compiles fscommand(): ActionGetURL
// of "FSCommand:command" with the arguments as its target. Haxe makes no AVM1 movies, so
// this one is put together byte by byte.
QByteArray as2Movie(int version, const QByteArray &command, const QByteArray &args)
{
    // The stage rectangle in twips: a 5-bit field size, then four 16-bit signed fields,
    // most significant bit first and padded to a whole byte.
    QList<bool> bits;
    const auto put = [&bits](int value, int count) {
        for (int i = count - 1; i >= 0; --i)
            bits.append((value >> i & 1) != 0);
    };
    put(16, 5);
    for (int field : {0, 1024 * 20, 0, 768 * 20})
        put(field, 16);
    QByteArray body((bits.size() + 7) / 8, '\0');
    for (int i = 0; i < bits.size(); ++i) {
        if (bits.at(i))
            body[i / 8] = char(body.at(i / 8) | 0x80 >> (i % 8));
    }
    appendU16(body, 24 << 8); // frames per second, 8.8 fixed point
    appendU16(body, 1);       // frame count

    QByteArray noAs3(4, '\0');
    appendTag(body, 69, noAs3); // FileAttributes
    QByteArray getUrl = "FSCommand:" + command + '\0' + args + '\0';
    QByteArray actions =
        callOnRoot(QStringLiteral("beginFill"), {int(lessonColour.rgb() & 0xFFFFFF)});
    actions += callOnRoot(QStringLiteral("moveTo"), {0, 0});
    for (const QPoint &corner : {QPoint(1024, 0), QPoint(1024, 768), QPoint(0, 768), QPoint(0, 0)})
        actions += callOnRoot(QStringLiteral("lineTo"), {corner.x(), corner.y()});
    actions += callOnRoot(QStringLiteral("endFill"), {});
    actions.append(char(0x83)); // ActionGetURL
    appendU16(actions, int(getUrl.size()));
    actions.append(getUrl);
    actions.append('\0');         // ActionEnd
    appendTag(body, 12, actions); // DoAction
    appendTag(body, 1, {});       // ShowFrame
    appendTag(body, 0, {});       // End

    QByteArray movie = "FWS";
    movie.append(char(version));
    appendU32(movie, quint32(8 + body.size()));
    return movie + body;
}

QByteArray readMovie(const QString &name)
{
    QFile file(QStringLiteral(VERSION_MOVIES_DIR) + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The arguments of the lesson's first "version" command, or a null string before it.
QString reported(const QSignalSpy &commands)
{
    for (const QList<QVariant> &command : commands) {
        if (command.at(0).toString() == QLatin1String("version"))
            return command.at(1).toString();
    }
    return QString();
}

} // namespace

class TestLessonVersions : public QObject
{
    Q_OBJECT

private slots:
    // A lesson of any Flash version from 8 on, packed into BAK/ as the course's lessons are,
    // is read, unshifted and run by the loader, and its fscommands reach the lesson window.
    // Ruffle gives loaded movies the loader's API version, so the loader must give them the
    // newest: from Flash 10 on the lesson overrides DisplayObject.z, which verifies only with
    // the Flash 10 API, and it reports the names of later versions that it sees.
    void lessonRunsThroughTheLoader_data()
    {
        QTest::addColumn<QByteArray>("movie");
        QTest::addColumn<QString>("report");

        QTest::newRow("ActionScript 2, SWF 8")
            << as2Movie(8, "version", "swf=8 avm1") << "swf=8 avm1";
        QTest::newRow("SWF 9") << readMovie(QStringLiteral("VersionLesson9.swf")) << "swf=9";
        QTest::newRow("SWF 10, overrides z")
            << readMovie(QStringLiteral("VersionLesson10.swf")) << "swf=10 zSetter=1";
        QTest::newRow("SWF 14, the Flex version, overrides z")
            << readMovie(QStringLiteral("VersionLesson14.swf")) << "swf=14 zSetter=1 isPlaying=1";
        QTest::newRow("SWF 32, overrides z") << readMovie(QStringLiteral("VersionLesson32.swf"))
                                             << "swf=32 zSetter=1 isPlaying=1 standardExtended=1";
    }
    void lessonRunsThroughTheLoader()
    {
        QFETCH(QByteArray, movie);
        QFETCH(QString, report);
        QVERIFY(!movie.isEmpty());

        testsupport::TempFolder folder;
        QVERIFY(QDir(folder.folder()).mkpath(QStringLiteral("BAK")));
        QFile lesson(folder.filePath(QStringLiteral("BAK/23.bak")));
        QVERIFY(lesson.open(QIODevice::WriteOnly));
        QCOMPARE(lesson.write(lessons::shiftLesson(movie)), movie.size());
        lesson.close();

        FlashPlayer::Settings settings;
        settings.ruffleFolder = QStringLiteral(VERADANE_RUFFLE_DIR);
        lessonscreen::RecordingHost host;
        lessonscreen::Stage stage;
        LessonPlayers players(folder.folder(), settings, host, &stage, 0);
        std::unique_ptr<TAC_1_Form> window(players.take());
        QSignalSpy commands(window->player(), &FlashPlayer::fsCommand);
        playertest::callFunction(*window->player(), player::LessonRequest(23));
        window->present();
        const bool reportedInTime =
            QTest::qWaitFor([&] { return reported(commands) == report; }, 20000);
        const QPoint corner = lessonscreen::markPoint(testsupport::screenSize());
        const bool shown = QTest::qWaitFor(
            [&] { return lessonscreen::near(testsupport::screenPixel(corner), lessonColour); },
            5000);
        window->close();
        QCOMPARE(reported(commands), report);
        QVERIFY(reportedInTime);
        QVERIFY(shown);
    }
};

PLAYER_TEST_MAIN(TestLessonVersions)
#include "tst_lessonversions.moc"
