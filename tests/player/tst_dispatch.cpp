// SPDX-License-Identifier: Apache-2.0
#include "player/Dispatcher.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QQueue>
#include <QTest>

using player::Dispatcher;
using player::LessonRequest;

namespace {

// Records what the dispatch asked for. Each lesson it "shows" ends with the next scripted
// command, parsed as a lesson window parses its movie's, from the event loop as a lesson
// window's end comes.
class FakeActions : public player::CourseActions
{
public:
    // Stands for a whole lesson: it logs the request, measures the stack, takes the next scripted
    // ending and posts it to the dispatcher. It returns before the lesson has ended, so the
    // dispatcher has to stay in its lesson state until lessonEnded comes.
    void ShowLesson(const player::ExternalInterfaceCall &request) override
    {
        // Logged as the full request text, so that a comparison with lesson() also catches a wrong
        // path or a missing trailing blank.
        log.append(QStringLiteral("lesson ") + player::externalInterfaceRequest(request));
        // The address of a local variable serves as a measure of how deep the stack is at this
        // call.
        const char here = 0;
        const auto depth = quintptr(&here);
        // Both extremes are updated on each call, so their difference at the end is the span of
        // stack addresses over all the lessons shown.
        deepest = qMin(deepest, depth);
        shallowest = qMax(shallowest, depth);
        player::CourseCall ending;
        // With nothing left in the script the lesson ends with a default CourseCall, which opens
        // no further lesson. The rows of direct() rely on this, as they script nothing.
        if (!script.isEmpty()) {
            const QPair<QString, QString> left = script.dequeue();
            ending = player::parseCourseCall(left.first, left.second);
        }
        // Queued, so lessonEnded runs only once ShowLesson has returned and the event loop turns;
        // a direct call would nest each lesson inside the one before. The ending is captured by
        // value because the local is gone by then. With the dispatcher as context, the call is
        // dropped if the dispatcher is destroyed first.
        QMetaObject::invokeMethod(
            dispatcher, [this, ending] { dispatcher->lessonEnded(ending); }, Qt::QueuedConnection);
    }
    // Counts the ends of whole chains, not of single lessons: a chain of four lessons adds one.
    void lessonsEnded() override { ++chainsEnded; }
    void gotoMenuFrame(const QString &target, int frame) override
    {
        log.append(QStringLiteral("goto %1 %2").arg(target).arg(frame));
    }
    void quitApplication() override { log.append(QStringLiteral("quit")); }
    void minimizeApplication() override { log.append(QStringLiteral("minimize")); }

    // The menu's command, and the lessons it leads to until the menu is the student's again.
    void dispatch(const QString &command, const QString &args)
    {
        // A command that opens no lesson leaves inLesson() false, so the loop below is skipped and
        // the log is complete at once. Otherwise each turn delivers queued endings until one of
        // them opens no further lesson.
        dispatcher->flsFSCommand(command, args);
        while (dispatcher->inLesson())
            QCoreApplication::processEvents();
    }

    // Not owned. Dispatch sets it, and it has to be set before dispatch() or ShowLesson runs, as
    // both use it unchecked.
    Dispatcher *dispatcher = nullptr;
    // Endings in the order the lessons are shown, command first and argument second. Fill it
    // before dispatching, since each lesson shown takes one.
    QQueue<QPair<QString, QString>> script;
    QStringList log;
    int chainsEnded = 0;
    // The stack's reach in ShowLesson: the same for the first lesson as for the last.
    quintptr deepest = ~quintptr(0);
    // The two start at the opposite ends of the range, so the first lesson sets both: any address
    // is below the one and above the other.
    quintptr shallowest = 0;
};

// A dispatcher that does what it dispatches through actions.
struct Dispatch
{
    // The two objects refer to each other: the dispatcher gets the actions, and the actions get
    // the dispatcher's address. Create the FakeActions first, as the tests do, so that it is
    // destroyed last and the dispatcher never outlives what it acts through.
    explicit Dispatch(FakeActions &actions) : dispatcher(actions)
    {
        actions.dispatcher = &dispatcher;
    }
    Dispatcher dispatcher;
};

// The log entry expected for one lesson. Blank is the usual case, a path ending in a blank; false
// is for the one request that comes without it.
QString lesson(int code, bool blank = true)
{
    return QStringLiteral("lesson ") + LessonRequest(code, blank);
}

using Pairs = QList<QPair<QString, QString>>;

} // namespace

