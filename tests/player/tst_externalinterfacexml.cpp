// SPDX-License-Identifier: Apache-2.0
#include "player/flash/ExternalInterfaceXml.h"

#include <QJsonObject>
#include <QTest>

using player::ExternalInterfaceCall;
using player::parseExternalInterfaceCall;

namespace {

// Puts the arguments into an otherwise valid request named "f", the name parse() expects back.
// They are inserted as they are, so a caller has to escape text itself, as in "a &amp; b".
QString invoke(const QString &arguments)
{
    return QStringLiteral(
               "<invoke name=\"f\" returntype=\"xml\"><arguments>%1</arguments></invoke>")
        .arg(arguments);
}

// depth levels of <tag>, each holding the next as its one property; the innermost is empty.
QString nested(int depth, const QString &tag)
{
    // Built by repetition, not recursion, so that 100000 levels cost the test no stack. Depth 3
    // gives two opening pairs, the empty innermost element and two closing pairs; depth 1 gives
    // the innermost alone.
    const QString open = QStringLiteral("<%1><property id=\"0\">").arg(tag);
    const QString close = QStringLiteral("</property></%1>").arg(tag);
    return open.repeated(depth - 1) + QStringLiteral("<%1></%1>").arg(tag) +
           close.repeated(depth - 1);
}

// The value that nested(depth, "array") should parse to. It starts with one empty array and wraps
// it depth - 1 times, so depth 100 means 99 wraps around the first.
QJsonArray nestedArrays(int depth)
{
    QJsonArray value;
    for (int i = 1; i < depth; ++i)
        value = QJsonArray{value};
    return value;
}

} // namespace

// Checks the reader both ways: what a good request turns into, and that a bad one is refused as a
// whole.
class TestExternalInterfaceXml : public QObject
{
    Q_OBJECT

private slots:
    // For a row that should fail the "arguments" column is only a filler; parse() does not look at
    // it then.
    void parse_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QJsonArray>("arguments");

        // The entity is decoded, the blanks around the number are ignored, and undefined arrives
        // as null, since JSON has no value for it.
        QTest::newRow("every kind of value")
            << invoke(QStringLiteral("<string>a &amp; b</string><number> -1.5 </number><true/>"
                                     "<false/><null/><undefined/>"))
            << true
            << QJsonArray{QStringLiteral("a & b"), -1.5, true, false, QJsonValue(), QJsonValue()};
        QTest::newRow("array and object")
            << invoke(QStringLiteral("<array><property id=\"0\"><string>x</string></property>"
                                     "</array><object><property id=\"k\"><number>2</number>"
                                     "</property></object>"))
            << true
            << QJsonArray{QJsonArray{QStringLiteral("x")}, QJsonObject{{QStringLiteral("k"), 2}}};
        // This depth has to be accepted and the next rows' refused, so a limit on nesting may lie
        // between the two but not below 100.
        QTest::newRow("100 nested arrays") << invoke(nested(100, QStringLiteral("array"))) << true
                                           << QJsonArray{nestedArrays(100)};
        // Deep enough to overflow the stack of a reader without a limit.
        QTest::newRow("100000 nested arrays")
            << invoke(nested(100000, QStringLiteral("array"))) << false << QJsonArray();
        // Objects nest as arrays do, so the limit has to hold for them too.
        QTest::newRow("100000 nested objects")
            << invoke(nested(100000, QStringLiteral("object"))) << false << QJsonArray();
        QTest::newRow("not an invoke")
            << QStringLiteral("<call name=\"f\"><arguments/></call>") << false << QJsonArray();
        QTest::newRow("no name") << QStringLiteral("<invoke><arguments/></invoke>") << false
                                 << QJsonArray();
        // The first request is complete and valid by itself; what follows it makes the whole text
        // fail.
        QTest::newRow("text after the request")
            << invoke(QString()) + QStringLiteral("<invoke name=\"g\"/>") << false << QJsonArray();
        // The number's text has to be used up entirely: "1x" is not read as 1.
        QTest::newRow("a number that is none")
            << invoke(QStringLiteral("<number>1x</number>")) << false << QJsonArray();
    }
    void parse()
    {
        QFETCH(QString, request);
        QFETCH(bool, ok);
        QFETCH(QJsonArray, arguments);

        ExternalInterfaceCall call;
        // A marker that shows whether a refused request wrote to the caller's object. On failure
        // the name has to be the same afterwards, so the reader may hand over its result only once
        // the whole text has been accepted.
        call.name = QStringLiteral("untouched");
        QCOMPARE(parseExternalInterfaceCall(request, &call), ok);
        if (ok) {
            QCOMPARE(call.name, QStringLiteral("f"));
            QCOMPARE(call.arguments, arguments);
        } else {
            QCOMPARE(call.name, QStringLiteral("untouched"));
        }
    }
};

QTEST_GUILESS_MAIN(TestExternalInterfaceXml)
#include "tst_externalinterfacexml.moc"
