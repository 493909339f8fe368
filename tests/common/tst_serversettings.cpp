// SPDX-License-Identifier: Apache-2.0
#include "common/IniFile.h"
#include "common/ServerSettings.h"

#include "ReaderPolicies.h"
#include "TestSupport.h"

#include <QTest>

using common::IniFile;
using common::ServerSettings;
using testsupport::policyOf;
using testsupport::Program;

// Checks how server settings are read from config.ini and how setup writes them back. The reading
// cases write a config.ini into a folder of their own, load it and pass it to readServerSettings()
// with the policy of one program, which decides both the defaults and the keys that are read. The
// writing cases call writeSetupSettings() and compare the whole resulting file, so the order of
// keys and the untouched lines count as well. No state is shared between cases.
class TestServerSettings : public QObject
{
    Q_OBJECT

private slots:
    // clang-format off
    void defaults_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<Program>("program");
        // ServerName, UserName, UserPassword, DataBase, InsuranceIP, ComID, ProductName
        QTest::addColumn<QStringList>("expected");

        // The same file is read under three policies, so differences between the next rows come
        // from the policy alone. The player falls back to TovrelDemo and leaves the last three
        // fields empty. The shell fills them all, and setup does the same except for the product
        // name.
        const QString onlyServer = QStringLiteral("[Server]\r\nServerName=db7\r\n");
        QTest::newRow("player, one key")
            << onlyServer << Program::Player
            << QStringList{"db7", "sa", "", "TovrelDemo", "", "", ""};
        QTest::newRow("shell, one key")
            << onlyServer << Program::Shell
            << QStringList{"db7", "sa", "", "CarInsuranceAdjustment", "127.0.0.1", "8099", "Veradane"};
        QTest::newRow("setup, one key")
            << onlyServer << Program::Setup
            << QStringList{"db7", "sa", "", "CarInsuranceAdjustment", "127.0.0.1", "8099", ""};
        // With no [Server] section at all the server falls back to ".", and the other fields get
        // the same defaults as with one key.
        QTest::newRow("player, empty file")
            << QString() << Program::Player
            << QStringList{".", "sa", "", "TovrelDemo", "", "", ""};
        QTest::newRow("shell, empty file")
            << QString() << Program::Shell
            << QStringList{".", "sa", "", "CarInsuranceAdjustment", "127.0.0.1", "8099", "Veradane"};
        // The value is everything after the first equals sign: UserPassword=p;w= must give "p;w=",
        // with neither the semicolon nor the second equals sign ending it. The blanks around db
        // stay part of the name.
        const QString full = QStringLiteral(
            "[Server]\r\nServerName= db \r\nUserName=u\r\nUserPassword=p;w=\r\nDataBase=D\r\n"
            "InsuranceIP=10.1.1.1\r\nComID=8080\r\n[Product]\r\nName=车险理赔实训\r\n");
        QTest::newRow("shell, every key, spaces kept")
            << full << Program::Shell
            << QStringList{" db ", "u", "p;w=", "D", "10.1.1.1", "8080", QStringLiteral("车险理赔实训")};
        // InsuranceIP, ComID and the product name are present in this file, yet come back empty
        // under the player's policy.
        QTest::newRow("player reads only its keys")
            << full << Program::Player << QStringList{" db ", "u", "p;w=", "D", "", "", ""};
    }
    // clang-format on
    void defaults()
    {
        QFETCH(QString, content);
        QFETCH(Program, program);
        QFETCH(QStringList, expected);
        testsupport::TempFolder folder;
        folder.writeConfig(content);
        IniFile ini(common::configFilePath(folder.folder()));
        QVERIFY(ini.load());
        const ServerSettings s = common::readServerSettings(ini, policyOf(program));
        // The order must match the columns of the expected list, since the two lists are compared
        // position by position.
        const QStringList got{s.ServerName,  s.UserName, s.UserPassword, s.DataBase,
                              s.InsuranceIP, s.ComID,    s.ProductName};
        QCOMPARE(got, expected);
    }

    // Encrypt=yes asks for encryption; anything else, or no key, leaves the default.
    void encryptKey_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<Program>("program");
        QTest::addColumn<bool>("encrypt");
        // The empty text still adds a line end, so this file has a blank line where the key would
        // be.
        QTest::newRow("absent") << "" << Program::Player << false;
        QTest::newRow("yes") << "Encrypt=yes" << Program::Player << true;
        // Neither the case of the key nor that of the value matters, and blanks around the value
        // are dropped, unlike those around ServerName.
        QTest::newRow("YES, blanks, shell") << "encrypt= YES " << Program::Shell << true;
        // Besides yes, the words true and 1 also turn encryption on. An unknown word such as
        // strict does not, and it raises no error.
        QTest::newRow("true, setup") << "Encrypt=true" << Program::Setup << true;
        QTest::newRow("1") << "Encrypt=1" << Program::Player << true;
        QTest::newRow("no") << "Encrypt=no" << Program::Player << false;
        QTest::newRow("empty") << "Encrypt=" << Program::Shell << false;
        QTest::newRow("other word") << "Encrypt=strict" << Program::Player << false;
    }
    void encryptKey()
    {
        QFETCH(QString, line);
        QFETCH(Program, program);
        QFETCH(bool, encrypt);
        testsupport::TempFolder folder;
        folder.writeConfig(QStringLiteral("[Server]\r\nServerName=db\r\n") + line +
                           QStringLiteral("\r\n"));
        IniFile ini(common::configFilePath(folder.folder()));
        QVERIFY(ini.load());
        QCOMPARE(common::readServerSettings(ini, policyOf(program)).Encrypt, encrypt);
    }

    void configPathIsFolderPlusName()
    {
        // The folder already ends in a slash, and the result must not contain a second one.
        QCOMPARE(common::configFilePath(QStringLiteral("/opt/vx590/")),
                 QStringLiteral("/opt/vx590/config.ini"));
    }

    // A key that exists is changed where it stands, so UserName stays third. The missing ones are
    // added in the order setup writes them, after the last key of [Server] and before the blank
    // line. The database goes to LPDataBase, so DataBase keeps its own line.
    void setupWritesFiveKeysInOrderAndLeavesTheRest()
    {
        testsupport::TempFolder folder;
        const QString before =
            QStringLiteral("[Server]\r\nDataBase=Claims\r\nComID=8080\r\nUserName=old\r\n\r\n["
                           "Product]\r\nName=车险\r\n");
        folder.writeConfig(before);
        IniFile ini(common::configFilePath(folder.folder()));
        QVERIFY(common::writeSetupSettings(ini, {"srv", "teacher", "pw", "Claims", "10.0.0.9"}));
        // Decoded as GB18030, so the comparison also shows that the Chinese product name survived
        // the rewrite in that encoding.
        const QString after =
            IniFile::decode(folder.readFile("config.ini"), IniFile::Encoding::Gb18030);
        QCOMPARE(after,
                 QStringLiteral("[Server]\r\nDataBase=Claims\r\nComID=8080\r\nUserName=teacher\r\n"
                                "ServerName=srv\r\nUserPassword=pw\r\nLPDataBase=Claims\r\n"
                                "InsuranceIP=10.0.0.9\r\n\r\n[Product]\r\nName=车险\r\n"));
    }

    // The write must create both the file and its [Server] section. An empty password still gets
    // its line, "UserPassword=", rather than being left out.
    void setupWriteOnMissingFileCreatesIt()
    {
        testsupport::TempFolder folder;
        IniFile ini(common::configFilePath(folder.folder()));
        QVERIFY(common::writeSetupSettings(
            ini, {"srv", "sa", "", "CarInsuranceAdjustment", "127.0.0.1"}));
        // All the values are ASCII, so the raw bytes can be compared without decoding.
        QCOMPARE(folder.readFile("config.ini"),
                 QByteArray("[Server]\r\nServerName=srv\r\nUserName=sa\r\nUserPassword=\r\n"
                            "LPDataBase=CarInsuranceAdjustment\r\nInsuranceIP=127.0.0.1\r\n"));
    }
};

QTEST_GUILESS_MAIN(TestServerSettings)
#include "tst_serversettings.moc"
