#include "common/IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using common::IniFile;

class TestIniFile : public QObject
{
    Q_OBJECT

private:
    QString writeBytes(const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(QStringLiteral("config.ini"));
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes);
        return path;
    }
    QByteArray readBytes(const QString &path)
    {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }
    static QByteArray gb(const QString &text)
    {
        return IniFile::encode(text, IniFile::Encoding::Gb18030);
    }

    QTemporaryDir m_dir;

private slots:
    void read_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");

        const QByteArray basic("[Server]\r\nServerName=db1\r\nUserName=teacher\r\n");
        QTest::newRow("plain") << basic << "Server" << "ServerName" << "db1";
        QTest::newRow("names ignore case") << basic << "SERVER" << "servername" << "db1";
        QTest::newRow("absent key") << basic << "Server" << "DataBase" << "<default>";
        QTest::newRow("absent section") << basic << "Product" << "Name" << "<default>";
        QTest::newRow("value read as stored")
            << QByteArray("[Server]\nServerName=  db1 \n") << "Server" << "ServerName" << "  db1 ";
        QTest::newRow("empty value") << QByteArray("[Server]\nUserPassword=\n") << "Server"
                                     << "UserPassword" << "";
        QTest::newRow("first match wins")
            << QByteArray("[Server]\nServerName=a\nservername=b\n[server]\nServerName=c\n")
            << "Server" << "ServerName" << "a";
        QTest::newRow("key in a later section is not seen")
            << QByteArray("[Server]\nUserName=x\n[Product]\nServerName=p\n") << "Server"
            << "ServerName" << "<default>";
        QTest::newRow("line without = is no key")
            << QByteArray("[Server]\nServerName\nUserName=x\n") << "Server" << "ServerName"
            << "<default>";
        QTest::newRow("blanks around the key name")
            << QByteArray("[Server]\n  ServerName =db1\n") << "Server" << "ServerName" << "db1";
        QTest::newRow("value keeps later equals signs")
            << QByteArray("[Server]\nUserPassword=a=b;c\n") << "Server" << "UserPassword"
            << "a=b;c";
        QTest::newRow("comment line") << QByteArray("[Server]\n;ServerName=x\n") << "Server"
                                      << "ServerName" << "<default>";
        QTest::newRow("no final line ending") << QByteArray("[Server]\r\nComID=8080") << "Server"
                                              << "ComID" << "8080";
        QTest::newRow("empty file") << QByteArray() << "Server" << "ServerName" << "<default>";
        QTest::newRow("code page 936 value")
            << gb(QStringLiteral("[Product]\r\nName=车险理赔\r\n")) << "Product" << "Name"
            << QStringLiteral("车险理赔");
        QTest::newRow("utf-8 value with bom")
            << QByteArray("\xEF\xBB\xBF[Product]\nName=") + QStringLiteral("车险理赔").toUtf8()
            << "Product" << "Name" << QStringLiteral("车险理赔");
    }
    void read()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        IniFile ini(writeBytes(content));
        QVERIFY(ini.load());
        QCOMPARE(ini.readString(section, key, QStringLiteral("<default>")), expected);
    }

    void missingFileReadsDefaults()
    {
        const IniFile ini(m_dir.filePath(QStringLiteral("none.ini")));
        QVERIFY(!ini.exists());
        QCOMPARE(ini.readString("Server", "ServerName", "."), QStringLiteral("."));
    }

    void write_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("after");

        QTest::newRow("replace in place, crlf kept")
            << QByteArray("; note\r\n[Server]\r\nServerName=old\r\nUserName=sa\r\n") << "Server"
            << "ServerName" << "new"
            << QByteArray("; note\r\n[Server]\r\nServerName=new\r\nUserName=sa\r\n");
        QTest::newRow("key spelling kept")
            << QByteArray("[server]\nSERVERNAME=old\n") << "Server" << "ServerName" << "x"
            << QByteArray("[server]\nSERVERNAME=x\n");
        QTest::newRow("added at the end of its section")
            << QByteArray("[Server]\r\nServerName=a\r\n\r\n[Product]\r\nName=P\r\n") << "Server"
            << "LPDataBase" << "Claims"
            << QByteArray("[Server]\r\nServerName=a\r\nLPDataBase=Claims\r\n\r\n[Product]\r\nName=P\r\n");
        QTest::newRow("added after a last line without ending")
            << QByteArray("[Server]\nComID=8099") << "Server" << "UserName" << "sa"
            << QByteArray("[Server]\nComID=8099\nUserName=sa\n");
        QTest::newRow("section added")
            << QByteArray("[Product]\nName=P\n") << "Server" << "ServerName" << "db"
            << QByteArray("[Product]\nName=P\n[Server]\nServerName=db\n");
        QTest::newRow("empty file gets crlf")
            << QByteArray() << "Server" << "ServerName" << "db"
            << QByteArray("[Server]\r\nServerName=db\r\n");
        QTest::newRow("code page 936 kept")
            << gb(QStringLiteral("[Product]\r\nName=车险\r\n[Server]\r\nUserName=sa\r\n"))
            << "Server" << "UserName" << QStringLiteral("教师")
            << gb(QStringLiteral("[Product]\r\nName=车险\r\n[Server]\r\nUserName=教师\r\n"));
        QTest::newRow("ascii file written in code page 936")
            << QByteArray("[Server]\nUserName=sa\n") << "Server" << "UserName"
            << QStringLiteral("教师") << QByteArray("[Server]\nUserName=") + gb(QStringLiteral("教师")) + "\n";
        QTest::newRow("utf-8 and its bom kept")
            << QByteArray("\xEF\xBB\xBF[Product]\nName=") + QStringLiteral("车险").toUtf8() + "\n[Server]\nUserName=sa\n"
            << "Server" << "UserName" << QStringLiteral("教师")
            << QByteArray("\xEF\xBB\xBF[Product]\nName=") + QStringLiteral("车险").toUtf8() + "\n[Server]\nUserName="
                   + QStringLiteral("教师").toUtf8() + "\n";
        // Bytes that are not valid in any encoding stay exactly as they were.
        QTest::newRow("foreign bytes elsewhere untouched")
            << QByteArray("[Other]\nX=\xFF\xFE\x80\n[Server]\nUserName=sa\n") << "Server"
            << "UserName" << "t" << QByteArray("[Other]\nX=\xFF\xFE\x80\n[Server]\nUserName=t\n");
    }
    void write()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QByteArray, after);
        IniFile ini(writeBytes(before));
        QString error;
        QVERIFY2(ini.writeString(section, key, value, &error), qPrintable(error));
        QCOMPARE(readBytes(ini.path()), after);
        QCOMPARE(ini.readString(section, key, QStringLiteral("<default>")), value);
    }

    void writeCreatesFile()
    {
        QTemporaryDir dir;
        IniFile ini(dir.filePath(QStringLiteral("config.ini")));
        QVERIFY(ini.writeString("Server", "ServerName", QStringLiteral("服务器")));
        QCOMPARE(readBytes(ini.path()),
                 QByteArray("[Server]\r\nServerName=") + gb(QStringLiteral("服务器")) + "\r\n");
    }

    void writeKeepsMode()
    {
        const QString path = writeBytes("[Server]\nUserName=sa\n");
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        IniFile ini(path);
        QVERIFY(ini.writeString("Server", "UserPassword", "p"));
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, mode_t(0600));
    }

    void readOnlyFileRefused()
    {
        const QByteArray before("[Server]\nUserName=sa\n");
        const QString path = writeBytes(before);
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
        IniFile ini(path);
        QString error;
        QVERIFY(!ini.writeString("Server", "UserName", "x", &error));
        QVERIFY2(error.contains(path), qPrintable(error));
        QCOMPARE(readBytes(path), before);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    void unwritableFolderRefused()
    {
        IniFile ini(QStringLiteral("/proc/no-such-folder/config.ini"));
        QString error;
        QVERIFY(!ini.writeString("Server", "UserName", "x", &error));
        QVERIFY(!error.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
