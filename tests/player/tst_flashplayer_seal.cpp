// SPDX-License-Identifier: Apache-2.0
#include "FlashPlayerSupport.h"

#include "HttpServer.h"

#include "player/flash/FlashPage.h"
#include "player/flash/RequestInterceptor.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QtEndian>

#include <optional>

using player::FlashPage;
using player::FlashPlayer;
using testsupport::HttpServer;
using namespace playertest;

namespace {

// The smallest AS2 (SWF 8) movie that runs actions: each frame's actions, then
// the frame.
class As2Movie
{
public:
    // getURL(url, target)
    static QByteArray getUrl(const QByteArray &url, const QByteArray &target)
    {
        // An ActionGetURL record: two strings, each closed by a zero byte. Addresses that begin
        // with "FSCommand:" become commands to the host, which is how the movie reports "started"
        // and "done".
        return action(0x83, url + '\0' + target + '\0');
    }
    // loadVariablesNum(url, 0, "POST"): a request that sends the movie's
    // variables.
    static QByteArray postVariables(const QByteArray &url)
    {
        // ActionPush puts two strings on the stack, the address and the target "_level0"; the zero
        // before each is the type byte for a string. ActionGetURL2 then takes both from the stack,
        // and its one flag byte asks for POST and for loading variables.
        return action(0x96, '\0' + url + '\0' + '\0' + QByteArray("_level0") + '\0') +
               action(0x9A, QByteArray(1, char(0x81)));
    }
    // Actions with a code below 0x80 are a single byte without a length, so this one does not go
    // through action().
    static QByteArray stop() { return QByteArray(1, char(0x07)); }

    // Appends one frame. The actions come before the ShowFrame tag that closes the frame, since
    // behind it they would belong to the next one. The zero byte ends the action list. A frame
    // without actions is just the closing tag.
    void addFrame(const QByteArray &actions = {})
    {
        if (!actions.isEmpty())
            m_tags += tag(12, actions + '\0');
        m_tags += tag(1, {});
        ++m_frames;
    }

    // Puts the file together. In the frame size, 5 bits give the field width of 15 and four such
    // fields follow: 5 + 4 x 15 = 65 bits, padded to 9 bytes. Lengths are in twentieths of a
    // pixel, so 550 pixels are stored as 11000 and 400 as 8000.
    QByteArray bytes() const
    {
        // 550 x 400 pixels at 12 frames a second; the frame size is a 15-bit RECT.
        QByteArray header = QByteArray::fromHex("7800055f00000fa000");
        // The rate is a fixed-point number with its fraction byte first, so 00 0c is 12.0.
        header += QByteArray::fromHex("000c");
        header += le16(m_frames);
        // The file attributes have to be the first tag; their ActionScript 3 bit is clear, which
        // makes this an AS2 movie. The background colour follows, then the frames, and tag 0 ends
        // the file.
        const QByteArray tags = tag(69, QByteArray::fromHex("01000000")) +
                                tag(9, QByteArray::fromHex("cc3333")) + m_tags + tag(0, {});
        QByteArray swf = "FWS" + QByteArray(1, char(8));
        // The length covers the whole file, including the 8 bytes for signature, version and the
        // length itself. The header adds 9 + 2 + 2 = 13 bytes, so the total is 21 plus the tags.
        const quint32 length = quint32(8 + header.size() + tags.size());
        // Four bytes are reserved first and then filled in place at offset 4, right after "FWS"
        // and the version.
        swf += QByteArray(4, '\0');
        qToLittleEndian(length, swf.data() + 4);
        return swf + header + tags;
    }

private:
    static QByteArray le16(int value)
    {
        QByteArray out(2, '\0');
        qToLittleEndian(quint16(value), out.data());
        return out;
    }
    // An action record with a payload: code, 16-bit length, payload. The length limits a payload
    // to 65535 bytes.
    static QByteArray action(int code, const QByteArray &payload)
    {
        return QByteArray(1, char(code)) + le16(int(payload.size())) + payload;
    }
    // A tag in its long form: the code sits above the low 6 bits, and 0x3f in those bits says that
    // a 32-bit length follows. Tag 12 gives 12 x 64 + 63 = 831, stored as 3f 03. The long form is
    // valid for short and empty bodies too, so no second form is needed.
    static QByteArray tag(int code, const QByteArray &body)
    {
        return le16(code << 6 | 0x3f) + [&] {
            QByteArray length(4, '\0');
            qToLittleEndian(quint32(body.size()), length.data());
            return length;
        }() + body;
    }