// The alias keeps the comma of the pair type out of the macro's argument, where the preprocessor
// would take it for a separator.
Q_DECLARE_METATYPE(Pairs)

class TestDispatch : public QObject
{
    Q_OBJECT

private slots:
    // Pins the text to the letter. The four backslashes in the source are two in the request, and
    // the blank after ".bak" is there unless the second argument is false.
    void lessonRequestText()
    {
        QCOMPARE(LessonRequest(11), QStringLiteral("<invoke name=\"mySetText\" returntype=\"xml\">"
                                                   "<arguments><string>BAK\\\\11.bak "
                                                   "</string></arguments></invoke>"));
        QCOMPARE(LessonRequest(46, false),
                 QStringLiteral("<invoke name=\"mySetText\" returntype=\"xml\">"
                                "<arguments><string>BAK\\\\46.bak</string></arguments></invoke>"));
    }

    // The request text and the call the program makes are the same request.
    void lessonRequestIsTheCall_data()
    {
        // One row with the blank and one without, so that neither form can differ between the text
        // and the call.
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("blank");
        QTest::addColumn<QString>("path");

        QTest::newRow("11") << 11 << true << "BAK\\\\11.bak ";
        QTest::newRow("46 without the blank") << 46 << false << "BAK\\\\46.bak";
    }
    void lessonRequestIsTheCall()
    {
        QFETCH(int, code);
        QFETCH(bool, blank);
        QFETCH(QString, path);

        const player::ExternalInterfaceCall call = player::LessonCall(code, blank);
        QCOMPARE(call.name, QStringLiteral("mySetText"));
        QCOMPARE(call.arguments, QJsonArray{path});
        player::ExternalInterfaceCall parsed;
        // Parsing the text back and comparing it with LessonCall ties the two forms together: a
        // change to one of them alone fails here.
        QVERIFY(player::parseExternalInterfaceCall(LessonRequest(code, blank), &parsed));
        QCOMPARE(parsed.name, call.name);
        QCOMPARE(parsed.arguments, call.arguments);
    }

    // Commands from the menu with nothing scripted, so a lesson that opens ends without a further
    // command and the log holds one entry at most.
    void direct_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("args");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("Group1") << "Group"
                                << "Group1" << QStringList{lesson(11)};
        QTest::newRow("Group2") << "Group"
                                << "Group2" << QStringList{lesson(21)};
        QTest::newRow("Group3") << "Group"
                                << "Group3" << QStringList{lesson(31)};
        QTest::newRow("Group4") << "Group"
                                << "Group4" << QStringList{lesson(41)};
        QTest::newRow("Class1_1") << "Class"
                                  << "Class1_1" << QStringList{lesson(11)};
        QTest::newRow("Class2_4") << "Class"
                                  << "Class2_4" << QStringList{lesson(24)};
        QTest::newRow("Class3_3") << "Class"
                                  << "Class3_3" << QStringList{lesson(33)};
        QTest::newRow("Class4_6") << "Class"
                                  << "Class4_6" << QStringList{lesson(46)};
        QTest::newRow("Return") << "Return"
                                << "" << QStringList{"goto _root 0"};
        QTest::newRow("Return with an argument") << "Return"
                                                 << "x" << QStringList{"goto _root 0"};
        QTest::newRow("Quit") << "Quit"
                              << "" << QStringList{"quit"};
        QTest::newRow("MINI") << "MINI"
                              << "anything" << QStringList{"minimize"};

