// SPDX-License-Identifier: Apache-2.0
// The player's page leaves a frame that repeats the ones before it undrawn, and draws every
// frame that changes.
#include "FlashPlayerSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonValue>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

#include <memory>
#include <optional>

using player::FlashPlayer;
using namespace playertest;

namespace {

// Counts what reaches the canvas that Ruffle shows, beneath whatever the page puts between,
// and the page's animation frames.
const char kCountDrawing[] = R"(
(function () {
    window.testDrawn = 0;
    window.testTicks = 0;
    function tick() {
        ++window.testTicks;
        requestAnimationFrame(tick);
    }
    requestAnimationFrame(tick);
    const prototype = CanvasRenderingContext2D.prototype;
    for (const name of ["fill", "fillRect", "clearRect", "stroke", "fillText", "drawImage"]) {
        const real = prototype[name];
        prototype[name] = function (...args) {
            const root = this.canvas.getRootNode();
            if (root !== document && root.host && root.host.localName === "ruffle-player")
                ++window.testDrawn;
            return real.apply(this, args);
        };
    }
    // Whether some pixel of the shown canvas has the colour 0xRRGGBB.
    window.testShows = function (colour) {
        const player = document.querySelector("ruffle-player");
        const canvas = player && player.shadowRoot && player.shadowRoot.querySelector("canvas");
        if (!canvas || !canvas.width)
            return false;
        const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
        const r = (colour >> 16) & 255, g = (colour >> 8) & 255, b = colour & 255;
        for (let i = 0; i < data.length; i += 4) {
            if (data[i] === r && data[i + 1] === g && data[i + 2] === b)
                return true;
        }
        return false;
    };
})();
)";

// A canvas in an element of Ruffle's name, drawn by the scenarios below, one frame a task,
// and what reached it: the rectangles filled, and the alpha of its top left pixel.
const char kFrames[] = R"(
(function () {
    const host = document.createElement("ruffle-player");
    document.body.appendChild(host);
    const canvas = document.createElement("canvas");
    canvas.width = 32;
    canvas.height = 32;
    host.attachShadow({mode: "open"}).appendChild(canvas);
    const context = canvas.getContext("2d");
    let filled = 0;
    const realFillRect = CanvasRenderingContext2D.prototype.fillRect;
    CanvasRenderingContext2D.prototype.fillRect = function (...args) {
        if (this.canvas === canvas)
            ++filled;
        return realFillRect.apply(this, args);
    };
    function stage() {
        context.resetTransform();
        context.globalCompositeOperation = "copy";
        context.fillStyle = "#102030";
        context.fillRect(0, 0, 32, 32);
        context.globalCompositeOperation = "source-over";
        context.fillStyle = "#ffffff";
        context.fillRect(4, 4, 8, 8);
    }
    const scenarios = {
        // The same frame again and again.
        repeated: stage,
        // A frame that paints over what the one before left.
        translucent: function () {
            context.resetTransform();
            context.globalAlpha = 0.5;
            context.fillStyle = "#ffffff";
            context.fillRect(0, 0, 32, 32);
            context.globalAlpha = 1;
        },
        // The same drawing after a call the recording does not know, which may change the state.
        unrecorded: function (i) {
            context.setLineDash(i % 2 ? [2, 2] : []);
            stage();
        },
    };
    window.testFrames = function (name, frames) {
        window.testResult = null;
        for (let i = 0; i < frames; ++i)
            setTimeout(function () { scenarios[name](i); }, 10 * i);
        setTimeout(function () {
            const copy = document.createElement("canvas");
            copy.width = 32;
            copy.height = 32;
            const copied = copy.getContext("2d");
            copied.drawImage(canvas, 0, 0);
            window.testResult = [filled, copied.getImageData(0, 0, 1, 1).data[3]];
        }, 10 * frames + 50);
    };
})();
)";

QVariant evaluate(QWebEnginePage *page, const QString &script)
{
    // Shared with the callback, which may run after the wait has given up. A timeout returns an
    // invalid QVariant, which callers read as 0, false or an empty list, so a polling caller
    // simply asks again.
    auto result = std::make_shared<std::optional<QVariant>>();
    // The window.test... names are set in the page's main world; a script in an isolated world
    // would not see them.
    page->runJavaScript(script, QWebEngineScript::MainWorld,
                        [result](const QVariant &value) { *result = value; });
    if (!QTest::qWaitFor([result] { return result->has_value(); }, 30000))
        return {};
    return **result;
}

