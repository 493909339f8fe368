// SPDX-License-Identifier: Apache-2.0
#include "common/IniFile.h"

#include "TestSupport.h"

#include "common/ServerSettings.h"
#include "shell/ReaderPolicy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

using common::IniFile;

// Drives IniFile, a reader and writer of INI files, with exact bytes in and out. Qt Test calls
// each private slot and runs it once per row of the slot with the same name plus _data, where
// there is one. Most tests put bytes in a file, let IniFile load or save it, then compare the
// value read or the raw bytes left on disk. The helpers write and read config.ini in the shared
// m_dir, while tests that look at folder entries make a temporary folder of their own. Others
// check what a save keeps (encoding, line ends, owner, mode, links) and what it must refuse
// without changing anything.
class TestIniFile : public QObject
{
    Q_OBJECT

private:
    // The path is the same on each call, so a new row overwrites the file of the one before.
    // Truncating keeps the mode and owner the file already has, so a test that depends on those
    // sets them itself. The file is closed when the method returns, which puts the bytes on disk
    // before IniFile opens it.
    QString writeBytes(const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(QStringLiteral("config.ini"));
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes);
        return path;
    }
    // Opened without the Text flag, so CR and LF come back as stored and line ends can be compared
    // byte for byte.
    QByteArray readBytes(const QString &path)
    {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }
    // Goes through IniFile's own encoder, while le() and be() below use Qt's.
    static QByteArray gb(const QString &text)
    {
        return IniFile::encode(text, IniFile::Encoding::Gb18030);
    }
    // As Notepad's "Unicode" and "Unicode big endian" save it: a byte-order mark, then UTF-16.
    static QByteArray le(const QString &text)
    {
        // Without WriteBom this encoder would put out the UTF-16 units alone, and the FF FE at the
        // start would be lacking.
        QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
        return utf16.encode(text);
    }
    static QByteArray be(const QString &text)
    {
        QStringEncoder utf16(QStringEncoder::Utf16BE, QStringEncoder::Flag::WriteBom);
        return utf16.encode(text);
    }

    // Lives as long as the test object, so the slots share it. It is deleted with its contents
    // when the object goes.
    QTemporaryDir m_dir;

    // head, then line again and again, then tail: as large as a config.ini may be.
    static QByteArray largest(const QByteArray &head, const QByteArray &line,
                              const QByteArray &tail)
    {
        QByteArray out = head;
        // Whole-number division rounds down, so the result never exceeds kMaxSize and falls short
        // of it by less than one line. With a head of 10 bytes, a tail of 14 and lines of 2, there
        // are (kMaxSize - 24) / 2 lines. The line must not be empty, and head and tail together
        // must fit in kMaxSize.
        const qsizetype lines = (IniFile::kMaxSize - head.size() - tail.size()) / line.size();
        out.reserve(IniFile::kMaxSize);
        for (qsizetype i = 0; i < lines; ++i)
            out += line;
        return out + tail;
    }

    // The resident size now, after which peakResidentBytes() counts from it; -1 where the
    // kernel cannot reset the peak.
    static qint64 resetPeakResident()
    {
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        // Writing 5 to clear_refs is how Linux sets the process's peak resident size back to its
        // present size.
        if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
            return -1;
        // QFile holds the one byte in its buffer until it is flushed. Closing here makes the reset
        // happen before the peak is read on the next line.
        clear.close();
        return testsupport::peakResidentBytes();
    }

    // The CPU time this thread has had, in ms.
    static qint64 threadTimeMs()
    {
        timespec now{};
        // This clock counts only the calling thread, so work moved to another thread would not
        // show up in the limit that read() checks.
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        // The cast comes before the multiplication, so the product is computed in 64 bits whatever
        // the width of tv_sec. For example, 2 s and 345678901 ns give 2000 + 345 = 2345.
        return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    }

