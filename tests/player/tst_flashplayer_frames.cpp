// SPDX-License-Identifier: Apache-2.0
// The player's page leaves a frame that repeats the ones before it undrawn, and draws every
// frame that changes.
#include "FlashPlayerSupport.h"

#include "player/CourseProfile.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QTemporaryDir>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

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

QVariant evaluate(FlashPlayer &fls, const QString &script)
{
    auto result = std::make_shared<std::optional<QVariant>>();
    fls.page()->runJavaScript(script, QWebEngineScript::MainWorld,
                              [result](const QVariant &value) { *result = value; });
    if (!QTest::qWaitFor([result] { return result->has_value(); }, 30000))
        return {};
    return **result;
}

int frames(FlashPlayer &fls)
{
    QJsonValue value;
    if (!fls.call(QStringLiteral("frames"), {}, &value))
        return -1;
    return value.toInt(-1);
}

// Waits for the page's animation frames to pass the count.
bool waitForTicks(FlashPlayer &fls, int ticks)
{
    return QTest::qWaitFor(
        [&] { return evaluate(fls, QStringLiteral("window.testTicks")).toInt() >= ticks; }, 30000);
}

} // namespace

class TestFlashPlayerFrames : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        const QString path = m_folder.path() + '/';
        QWebEngineScript count;
        count.setSourceCode(QString::fromLatin1(kCountDrawing));
        count.setInjectionPoint(QWebEngineScript::DocumentCreation);
        count.setWorldId(QWebEngineScript::MainWorld);
        player::CourseProfile::forFolder(path, QStringLiteral(VERADANE_RUFFLE_DIR))
            .profile()
            ->scripts()
            ->insert(count);
        m_fls = startPlayer(QStringLiteral(":/testmovies/Probe.swf"), path);
        QVERIFY(m_fls->isMovieReady());
    }
    void cleanupTestCase() { m_fls.reset(); }

    // The movie runs its frames on, and none of them reaches the canvas while its stage
    // stays as it is.
    void repeatedFramesAreNotDrawn()
    {
        const int ticks = evaluate(*m_fls, QStringLiteral("window.testTicks")).toInt();
        QVERIFY(waitForTicks(*m_fls, ticks + 30));
        const int before = frames(*m_fls);
        QVERIFY(before > 0);
        QCOMPARE(evaluate(*m_fls, QStringLiteral("window.testDrawn = 0")).toInt(), 0);
        QVERIFY(waitForTicks(*m_fls, ticks + 90));
        QCOMPARE(evaluate(*m_fls, QStringLiteral("window.testDrawn")).toInt(), 0);
        QVERIFY2(frames(*m_fls) >= before + 10, "the movie stopped running its frames");
    }

    void changesAreDrawn_data()
    {
        QTest::addColumn<int>("colour");
        QTest::newRow("red") << 0xCC3322;
        QTest::newRow("green") << 0x22AA44;
        QTest::newRow("red again") << 0xCC3322;
        QTest::newRow("back to blue") << 0x3366CC;
    }
    // Each change is drawn, however long the frames before it were left undrawn.
    void changesAreDrawn()
    {
        QFETCH(int, colour);
        const int ticks = evaluate(*m_fls, QStringLiteral("window.testTicks")).toInt();
        QVERIFY(waitForTicks(*m_fls, ticks + 30));
        QVERIFY(m_fls->call(QStringLiteral("paint"), {colour}));
        QVERIFY(QTest::qWaitFor(
            [&] {
                return evaluate(*m_fls, QStringLiteral("window.testShows(%1)").arg(colour))
                    .toBool();
            },
            10000));
    }

private:
    QTemporaryDir m_folder;
    std::unique_ptr<FlashPlayer> m_fls;
};

PLAYER_TEST_MAIN(TestFlashPlayerFrames)

#include "tst_flashplayer_frames.moc"
