// SPDX-License-Identifier: Apache-2.0
#include "FlashPlayerSupport.h"

#include "player/flash/CourseSchemeHandler.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QWebEnginePage>

using player::CourseSchemeHandler;
using player::FlashPlayer;
using namespace playertest;

// The scheme handler serves its fixed set and nothing else; the page stays where it is.
class TestFlashPlayerScheme : public QObject
{
    Q_OBJECT
private slots:
    // Prepares two ways of asking: resolve() questions m_handler directly, with no browser
    // involved, while pageRequests() and the tests after it go through the page of a running
    // player. Both get the same movie and the same folder.
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        QVERIFY(QDir(m_folder.path()).mkpath(QStringLiteral("BAK")));
        // 15, 99 and 00 have the form of lesson files but are not lessons of the course.
        for (const char *name : {"BAK/11.bak", "BAK/46.bak", "BAK/15.bak", "BAK/99.bak",
                                 "BAK/00.bak", "config.ini", "secret.txt"}) {
            // Each file holds its own name, so an answer such as "contents of BAK/11.bak" also
            // proves which file was served.
            QFile file(m_folder.filePath(QString::fromLatin1(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("contents of " + QByteArray(name));
        }
        const QString folder = m_folder.path() + '/';
        m_handler = std::make_unique<CourseSchemeHandler>(CourseSchemeHandler::Files{
            QStringLiteral(":/testmovies/Probe.swf"), QStringLiteral(VERADANE_RUFFLE_DIR),
            QStringLiteral("/usr/share/fonts/cjk.ttc"), 2, folder});
        m_fls = startPlayer(QStringLiteral(":/testmovies/Probe.swf"), folder);
        QVERIFY(m_fls->isMovieReady());
    }
    void cleanupTestCase() { m_fls.reset(); }
    // Each row pairs an address with the path it must resolve to. The rows up to the last lesson
    // are the ones that are served; those after it must be turned away.
    void resolve_data()
    {
        const QString ruffle = QStringLiteral(VERADANE_RUFFLE_DIR);
        const QString lesson = m_folder.path() + QStringLiteral("/BAK/11.bak");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("served");

        // The bridge is found in spite of its query, whereas the movie with a query is turned away
        // further down.
        QTest::newRow("bridge") << "course://player/bridge.html?movie=Probe.swf&autoplay=1"
                                << ":/player/bridge.html";
        QTest::newRow("web channel script") << "course://lesson/qwebchannel.js"
                                            << ":/qtwebchannel/qwebchannel.js";
        QTest::newRow("ruffle script")
            << "course://player/ruffle/ruffle.js" << ruffle + "ruffle.js";
        // The names are read from the folder, so the test does not depend on what they are. The
        // check for two files comes before at(0) and at(1), which would be out of range in a
        // smaller list.
        const QStringList wasm = QDir(ruffle).entryList({QStringLiteral("*.wasm")});
        QVERIFY(wasm.size() == 2);
        QTest::newRow("first wasm")
            << "course://player/ruffle/" + wasm.at(0) << ruffle + wasm.at(0);
        QTest::newRow("second wasm")
            << "course://player/ruffle/" + wasm.at(1) << ruffle + wasm.at(1);
        QTest::newRow("movie") << "course://player/Probe.swf"
                               << ":/testmovies/Probe.swf";
        QTest::newRow("font") << "course://player/fonts/cjk"
                              << "/usr/share/fonts/cjk.ttc";
        // One slash and two name the same lesson file; three are turned away below.
        QTest::newRow("lesson as requested") << "course://player/BAK//11.bak" << lesson;
        QTest::newRow("lesson, one slash") << "course://player/BAK/11.bak" << lesson;
        QTest::newRow("lesson host") << "course://lesson/BAK//11.bak" << lesson;
        QTest::newRow("other lesson host") << "course://lesson2/BAK//11.bak" << lesson;
        QTest::newRow("other lesson host, bridge") << "course://lesson2/bridge.html?movie=Load1.swf"
                                                   << ":/player/bridge.html";
        // %5C is a backslash and %20 a blank, so this is the spelling "BAK", two backslashes,
        // "11.bak" and a blank, the same one that pageRequests() sends unescaped.
        QTest::newRow("lesson, encoded backslashes and blank")
            << "course://player/BAK%5C%5C11.bak%20" << lesson;
        QTest::newRow("lesson, trailing blank") << "course://player/BAK//11.bak%20" << lesson;
        QTest::newRow("last lesson of the course")
            << "course://player/BAK//46.bak" << m_folder.path() + QStringLiteral("/BAK/46.bak");
        // initTestCase() has written files for 15, 99 and 00, so these rows fail if a lesson is
        // recognised by the form of its name and its presence on disk alone.
        QTest::newRow("code outside the course: 15") << "course://player/BAK//15.bak"
                                                     << "";
        QTest::newRow("code outside the course: 99") << "course://player/BAK/99.bak"
                                                     << "";
        QTest::newRow("code outside the course: 00, encoded")
            << "course://player/BAK%5C%5C00.bak%20"
            << "";

        // config.ini does exist in the folder, so a missing file cannot be what makes these rows
        // pass.
        QTest::newRow("parent of ruffle") << "course://player/ruffle/../config.ini"
                                          << "";
        QTest::newRow("encoded parent") << "course://player/ruffle/%2e%2e/config.ini"
                                        << "";
        // %2F is an escaped slash. It must not be decoded into a separator that leads out of the
        // ruffle folder.
        QTest::newRow("encoded slash") << "course://player/ruffle%2F..%2Fconfig.ini"
                                       << "";
        // %25 is the percent sign: decoded once this reads %2e%2e, and decoded twice it is the
        // parent folder. The row guards against a second decoding.
        QTest::newRow("double-encoded") << "course://player/%252e%252e/config.ini"
                                        << "";
        QTest::newRow("folder file") << "course://player/config.ini"
                                     << "";
        QTest::newRow("other file") << "course://player/secret.txt"
                                    << "";
        QTest::newRow("source map") << "course://player/ruffle/ruffle.js.map"
                                    << "";
        QTest::newRow("ruffle folder") << "course://player/ruffle/"
                                       << "";
        QTest::newRow("other movie") << "course://player/Menu.swf"
                                     << "";
        QTest::newRow("movie with query") << "course://player/Probe.swf?x=1"
                                          << "";
        QTest::newRow("other font") << "course://player/fonts/cjk2"
                                    << "";
        QTest::newRow("lesson code of one digit") << "course://player/BAK//1.bak"
                                                  << "";
        QTest::newRow("lesson code of three digits") << "course://player/BAK//111.bak"
                                                     << "";
        QTest::newRow("lesson, three slashes") << "course://player/BAK///11.bak"
                                               << "";
        QTest::newRow("lesson, two blanks") << "course://player/BAK//11.bak%20%20"
                                            << "";
        // With its dots resolved this path would be BAK/11.bak, which is served above. The address
        // has to match as it is written.
        QTest::newRow("lesson through parent") << "course://player/BAK/../BAK/11.bak"
                                               << "";
        QTest::newRow("lesson, encoded slash") << "course://player/BAK%2F11.bak"
                                               << "";
        QTest::newRow("lesson, other extension") << "course://player/BAK//11.swf"
                                                 << "";
        QTest::newRow("lesson, lower-case folder") << "course://player/bak//11.bak"
                                                   << "";
        QTest::newRow("other host") << "course://other/Probe.swf"
                                    << "";
        // The hosts lesson and lesson2 are accepted above, so the row catches a comparison that
        // looks at the beginning of the name only.
        QTest::newRow("a lesson host's neighbour") << "course://lesson3/BAK//11.bak"
                                                   << "";
        // Host and path are those of the movie row above. The user part here, and the port in the
        // next row, are enough to turn the address away.
        QTest::newRow("user info") << "course://me@player/Probe.swf"
                                   << "";
        QTest::newRow("port") << "course://player:80/Probe.swf"
                              << "";
        QTest::newRow("other scheme") << "file:///etc/passwd"
                                      << "";
    }
    void resolve()
    {
        QFETCH(QString, url);
        QFETCH(QString, served);
        QCOMPARE(m_handler->resolve(QUrl(url)).path, served);
    }
    // The relative addresses are resolved by the browser against the bridge page before a request
    // is made, so these rows cover the browser's reading of an address together with the
    // handler's.
    void pageRequests_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("answer");
        // The C++ literal stands for two backslashes and a closing blank.
        QTest::newRow("lesson") << "BAK\\\\11.bak "
                                << "contents of BAK/11.bak";
        QTest::newRow("lesson, absolute") << "course://player/BAK//11.bak"
                                          << "contents of BAK/11.bak";
        // No file for 12 is written in initTestCase(). Together with the next row, where the file
        // exists, this covers both reasons for a refusal.
        QTest::newRow("missing lesson") << "BAK\\\\12.bak "
                                        << "refused";
        QTest::newRow("code outside the course, on disk") << "BAK\\\\15.bak "
                                                          << "refused";
        QTest::newRow("code outside the course, absolute") << "course://player/BAK//99.bak"
                                                           << "refused";
        QTest::newRow("last lesson of the course") << "BAK\\\\46.bak "
                                                   << "contents of BAK/46.bak";
        QTest::newRow("config") << "config.ini"
                                << "refused";
        QTest::newRow("parent") << "ruffle/../config.ini"
                                << "refused";
        QTest::newRow("encoded parent") << "ruffle/%2e%2e/secret.txt"
                                        << "refused";
        QTest::newRow("encoded slashes") << "..%2F..%2F..%2Fetc%2Fpasswd"
                                         << "refused";
        QTest::newRow("backslash parent") << "BAK\\..\\config.ini"
                                          << "refused";
        QTest::newRow("absolute path") << m_folder.path() + "/secret.txt"
                                       << "refused";
        QTest::newRow("file scheme") << "file://" + m_folder.path() + "/secret.txt"
                                     << "refused";
    }
    // Requests made by the page itself, as a movie's loader makes them.
    void pageRequests()
    {
        QFETCH(QString, url);
        QFETCH(QString, answer);
        // The request is synchronous, so the value of the script is already the answer. An
        // exception and a status outside 200 to 299 both count as refused.
        const QString script = QStringLiteral(
            "(function (url) { const x = new XMLHttpRequest();"
            " try { x.open('GET', url, false); x.send(); } catch (e) { return 'refused'; }"
            " return x.status >= 200 && x.status < 300 ? x.responseText : 'refused'; })(%1)");
        // Makes a JavaScript string literal of the address: the compact JSON array ["..."] loses
        // its closing bracket to chopped(1) and its opening one to mid(1). The quotes stay, and
        // JSON has doubled the backslashes, so they reach the page unchanged.
        const QString quoted = QString::fromUtf8(
            QJsonDocument(QJsonArray{url}).toJson(QJsonDocument::Compact).chopped(1).mid(1));
        QCOMPARE(runScript(script.arg(quoted)), answer);
    }
    void pageStaysOnItsBridge_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("the movie") << "course://player/Probe.swf";
        QTest::newRow("blank page") << "about:blank";
        QTest::newRow("web") << "http://127.0.0.1:9/";
        QTest::newRow("file") << "file:///etc/hostname";
        QTest::newRow("data") << "data:text/html,<p>x</p>";
    }
    void pageStaysOnItsBridge()
    {
        QFETCH(QString, target);
        // Taken before the script runs, as the address the page must have again at the end.
        const QUrl before = m_fls->page()->url();
        QSignalSpy moved(m_fls->page(), &QWebEnginePage::urlChanged);
        // The closing 'asked' gives the script a plain value to return.
        runScript(QStringLiteral("location.href = '%1'; 'asked'").arg(target));
        // Either nothing happens, or the page left its bridge and is loaded again.
        moved.wait(500);
        // A page that left its bridge has no ready movie until it is loaded again. The result of
        // the wait above is ignored, because a page that never moved is just as good.
        if (!m_fls->isMovieReady())
            QVERIFY(QSignalSpy(m_fls.get(), &FlashPlayer::movieReady).wait(30000));
        QCOMPARE(m_fls->page()->url(), before);
        // Still the same document: the movie answers.
        QCOMPARE(playertest::callFunction(
                     *m_fls, invoke(QStringLiteral("echo"), {string(QStringLiteral("x"))})),
                 QStringLiteral("<string>x</string>"));
    }
    void noNewWindows()
    {
        // window.open returns null when no window was made. String() turns that into the text
        // "null", which cannot be mistaken for a missing value.
        QCOMPARE(runScript(QStringLiteral("String(window.open('course://player/bridge.html'))")),
                 QStringLiteral("null"));
    }

private:
    // Runs a script in the player's page and waits for its value. runJavaScript() returns at once
    // and delivers the value through the event loop, which qWaitFor() keeps turning. After ten
    // seconds the text "no answer" is returned; no test here expects it, so a silent page fails
    // the comparison.
    QString runScript(const QString &script)
    {
        QString result;
        bool done = false;
        m_fls->page()->runJavaScript(script, [&](const QVariant &value) {
            result = value.toString();
            done = true;
        });
        if (!QTest::qWaitFor([&] { return done; }, 10000))
            return QStringLiteral("no answer");
        return result;
    }
    // Declared first and so destroyed last: the folder is removed from disk only after the handler
    // and the player that were given its path are gone.
    QTemporaryDir m_folder;
    std::unique_ptr<CourseSchemeHandler> m_handler;
    std::unique_ptr<FlashPlayer> m_fls;
};

PLAYER_TEST_MAIN(TestFlashPlayerScheme)

#include "tst_flashplayer_scheme.moc"