private slots:
    // clang-format off
    void read_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        // The text <default> is also what read() passes as the fallback, so a row expecting it
        // says the key was not found. A row expecting an empty string says the key was found with
        // nothing after the equals sign.
        QTest::addColumn<QString>("expected");

        const QByteArray basic("[Server]\r\nServerName=db1\r\nUserName=teacher\r\n");
        QTest::newRow("plain") << basic << "Server" << "ServerName" << "db1";
        QTest::newRow("names ignore case") << basic << "SERVER" << "servername" << "db1";
        QTest::newRow("absent key") << basic << "Server" << "DataBase" << "<default>";
        QTest::newRow("absent section") << basic << "Product" << "Name" << "<default>";
        // Blanks belong to the value on both sides, unlike those around a key name, which a later
        // row shows being ignored.
        QTest::newRow("value read as stored")
            << QByteArray("[Server]\nServerName=  db1 \n") << "Server" << "ServerName" << "  db1 ";
        QTest::newRow("empty value") << QByteArray("[Server]\nUserPassword=\n") << "Server"
                                     << "UserPassword" << "";
        // Covers both kinds of duplicate: a second key in the same section and a second section of
        // the same name, each differing only in case. Neither overrides the first line, so the
        // answer is a.
        QTest::newRow("first match wins")
            << QByteArray("[Server]\nServerName=a\nservername=b\n[server]\nServerName=c\n")
            << "Server" << "ServerName" << "a";
        // The search must stop at the next section header, or this would return p.
        QTest::newRow("key in a later section is not seen")
            << QByteArray("[Server]\nUserName=x\n[Product]\nServerName=p\n") << "Server"
            << "ServerName" << "<default>";
        QTest::newRow("line without = is no key")
            << QByteArray("[Server]\nServerName\nUserName=x\n") << "Server" << "ServerName"
            << "<default>";
        QTest::newRow("blanks around the key name")
            << QByteArray("[Server]\n  ServerName =db1\n") << "Server" << "ServerName" << "db1";
        // The line is split at its first equals sign only, and a semicolon starts a comment only
        // at the start of a line, not inside a value.
        QTest::newRow("value keeps later equals signs")
            << QByteArray("[Server]\nUserPassword=a=b;c\n") << "Server" << "UserPassword"
            << "a=b;c";
        QTest::newRow("comment line") << QByteArray("[Server]\n;ServerName=x\n") << "Server"
                                      << "ServerName" << "<default>";
        QTest::newRow("no final line ending") << QByteArray("[Server]\r\nComID=8080") << "Server"
                                              << "ComID" << "8080";
        QTest::newRow("empty file") << QByteArray() << "Server" << "ServerName" << "<default>";
        // There is no byte-order mark here, so the encoding has to be worked out from the bytes
        // themselves.
        QTest::newRow("code page 936 value")
            << gb(QStringLiteral("[Product]\r\nName=车险理赔\r\n")) << "Product" << "Name"
            << QStringLiteral("车险理赔");
        // If a lone CR did not end the line, the value would come back with the CR at its end.
        QTest::newRow("lone cr ends the last line")
            << QByteArray("[Server]\r\nUserName=sa\r") << "Server" << "UserName" << "sa";
        QTest::newRow("lone cr between lines")
            << QByteArray("[Server]\rServerName=a\rUserName=b\n") << "Server" << "UserName"
            << "b";
        // The mark has to be taken off before lines are looked at, or the first line would not
        // begin with the bracket of its section header.
        QTest::newRow("utf-8 value with bom")
            << QByteArray("\xEF\xBB\xBF[Product]\nName=") + QStringLiteral("车险理赔").toUtf8()
            << "Product" << "Name" << QStringLiteral("车险理赔");
        QTest::newRow("utf-16 le with bom")
            << le(QStringLiteral("[Server]\r\nUserName=教师\r\nUserPassword=p;w\r\n")) << "Server"
            << "UserPassword" << "p;w";
        QTest::newRow("utf-16 be with bom")
            << be(QStringLiteral("[Product]\r\nName=车险理赔\r\n")) << "Product" << "Name"
            << QStringLiteral("车险理赔");
        QTest::newRow("utf-16 le, a section after a lone cr")
            << le(QStringLiteral("[A]\rX=1\r[Server]\nServerName=db1")) << "Server"
            << "ServerName" << "db1";
        // U+0A0D in little-endian order is the bytes of CR LF: no line ends inside it.
        QTest::newRow("utf-16 le, a character whose bytes are cr lf")
            << le(QStringLiteral("[Server]\r\nUserName=a") + QChar(0x0A0D) + QStringLiteral("b\r\n"))
            << "Server" << "UserName" << QStringLiteral("a") + QChar(0x0A0D) + QStringLiteral("b");
        // Windows takes one pair of double quotes off a value, and nothing else.
        QTest::newRow("quoted value") << QByteArray("[Server]\nUserPassword=\"secret\"\n") << "Server" << "UserPassword" << "secret";
        // The comma and the port are part of the value; only the outer quotes go.
        QTest::newRow("quoted server and port") << QByteArray("[Server]\nServerName=\"127.0.0.1,1433\"\n") << "Server" << "ServerName" << "127.0.0.1,1433";
        // Two quotes are the shortest value that loses a pair, and nothing is left between them.
        QTest::newRow("quoted empty value") << QByteArray("[Server]\nUserPassword=\"\"\n") << "Server" << "UserPassword" << "";
        QTest::newRow("only one pair taken off") << QByteArray("[Server]\nUserPassword=\"\"x\"\"\n") << "Server" << "UserPassword" << "\"x\"";
        // This one character is both the first and the last of the value. A pair needs two
        // characters, so a check of the two ends alone would wrongly strip it.
        QTest::newRow("a lone quote kept") << QByteArray("[Server]\nUserPassword=\"\n") << "Server" << "UserPassword" << "\"";
        QTest::newRow("an opening quote only") << QByteArray("[Server]\nUserPassword=\"abc\n") << "Server" << "UserPassword" << "\"abc";
        // The value ends in a quote but does not start with one, so nothing is removed.
        QTest::newRow("quotes inside kept") << QByteArray("[Server]\nUserPassword=a\"b\"\n") << "Server" << "UserPassword" << "a\"b\"";
        QTest::newRow("single quotes kept") << QByteArray("[Server]\nUserPassword='abc'\n") << "Server" << "UserPassword" << "'abc'";
        // The first and last characters are blanks, not quotes. Since blanks are not trimmed, the
        // pair does not enclose the whole value and stays.
        QTest::newRow("blanks outside the quotes kept") << QByteArray("[Server]\nUserPassword= \"abc\" \n") << "Server" << "UserPassword" << " \"abc\" ";
        // The largest file read, each line of it looked at for every key.
        const QByteArray last("UserName=end\r\n");
        // In these rows the wanted key is the very last line, so a reader cannot stop early and
        // has to pass over the whole file.
        QTest::newRow("largest: blank lines after the section")
            << largest("[Server]\r\n", "\r\n", last) << "Server" << "UserName" << "end";
        // One byte per line gives the greatest number of lines a file of this size can hold, which
        // would expose any work that grows faster than the line count.
        QTest::newRow("largest: lone line feeds")
            << largest("[Server]\n", "\n", last) << "Server" << "UserName" << "end";
        // Here the section header itself comes last, so the bulk of the file lies in a section
        // that has to be skipped, and its lines are not ASCII.
        QTest::newRow("largest: code page 936 lines before the section")
            << largest("[Other]\r\n", gb(QStringLiteral("注释=车险理赔\r\n")), "[Server]\r\n" + last)
            << "Server" << "UserName" << "end";
        QTest::newRow("largest: utf-8 lines in the section")
            << largest("[Server]\r\n", QStringLiteral("注释=车险理赔\r\n").toUtf8(), last)
            << "Server" << "UserName" << "end";
    }
    // clang-format on
    // Every read, the largest file's too, within 1 s of the thread's own time and 100 MiB: the
    // file is read once and each key in one pass over it. The thread's time, not the clock's,
    // so that other work on a busy machine does not count.
    void read()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        const QString path = writeBytes(content);
        // Measured after the file is written, so the memory already used for building the content
        // is not charged to the reader.
        const qint64 residentBefore = resetPeakResident();
        const qint64 before = threadTimeMs();
        IniFile ini(path);
        QVERIFY(ini.load());
        QCOMPARE(ini.readString(section, key, QStringLiteral("<default>")), expected);
        // Reads the whole set of settings from the same loaded object, so the limits below cover
        // many lookups and not just the one above.
        const common::ServerSettings all = common::readServerSettings(ini, shell::readerPolicy());
        const qint64 elapsed = threadTimeMs() - before;
        const qint64 grown = testsupport::peakResidentBytes() - residentBefore;
        // Holds for the empty file too, so a product name must be supplied even when the file
        // gives none.
        QVERIFY(!all.ProductName.isEmpty());
        // Where kSanitized is set, the values above have still been checked; only the time and
        // memory limits are left out.
        if (testsupport::kSanitized)
            return;
        QVERIFY2(elapsed < 1000, qPrintable(QString::number(elapsed)));
        // A residentBefore of -1 means the peak could not be reset. The growth would then include
        // earlier rows, so it is not judged.
        QVERIFY2(residentBefore < 0 || grown < 100 * 1024 * 1024,
                 qPrintable(QString::number(grown)));
    }

    void missingFileReadsDefaults()
    {
        // load() is not called on purpose: an object that has read nothing must still answer with
        // the caller's default.
        const IniFile ini(m_dir.filePath(QStringLiteral("none.ini")));
        QVERIFY(!ini.exists());
        QCOMPARE(ini.readString("Server", "ServerName", "."), QStringLiteral("."));
    }

    // clang-format off
    void write_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        // The whole file is compared, so each row also states that the lines it does not mean to
        // change keep their exact bytes.
        QTest::addColumn<QByteArray>("after");

        QTest::newRow("replace in place, crlf kept")
            << QByteArray("; note\r\n[Server]\r\nServerName=old\r\nUserName=sa\r\n") << "Server"
            << "ServerName" << "new"
            << QByteArray("; note\r\n[Server]\r\nServerName=new\r\nUserName=sa\r\n");
        // Reading takes one pair of quotes off, so a value that has its own pair is stored with a
        // second one around it. Stored as ""p"", it reads back as "p"; stored as "p", it would
        // read back as p.
        QTest::newRow("a quoted value gets a pair more, read back as given")
            << QByteArray("[Server]\nUserPassword=old\n") << "Server" << "UserPassword" << "\"p\""
            << QByteArray("[Server]\nUserPassword=\"\"p\"\"\n");
        // One quote at the end is not a pair, so reading leaves it alone and no protection is
        // needed.
        QTest::newRow("a value with one quote written as it is")
            << QByteArray("[Server]\nUserPassword=old\n") << "Server" << "UserPassword" << "p\""
            << QByteArray("[Server]\nUserPassword=p\"\n");
        QTest::newRow("key spelling kept")
            << QByteArray("[server]\nSERVERNAME=old\n") << "Server" << "ServerName" << "x"
            << QByteArray("[server]\nSERVERNAME=x\n");
        // The new key goes after the last key line and before the blank line, so the gap between
        // the two sections stays where it was.
        QTest::newRow("added at the end of its section")
            << QByteArray("[Server]\r\nServerName=a\r\n\r\n[Product]\r\nName=P\r\n") << "Server"
            << "LPDataBase" << "Claims"
            << QByteArray("[Server]\r\nServerName=a\r\nLPDataBase=Claims\r\n\r\n[Product]\r\nName=P\r\n");
        // The last line must first be given an ending, or the new key would run on as part of the
        // value 8099. Both endings are LF, as in the line above.
        QTest::newRow("added after a last line without ending")
            << QByteArray("[Server]\nComID=8099") << "Server" << "UserName" << "sa"
            << QByteArray("[Server]\nComID=8099\nUserName=sa\n");
        QTest::newRow("section added")
            << QByteArray("[Product]\nName=P\n") << "Server" << "ServerName" << "db"
            << QByteArray("[Product]\nName=P\n[Server]\nServerName=db\n");
        // With no line to copy an ending from, CR LF is used.
        QTest::newRow("empty file gets crlf")
            << QByteArray() << "Server" << "ServerName" << "db"
            << QByteArray("[Server]\r\nServerName=db\r\n");
        QTest::newRow("code page 936 kept")
            << gb(QStringLiteral("[Product]\r\nName=车险\r\n[Server]\r\nUserName=sa\r\n"))
            << "Server" << "UserName" << QStringLiteral("教师")
            << gb(QStringLiteral("[Product]\r\nName=车险\r\n[Server]\r\nUserName=教师\r\n"));
        // Plain ASCII looks the same in both encodings, so the file gives no hint; the first hanzi
        // saved decides, and code page 936 is the choice.
        QTest::newRow("ascii file written in code page 936")
            << QByteArray("[Server]\nUserName=sa\n") << "Server" << "UserName"
            << QStringLiteral("教师") << QByteArray("[Server]\nUserName=") + gb(QStringLiteral("教师")) + "\n";
        QTest::newRow("utf-8 and its bom kept")
            << QByteArray("\xEF\xBB\xBF[Product]\nName=") + QStringLiteral("车险").toUtf8() + "\n[Server]\nUserName=sa\n"
            << "Server" << "UserName" << QStringLiteral("教师")
            << QByteArray("\xEF\xBB\xBF[Product]\nName=") + QStringLiteral("车险").toUtf8() + "\n[Server]\nUserName="
                   + QStringLiteral("教师").toUtf8() + "\n";
        // The ending copied is the CR of the line just before, not the CR LF of the header.
        QTest::newRow("line after a final lone cr kept")
            << QByteArray("[Server]\r\nServerName=db\r") << "Server" << "UserName" << "sa"
            << QByteArray("[Server]\r\nServerName=db\rUserName=sa\r");
        QTest::newRow("added line ends like the line it follows")
            << QByteArray("[A]\rX=1\r[Server]\nUserName=sa\n\n[P]\nN=1\n") << "Server"
            << "LPDataBase" << "db"
            << QByteArray("[A]\rX=1\r[Server]\nUserName=sa\nLPDataBase=db\n\n[P]\nN=1\n");
        // The mark counts as content that fixes the encoding but not as a line, so the section
        // header follows it directly with the CR LF of an empty file.
        QTest::newRow("byte-order mark alone")
            << QByteArray("\xEF\xBB\xBF") << "Server" << "ServerName" << "db"
            << QByteArray("\xEF\xBB\xBF[Server]\r\nServerName=db\r\n");
        QTest::newRow("lone cr line ends kept")
            << QByteArray("[Server]\rServerName=db\r") << "Server" << "ServerName" << "x"
            << QByteArray("[Server]\rServerName=x\r");
        // Its code page 936 bytes are valid UTF-8 too: the file would flip to UTF-8.
        QTest::newRow("ascii file takes utf-8 where code page 936 would read differently")
            << QByteArray("[Server]\nUserName=sa\n") << "Server" << "UserName"
            << QStringLiteral("学员") << QByteArray("[Server]\nUserName=") + QStringLiteral("学员").toUtf8() + "\n";
        // In code page 936, 学员 is D1 A7 D4 B1, which is also two valid two-byte UTF-8 sequences;
        // only 教师 shows that the file is not UTF-8. Once that is replaced, the rest would be read
        // as UTF-8 and the product name would change. So the whole file is converted, including
        // the Name line that the save was not asked to touch.
        QTest::newRow("code page 936 file rewritten in utf-8 when the save removes its last proof")
            << gb(QStringLiteral("[Product]\r\nName=学员\r\n[Server]\r\nUserName=教师\r\n"))
            << "Server" << "UserName" << QStringLiteral("学员")
            << QStringLiteral("[Product]\r\nName=学员\r\n[Server]\r\nUserName=学员\r\n").toUtf8();
        // Bytes that are not valid in any encoding stay exactly as they were.
        QTest::newRow("foreign bytes elsewhere untouched")
            << QByteArray("[Other]\nX=\xFF\xFE\x80\n[Server]\nUserName=sa\n") << "Server"
            << "UserName" << "t" << QByteArray("[Other]\nX=\xFF\xFE\x80\n[Server]\nUserName=t\n");
        QTest::newRow("utf-16 le kept")
            << le(QStringLiteral("[Product]\r\nName=车险\r\n[Server]\r\nUserName=sa\r\n"))
            << "Server" << "UserName" << QStringLiteral("教师")
            << le(QStringLiteral("[Product]\r\nName=车险\r\n[Server]\r\nUserName=教师\r\n"));
        // The missing line end, the new section and the key must all be written as big-endian
        // units, two bytes per character even for the LF.
        QTest::newRow("utf-16 be kept, section added")
            << be(QStringLiteral("[Product]\nName=车险")) << "Server" << "UserPassword"
            << QStringLiteral("密码")
            << be(QStringLiteral("[Product]\nName=车险\n[Server]\nUserPassword=密码\n"));
        QTest::newRow("utf-16 le, key added to its section")
            << le(QStringLiteral("[Server]\r\nComID=8099\r\n\r\n[Product]\r\nName=P\r\n")) << "Server"
            << "UserName" << "sa"
            << le(QStringLiteral("[Server]\r\nComID=8099\r\nUserName=sa\r\n\r\n[Product]\r\nName=P\r\n"));
        // The extra x makes the length odd. Left in place, it would shift the units of anything
        // added after it.
        QTest::newRow("utf-16 le, half a code unit at the end dropped")
            << le(QStringLiteral("[Server]\r\nUserName=sa\r\n")) + "x" << "Server" << "UserName" << "t"
            << le(QStringLiteral("[Server]\r\nUserName=t\r\n"));
        QTest::newRow("utf-16 le byte-order mark alone")
            << QByteArray("\xFF\xFE") << "Server" << "ServerName" << "db"
            << le(QStringLiteral("[Server]\r\nServerName=db\r\n"));
    }
    // clang-format on
    void write()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QByteArray, after);
        // load() is not called first, so writeString() has to take in the current file by itself.
        IniFile ini(writeBytes(before));
        QString error;
        QVERIFY2(ini.writeString(section, key, value, &error), qPrintable(error));
        QCOMPARE(readBytes(ini.path()), after);
        // Asked of the same object without a new load, so a save must also bring the values held
        // in memory up to date.
        QCOMPARE(ini.readString(section, key, QStringLiteral("<default>")), value);
    }

    // What a save writes is what the next load reads, and no other key reads differently,
    // for every kind of file config.ini can be and every common hanzi.
    // clang-format off
    void savedValuesReadBack_data()
    {
        QTest::addColumn<QByteArray>("before");
        const QString product = QStringLiteral("[Product]\r\nName=车险理赔实训\r\n");
        QTest::newRow("ascii") << QByteArray("[Server]\r\nUserName=sa\r\nComID=8099\r\n");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("code page 936")
            << gb(product + QStringLiteral("[Server]\r\nUserName=sa\r\nComID=8099\r\n"));
        // Here the save overwrites the one line whose bytes rule out UTF-8, so values that leave
        // no such bytes put the Name line at risk.
        QTest::newRow("code page 936, proof only in the saved line")
            << gb(QStringLiteral("[Product]\r\nName=学员\r\n[Server]\r\nUserName=教师\r\n"));
        QTest::newRow("utf-8") << (product + QStringLiteral("[Server]\nUserName=sa\n")).toUtf8();
        QTest::newRow("utf-8 with bom")
            << QByteArray("\xEF\xBB\xBF") + (product + QStringLiteral("[Server]\nUserName=sa\n")).toUtf8();
        QTest::newRow("utf-16 le") << le(product + QStringLiteral("[Server]\r\nUserName=sa\r\n"));
        QTest::newRow("utf-16 be") << be(product + QStringLiteral("[Server]\r\nUserName=sa\r\n"));
    }
    // clang-format on
    void savedValuesReadBack()
    {
        QFETCH(QByteArray, before);
        // Keys the saves below do not set. ServerName is in none of the files, so it must stay
        // absent, and Name is the one that would garble if the encoding were mistaken.
        const QStringList others{"Server/ComID", "Product/Name", "Server/ServerName"};
        auto readKey = [](const QByteArray &content, const QString &sectionKey) {
            const QStringList parts = sectionKey.split(QLatin1Char('/'));
            return IniFile::readString(content, parts[0], parts[1], QStringLiteral("<none>"));
        };
        QStringEncoder gbEncoder("GB18030");
        // Every character of GB2312 (rows 0xB0-0xF7 are its hanzi), alone and with the next.
        int checked = 0;
        QString previous = QStringLiteral("车");
        // These bounds give 87 lead bytes times 94 trail bytes, 8178 pairs, not all of which are
        // assigned.
        for (int lead = 0xA1; lead <= 0xF7; ++lead) {
            for (int trail = 0xA1; trail <= 0xFE; ++trail) {
                const char pair[] = {char(lead), char(trail)};
                // The array has no terminating zero, so the length 2 has to be passed.
                const QString hanzi =
                    IniFile::decode(QByteArray(pair, 2), IniFile::Encoding::Gb18030);
                // Skips pairs that do not decode to exactly one UTF-16 unit or that give the
                // replacement character, as these stand for no character to test.
                if (hanzi.size() != 1 || hanzi.at(0) == QChar::ReplacementCharacter)
                    continue;
                // Joining a character to the one before it matters because whether bytes pass as
                // UTF-8 depends on the whole sequence, not on each character alone.
                for (const QString &value : {hanzi, previous + hanzi}) {
                    // One save both replaces a key and adds one, since no row starts with a
                    // UserPassword. The ASCII tail puts single-byte text right after a two-byte
                    // character.
                    const IniFile::Values values{{"UserName", value},
                                                 {"UserPassword", value + "pw"}};
                    // Works on bytes in memory and starts from the same content each time, so
                    // thousands of saves need no disk and do not build on each other.
                    const QByteArray after = IniFile::withValues(before, "Server", values);
                    QCOMPARE(IniFile::readString(after, "Server", "UserName", "-"), value);
                    QCOMPARE(IniFile::readString(after, "Server", "UserPassword", "-"),
                             value + "pw");
                    for (const QString &other : others)
                        QCOMPARE(readKey(after, other), readKey(before, other));
                    ++checked;
                }
                previous = hanzi;
            }
        }
        // Each character is counted twice, alone and joined, so this asks for more than 7000
        // characters. Without it, a decoder that failed on everything would skip every pair and
        // the test would pass.
        QVERIFY(checked > 2 * 7000);

        // And through the file itself.
        IniFile ini(writeBytes(before));
        QVERIFY(ini.writeString("Server", "UserName", QStringLiteral("学员")));
        // A second object is used so that the value must come from the disk and not from what the
        // saving object still holds.
        IniFile reread(ini.path());
        QVERIFY(reread.load());
        QCOMPARE(reread.readString("Server", "UserName", "-"), QStringLiteral("学员"));
    }

    // clang-format off
    void valueWithLineBreakRefused_data()
    {
        QTest::addColumn<QString>("value");
        // Written as it is, this value would end its own line and start a second one that reads as
        // a key of its own.
        QTest::newRow("crlf") << "pw\r\nInjected=1";
        QTest::newRow("lf") << "pw\nInjected=1";
        QTest::newRow("cr") << "pw\rInjected=1";
        // The zero is added as a QChar because a plain string literal would be cut off at it.
        QTest::newRow("nul") << QStringLiteral("pw") + QChar(0) + QStringLiteral("x");
    }
    // clang-format on
    void valueWithLineBreakRefused()
    {
        QFETCH(QString, value);
        const QByteArray before("[Server]\r\nUserName=sa\r\n");
        IniFile ini(writeBytes(before));
        QString error;
        // The first value is acceptable and only the second is not. The save is all or nothing, so
        // the good one must not reach the file either.
        QVERIFY(!ini.writeStrings("Server", {{"UserName", "t"}, {"UserPassword", value}}, &error));
        QVERIFY2(error.contains(QLatin1String("UserPassword")), qPrintable(error));
        // The message may name the key but must not repeat the value, which can be a password.
        QVERIFY2(!error.contains(QLatin1String("Injected")), qPrintable(error));
        QCOMPARE(readBytes(ini.path()), before);
    }

    // Neither reading nor saving waits on a FIFO, reads a device or swallows a huge file.
    // clang-format off
    void onlyRegularFilesOfSaneSize_data()
    {
        testsupport::addRefusedFileRows({"fifo", "zero", "folder", "large", "loop"});
    }
    // clang-format on
    void onlyRegularFilesOfSaneSize()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("config.ini"));
        const QByteArray native = QFile::encodeName(path);
        QVERIFY(testsupport::makeRefusedFile(path, kind));
        struct stat before
        {
        };
        // lstat describes the entry itself and does not follow a link, so the inode compared later
        // is that of whatever stands at this path.
        QCOMPARE(::lstat(native.constData(), &before), 0);

        IniFile ini(path);
        // exists() says only that something is there; whether it can be read is for load() to
        // decide.
        QVERIFY(ini.exists());
        QString error;
        QVERIFY(!ini.load(&error));
        QVERIFY2(error.contains(path) && error.contains(reason), qPrintable(error));
        QCOMPARE(ini.readString("Server", "UserName", "-"), QStringLiteral("-"));
        // Cleared so that the reason found next can only have come from the save.
        error.clear();
        QVERIFY(!ini.writeString("Server", "UserName", "x", &error));
        QVERIFY2(error.contains(reason), qPrintable(error));
        struct stat after
        {
        };
        QCOMPARE(::lstat(native.constData(), &after), 0);
        // The same inode shows the entry was not swapped for a new file. The content is not
        // compared, as reading some of these would block or never end.
        QCOMPARE(after.st_ino, before.st_ino);
        // QDir leaves FIFOs and broken links out of a listing unless System is given. The single
        // entry shows that the refused save left no copy behind.
        QCOMPARE(
            QDir(dir.path())
                .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
            QStringList{"config.ini"});
    }

    void saveKeepsOwnerGroupAndMode()
    {
        if (::geteuid() != 0)
            QSKIP("only root may give a file to another owner");
        const QString path = writeBytes("[Server]\nUserName=sa\n");
        const QByteArray native = QFile::encodeName(path);
        // The numbers need no matching accounts; they only have to differ from root's, which is
        // what a newly made file would get here.
        QCOMPARE(::chown(native.constData(), 4242, 4343), 0);
        QCOMPARE(::chmod(native.constData(), 0640), 0);
        IniFile ini(path);
        QVERIFY(ini.writeStrings("Server", {{"UserName", "t"}, {"UserPassword", "secret"}}));
        struct stat st
        {
        };
        QCOMPARE(::stat(native.constData(), &st), 0);
        QCOMPARE(st.st_uid, uid_t(4242));
        QCOMPARE(st.st_gid, gid_t(4343));
        // The wider mask takes in the setuid, setgid and sticky bits, so it also shows that none
        // of them was switched on.
        QCOMPARE(st.st_mode & 07777, mode_t(0640));
    }

    // A link stays a link: the file it points to is replaced, keeping that file's owner.
    void saveThroughLinkReplacesItsTarget()
    {
        // Link and target are in separate folders, so a file left or made in the wrong one shows
        // up in the listings at the end.
        QTemporaryDir programs;
        QTemporaryDir etc;
        const QString target = etc.filePath(QStringLiteral("config.ini"));
        {
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[Server]\nUserName=sa\n");
        }
        const QByteArray nativeTarget = QFile::encodeName(target);
        QCOMPARE(::chmod(nativeTarget.constData(), 0640), 0);
        // Changing the owner needs root, so that part is checked only then; the mode and the link
        // are checked for any user.
        const bool root = ::geteuid() == 0;
        if (root)
            QCOMPARE(::chown(nativeTarget.constData(), 4242, 4343), 0);
        const QString link = programs.filePath(QStringLiteral("config.ini"));
        // A relative link, as a package would lay it.
        QVERIFY(QFile::link(QDir(programs.path()).relativeFilePath(target), link));

        IniFile ini(link);
        QString error;
        QVERIFY2(ini.writeString("Server", "UserName", QStringLiteral("教师"), &error),
                 qPrintable(error));
        // Renaming a new file onto the link's own path would have put a regular file here and left
        // the target with its old content.
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(readBytes(target),
                 QByteArray("[Server]\nUserName=") + gb(QStringLiteral("教师")) + "\n");
        struct stat st
        {
        };
        QCOMPARE(::stat(nativeTarget.constData(), &st), 0);
        QCOMPARE(st.st_mode & 07777, mode_t(0640));
        if (root) {
            QCOMPARE(st.st_uid, uid_t(4242));
            QCOMPARE(st.st_gid, gid_t(4343));
        }
        QCOMPARE(
            QDir(programs.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList{"config.ini"});
        QCOMPARE(QDir(etc.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{"config.ini"});
    }

    // Copies left by a killed saver are removed by the next save; a copy still being
    // written (its saver holds its lock) and the administrator's own files are left alone.
    void staleCopiesRemoved()
    {
        QTemporaryDir dir;
        // The copies hold an old password line, which is why leaving them lying about matters.
        auto make = [&](const QString &name) {
            QFile file(dir.filePath(name));
            file.open(QIODevice::WriteOnly);
            file.write("[Server]\nUserPassword=old secret\n");
            return dir.filePath(name);
        };
        make(QStringLiteral("config.ini.saving-Ab3dE9"));
        make(QStringLiteral("config.ini.saving-Zz0000"));
        const QString busy = make(QStringLiteral("config.ini.saving-busy01"));
        make(QStringLiteral("config.ini.backup"));
        // This has the prefix but only three characters after the dash, where the two copies that
        // are removed have six, so the prefix alone must not be enough.
        make(QStringLiteral("config.ini.saving-old"));
        const int busyFd = ::open(QFile::encodeName(busy).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(busyFd >= 0);
        // A flock lock belongs to the open file and not to the process. A separate open of this
        // file, even in this same process, therefore finds it locked, and one process can play
        // both savers. It must be held until the save is over.
        QCOMPARE(::flock(busyFd, LOCK_EX), 0);

        IniFile ini(dir.filePath(QStringLiteral("config.ini")));
        QVERIFY(ini.writeString("Server", "UserName", "sa"));
        ::close(busyFd);
        QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        // Sorted by code unit, so the comparison does not depend on the order in which QDir lists
        // the names.
        left.sort();
        QCOMPARE(left, (QStringList{"config.ini", "config.ini.backup", "config.ini.saving-busy01",
                                    "config.ini.saving-old"}));
    }

    void writeCreatesFile()
    {
        QTemporaryDir dir;
        IniFile ini(dir.filePath(QStringLiteral("config.ini")));
        // A missing file is treated like an empty one: CR LF line ends, and code page 936 for the
        // hanzi.
        QVERIFY(ini.writeString("Server", "ServerName", QStringLiteral("服务器")));
        QCOMPARE(readBytes(ini.path()),
                 QByteArray("[Server]\r\nServerName=") + gb(QStringLiteral("服务器")) + "\r\n");
    }

    void writeKeepsMode()
    {
        const QString path = writeBytes("[Server]\nUserName=sa\n");
        // Gives mode 0600. Unlike the owner test above, this needs no root, so the mode is checked
        // for ordinary users too.
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        IniFile ini(path);
        QVERIFY(ini.writeString("Server", "UserPassword", "p"));
        struct stat st
        {
        };
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, mode_t(0600));
    }

    // A save the system refuses says why. As Windows refuses a read-only file, a file whose
    // mode forbids writing is refused, for root too; a read-only file system says so.
    // clang-format off
    void writeRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("mode 0440") << "mode 0440" << "the file is read-only";
        // The kernel lets root write to a file of any mode, and replacing it needs only a writable
        // folder. So nothing in the system would stop this save, and the refusal has to come from
        // a look at the mode itself.
        QTest::newRow("root's own 0444 file in a writable folder") << "root 0444" << "the file is read-only";
        QTest::newRow("read-only file system") << "read-only mount" << "Read-only file system";
        QTest::newRow("new file on a read-only file system") << "read-only mount, no file" << "Read-only file system";
    }
    // clang-format on
    void writeRefused()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        const QByteArray before("[Server]\nUserName=sa\n");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("config.ini"));
        const QByteArray native = QFile::encodeName(path);
        const bool mounted = kind.startsWith(QLatin1String("read-only mount"));
        // The kind is read from both ends: "read-only mount, no file" is mounted by its start and
        // without a file by its end.
        const bool withFile = !kind.endsWith(QLatin1String("no file"));
        // Set up before the mount, so it runs on each way out, including a skip or a failed check.
        // It is declared after dir and so runs before dir's destructor, which could not delete
        // anything on a read-only mount.
        const auto unmount = qScopeGuard([&] {
            if (mounted)
                ::umount2(QFile::encodeName(dir.path()).constData(), MNT_DETACH);
        });
        if (mounted) {
            QString why;
            // Mounting needs rights the user may not have, so failing to do it skips the row and
            // does not fail it.
            if (!testsupport::mountReadOnly(dir.path(), withFile ? before : QByteArray(), &why))
                QSKIP(qPrintable(QStringLiteral("no read-only file system can be made: ") + why));
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(before) == before.size());
            // Closed first so that the content is on disk before the mode is taken down to
            // read-only.
            file.close();
            if (kind == QLatin1String("root 0444")) {
                if (::geteuid() != 0)
                    QSKIP("only root can show that root is refused too");
                QCOMPARE(::chown(native.constData(), 0, 0), 0);
            }
            QCOMPARE(::chmod(native.constData(), kind == QLatin1String("root 0444") ? 0444 : 0440),
                     0);
        }

        IniFile ini(path);
        QString error;
        QVERIFY(!ini.writeString("Server", "UserName", "x", &error));
        // The full message is compared: the path, a colon, a blank and the reason, with nothing
        // after it.
        QCOMPARE(error, path + QStringLiteral(": ") + reason);
        if (withFile)
            QCOMPARE(readBytes(path), before);
        // A refused save must leave no half-made copy, and no config.ini where there was none.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 withFile ? QStringList{"config.ini"} : QStringList());
    }

    void unwritableFolderRefused()
    {
        // Nobody can create entries under /proc, root included, so this fails whoever runs the
        // test.
        IniFile ini(QStringLiteral("/proc/no-such-folder/config.ini"));
        QString error;
        QVERIFY(!ini.writeString("Server", "UserName", "x", &error));
        QVERIFY(!error.isEmpty());
    }
};

// Makes a main() with a QCoreApplication, so the test runs without a display. The moc output is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
