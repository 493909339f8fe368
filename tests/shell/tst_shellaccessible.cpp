// SPDX-License-Identifier: Apache-2.0
#include "BrowserTestKit.h"

#include "shell/Main.h"
#include "shell/ShellProfile.h"

#include "HttpServer.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QTest>

#include <memory>

using shell::TMain_Form;
using testsupport::HttpServer;

namespace {
const QByteArray kPage = R"(<!doctype html>
<html lang="zh-CN"><head><meta charset="utf-8"><title>理赔</title></head><body>
<h1>理赔申请</h1>
<button id="send">提交申请</button>
<a href="/VX590/progress">查看进度</a>
</body></html>
)";

bool atSpiMissing = false;
} // namespace

// What a screen reader finds of the shell: the window as a frame with its caption, and the
// page's headings, buttons and links.
class TestShellAccessible : public QObject
{
    Q_OBJECT

private slots:
    void pageReadsThroughAtSpi()
    {
        HttpServer server;
        server.serve("/VX590/", kPage);
        std::unique_ptr<TMain_Form> form = browsertest::openShell(server);
        QVERIFY(form);
        const QStringList wanted{
            QStringLiteral("frame\tVeradane"), QStringLiteral("document web\t理赔"),
            QStringLiteral("heading\t理赔申请"), QStringLiteral("push button\t提交申请"),
            QStringLiteral("link\t查看进度")};
        // Chromium builds the page's tree once a reader asks: read until it is there.
        QStringList lines;
        const QDeadlineTimer deadline(60000);
        bool complete = false;
        while (!complete && !deadline.hasExpired()) {
            QProcess reader;
            reader.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            reader.start(QStringLiteral(VERADANE_PYTHON),
                         {QStringLiteral(VERADANE_ACCESSIBLE_TREE), form->windowTitle()});
            QVERIFY(reader.waitForStarted());
            // The shell answers the reader from this event loop.
            QVERIFY(QTest::qWaitFor([&] { return reader.state() == QProcess::NotRunning; }, 30000));
            if (reader.exitCode() == 77) {
                atSpiMissing = true;
                QSKIP("at-spi cannot be reached");
            }
            lines = QString::fromUtf8(reader.readAllStandardOutput())
                        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            complete = std::all_of(wanted.begin(), wanted.end(),
                                   [&](const QString &line) { return lines.contains(line); });
        }
        QVERIFY2(complete, qPrintable(lines.join(QLatin1String(" | "))));
    }
};

int main(int argc, char *argv[])
{
    // As the shell's main() does: the page opens to screen readers through this.
    shell::prepareChromium();
    browsertest::prepareEngine();
    webengine::chooseSceneGraphBackend();
    QApplication app(argc, argv);
    browsertest::prepareApplication(app);
    TestShellAccessible test;
    QTEST_SET_MAIN_SOURCE_PATH
    const int status = QTest::qExec(&test, argc, argv);
    return status == 0 && atSpiMissing ? 77 : status;
}

#include "tst_shellaccessible.moc"