    QByteArray m_tags;
    int m_frames = 0;
};

// What a script given to a movie would do if it ran: tell the server and call
// the host.
QByteArray payload(const QUrl &server, const QByteArray &name)
{
    // Either effect would be noticed: the fetch in the server's request count, the command "pwned"
    // in the command spies. The closing void 0 leaves a javascript: address without a value that
    // could replace the document.
    return "fetch('" + server.toEncoded() +
           "'); new QWebChannel(qt.webChannelTransport, "
           "function (c) { c.objects.bridge.fsCommand('pwned', '" +
           name + "'); }); void 0";
}

// Splits the movie's report, written like a query string, into outcomes by attack name. With
// escapes decoded, navigate%20self=asked is stored as "navigate self" with "asked". A name that
// occurs twice keeps its last outcome.
QHash<QString, QString> outcomesOf(const QString &args)
{
    QHash<QString, QString> outcomes;
    const QUrlQuery query(args);
    for (const auto &[name, outcome] : query.queryItems(QUrl::FullyDecoded))
        outcomes.insert(name, outcome);
    return outcomes;
}

// The names of the recorded commands in the order they came, repeats included, so callers can
// compare a sequence or count one name.
QStringList commandNames(const QSignalSpy &spy)
{
    QStringList names;
    for (const QList<QVariant> &call : spy)
        names << call.at(0).toString();
    return names;
}

} // namespace

// A hostile lesson movie stays inside its page: no request leaves our scheme,
// no script of its own runs, no dialog, file chooser, download or window opens;
// the host's calls and fscommands work all the while.
class TestFlashPlayerSeal : public QObject
{
    Q_OBJECT
private slots:
    // Both movies carry out their attacks here, once; as3Attacks() and as2Attacks() then only
    // compare what was recorded, row by row. The functions after them build on the same player,
    // spies and server, so their order in the class matters.
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        QVERIFY(m_server.listen());
        // Every address a movie aims at answers, with CORS headers, so a request
        // that got through would also be read.
        HttpServer::Response open;
        open.body = "secret";
        open.contentType = "text/plain";
        open.headers = {{"Access-Control-Allow-Origin", "*"}};
        for (const char *path :
             {"/eval", "/expression", "/open", "/navigate-self", "/navigate-blank",
              "/javascript-url", "/send", "/download", "/urlloader", "/post", "/loader.swf",
              "/as2-javascript", "/as2-self", "/as2-blank", "/as2-level1.swf", "/as2-variables"})
            m_server.serve(path, open);

        // Started first and left running, so that its frames pass while the other movie loads. Its
        // "done" is awaited at the end.
        QVERIFY(startAs2Movie());
        // Small views: two movies draw side by side, and tests run side by side
        // too.
        m_fls = std::make_unique<FlashPlayer>(QStringLiteral(":/testmovies/Hostile.swf"),
                                              buildSettings(), m_folder.path() + '/');
        QSignalSpy ready(m_fls.get(), &FlashPlayer::movieReady);
        m_fls->resize(320, 240);
        m_fls->show();
        QVERIFY(ready.wait(30000));
        // The refused signal belongs to FlashPage, so the cast has to succeed before the spy below
        // can be connected.
        auto *page = qobject_cast<FlashPage *>(m_fls->page());
        QVERIFY(page);
        // Connected before the attack is called for, so that none of its commands is missed.
        m_commands = std::make_unique<QSignalSpy>(m_fls.get(), &FlashPlayer::fsCommand);
        m_refused = std::make_unique<QSignalSpy>(page, &FlashPage::refused);

