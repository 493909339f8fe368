// SPDX-License-Identifier: Apache-2.0
#include "webengine/FlashStartUp.h"

#include <QTest>

// The players' Chromium flags: the user's own come first and stay, a renderer per site and no
// spare one, a bound on each page's WebAssembly memory and how V8 compiles it are added.
// Chromium keeps only the last --js-flags and --disable-features, so ours go into the user's,
// but for those the user names.
class TestChromiumFlags : public QObject
{
    Q_OBJECT
private slots:
    // Each row pairs what the user set with the whole flag string expected back. The comparison is
    // exact, so the order of the switches and the blanks between them are part of what is tested.
    void addsWhatThePlayersNeed_data()
    {
        // The bound of 12288 pages is 768 MiB, as a WebAssembly page is 64 KiB.
        QTest::addColumn<QByteArray>("user");
        QTest::addColumn<QByteArray>("flags");

        // clang-format off
        QTest::newRow("none")
            << QByteArray()
            << QByteArray("--process-per-site --site-per-process "
                          "--js-flags=--wasm-max-mem-pages=12288,--liftoff-only,--wasm-lazy-compilation,--wasm-lazy-validation "
                          "--disable-features=SpareRendererForSitePerProcess");
        // Blanks at the two ends go, but the double blank inside the user's text stays: that text
        // is kept as written, not split and joined again.
        QTest::newRow("other flags of the user")
            << QByteArray(" --disable-gpu  --lang=zh-CN ")
            << QByteArray("--disable-gpu  --lang=zh-CN --process-per-site --site-per-process "
                          "--js-flags=--wasm-max-mem-pages=12288,--liftoff-only,--wasm-lazy-compilation,--wasm-lazy-validation "
                          "--disable-features=SpareRendererForSitePerProcess");
        // Our V8 flags go into the user's switch where it stands, joined by commas, so it stays
        // ahead of the switches added after it.
        QTest::newRow("the user's V8 flag")
            << QByteArray("--js-flags=--expose-gc")
            << QByteArray("--js-flags=--expose-gc,--wasm-max-mem-pages=12288,--liftoff-only,--wasm-lazy-compilation,--wasm-lazy-validation "
                          "--process-per-site --site-per-process "
                          "--disable-features=SpareRendererForSitePerProcess");
        // Inside quotes blanks separate the V8 flags, so ours are joined by blanks and go in
        // before the closing quote. The user's --process-per-site is not added a second time.
        QTest::newRow("the user's V8 flags, quoted")
            << QByteArray("--js-flags=\"--expose-gc --no-lazy\" --process-per-site")
            << QByteArray("--js-flags=\"--expose-gc --no-lazy --wasm-max-mem-pages=12288 "
                          "--liftoff-only --wasm-lazy-compilation --wasm-lazy-validation\" --process-per-site --site-per-process "
                          "--disable-features=SpareRendererForSitePerProcess");
        // Only --b's switch gets our flags. The earlier --a switch is left as it was, though it
        // has no effect.
        QTest::newRow("the last of two, which Chromium takes")
            << QByteArray("--js-flags=--a --js-flags=--b")
            << QByteArray("--js-flags=--a --js-flags=--b,--wasm-max-mem-pages=12288,--liftoff-only,--wasm-lazy-compilation,--wasm-lazy-validation "
                          "--process-per-site --site-per-process "
                          "--disable-features=SpareRendererForSitePerProcess");
        // The bound counts as set by its name, whatever its value: 65536 stays, no 12288 follows
        // it, and the other three flags are still added.
        QTest::newRow("the user's own bound")
            << QByteArray("--js-flags=--wasm-max-mem-pages=65536")
            << QByteArray("--js-flags=--wasm-max-mem-pages=65536,--liftoff-only,"
                          "--wasm-lazy-compilation,--wasm-lazy-validation --process-per-site --site-per-process "
                          "--disable-features=SpareRendererForSitePerProcess");
        // A flag's --no- form names it too. --liftoff-only and --wasm-lazy-compilation are
        // therefore left out, as adding them would undo the user's choice, and only the bound and
        // lazy validation are added.
        QTest::newRow("the user's own compilers")
            << QByteArray("--js-flags=--no-liftoff-only,--no-wasm-lazy-compilation")
            << QByteArray("--js-flags=--no-liftoff-only,--no-wasm-lazy-compilation,"
                          "--wasm-max-mem-pages=12288,--wasm-lazy-validation --process-per-site --site-per-process "
                          "--disable-features=SpareRendererForSitePerProcess");
        // The feature joins the user's list after a comma. With --site-per-process already given,
        // only --process-per-site and a whole --js-flags switch are added at the end.
        QTest::newRow("the user's disabled features and site isolation")
            << QByteArray("--site-per-process --disable-features=Translate")
            << QByteArray("--site-per-process --disable-features=Translate,SpareRendererForSitePerProcess "
                          "--process-per-site "
                          "--js-flags=--wasm-max-mem-pages=12288,--liftoff-only,--wasm-lazy-compilation,--wasm-lazy-validation");
        // clang-format on
    }
    void addsWhatThePlayersNeed()
    {
        QFETCH(QByteArray, user);
        QFETCH(QByteArray, flags);
        QCOMPARE(webengine::playerChromiumFlags(user), flags);
    }
};

// No application object is made here, so the flags have to be worked out without one.
QTEST_APPLESS_MAIN(TestChromiumFlags)
#include "tst_chromiumflags.moc"