        // From here nothing may happen at all: an empty list expects no action and also no end of
        // a chain, since no lesson was opened.
        QTest::newRow("Group beyond Group4") << "Group"
                                             << "Group5" << QStringList();
        QTest::newRow("Group0") << "Group"
                                << "Group0" << QStringList();
        QTest::newRow("Group with a class argument") << "Group"
                                                     << "Class1_1" << QStringList();
        QTest::newRow("Class with a group argument") << "Class"
                                                     << "Group1" << QStringList();
        QTest::newRow("Class outside the table") << "Class"
                                                 << "Class3_4" << QStringList();
        QTest::newRow("Class1_5") << "Class"
                                  << "Class1_5" << QStringList();
        QTest::newRow("argument in another case") << "Group"
                                                  << "group1" << QStringList();
        QTest::newRow("argument with a blank") << "Class"
                                               << "Class1_2 " << QStringList();
        QTest::newRow("command in another case") << "group"
                                                 << "Group1" << QStringList();
        QTest::newRow("QUIT") << "QUIT"
                              << "" << QStringList();
        QTest::newRow("Mini") << "Mini"
                              << "" << QStringList();
        QTest::newRow("return") << "return"
                                << "" << QStringList();
        QTest::newRow("command with a blank") << "Quit "
                                              << "" << QStringList();
        QTest::newRow("empty command") << ""
                                       << "" << QStringList();
        QTest::newRow("empty command with an argument") << ""
                                                        << "Group1" << QStringList();
        QTest::newRow("unknown command") << "Play"
                                         << "Class1_1" << QStringList();
    }
    void direct()
    {
        QFETCH(QString, command);
        QFETCH(QString, args);
        QFETCH(QStringList, expected);

        FakeActions actions;
        Dispatch dispatch(actions);
        actions.dispatch(command, args);
        QCOMPARE(actions.log, expected);
        // Only a chain of lessons ends in the menu's coming back.
        QCOMPARE(actions.chainsEnded,
                 expected.value(0).startsWith(QLatin1String("lesson")) ? 1 : 0);
    }

    // The commands that end the lessons, one pair per lesson shown.
    void pending_data()
    {
        // The first two columns are the menu's command, "left" holds what each lesson ends with,
        // and "expected" is the log of the whole chain. A pair of empty strings is a lesson that
        // ends without a command.
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("args");
        QTest::addColumn<Pairs>("left");
        QTest::addColumn<QStringList>("expected");

        // Group1 shows 11, whose ending Class1_2 shows 12, whose ending Return sends the menu to
        // frame 0: two endings, three log entries.
        QTest::newRow("11, 12, then back to the menu")
            << "Group"
            << "Group1" << Pairs{{"Class", "Class1_2"}, {"Return", ""}}
            << QStringList{lesson(11), lesson(12), "goto _root 0"};
        QTest::newRow("a lesson's Group3 opens 31")
            << "Group"
            << "Group1" << Pairs{{"Group", "Group3"}, {"", ""}}
            << QStringList{lesson(11), lesson(31)};
        // Lesson 22 ends with Group1, which asks for 11 without the blank; 11 ends with Group2,
        // which asks for 21 with it. From the menu the same Group1 does have the blank, as the
        // first row shows.
        QTest::newRow("deferred Group1 has no trailing blank")
            << "Class"
            << "Class2_2" << Pairs{{"Group", "Group1"}, {"Group", "Group2"}, {"", ""}}
            << QStringList{lesson(22), lesson(11, false), lesson(21)};
        QTest::newRow("a whole group in a chain")
            << "Group"
            << "Group3"
            << Pairs{{"Class", "Class3_2"}, {"Class", "Class3_3"}, {"Group", "Group4"}, {"", ""}}
            << QStringList{lesson(31), lesson(32), lesson(33), lesson(41)};
        // Quitting still ends the chain: pending() expects one chain end in this row as in the
        // others.
        QTest::newRow("Quit from a lesson")
            << "Group"
            << "Group1" << Pairs{{"Quit", ""}} << QStringList{lesson(11), "quit"};
        QTest::newRow("closed by the user: nothing pending")
            << "Group"
            << "Group2" << Pairs{{"", ""}} << QStringList{lesson(21)};
        // An ending that names no lesson stops the chain like a plain close: no second lesson, no
        // jump in the menu and no error entry.
        QTest::newRow("unknown Class argument closes the lesson and does nothing")
            << "Group"
            << "Group1" << Pairs{{"Class", "Class9_9"}} << QStringList{lesson(11)};
        QTest::newRow("Group beyond Group4 from a lesson")
            << "Group"
            << "Group1" << Pairs{{"Group", "Group5"}} << QStringList{lesson(11)};
        QTest::newRow("command in another case from a lesson")
            << "Group"
            << "Group1" << Pairs{{"CLASS", "Class1_2"}} << QStringList{lesson(11)};
        QTest::newRow("deferred Return asks frame 0 as well")
            << "Class"
            << "Class4_6" << Pairs{{"Return", "menu"}} << QStringList{lesson(46), "goto _root 0"};
        QTest::newRow("deferred MINI minimises")
            << "Class"
            << "Class1_1" << Pairs{{"MINI", ""}} << QStringList{lesson(11), "minimize"};
    }
    void pending()
    {
        QFETCH(QString, command);
        QFETCH(QString, args);
        QFETCH(Pairs, left);
        QFETCH(QStringList, expected);

        FakeActions actions;
        for (const auto &pair : left)
            actions.script.enqueue(pair);
        Dispatch dispatch(actions);
        actions.dispatch(command, args);

        QCOMPARE(actions.log, expected);
        // A script used up shows that as many lessons were opened as endings were given; a chain
        // that stopped early would leave some behind.
        QVERIFY(actions.script.isEmpty());
        // Once for the chain, however many lessons it had and whichever command ended it.
        QCOMPARE(actions.chainsEnded, 1);
    }

    void longChainRunsIteratively()
    {
        // 5001 endings make 5001 lessons: 11 from the menu's Group1, then 12 for each of the 5000
        // Class1_2. The last 12 takes the Quit. With "quit" itself the log has 5002 entries: 11 at
        // index 0, 12 at 1 to 5000, "quit" at 5001. The limit of 4096 bytes is less than one byte
        // per lesson, so even the smallest nested call would exceed it.
        FakeActions actions;
        for (int i = 0; i < 5000; ++i)
            actions.script.enqueue({QStringLiteral("Class"), QStringLiteral("Class1_2")});
        actions.script.enqueue({QStringLiteral("Quit"), QString()});
        Dispatch dispatch(actions);
        actions.dispatch(QStringLiteral("Group"), QStringLiteral("Group1"));
        QCOMPARE(actions.log.size(), 5002);
        QCOMPARE(actions.log.first(), lesson(11));
        QCOMPARE(actions.log.at(5000), lesson(12));
        QCOMPARE(actions.log.last(), QStringLiteral("quit"));
        // Each lesson opens from the event loop, not from inside the one before.
        QVERIFY2(actions.shallowest - actions.deepest < 4096,
                 qPrintable(QStringLiteral("the stack grew by %1 bytes")
                                .arg(actions.shallowest - actions.deepest)));
    }

    // While a lesson is on its way or up, the menu's commands are nobody's.
    void menuCommandsWaitForTheLesson()
    {
        FakeActions actions;
        actions.script.enqueue({QStringLiteral("Return"), QString()});
        Dispatch dispatch(actions);
        // Called on the dispatcher itself, because FakeActions::dispatch would run the whole chain
        // before returning and leave no moment in which a lesson is up.
        dispatch.dispatcher.flsFSCommand(QStringLiteral("Group"), QStringLiteral("Group2"));
        QVERIFY(dispatch.dispatcher.inLesson());
        // These two are dropped, not kept for later: once the chain is over, the log has neither
        // "quit" nor lesson 31. Only the ending scripted for the lesson counts.
        dispatch.dispatcher.flsFSCommand(QStringLiteral("Quit"), QString());
        dispatch.dispatcher.flsFSCommand(QStringLiteral("Group"), QStringLiteral("Group3"));
        while (dispatch.dispatcher.inLesson())
            QCoreApplication::processEvents();
        QCOMPARE(actions.log, (QStringList{lesson(21), "goto _root 0"}));
        QCOMPARE(actions.chainsEnded, 1);
    }
};

// The queued endings need an event loop, which a core application provides; no display is needed.
QTEST_GUILESS_MAIN(TestDispatch)
#include "tst_dispatch.moc"
