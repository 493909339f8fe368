// SPDX-License-Identifier: Apache-2.0
#include "FlashPlayerSupport.h"

#include "player/Main.h"

#include <QDir>
#include <QImage>

using player::FlashPlayer;
using namespace playertest;

// The menu movie in a player of the stage's own size, so stage and widget points coincide.
class TestFlashPlayerMenu : public QObject
{
    Q_OBJECT
private slots:
    // showsTheStageAndItsLabels() and the button rows share this player. Qt Test runs no test
    // function if a check in here fails.
    void initTestCase()
    {
        m_fls = startPlayer(player::TMain_Form::menuMovie, QDir::tempPath() + '/');
        QVERIFY(m_fls->isMovieReady());
        m_fls->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_fls.get()));
        // The click points below are stage coordinates used as widget coordinates, so at another
        // size they would miss the buttons.
        QCOMPARE(m_fls->size(), QSize(1024, 768));
    }
    void cleanupTestCase() { m_fls.reset(); }
    void showsTheStageAndItsLabels()
    {
        // The first frame has run; it is painted a moment later.
        QImage shot;
        // The macro evaluates the whole expression anew at each try, so shot ends up holding the
        // last grab, which the loops below read.
        QTRY_VERIFY_WITH_TIMEOUT(
            (shot = m_fls->grab().toImage()).pixelColor(20, 400) == QColor(0x99, 0x99, 0x99), 5000);
        // The captions of the entry button and the lower "退出": white glyphs on the buttons.
        for (const QRect &caption : {QRect(392, 440, 240, 44), QRect(432, 552, 160, 28)}) {
            // Lightness runs from 0 to 255. The first caption area has 240 x 44 = 10560 pixels, so
            // 150 white ones are about 1.4 percent: enough to show that glyphs were drawn,
            // whatever their exact shape.
            int white = 0;
            for (int y = caption.top(); y <= caption.bottom(); ++y) {
                for (int x = caption.left(); x <= caption.right(); ++x) {
                    if (shot.pixelColor(x, y).lightness() > 200)
                        ++white;
                }
            }
            QVERIFY2(white > 150, qPrintable(QStringLiteral("%1 white pixels").arg(white)));
        }
    }
    void buttonsSendTheirCommands_data()
    {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("args");
        // The middle of the first caption area: 392 + 240 / 2 = 512 and 440 + 44 / 2 = 462.
        QTest::newRow("进入课程") << QPoint(512, 462) << "Group"
                                  << "Group1";
        QTest::newRow("退出 below") << QPoint(512, 572) << "Quit"
                                    << "";
        QTest::newRow("退出 in the corner") << QPoint(954, 38) << "Quit"
                                            << "";
    }
    void buttonsSendTheirCommands()
    {
        QFETCH(QPoint, at);
        QFETCH(QString, command);
        QFETCH(QString, args);
        // The spy has to exist before the click, or a quick command would be missed.
        QSignalSpy commands(m_fls.get(), &FlashPlayer::fsCommand);
        QTest::mouseMove(input(), at);
        QTest::mouseClick(input(), Qt::LeftButton, {}, at);
        QVERIFY(commands.wait(5000));
        QCOMPARE(commands.size(), 1);
        QCOMPARE(commands.at(0).at(0).toString(), command);
        QCOMPARE(commands.at(0).at(1).toString(), args);
    }
    void enterStartsTheCourse()
    {
        // No click first: the course can be started without a mouse.
        auto fls = startPlayer(player::TMain_Form::menuMovie, QDir::tempPath() + '/');
        QVERIFY(fls->isMovieReady());
        fls->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(fls.get()));
        QWidget *keys = fls->focusProxy() ? fls->focusProxy() : fls.get();
        QSignalSpy commands(fls.get(), &FlashPlayer::fsCommand);
        QTest::keyClick(keys, Qt::Key_Space);
        // Half a second of silence after the blank, so that the one command counted below can come
        // from Return alone.
        QVERIFY(!commands.wait(500));
        QTest::keyClick(keys, Qt::Key_Return);
        QVERIFY(commands.wait(5000));
        QCOMPARE(commands.size(), 1);
        QCOMPARE(commands.at(0).at(0).toString(), QStringLiteral("Group"));
        QCOMPARE(commands.at(0).at(1).toString(), QStringLiteral("Group1"));
    }

private:
    // Input goes to the focus proxy where there is one. It is looked up at each call and not kept.
    QWidget *input() const { return m_fls->focusProxy() ? m_fls->focusProxy() : m_fls.get(); }
    std::unique_ptr<FlashPlayer> m_fls;
};

PLAYER_TEST_MAIN(TestFlashPlayerMenu)

#include "tst_flashplayer_menu.moc"
