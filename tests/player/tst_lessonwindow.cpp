#include "LessonFile.h"
#include "TestSupport.h"
#include "common/StartUp.h"
#include "player/AC_1.h"
#include "player/Dispatcher.h"
#include "player/FlashPlayer.h"
#include "player/LessonPlayers.h"
#include "tst_lessonscreen.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <functional>

using player::FlashPlayer;
using player::LessonPlayers;
using player::TAC_1_Form;

using lessonscreen::near;
using lessonscreen::pixel;
using lessonscreen::screenSize;

namespace {

class FakeHost : public player::LessonHost
{
public:
    void setPendingCommand(const QString &command, const QString &args) override
    {
        pendingCommand = command;
        pendingArgs = args;
        ++pendingWrites;
    }
    void setMinimizedLesson(QWidget *lesson) override { minimized = lesson; }
    QWidget *minimizedLesson() const override { return minimized; }
    void minimizeApplication() override { ++minimizeCalls; }

    QString pendingCommand;
    QString pendingArgs;
    int pendingWrites = 0;
    QWidget *minimized = nullptr;
    int minimizeCalls = 0;
};

} // namespace

namespace {
void clickUntil(QWidget *input, const QPoint &at, const std::function<bool()> &done)
{
    for (int attempt = 0; attempt < 8 && !done(); ++attempt) {
        QTest::mouseMove(input, at);
        QTest::mouseClick(input, Qt::LeftButton, {}, at);
        QTest::qWaitFor(done, 1500);
    }
}
} // namespace

class TestLessonWindow : public QObject
{
    Q_OBJECT

    testsupport::InstalledTree m_tree;
    FakeHost m_host;
    // No player waits: each window gets a new one.
    LessonPlayers m_players{m_tree.folder(), FlashPlayer::Settings(), 0};

    TAC_1_Form *newWindow() { return new TAC_1_Form(m_players.take(), m_host); }
    // The window with its lesson requested and shown, the way the dispatch does it.
    TAC_1_Form *openLesson(int code)
    {
        TAC_1_Form *window = newWindow();
        window->player()->callFunction(player::LessonRequest(code));
        window->show();
        return window;
    }

private slots:
    void init()
    {
        QVERIFY(m_tree.copied());
        m_host = FakeHost();
    }

    void frame()
    {
        std::unique_ptr<TAC_1_Form> window(newWindow());
        QVERIFY(window->windowFlags() & Qt::FramelessWindowHint);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QVERIFY(window->windowState() & Qt::WindowFullScreen);
        QCOMPARE(window->windowTitle(), QStringLiteral("AC_1_Form"));
        QCOMPARE(window->player()->parentWidget(), window.get());
    }

    void commands_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("args");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("minimises");

