// SPDX-License-Identifier: Apache-2.0
#include "FlashPlayerSupport.h"

#include <QDir>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

#include <optional>

using player::FlashPlayer;
using namespace playertest;

namespace {

// Before the page's own scripts: whatever is connected to an audio context's output is also
// connected to an analyser, read every 10 ms. `first` and `last` are when it was last heard
// loud (performance.now(), ms; -1 before), `changed` when the context's state last changed;
// `asked` is set by the test.
const char tapScript[] = R"(
(function () {
    const connect = AudioNode.prototype.connect;
    const tap = { context: null, analyser: null, asked: -1, first: -1, last: -1, changed: -1 };
    AudioNode.prototype.connect = function (target, ...rest) {
        const result = connect.call(this, target, ...rest);
        if (target instanceof AudioDestinationNode) {
            if (tap.context !== this.context) {
                tap.context = this.context;
                tap.analyser = this.context.createAnalyser();
                this.context.addEventListener("statechange", function () {
                    tap.changed = performance.now();
                });
            }
            connect.call(this, tap.analyser);
        }
        return result;
    };
    const samples = new Float32Array(2048);
    setInterval(function () {
        if (!tap.analyser)
            return;
        tap.analyser.getFloatTimeDomainData(samples);
        if (samples.some(s => Math.abs(s) > 0.05)) {
            const now = performance.now();
            if (tap.first < 0)
                tap.first = now;
            tap.last = now;
        }
    }, 10);
    window.veradaneTap = tap;
})();
)";

} // namespace

// The movie's sounds come out of the page as they would: at once and whole, however long the
// movie was silent before and after the player was suspended; and its audio context sleeps
// while it is silent.
class TestFlashPlayerSound : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        m_fls = std::make_unique<FlashPlayer>(QStringLiteral(":/testmovies/Sounder.swf"),
                                              buildSettings(), QDir::tempPath() + '/');
        QWebEngineScript tap;
        tap.setName(QStringLiteral("tap"));
        tap.setInjectionPoint(QWebEngineScript::DocumentCreation);
        tap.setWorldId(QWebEngineScript::MainWorld);
        tap.setSourceCode(QString::fromUtf8(tapScript));
        m_fls->page()->scripts().insert(tap);
        QSignalSpy ready(m_fls.get(), &FlashPlayer::movieReady);
        m_fls->resize(1024, 768);
        m_fls->show();
        QVERIFY(m_fls->isMovieReady() || ready.wait(30000));
    }
    void cleanupTestCase() { m_fls.reset(); }
    // A second of silence and the context sleeps; the idle menu's audio costs nothing then.
    void sleepsWhileSilent()
    {
        QTRY_COMPARE_WITH_TIMEOUT(contextState(), QStringLiteral("suspended"), 10000);
        const double heard = runScript(QStringLiteral("veradaneTap.first")).toDouble();
        QCOMPARE(heard, -1.0);
    }
    void soundPlaysAtOnce_data()
    {
        QTest::addColumn<QString>("before");
        QTest::newRow("after silence") << "";
        QTest::newRow("after suspend and resume") << "suspend";
        QTest::newRow("soon after the last, awake") << "awake";
    }
    // The tone is heard within a few buffers of being asked for, about as long as it is.
    void soundPlaysAtOnce()
    {
        QFETCH(QString, before);
        // Long enough asleep that a sound put off by as long would not pass.
        QTRY_VERIFY_WITH_TIMEOUT(
            runScript(QStringLiteral("veradaneTap.context.state === 'suspended' && "
                                     "performance.now() - veradaneTap.changed > 2000"))
                .toBool(),
            15000);
        if (before == QLatin1String("suspend")) {
            m_fls->suspend();
            m_fls->resume();
        } else if (before == QLatin1String("awake")) {
            runScript(QStringLiteral("veradaneTap.first = -1"));
            QCOMPARE(playertest::callFunction(*m_fls, invoke(QStringLiteral("play"))),
                     QStringLiteral("<true/>"));
            QTRY_VERIFY_WITH_TIMEOUT(runScript(QStringLiteral("veradaneTap.first >= 0 && "
                                                              "performance.now() - "
                                                              "veradaneTap.last > 200"))
                                         .toBool(),
                                     5000);
            QCOMPARE(contextState(), QStringLiteral("running"));
        }
        runScript(QStringLiteral("veradaneTap.first = -1; veradaneTap.asked = performance.now()"));
        QCOMPARE(playertest::callFunction(*m_fls, invoke(QStringLiteral("play"))),
                 QStringLiteral("<true/>"));
        QTRY_VERIFY_WITH_TIMEOUT(runScript(QStringLiteral("veradaneTap.first >= 0")).toBool(),
                                 5000);
        // Heard until the tone's end, 0.6 s after its start.
        QTRY_VERIFY_WITH_TIMEOUT(
            runScript(QStringLiteral("performance.now() - veradaneTap.last > 300")).toBool(), 5000);
        const double latency =
            runScript(QStringLiteral("veradaneTap.first - veradaneTap.asked")).toDouble();
        const double length =
            runScript(QStringLiteral("veradaneTap.last - veradaneTap.first")).toDouble();
        // Ruffle itself plays a sound one or two buffers of 85 ms after it starts.
        QVERIFY2(latency < 500, qPrintable(QStringLiteral("heard after %1 ms").arg(latency)));
        QVERIFY2(length > 400, qPrintable(QStringLiteral("heard for %1 ms").arg(length)));
    }

private:
    QString contextState()
    {
        return runScript(QStringLiteral("veradaneTap.context ? veradaneTap.context.state : ''"))
            .toString();
    }
    QVariant runScript(const QString &script)
    {
        // Shared, as the answer may come after we gave up on it.
        auto result = std::make_shared<std::optional<QVariant>>();
        m_fls->page()->runJavaScript(script, [result](const QVariant &value) { *result = value; });
        if (!QTest::qWaitFor([result] { return result->has_value(); }, 30000))
            return QStringLiteral("no answer");
        return **result;
    }
    std::unique_ptr<FlashPlayer> m_fls;
};

PLAYER_TEST_MAIN(TestFlashPlayerSound)

#include "tst_flashplayer_sound.moc"