QVariant evaluate(FlashPlayer &fls, const QString &script)
{
    return evaluate(fls.page(), script);
}

// The movie's callback's answer once it is there; nothing when the call failed.
std::optional<QJsonValue> callMovie(FlashPlayer &fls, const QString &name,
                                    const QJsonArray &arguments = {})
{
    // The outer optional is empty until the call is answered, the inner one when the answer is a
    // failure. The caller gets the inner one, so a timeout and a failed call look the same to it.
    auto result = std::make_shared<std::optional<std::optional<QJsonValue>>>();
    fls.call(name, arguments, [result](bool ok, const QJsonValue &value, const QString &) {
        *result = ok ? std::optional<QJsonValue>(value) : std::nullopt;
    });
    if (!QTest::qWaitFor([result] { return result->has_value(); }, 30000))
        return std::nullopt;
    return **result;
}

// The movie's own count of the frames it has run; -1 when the call fails or the answer is no
// number, which the check for more than 0 turns down.
int frames(FlashPlayer &fls)
{
    const std::optional<QJsonValue> value = callMovie(fls, QStringLiteral("frames"));
    return value ? value->toInt(-1) : -1;
}

// Waits for the page's animation frames to pass the count.
bool waitForTicks(FlashPlayer &fls, int ticks)
{
    // The count goes up with the page's animation frames, not with time, so a slow machine waits
    // longer instead of seeing fewer frames.
    return QTest::qWaitFor(
        [&] { return evaluate(fls, QStringLiteral("window.testTicks")).toInt() >= ticks; }, 30000);
}

} // namespace