        QTest::newRow("Group") << "Group"
                               << "Group3" << true << false;
        QTest::newRow("Class") << "Class"
                               << "Class1_2" << true << false;
        QTest::newRow("Class unknown to the dispatch") << "Class"
                                                       << "Class7_7" << true << false;
        QTest::newRow("Return") << "Return"
                                << "" << true << false;
        QTest::newRow("Quit") << "Quit"
                              << "now" << true << false;
        QTest::newRow("MINI") << "MINI"
                              << "" << false << true;
        QTest::newRow("other case") << "class"
                                    << "Class1_2" << false << false;
        QTest::newRow("MINI in another case") << "Mini"
                                              << "" << false << false;
        QTest::newRow("empty") << ""
                               << "" << false << false;
        QTest::newRow("unknown") << "Play"
                                 << "Class1_2" << false << false;
    }
    void commands()
    {
        QFETCH(QString, command);
        QFETCH(QString, args);
        QFETCH(bool, closes);
        QFETCH(bool, minimises);

        std::unique_ptr<TAC_1_Form> window(newWindow());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QWidget other;
        m_host.minimized = &other; // a command that closes the window clears it
        emit window->player()->fsCommand(command, args);

        QCOMPARE(window->isVisible(), !closes);
        QCOMPARE(m_host.pendingWrites, closes ? 1 : 0);
        QCOMPARE(m_host.pendingCommand, closes ? command : QString());
        QCOMPARE(m_host.pendingArgs, closes ? args : QString());
        QCOMPARE(m_host.minimizeCalls, minimises ? 1 : 0);
        QWidget *expected = closes ? nullptr : minimises ? window.get() : &other;
        QCOMPARE(m_host.minimized, expected);
    }

    void destroyingClearsTheMinimisedLesson()
    {
        auto *window = newWindow();
        window->show();
        emit window->player()->fsCommand(QStringLiteral("MINI"), QString());
        QCOMPARE(m_host.minimized, window);
        delete window;
        QCOMPARE(m_host.minimized, nullptr);
    }

    void escapeDoesNotCloseButTheSystemCloseDoes()
    {
        std::unique_ptr<TAC_1_Form> window(newWindow());
        QTimer::singleShot(0, window.get(), [&] {
            QTest::keyClick(window.get(), Qt::Key_Escape);
            QTest::keyClick(window->player()->focusProxy() ? window->player()->focusProxy()
                                                           : window->player(),
                            Qt::Key_Escape);
            QVERIFY(window->isVisible());
            window->close();
        });
        window->exec();
        QVERIFY(!window->isVisible());
        QCOMPARE(m_host.pendingWrites, 0);
        QCOMPARE(m_host.pendingCommand, QString());
    }

    void commandBeforeShowingEndsTheLesson()
    {
        std::unique_ptr<TAC_1_Form> window(newWindow());
        emit window->player()->fsCommand(QStringLiteral("Class"), QStringLiteral("Class1_3"));
        QCOMPARE(window->exec(), int(QDialog::Rejected));
        QCOMPARE(m_host.pendingCommand, QStringLiteral("Class"));
    }

    // The loader reads the lesson file, undoes its shift and shows the lesson, whose
    // buttons then send their commands to the window.
    void lessonPlaysAndCommands_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("args");

        QTest::newRow("11 next") << 11 << int(lessonscreen::Button::Next) << "Class"
                                 << "Class1_2";
        QTest::newRow("24 next group") << 24 << int(lessonscreen::Button::Next) << "Group"
                                       << "Group3";
        QTest::newRow("46 end of the course") << 46 << int(lessonscreen::Button::Next) << "Return"
                                              << "";
        QTest::newRow("32 back to the menu") << 32 << int(lessonscreen::Button::Menu) << "Return"
                                             << "";
        QTest::newRow("13 quit") << 13 << int(lessonscreen::Button::Quit) << "Quit"
                                 << "";
    }
    void lessonPlaysAndCommands()
    {
        QFETCH(int, code);
        QFETCH(int, button);
        QFETCH(QString, command);
        QFETCH(QString, args);

        std::unique_ptr<TAC_1_Form> window(openLesson(code));
        const QSize screen = screenSize();
        QTRY_VERIFY_WITH_TIMEOUT(
            near(pixel(lessonscreen::markPoint(screen)), lessonscreen::markColour(code)),
            20000);
        QWidget *input = window->player()->focusProxy();
        QVERIFY(input);
        const QPoint at =
            input->mapFromGlobal(lessonscreen::buttonPoint(screen, lessonscreen::Button(button)));
        // A press in a lesson's very first moments may not be taken yet: press again, as a
        // student would, while the lesson stays shown.
        clickUntil(input, at, [&] { return !window->isVisible(); });
        QVERIFY(!window->isVisible());
        QCOMPARE(m_host.pendingCommand, command);
        QCOMPARE(m_host.pendingArgs, args);
    }

    void minimiseFromTheLesson()
    {
        std::unique_ptr<TAC_1_Form> window(openLesson(21));
        const QSize screen = screenSize();
        QTRY_VERIFY_WITH_TIMEOUT(
            near(pixel(lessonscreen::markPoint(screen)), lessonscreen::markColour(21)),
            20000);
        QWidget *input = window->player()->focusProxy();
        const QPoint at =
            input->mapFromGlobal(lessonscreen::buttonPoint(screen, lessonscreen::Button::Minimise));
        clickUntil(input, at, [&] { return m_host.minimizeCalls > 0; });
        QCOMPARE(m_host.minimizeCalls, 1);
        QCOMPARE(m_host.minimized, window.get());
        QVERIFY(window->isVisible());
        QCOMPARE(m_host.pendingWrites, 0);
    }

    // A missing or broken lesson file leaves the window white; the system's close still ends it.
    void brokenLessonLeavesTheWindowEmpty_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("missing") << "missing";
        QTest::newRow("corrupt") << "corrupt";
        QTest::newRow("plain movie, not shifted") << "plain";
    }
    void brokenLessonLeavesTheWindowEmpty()
    {
        QFETCH(QString, damage);
        const QString path = m_tree.filePath(QStringLiteral("BAK/33.bak"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray bytes = file.readAll();
        file.close();
        const QByteArray good = bytes;
        QVERIFY(QFile::remove(path));
        if (damage != QLatin1String("missing")) {
            if (damage == QLatin1String("corrupt"))
                bytes[0] = char(bytes[0] ^ 0x20);
            else
                bytes = lessons::unshiftLesson(bytes);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
            file.close();
        }

        std::unique_ptr<TAC_1_Form> window(openLesson(33));
        QSignalSpy commands(window->player(), &FlashPlayer::fsCommand);
        // Long enough for a sound lesson to have shown several times over.
        QTest::qWait(3000);
        const QSize screen = screenSize();
        QCOMPARE(pixel(lessonscreen::markPoint(screen)), QColor(Qt::white));
        QCOMPARE(
            pixel(QPoint(screen.width() / 2, lessonscreen::stageToScreen(screen, 0, 60).y())),
            QColor(Qt::white));
        QVERIFY(commands.isEmpty());
        QVERIFY(window->close());
        QVERIFY(!window->isVisible());
        QCOMPARE(m_host.pendingWrites, 0);

        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(good);
    }
};

int main(int argc, char *argv[])
{
    common::applyChromiumSandboxRule();
    FlashPlayer::registerScheme();
    QApplication app(argc, argv);
    TestLessonWindow test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_lessonwindow.moc"
