// SPDX-License-Identifier: Apache-2.0
#include "player/CourseCommand.h"

#include <QTest>

using player::CourseCall;
using player::CourseCommand;

// Makes the enum known to Qt's meta types, through which the "expected" column is stored and
// fetched. It has to stand at global scope, ahead of its first use in the table.
Q_DECLARE_METATYPE(player::CourseCommand)

// Both windows act on what this parse makes of a movie's fscommand: the lesson window closes
// on it, the dispatcher opens the lesson it names.
class TestCourseCommand : public QObject
{
    Q_OBJECT

private slots:
    // A lesson's code is its group's digit followed by its own: "Class2_4" gives 24, and "Group4"
    // gives 41, the group's first lesson. 0 stands for no lesson.
    void parse_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("args");
        QTest::addColumn<CourseCommand>("expected");
        QTest::addColumn<int>("lesson");

        using C = CourseCommand;
        // clang-format off
        QTest::newRow("Group1") << "Group" << "Group1" << C::Group << 11;
        QTest::newRow("Group4") << "Group" << "Group4" << C::Group << 41;
        QTest::newRow("Class1_1") << "Class" << "Class1_1" << C::Class << 11;
        QTest::newRow("Class2_4") << "Class" << "Class2_4" << C::Class << 24;
        QTest::newRow("Class4_6") << "Class" << "Class4_6" << C::Class << 46;
        // From here an argument that names no lesson leaves the command as it is and sets only the
        // lesson to 0. The command is still recognised, so a lesson window can close on it.
        QTest::newRow("Group5") << "Group" << "Group5" << C::Group << 0;
        QTest::newRow("Group with a class argument") << "Group" << "Class1_1" << C::Group << 0;
        QTest::newRow("Class with a group argument") << "Class" << "Group1" << C::Class << 0;
        QTest::newRow("Class outside the table") << "Class" << "Class3_4" << C::Class << 0;
        QTest::newRow("argument in another case") << "Group" << "group1" << C::Group << 0;
        QTest::newRow("argument with a blank") << "Class" << "Class1_2 " << C::Class << 0;
        // Return, Quit and MINI are recognised whatever their argument is, and carry no lesson.
        QTest::newRow("Return") << "Return" << "" << C::Return << 0;
        QTest::newRow("Return with an argument") << "Return" << "menu" << C::Return << 0;
        QTest::newRow("Quit") << "Quit" << "now" << C::Quit << 0;
        QTest::newRow("MINI") << "MINI" << "anything" << C::Mini << 0;
        // Commands match exactly, by case and to the last character: "MINI" is one, "Mini" is not.
        // A valid argument such as "Group1" does not make up for an unknown command.
        QTest::newRow("command in another case") << "group" << "Group1" << C::None << 0;
        QTest::newRow("QUIT") << "QUIT" << "" << C::None << 0;
        QTest::newRow("Mini") << "Mini" << "" << C::None << 0;
        QTest::newRow("command with a blank") << "Quit " << "" << C::None << 0;
        QTest::newRow("empty") << "" << "Group1" << C::None << 0;
        QTest::newRow("unknown") << "Play" << "Class1_1" << C::None << 0;
        // A name that is not in the course's set is no command here, so it neither closes a lesson
        // nor opens one.
        QTest::newRow("the loader's own") << "veradane:lessonShown" << "" << C::None << 0;
        // clang-format on
    }
    void parse()
    {
        QFETCH(QString, command);
        QFETCH(QString, args);
        QFETCH(CourseCommand, expected);
        QFETCH(int, lesson);

        const CourseCall call = player::parseCourseCall(command, args);
        // Compared as ints, which QCOMPARE can print when they differ.
        QCOMPARE(int(call.command), int(expected));
        QCOMPARE(call.lesson, lesson);
        // The dispatch tells a lesson's "Group1" by its text; nothing is kept of a non-command.
        QCOMPARE(call.args, expected == CourseCommand::None ? QString() : args);
        // isNone() has to agree with the command alone: a known command without a lesson, such as
        // "Group5", is not none.
        QCOMPARE(call.isNone(), expected == CourseCommand::None);
    }
};

// A core application is enough for parsing text, so the test runs without a display.
QTEST_GUILESS_MAIN(TestCourseCommand)
#include "tst_coursecommand.moc"