// The tests on the real movie share one player and compare counts taken before and after, while
// onlyRepeatsLeaveTheCanvas() needs no movie and builds a page of its own.
class TestFlashPlayerFrames : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        const QString path = m_folder.path() + '/';
        // In the folder before the player starts, as the tests read its counters from the page
        // that startPlayer() loads.
        addPageScript(path, kCountDrawing);
        m_fls = startPlayer(QStringLiteral(":/testmovies/Probe.swf"), path);
        QVERIFY(m_fls->isMovieReady());
    }
    void cleanupTestCase() { m_fls.reset(); }

    // The movie runs its frames on, and none of them reaches the canvas while its stage
    // stays as it is.
    void repeatedFramesAreNotDrawn()
    {
        // The first 30 ticks let the drawing of the start die down. The count is then cleared and
        // watched until tick 90, for some 60 animation frames without a change.
        const int ticks = evaluate(*m_fls, QStringLiteral("window.testTicks")).toInt();
        QVERIFY(waitForTicks(*m_fls, ticks + 30));
        const int before = frames(*m_fls);
        QVERIFY(before > 0);
        QCOMPARE(evaluate(*m_fls, QStringLiteral("window.testDrawn = 0")).toInt(), 0);
        QVERIFY(waitForTicks(*m_fls, ticks + 90));
        QCOMPARE(evaluate(*m_fls, QStringLiteral("window.testDrawn")).toInt(), 0);
        // Without this check a movie that had halted would pass as well, since it draws nothing
        // either. The bound of 10 is far below the 60 ticks, as the movie need not keep the page's
        // rate.
        QVERIFY2(frames(*m_fls) >= before + 10, "the movie stopped running its frames");
    }

    void changesAreDrawn_data()
    {
        QTest::addColumn<int>("colour");
        QTest::newRow("red") << 0xCC3322;
        QTest::newRow("green") << 0x22AA44;
        // The rows run in order on the same movie, so this one changes from green to a colour
        // shown earlier. A frame left undrawn because it equals some older one, not the latest,
        // would leave green on the canvas.
        QTest::newRow("red again") << 0xCC3322;
        QTest::newRow("back to blue") << 0x3366CC;
    }
    // Each change is drawn, however long the frames before it were left undrawn.
    void changesAreDrawn()
    {
        QFETCH(int, colour);
        const int ticks = evaluate(*m_fls, QStringLiteral("window.testTicks")).toInt();
        // By now the frames are repeats and go undrawn, so the change has to start the drawing
        // again.
        QVERIFY(waitForTicks(*m_fls, ticks + 30));
        // Checks that the call succeeded, whatever value it returned.
        QVERIFY(callMovie(*m_fls, QStringLiteral("paint"), {colour}));
        QVERIFY(QTest::qWaitFor(
            [&] {
                // The colour goes into the script as a decimal number: 0xCC3322 becomes 13382434,
                // which testShows() takes apart into 204, 51 and 34. A pixel must match all three
                // exactly.
                return evaluate(*m_fls, QStringLiteral("window.testShows(%1)").arg(colour))
                    .toBool();
            },
            10000));
    }

    void onlyRepeatsLeaveTheCanvas_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<int>("frames");
        // All rectangles that reach the canvas over the whole run, not per frame.
        QTest::addColumn<int>("filled");
        QTest::addColumn<int>("alpha");
        // Two frames drawn, then none: each draws two rectangles.
        QTest::newRow("repeated") << "repeated" << 6 << 4 << 255;
        // Each frame covers half of what was still transparent, so none repeats the last in effect
        // and all four must be drawn: the alpha goes 127.5, 191.3, 223.1, 239.1. With two frames
        // left out it would stop near 191.
        QTest::newRow("translucent") << "translucent" << 4 << 4 << 239;
        // The unknown call comes before each of the 6 frames, so none may be left out: 6 times 2
        // rectangles.
        QTest::newRow("unrecorded") << "unrecorded" << 6 << 12 << 255;
    }
    // The page's script on a canvas of its own: a frame is left undrawn only where it repeats
    // the two before it, paints the whole canvas first and nothing unknown came between.
    void onlyRepeatsLeaveTheCanvas()
    {
        QFETCH(QString, scenario);
        QFETCH(int, frames);
        QFETCH(int, filled);
        QFETCH(int, alpha);
        QFile file(QStringLiteral(":/player/repeated-frames.js"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QWebEngineView view;
        QWebEngineScript script;
        // Joined into one script to fix the order: the player's script is in place before the
        // canvas of the scenarios is made and drawn on.
        script.setSourceCode(QString::fromUtf8(file.readAll()) + QString::fromLatin1(kFrames));
        // The scenarios append their element to document.body, which does not exist yet when a
        // document is only being created.
        script.setInjectionPoint(QWebEngineScript::DocumentReady);
        script.setWorldId(QWebEngineScript::MainWorld);
        // Inserted before setHtml(), since scripts are injected as a page loads.
        view.page()->scripts().insert(script);
        QSignalSpy loaded(view.page(), &QWebEnginePage::loadFinished);
        view.setHtml(QStringLiteral("<!DOCTYPE html><html><body></body></html>"));
        view.resize(200, 200);
        // Shown because Chromium slows down the timers of hidden pages, and the scenarios draw
        // from timers.
        view.show();
        QVERIFY(loaded.wait(30000));
        QVERIFY(loaded.at(0).at(0).toBool());
        // The end of the load does not say that the injected script has run, so its function is
        // waited for.
        QVERIFY(QTest::qWaitFor(
            [&] {
                return evaluate(view.page(), QStringLiteral("typeof window.testFrames"))
                           .toString() == QLatin1String("function");
            },
            30000));
        // Returns at once, having only set timers. Six frames are drawn at 0 to 50 ms and the
        // result is stored at 110 ms, hence the polling below.
        evaluate(view.page(),
                 QStringLiteral("window.testFrames('%1', %2)").arg(scenario).arg(frames));
        QVariantList result;
        QVERIFY(QTest::qWaitFor(
            [&] {
                // testResult is null until the last timer has run, and null converts to an empty
                // list, which keeps the wait going.
                result = evaluate(view.page(), QStringLiteral("window.testResult")).toList();
                return !result.isEmpty();
            },
            30000));
        QCOMPARE(result.value(0).toInt(), filled);
        // Each translucent frame may round the stored alpha up or down, so it can end slightly off
        // the computed value; the count of rectangles above has to be exact.
        QVERIFY2(qAbs(result.value(1).toInt() - alpha) <= 2,
                 qPrintable(QStringLiteral("alpha %1").arg(result.value(1).toInt())));
    }

private:
    // Declared before the player, so it outlives it: members are destroyed in reverse order, and
    // the folder deletes its files when it goes.
    QTemporaryDir m_folder;
    std::unique_ptr<FlashPlayer> m_fls;
};

PLAYER_TEST_MAIN(TestFlashPlayerFrames)

#include "tst_flashplayer_frames.moc"
