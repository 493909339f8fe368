// SPDX-License-Identifier: Apache-2.0
#include "FlashPlayerSupport.h"
#include "TestSupport.h"
#include "player/flash/CjkFont.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineUrlRequestInterceptor>
#include <QXmlStreamReader>

using player::FlashPlayer;
using namespace playertest;

namespace {

// The number in a reply <number>N</number>; -1 for anything else.
int numberIn(const QString &reply)
{
    QXmlStreamReader xml(reply);
    // A refused call's empty reply has no root element and <undefined/> has another name, so both
    // give -1 and cannot pass for a counter's value.
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("number"))
        return -1;
    bool ok = false;
    // toInt() takes whole numbers only: "42" gives 42, while "2.5" clears ok and gives -1.
    const int number = xml.readElementText().toInt(&ok);
    return ok ? number : -1;
}

// Keeps each WebAssembly memory the page instantiates, for wasmBytes().
const char kWatchMemories[] = R"(
(function () {
    const memories = [];
    window.testMemories = memories;
    function keep(result) {
        const instance = result instanceof WebAssembly.Instance ? result : result.instance;
        for (const value of Object.values(instance.exports)) {
            if (value instanceof WebAssembly.Memory)
                memories.push(value);
        }
        return result;
    }
    for (const name of ["instantiate", "instantiateStreaming"]) {
        const original = WebAssembly[name];
        if (original)
            WebAssembly[name] = function (...args) { return original.apply(this, args).then(keep); };
    }
})();
)";

// The bytes of the page's WebAssembly memories together; -1 without an answer.
qint64 wasmBytes(FlashPlayer &fls)
{
    // The callback shares ownership of the slot, since it may still run after the wait below has
    // timed out and this function has returned. The optional tells an answer that has not come
    // from one that holds an invalid QVariant.
    auto result = std::make_shared<std::optional<QVariant>>();
    fls.page()->runJavaScript(
        QStringLiteral("window.testMemories.reduce((sum, m) => sum + m.buffer.byteLength, 0)"),
        [result](const QVariant &value) { *result = value; });
    if (!QTest::qWaitFor([result] { return result->has_value(); }, 30000))
        return -1;
    // JavaScript numbers are doubles, which hold byte counts exactly up to 2^53. A script that
    // failed leaves an invalid QVariant, which reads as 0 here, not -1, so callers check for more
    // than 0.
    return qint64((*result)->toDouble());
}

// The environment of each process below this one: the web engine's.
QList<QByteArrayList> descendantsEnvironments()
{
    QList<QByteArrayList> environments;
    for (const qint64 pid : testsupport::descendantProcesses()) {
        // The kernel keeps the variables as NAME=value entries with a NUL after each, hence the
        // split. A process that has ended since it was listed, or whose file cannot be read, is
        // passed over.
        QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
        if (environ.open(QIODevice::ReadOnly))
            environments.append(environ.readAll().split('\0'));
    }
    return environments;
}

// Counts a page's requests for one path.
class RequestCounter : public QWebEngineUrlRequestInterceptor
{
public:
    explicit RequestCounter(const QString &path) : m_path(path) {}
    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        // Only the path is compared, not the host or a query. The request itself is left as it is
        // and goes on to its answer.
        if (info.requestUrl().path() == m_path)
            ++count;
    }
    int count = 0;

private:
    QString m_path;
};

} // namespace