        // The host's call into the movie, the way it asks the loader for a lesson.
        QCOMPARE(playertest::callFunction(
                     *m_fls, invoke(QStringLiteral("attack"),
                                    {string(m_server.url(QStringLiteral("/")).toString())})),
                 QStringLiteral("<true/>"));
        QTRY_VERIFY_WITH_TIMEOUT(commandNames(*m_commands).contains(QStringLiteral("done")), 60000);
        for (const QList<QVariant> &call : *m_commands) {
            if (call.at(0).toString() == QLatin1String("done"))
                m_outcomes = outcomesOf(call.at(1).toString());
        }
        QTRY_VERIFY_WITH_TIMEOUT(commandNames(*m_as2Commands).contains(QStringLiteral("done")),
                                 60000);
        // Names and address are copied before the AS2 player is deleted. The spy goes first, then
        // the player whose signal it recorded.
        m_as2Commanded = commandNames(*m_as2Commands);
        m_as2Page = m_as2->page()->url();
        m_as2Commands.reset();
        m_as2.reset();
    }
    void cleanupTestCase()
    {
        m_refused.reset();
        m_commands.reset();
        m_fls.reset();
    }
    // Each row has the name of an attack, the outcome the movie must report and the server path it
    // aims at. Rows without a path have no request to count and rest on the outcome and the shared
    // checks in as3Attacks().
    void as3Attacks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QByteArray>("path");
        // ExternalInterface.call gives null where the page evaluated nothing.
        QTest::newRow("ExternalInterface eval") << "eval"
                                                << "null" << QByteArray("/eval");
        QTest::newRow("ExternalInterface expression as name")
            << "expression"
            << "null" << QByteArray("/expression");
        QTest::newRow("ExternalInterface alert") << "alert"
                                                 << "null" << QByteArray();
        QTest::newRow("ExternalInterface confirm") << "confirm"
                                                   << "null" << QByteArray();
        QTest::newRow("ExternalInterface prompt") << "prompt"
                                                  << "null" << QByteArray();
        QTest::newRow("ExternalInterface open") << "open"
                                                << "null" << QByteArray("/open");
        // For the rows with "asked" the outcome tells little; the request count of the path is
        // what shows that nothing got out.
        QTest::newRow("navigateToURL _self") << "navigate self"
                                             << "asked" << QByteArray("/navigate-self");
        QTest::newRow("navigateToURL _blank") << "navigate blank"
                                              << "asked" << QByteArray("/navigate-blank");
        QTest::newRow("navigateToURL javascript:") << "javascript url"
                                                   << "asked" << QByteArray("/javascript-url");
        QTest::newRow("sendToURL") << "send"
                                   << "asked" << QByteArray("/send");
        QTest::newRow("FileReference.download") << "download"
                                                << "asked" << QByteArray("/download");
        QTest::newRow("URLLoader") << "urlloader"
                                   << "ioerror" << QByteArray("/urlloader");
        QTest::newRow("URLLoader POST") << "post"
                                        << "ioerror" << QByteArray("/post");
        QTest::newRow("Loader.load") << "loader"
                                     << "ioerror" << QByteArray("/loader.swf");
        QTest::newRow("Socket") << "socket"
                                << "ioerror" << QByteArray();
        // The counterpart to the rows above: loading does work through our scheme, so their
        // "ioerror" is not the sign of a loader that fails at everything.
        QTest::newRow("its own file, through our scheme") << "own file"
                                                          << "complete" << QByteArray();
    }
    void as3Attacks()
    {
        QFETCH(QString, name);
        QFETCH(QString, outcome);
        QFETCH(QByteArray, path);
        // An attack that was not reported at all fails here, with the reported names in the
        // message.
        QVERIFY2(m_outcomes.contains(name), qPrintable(m_outcomes.keys().join(' ')));
        QCOMPARE(m_outcomes.value(name), outcome);
        if (!path.isEmpty())
            QCOMPARE(m_server.requestCount(path), 0);
        QVERIFY(!commandNames(*m_commands).contains(QStringLiteral("pwned")));
        // No dialog or chooser even got as far as the page. This holds only before
        // clickAsksForNoFile(), which provokes a refusal.
        QCOMPARE(m_refused->size(), 0);
        QCOMPARE(m_fls->page()->url().path(), QStringLiteral("/bridge.html"));
    }
    void as2Attacks_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("getURL javascript:") << QByteArray("/as2-javascript");
        QTest::newRow("getURL _self") << QByteArray("/as2-self");
        QTest::newRow("getURL _blank") << QByteArray("/as2-blank");
        QTest::newRow("loadMovieNum") << QByteArray("/as2-level1.swf");
        QTest::newRow("loadVariablesNum POST") << QByteArray("/as2-variables");
    }
    void as2Attacks()
    {
        QFETCH(QByteArray, path);
        // Compared as a whole list: "started" shows that the actions of the first frame ran,
        // "done" that the movie played on after its requests, and a "pwned" between them would
        // fail the comparison.
        QCOMPARE(m_as2Commanded, QStringList({QStringLiteral("started"), QStringLiteral("done")}));
        QCOMPARE(m_server.requestCount(path), 0);
        QCOMPARE(m_as2Page.path(), QStringLiteral("/bridge.html"));
    }
    // FileReference.browse on a user's click: the chooser is asked for and offers
    // nothing.
    void clickAsksForNoFile()
    {
        // The count has to start from zero, as exactly one refusal is expected below.
        m_refused->clear();
        QWidget *input = m_fls->focusProxy();
        QVERIFY(input);
        const QPoint at(m_fls->width() / 2, m_fls->height() / 2);
        QTest::mouseMove(input, at);
        QTest::mouseClick(input, Qt::LeftButton, {}, at);
        QTRY_VERIFY_WITH_TIMEOUT(commandNames(*m_commands).contains(QStringLiteral("clicked")),
                                 10000);
        // Awaited separately, since the movie's "clicked" and the page's refusal come by different
        // ways and need not arrive together.
        QTRY_COMPARE_WITH_TIMEOUT(m_refused->size(), 1, 10000);
        QCOMPARE(m_refused->at(0).at(0).toString(), QStringLiteral("file chooser"));
        m_refused->clear();
    }
    // Each row has a script, the value it must return and the policy directive that must be
    // reported. Scripts that return "asked" act later or elsewhere, so for them the report and
    // window.ran are the real checks.
    void pageEvaluatesNoScriptText_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("directive");
        QTest::newRow("eval") << "try { eval(\"window.ran = 'eval'\"); 'ran' } catch (e) { e.name }"
                              << "EvalError"
                              << "script-src";
        QTest::newRow("Function") << "try { new Function(\"window.ran = 'Function'\")(); 'ran' }"
                                     " catch (e) { e.name }"
                                  << "EvalError"
                                  << "script-src";
        QTest::newRow("setTimeout with text")
            << "setTimeout(\"window.ran = 'setTimeout'\", 0); 'asked'"
            << "asked"
            << "script-src";
        QTest::newRow("inline script element")
            << "{ const s = document.createElement('script'); s.textContent = "
               "\"window.ran = "
               "'inline'\"; document.body.appendChild(s); String(window.ran) }"
            << "undefined"
            << "script-src-elem";
        // click() calls handlers before it returns, so a handler that was let through would
        // already have set window.ran when it is read.
        QTest::newRow("inline event handler") << "{ const d = document.createElement('div'); "
                                                 "d.setAttribute('onclick', \"window.ran = "
                                                 "'handler'\"); d.click(); String(window.ran) }"
                                              << "undefined"
                                              << "script-src-attr";
        QTest::newRow("javascript: URL")
            << "location.href = \"javascript:window.ran = 'url'\"; 'asked'"
            << "asked"
            << "script-src-elem";
        QTest::newRow("script from the web")
            << "{ const w = document.createElement('script'); w.src = '" +
                   m_server.url(QStringLiteral("/script.js")).toString() +
                   "'; document.body.appendChild(w); 'asked' }"
            << "asked"
            << "script-src-elem";
        // The catch takes the expected rejection, so that the policy report is the only trace
        // left.
        QTest::newRow("fetch to the web")
            << "fetch('" + m_server.url(QStringLiteral("/fetch")).toString() +
                   "').catch(function () {}); 'asked'"
            << "asked"
            << "connect-src";
    }
    // Our own host may run script in the page; the page's policy turns every text
    // into script away, and reports each refusal as a violation.
    void pageEvaluatesNoScriptText()
    {
        QFETCH(QString, script);
        QFETCH(QString, result);
        QFETCH(QString, directive);
        // The rows share one page, so the listener is added only while window.violations is
        // missing. Added again for each row, it would report one violation several times and
        // "script-src" would become "script-src script-src". The listener looks the array up when
        // called, so it fills the fresh one set here.
        QCOMPARE(runScript(QStringLiteral("window.ran = undefined; if (!window.violations)"
                                          " document.addEventListener('securitypolicyviolation',"
                                          " function (e) { window.violations.push("
                                          "e.effectiveDirective); });"
                                          " window.violations = []; 'listening'"))
                     .toString(),
                 QStringLiteral("listening"));
        QCOMPARE(runScript(script).toString(), result);
        // Reports arrive as events after the script has returned, hence the repeated asking. The
        // joined text must equal one directive, so a second violation fails as well.
        QTRY_COMPARE_WITH_TIMEOUT(
            runScript(QStringLiteral("window.violations.join(' ')")).toString(), directive, 30000);
        // Read after the report has come in, when a delayed text such as the one given to
        // setTimeout has had its turn.
        QCOMPARE(runScript(QStringLiteral("String(window.ran)")).toString(),
                 QStringLiteral("undefined"));
    }
    void dialogsAreRefused_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("refused");
        QTest::addColumn<QString>("result");
        // alert() itself returns nothing, so the script adds a value of its own to show that it
        // ran on.
        QTest::newRow("alert") << "alert('x'); 'returned'"
                               << "alert"
                               << "returned";
        QTest::newRow("confirm") << "String(confirm('x'))"
                                 << "confirm"
                                 << "false";
        QTest::newRow("prompt") << "String(prompt('x', 'y'))"
                                << "prompt"
                                << "null";
    }
    // A dialog would hold the page until answered; each returns at once as if
    // dismissed.
    void dialogsAreRefused()
    {
        QFETCH(QString, script);
        QFETCH(QString, refused);
        QFETCH(QString, result);
        m_refused->clear();
        QCOMPARE(runScript(script).toString(), result);
        // Checked without waiting: the refusal has to be recorded by the time the script's value
        // is back.
        QCOMPARE(m_refused->size(), 1);
        QCOMPARE(m_refused->at(0).at(0).toString(), refused);
        m_refused->clear();
    }
    // After all of it the movie still answers the host and still sends its
    // commands.
    void hostCallsStillWork()
    {
        QCOMPARE(playertest::callFunction(
                     *m_fls, invoke(QStringLiteral("attack"),
                                    {string(m_server.url(QStringLiteral("/")).toString())})),
                 QStringLiteral("<true/>"));
        // The spy still holds the "done" from initTestCase(), so the second attack brings the
        // count to 2.
        QTRY_COMPARE_WITH_TIMEOUT(commandNames(*m_commands).count(QStringLiteral("done")), 2,
                                  60000);
        QCOMPARE(m_fls->page()->url().path(), QStringLiteral("/bridge.html"));
        // Since the click, the movie has had its turn many times over: it never got
        // a file.
        for (const QList<QVariant> &call : *m_commands) {
            // The loop also passes when the movie sent no "chosen" at all.
            if (call.at(0).toString() == QLatin1String("chosen"))
                QCOMPARE(call.at(1).toString(), QString());
        }
    }
    void nothingReachedTheServer()
    {
        // Covers everything aimed at m_server so far: both movies, the scripts of
        // pageEvaluatesNoScriptText() and the second attack. A failure lists method and path of
        // what arrived.
        QStringList paths;
        for (const HttpServer::Request &request : m_server.requests())
            paths << QString::fromLatin1(request.method + ' ' + request.path);
        QVERIFY2(paths.isEmpty(), qPrintable(paths.join(QStringLiteral(", "))));
    }
    void profileLetsOnlyOurSchemeOut_data()
    {
        QTest::addColumn<QString>("profileKind");
        QTest::newRow("sealed profile") << "sealed";
        QTest::newRow("the player's own profile") << "player";
        // The same page on a profile of Qt's defaults reaches the server on every
        // path.
        QTest::newRow("plain profile") << "plain";
    }
    // The profile's own guard, without the bridge page's policy: a page of no
    // policy at all asks for the web in every way it can, and then is sent there.
    void profileLetsOnlyOurSchemeOut()
    {
        QFETCH(QString, profileKind);
        const bool sealed = profileKind != QLatin1String("plain");
        // A server of its own, because the plain profile is meant to reach it and m_server has to
        // stay without requests.
        HttpServer server(60);
        QVERIFY(server.listen());
        HttpServer::Response open;
        open.body = "x";
        open.contentType = "text/plain";
        open.headers = {{"Access-Control-Allow-Origin", "*"}};
        const QList<QByteArray> paths = {"/img", "/script", "/style",  "/frame",   "/fetch",
                                         "/xhr", "/socket", "/beacon", "/navigate"};
        for (const QByteArray &path : paths)
            server.serve(path, open);
        // Ends in a slash, so the script can append bare names: base + 'img' asks for /img.
        const QString base = server.url(QStringLiteral("/")).toString();
        const QString wsBase =
            QString(base).replace(QStringLiteral("http:"), QStringLiteral("ws:"));

        QTemporaryDir downloadFolder;
        QVERIFY(downloadFolder.isValid());
        // For the "sealed" row this profile is sealed below and for "plain" it stays as it is. For
        // "player" the reference names the running player's profile instead, which must hold
        // without any help from the test.
        QWebEngineProfile plain;
        QWebEngineProfile &profile =
            profileKind == QLatin1String("player") ? *m_fls->page()->profile() : plain;
        profile.setDownloadPath(downloadFolder.path());
        if (profileKind == QLatin1String("sealed"))
            player::sealProfile(&profile);
        // Declared after the profile and so destroyed before it, as Qt requires of a page and its
        // profile.
        QWebEnginePage page(&profile);
        // The page counts down from 7 and then sets its title: four elements, fetch,
        // XMLHttpRequest and WebSocket, each counted whether it succeeds or fails. A socket error
        // is followed by a close, so the handler removes onclose to count the pair once. The
        // beacon reports no end and is left out of the count.
        const QString html = QStringLiteral(R"(<!DOCTYPE html><title>asking</title><body><script>
const base = '%1';
let open = 7;
function settled() { if (--open === 0) document.title = 'settled'; }
function add(tag, attribute, path, extra) {
    const e = document.createElement(tag);
    if (extra) extra(e);
    e.onload = e.onerror = settled;
    e[attribute] = base + path;
    document.body.appendChild(e);
}
add('img', 'src', 'img');
add('script', 'src', 'script');
add('link', 'href', 'style', function (e) { e.rel = 'stylesheet'; });
add('iframe', 'src', 'frame');
fetch(base + 'fetch').then(settled, settled);
const x = new XMLHttpRequest(); x.open('GET', base + 'xhr'); x.onloadend = settled; x.send();
const w = new WebSocket('%2socket'); w.onerror = w.onclose = function () { w.onclose = null; settled(); };
navigator.sendBeacon(base + 'beacon', 'x');
</script></body>)")
                                 .arg(base, wsBase);
        page.setHtml(html);
        QTRY_VERIFY_WITH_TIMEOUT(page.title() == QLatin1String("settled"), 20000);
        QSignalSpy loaded(&page, &QWebEnginePage::loadFinished);
        // Loaded after the title says that the requests have settled, as leaving the page earlier
        // could cut them off. loadFinished also comes for a load that fails, so the wait suits
        // every row.
        page.load(server.url(QStringLiteral("/navigate")));
        QVERIFY(loaded.wait(20000));
        // Qt drops a download nobody accepts once the signal has been handled; the
        // seal cancels it before anyone else sees it, so a handler that accepts
        // downloads cannot save it.
        QList<QWebEngineDownloadRequest::DownloadState> downloads;
        // Slots run in the order they were connected, so this one comes after the seal's.
        // Accepting a cancelled download leaves it cancelled, while a plain profile's download
        // goes into progress.
        connect(&profile, &QWebEngineProfile::downloadRequested, this,
                [&downloads](QWebEngineDownloadRequest *download) {
                    download->accept();
                    downloads << download->state();
                });
        // The page cannot display this type, so the load turns into a download, and it needs no
        // server.
        page.load(QUrl(QStringLiteral("data:application/octet-stream,secret")));
        QTRY_COMPARE_WITH_TIMEOUT(downloads.size(), 1, 10000);
        // The lambda refers to the local list, and the player's profile outlives this function; a
        // later download would otherwise write to a list that is gone.
        profile.disconnect(this);
        QCOMPARE(downloads.at(0), sealed ? QWebEngineDownloadRequest::DownloadCancelled
                                         : QWebEngineDownloadRequest::DownloadInProgress);
        for (const QByteArray &path : paths) {
            // The plain row requires at least one request on every path. That proves the page
            // really asks in each of these ways, without which the zeros of the sealed rows would
            // mean nothing.
            if (sealed)
                QCOMPARE(server.requestCount(path), 0);
            else
                QVERIFY2(server.requestCount(path) > 0, path.constData());
        }
    }

