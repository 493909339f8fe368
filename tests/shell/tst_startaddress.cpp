// SPDX-License-Identifier: Apache-2.0
#include "shell/StartAddress.h"

#include <QTest>

// Checks how a host and a port from the settings become the shell's start address. The table
// covers both outcomes: a usable pair gives an http address ending in /VX590/, and any other
// listed pair gives a URL under the scheme kUnbuildableScheme, which carries the rejected text.
// build() compares the encoded form of either.
class TestStartAddress : public QObject
{
    Q_OBJECT

private slots:
    void build_data()
    {
        QTest::addColumn<QString>("insuranceIP");
        QTest::addColumn<QString>("comID");
        QTest::addColumn<QString>("address");

        const QString unbuildable = QString::fromLatin1(shell::kUnbuildableScheme) + ':';
        QTest::newRow("defaults") << "127.0.0.1"
                                  << "8099"
                                  << "http://127.0.0.1:8099/VX590/";
        // Port 80 stays in the address although it is the default for http.
        QTest::newRow("host name") << "claims.school.lan"
                                   << "80"
                                   << "http://claims.school.lan:80/VX590/";
        // Host names do not depend on case, and the URL holds them in lower case.
        QTest::newRow("upper-case host") << "CLAIMS"
                                         << "8080"
                                         << "http://claims:8080/VX590/";
        // An IPv6 address needs brackets, or its colons would run into the one before the port.
        QTest::newRow("IPv6") << "::1"
                              << "8099"
                              << "http://[::1]:8099/VX590/";
        QTest::newRow("highest port") << "10.1.2.3"
                                      << "65535"
                                      << "http://10.1.2.3:65535/VX590/";
        // Only a host and a port: nothing in the settings reaches the path or another server.
        QTest::newRow("path in host") << "evil.example/x?"
                                      << "80" << unbuildable + "http://evil.example/x%3F:80/VX590/";
        // In a URL the text before @ is a user name, so this entry is more than a host.
        QTest::newRow("user in host") << "user@evil.example"
                                      << "80" << unbuildable + "http://user@evil.example:80/VX590/";
        QTest::newRow("port with path")
            << "127.0.0.1"
            << "8099/admin" << unbuildable + "http://127.0.0.1:8099/admin/VX590/";
        // The blank is not trimmed away; it shows up as %20 in the rejected address.
        QTest::newRow("port blank") << "127.0.0.1"
                                    << " 8099" << unbuildable + "http://127.0.0.1:%208099/VX590/";
        QTest::newRow("port signed") << "127.0.0.1"
                                     << "+80" << unbuildable + "http://127.0.0.1:+80/VX590/";
        // One above 65535, which the row for the highest port still accepts.
        QTest::newRow("port too large") << "127.0.0.1"
                                        << "65536" << unbuildable + "http://127.0.0.1:65536/VX590/";
        QTest::newRow("port empty") << "127.0.0.1"
                                    << "" << unbuildable + "http://127.0.0.1:/VX590/";
        QTest::newRow("host empty") << ""
                                    << "8099" << unbuildable + "http://:8099/VX590/";
    }
    void build()
    {
        QFETCH(QString, insuranceIP);
        QFETCH(QString, comID);
        QFETCH(QString, address);

        const QUrl url = shell::startAddress(insuranceIP, comID);
        // Holds for the rejected rows too: they give a valid URL of another scheme, not an empty
        // one.
        QVERIFY(url.isValid());
        // The fully encoded form keeps %3F and %20 visible, so the comparison is exact.
        QCOMPARE(url.toString(QUrl::FullyEncoded), address);
    }
};

// Only URLs are handled, so the test runs without a display.
QTEST_GUILESS_MAIN(TestStartAddress)
#include "tst_startaddress.moc"