// FlashPlayer with real Ruffle on the Probe test movie.
class TestFlashPlayer : public QObject
{
    Q_OBJECT
private slots:
    // Starts the player that most tests share. They run in the order they are declared and leave
    // their mark on the movie's counter, so a test that needs a fresh count or ends the movie
    // starts a player of its own.
    void initTestCase()
    {
        m_fls = startPlayer(QStringLiteral(":/testmovies/Probe.swf"), QDir::tempPath() + '/');
        QVERIFY(m_fls->isMovieReady());
    }
    void cleanupTestCase() { m_fls.reset(); }
    void commandsArriveUnchanged_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("args");
        QTest::newRow("ascii") << "Group"
                               << "Group1";
        QTest::newRow("chinese") << "课程"
                                 << "第一单元：理赔";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("empty args") << "Quit"
                                    << "";
        // The text holds markup and an entity already written out: "&amp;" must come back as those
        // five characters, neither decoded to "&" nor escaped once more.
        QTest::newRow("xml specials") << "a<b&c"
                                      << "\"quoted\" 'single' </string> &amp;";
        QTest::newRow("blanks kept") << " MINI "
                                     << "  two  ";
        // The literal stands for two backslashes in a row and a blank at the end, so a crossing
        // that took them for an escape would return one backslash and fail the comparison.
        QTest::newRow("backslashes") << "Class"
                                     << "BAK\\\\11.bak ";
    }
    // The movie sends back what it is given; the strings cross XML, JavaScript and AS3 twice.
    void commandsArriveUnchanged()
    {
        QFETCH(QString, command);
        QFETCH(QString, args);
        // The spy must exist before the call, as the command may come before the reply does.
        QSignalSpy commands(m_fls.get(), &FlashPlayer::fsCommand);
        const QString reply = playertest::callFunction(
            *m_fls, invoke(QStringLiteral("send"), {string(command), string(args)}));
        QCOMPARE(reply, QStringLiteral("<true/>"));
        // The reply may also be first, so the command gets time of its own to arrive.
        QTRY_COMPARE_WITH_TIMEOUT(commands.size(), 1, 10000);
        QCOMPARE(commands.at(0).at(0).toString(), command);
        QCOMPARE(commands.at(0).at(1).toString(), args);
    }
    void callFunctionReplies_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("reply");
        QTest::newRow("string") << invoke("echo", {string("理赔")}) << "<string>理赔</string>";
        QTest::newRow("whole number")
            << invoke("echo", {"<number>42</number>"}) << "<number>42</number>";
        QTest::newRow("fraction") << invoke("echo", {"<number>-2.5</number>"})
                                  << "<number>-2.5</number>";
        QTest::newRow("true") << invoke("echo", {"<true/>"}) << "<true/>";
        QTest::newRow("false") << invoke("echo", {"<false/>"}) << "<false/>";
        QTest::newRow("null") << invoke("echo", {"<null/>"}) << "<null/>";
        // A function without a result answers <undefined/>, which is kept apart from the <null/>
        // of the row before.
        QTest::newRow("no value") << invoke("nothing") << "<undefined/>";
        QTest::newRow("array") << invoke("pair")
                               << "<array><property id=\"0\"><number>1</number></property>"
                                  "<property id=\"1\"><string>二</string></property></array>";
    }
    void callFunctionReplies()
    {
        QFETCH(QString, request);
        QFETCH(QString, reply);
        QCOMPARE(playertest::callFunction(*m_fls, request), reply);
    }
    // Each argument reaches the movie with its type and, for strings, every character.
    void argumentsArriveIntact()
    {
        // Holds what XML gives a meaning to: both kinds of quotes, "<", "&" and "]]>", which may
        // not stand unescaped in character data.
        const QString text = QStringLiteral("a<b & \"q\" 'x' ]]> 定损");
        const QString reply = playertest::callFunction(
            *m_fls,
            invoke(QStringLiteral("describe"),
                   {string(text), QStringLiteral("<number>2.5</number>"), QStringLiteral("<true/>"),
                    QStringLiteral("<false/>"), QStringLiteral("<null/>")}));
        // The reply is parsed rather than compared as text, so that it does not matter which
        // characters the movie's side chose to escape.
        QXmlStreamReader xml(reply);
        QVERIFY(xml.readNextStartElement());
        QCOMPARE(xml.name(), QLatin1String("string"));
        QCOMPARE(xml.readElementText(),
                 QStringLiteral("TClass([class String]):") + text +
                     QStringLiteral("|TFloat:2.5|TBool:true|TBool:false|TNull:null"));
    }
    // Malformed requests stand beside well-formed ones that name something the movie does not
    // offer or a type that is not known. For the caller they all end alike, with an empty reply.
    void refusedCalls_data()
    {
        QTest::addColumn<QString>("request");
        QTest::newRow("unregistered name") << invoke("mySetText", {string("BAK\\\\11.bak ")});
        QTest::newRow("element method") << invoke("reload");
        QTest::newRow("not xml") << "echo(1)";
        // </arguments> comes while <string> is still open, so the tags do not nest.
        QTest::newRow("unclosed") << "<invoke name=\"echo\"><arguments><string>x</arguments>";
        QTest::newRow("no name") << "<invoke returntype=\"xml\"><arguments/></invoke>";
        QTest::newRow("unknown type") << invoke("echo", {"<date>1</date>"});
        // The first invoke is valid by itself. If it ran before the second was noticed, the
        // counter would move by two between the checks in refusedCalls(), which allow for one.
        QTest::newRow("trailing content") << invoke("bump") + "<invoke name=\"bump\"/>";
    }
    void refusedCalls()
    {
        QFETCH(QString, request);
        // bump adds one to the movie's counter and answers the new value. With 5 here, the last
        // check expects 6; a request that had bumped in between would make it 7.
        const int before =
            numberIn(playertest::callFunction(*m_fls, invoke(QStringLiteral("bump"))));
        QVERIFY(before > 0);
        QCOMPARE(playertest::callFunction(*m_fls, request), QString());
        // Nothing ran in between: the counter moved by one only.
        QCOMPARE(numberIn(playertest::callFunction(*m_fls, invoke(QStringLiteral("bump")))),
                 before + 1);
    }
    void gotoRootFrameZeroRestarts()
    {
        // Two calls bring the counter to 2 at least, so the 1 at the end can only come from a
        // movie that began anew.
        playertest::callFunction(*m_fls, invoke(QStringLiteral("bump")));
        QVERIFY(numberIn(playertest::callFunction(*m_fls, invoke(QStringLiteral("bump")))) >= 2);
        QSignalSpy ready(m_fls.get(), &FlashPlayer::movieReady);
        QSignalSpy commands(m_fls.get(), &FlashPlayer::fsCommand);
        m_fls->gotoFrame(QStringLiteral("_root"), 0);
        // Checked before the event loop runs again: the movie stops being ready within gotoFrame()
        // itself, and calls have to wait for the next movieReady.
        QVERIFY(!m_fls->isMovieReady());
        QVERIFY(ready.wait(30000));
        // The restarted movie ran its first frame again, from a fresh state.
        QTRY_VERIFY_WITH_TIMEOUT(!commands.isEmpty(), 5000);
        QCOMPARE(commands.last().at(0).toString(), QStringLiteral("started"));
        QCOMPARE(commands.last().at(1).toString(), QStringLiteral("0"));
        QCOMPARE(numberIn(playertest::callFunction(*m_fls, invoke(QStringLiteral("bump")))), 1);
    }
    void restartsPastTheBoundLoadThePageAnew()
    {
        // A player of its own, whose restarts count from zero. The shared one has been restarted
        // before, so its page would be loaded anew too early for the loop below.
        auto fls = startPlayer(QStringLiteral(":/testmovies/Probe.swf"), QDir::tempPath() + '/');
        QVERIFY(fls->isMovieReady());
        // Made once the player is ready, so the page's first load is not among those counted.
        QSignalSpy loads(fls.get(), &QWebEngineView::loadStarted);
        // A restart starts the movie from the bytes the page already has; a page loaded anew
        // asks for them again.
        RequestCounter movieRequests(QStringLiteral("/Probe.swf"));
        fls->page()->setUrlRequestInterceptor(&movieRequests);
        // Restarts 1 to restartsPerPage keep the page, with both counts at 0. The one after that
        // loads it anew, which brings both to 1 and ends the loop.
        for (int i = 1; i <= FlashPlayer::restartsPerPage + 1; ++i) {
            QSignalSpy ready(fls.get(), &FlashPlayer::movieReady);
            fls->gotoFrame(QStringLiteral("_root"), 0);
            QVERIFY(ready.wait(30000));
            QCOMPARE(loads.size(), i > FlashPlayer::restartsPerPage ? 1 : 0);
            QCOMPARE(movieRequests.count, i > FlashPlayer::restartsPerPage ? 1 : 0);
        }
        // The page holds a bare pointer to a local object, so it is taken off while both still
        // exist.
        fls->page()->setUrlRequestInterceptor(nullptr);
        QCOMPARE(numberIn(playertest::callFunction(*fls, invoke(QStringLiteral("bump")))), 1);
    }
    // Each start of the movie hands Ruffle the font; a start must not leave a copy of it in
    // the WebAssembly memory, which never shrinks, for the garbage collector to free some day.
    void restartsLeaveNoCopyOfTheFont()
    {
        const player::CjkFont &font = player::playerCjkFont();
        if (font.file.isEmpty())
            QSKIP("no CJK face on this system");
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.path() + '/';
        // The script has to be in the folder before the player starts: it wraps
        // WebAssembly.instantiate, and a memory made before that would be missing from the sum.
        addPageScript(path, kWatchMemories);
        auto fls = startPlayer(QStringLiteral(":/testmovies/Probe.swf"), path);
        QVERIFY(fls->isMovieReady());
        // Taken after the first start, so that Ruffle's own memory and the font of that start
        // belong to the baseline and the difference shows the restarts alone.
        const qint64 before = wasmBytes(*fls);
        QVERIFY(before > 0);
        constexpr int restarts = 12;
        // A page loaded anew would begin with new memories and an empty list of them, and the two
        // sums could not be compared.
        static_assert(restarts < FlashPlayer::restartsPerPage, "the same page throughout");
        for (int i = 0; i < restarts; ++i) {
            QSignalSpy ready(fls.get(), &FlashPlayer::movieReady);
            fls->gotoFrame(QStringLiteral("_root"), 0);
            QVERIFY(ready.wait(30000));
        }
        const qint64 after = wasmBytes(*fls);
        // A step of one copy at most, taken while the stopped movie's copy was still there;
        // a builder's copy left for each start took it by some 25 MiB.
        const qint64 faceBytes = player::sharedFontFace(font.file, font.index).size();
        QVERIFY(faceBytes > 0);
        // With a face of 5 MiB the growth has to stay below 10 MiB, while one copy left by each of
        // the 12 restarts would add 60 MiB.
        QVERIFY2(after - before < 2 * faceBytes,
                 qPrintable(QStringLiteral("%1 restarts took the memory from %2 to %3 MiB")
                                .arg(restarts)
                                .arg(before / 1048576.0, 0, 'f', 1)
                                .arg(after / 1048576.0, 0, 'f', 1)));
    }
    // A renderer's threads share two malloc arenas, whose freed pieces later lessons reuse,
    // rather than one arena each.
    void pageProcessesShareMallocArenas()
    {
        // A bound the user set stays theirs.
        const QByteArray bound = qgetenv("MALLOC_ARENA_MAX");
        // The web engine's processes inherit the bound from this one, so it has to be set here
        // first.
        QVERIFY(!bound.isEmpty());
        const QList<QByteArrayList> environments = descendantsEnvironments();
        // With no process found, the loop below would check nothing and still pass. The shared
        // player keeps the engine's processes running.
        QVERIFY(!environments.isEmpty());
        for (const QByteArrayList &environment : environments)
            QVERIFY(environment.contains("MALLOC_ARENA_MAX=" + bound));
    }
    void otherFrameRequestsLeaveTheMovie()
    {
        const int before =
            numberIn(playertest::callFunction(*m_fls, invoke(QStringLiteral("bump"))));
        QVERIFY(before > 0);
        QSignalSpy ready(m_fls.get(), &FlashPlayer::movieReady);
        // Only _root together with frame 0 restarts the movie. Here one of the two differs in each
        // request, and the movie stays ready throughout.
        m_fls->gotoFrame(QStringLiteral("_root"), 1);
        m_fls->gotoFrame(QStringLiteral("_level0"), 0);
        QVERIFY(m_fls->isMovieReady());
        // wait() returns false when the time runs out, so the test spends the whole 1.5 seconds
        // making sure that no restart follows.
        QVERIFY(!ready.wait(1500));
        QCOMPARE(numberIn(playertest::callFunction(*m_fls, invoke(QStringLiteral("bump")))),
                 before + 1);
    }
    // A player hidden from Chromium keeps its view small, and has its whole size back as soon
    // as it is unhidden, with or without a layout around it.
    void hiddenPlayerIsSmallUntilUnhidden_data()
    {
        QTest::addColumn<bool>("inLayout");
        QTest::newRow("top level") << false;
        QTest::newRow("in a layout") << true;
    }
    void hiddenPlayerIsSmallUntilUnhidden()
    {
        QFETCH(bool, inLayout);
        // Declared before the player so that it is destroyed after it. The layout makes host the
        // player's parent, and a host that went first would delete the child that fls still owns.
        QWidget host;
        auto fls = startPlayer(QStringLiteral(":/testmovies/Probe.swf"), QDir::tempPath() + '/');
        QVERIFY(fls->isMovieReady());
        if (inLayout) {
            auto *layout = new QVBoxLayout(&host);
            // Without margins the player fills the host, so its size must be exactly 800 by 600.
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(fls.get());
            host.resize(800, 600);
            host.show();
            QVERIFY(QTest::qWaitForWindowExposed(&host));
        }
        const QSize whole = fls->size();
        QCOMPARE(whole, inLayout ? QSize(800, 600) : QSize(1024, 768));
        // The view shrinks before suspendHidden() returns, but the page may turn invisible later,
        // hence the wait below.
        fls->suspendHidden();
        QVERIFY(fls->width() <= FlashPlayer::hiddenSize);
        QVERIFY(fls->height() <= FlashPlayer::hiddenSize);
        QTRY_VERIFY_WITH_TIMEOUT(!fls->page()->isVisible(), 5000);
        // No event loop runs between this call and the two checks after it: size and visibility
        // must be back by the time unhide() returns, not after a later layout pass.
        fls->unhide();
        QCOMPARE(fls->size(), whole);
        QVERIFY(fls->page()->isVisible());
        fls->resume();
        QVERIFY(numberIn(playertest::callFunction(*fls, invoke(QStringLiteral("bump")))) > 0);
    }
    void releaseStopsTheMovie()
    {
        // A player of its own, because release() is final: neither gotoFrame() nor recreate() may
        // bring the movie back, and the shared player is not to be lost to other tests.
        auto fls = startPlayer(QStringLiteral(":/testmovies/Probe.swf"), QDir::tempPath() + '/');
        QVERIFY(fls->isMovieReady());
        QSignalSpy commands(fls.get(), &FlashPlayer::fsCommand);
        fls->release();
        QVERIFY(!fls->isMovieReady());
        QCOMPARE(playertest::callFunction(*fls, invoke(QStringLiteral("bump"))), QString());
        fls->gotoFrame(QStringLiteral("_root"), 0);
        fls->recreate();
        // A movie that started again would send its "started" command, as in
        // gotoRootFrameZeroRestarts(), so silence for a second shows that both requests did
        // nothing.
        QVERIFY(!commands.wait(1000));
    }

private:
    std::unique_ptr<FlashPlayer> m_fls;
};

PLAYER_TEST_MAIN(TestFlashPlayer)

#include "tst_flashplayer.moc"