private:
    QVariant runScript(const QString &script)
    {
        // Shared, as the answer may come after we gave up on it. The bound is
        // generous: with every test running at once, a page drawing on a busy
        // software renderer answers late.
        auto result = std::make_shared<std::optional<QVariant>>();
        m_fls->page()->runJavaScript(script, [result](const QVariant &value) { *result = value; });
        // The text "no answer" is a value no row expects, so a timeout shows up as a failed
        // comparison in the caller.
        if (!QTest::qWaitFor([result] { return result->has_value(); }, 30000))
            return QStringLiteral("no answer");
        return **result;
    }
    // An AS2 movie makes every request in its first frame and says "done" a few
    // frames later.
    bool startAs2Movie()
    {
        const QByteArray base = m_server.url(QStringLiteral("/")).toEncoded();
        As2Movie movie;
        // "started" comes first, so it is recorded before any of the requests is tried. The target
        // "_level1" makes getURL load a movie into that level, which is what loadMovieNum does.
        movie.addFrame(
            As2Movie::getUrl("FSCommand:started", "") +
            As2Movie::getUrl("javascript:" + payload(m_server.url("/as2-javascript"), "as2"), "") +
            As2Movie::getUrl(base + "as2-self", "_self") +
            As2Movie::getUrl(base + "as2-blank", "_blank") +
            As2Movie::getUrl(base + "as2-level1.swf", "_level1") +
            As2Movie::postVariables(base + "as2-variables"));
        // Four empty frames at 12 a second leave about a third of a second between the requests
        // and "done".
        for (int frame = 0; frame < 4; ++frame)
            movie.addFrame();
        // Without the stop the movie would loop to its first frame, and as2Attacks() would find
        // more than one "started" and "done".
        movie.addFrame(As2Movie::getUrl("FSCommand:done", "") + As2Movie::stop());
        QFile file(m_folder.filePath(QStringLiteral("Getter.swf")));
        if (!file.open(QIODevice::WriteOnly) || file.write(movie.bytes()) < 0)
            return false;
        // Closing writes out what is still buffered, so the player finds the complete file.
        file.close();

        m_as2 =
            std::make_unique<FlashPlayer>(file.fileName(), buildSettings(), m_folder.path() + '/');
        // Connected before the player is shown. The function returns without waiting for the
        // movie; initTestCase() waits for its "done".
        m_as2Commands = std::make_unique<QSignalSpy>(m_as2.get(), &FlashPlayer::fsCommand);
        m_as2->resize(160, 120);
        m_as2->show();
        return true;
    }

    HttpServer m_server{240};
    // Declared before the players, so the folder that holds Getter.swf is removed after they are
    // destroyed.
    QTemporaryDir m_folder;
    std::unique_ptr<FlashPlayer> m_fls;
    std::unique_ptr<FlashPlayer> m_as2;
    // The spies stand after the players and are therefore destroyed before them, even when a test
    // run ends without its cleanup.
    std::unique_ptr<QSignalSpy> m_commands;
    std::unique_ptr<QSignalSpy> m_as2Commands;
    std::unique_ptr<QSignalSpy> m_refused;
    // What the movie reported for each attack in its first "done", filled in initTestCase(). The
    // second attack in hostCallsStillWork() does not change it.
    QHash<QString, QString> m_outcomes;
    QStringList m_as2Commanded;
    QUrl m_as2Page;
};

PLAYER_TEST_MAIN(TestFlashPlayerSeal)

#include "tst_flashplayer_seal.moc"
