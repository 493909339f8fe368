// SPDX-License-Identifier: Apache-2.0
#include "setup/MainForm.h"

#include "MessageBoxRecorder.h"
#include "SetupTestUtil.h"

#include "common/IniFile.h"
#include "setup/SetupSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSemaphore>
#include <QStringEncoder>
#include <QTest>

#include <thread>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using common::IniFile;

// Loading the entries, validating them, and saving to config.ini and the machine-wide store.
class TestMainFormSave : public QObject
{
    Q_OBJECT

private slots:
    // QTest runs this before each test function and each data row, so every one starts with an
    // empty store folder. Checks that no store file exists depend on that. Assigning the new
    // folder destroys the previous one.
    void init()
    {
        m_store = std::make_unique<testsupport::TempFolder>();
        // The test folder comes first in the list, and storePath() expects the store to be there.
        // It is set again each time because the folder changes.
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(m_store->folder()) + ":/etc/xdg");
    }

    // clang-format off
    void loadsEntries_data()
    {
        QTest::addColumn<QString>("config");
        QTest::addColumn<QStringList>("shown"); // server, user, password, database, insurance
        // A null QString means that no file is written at all, which is not the same as an empty
        // file. The row then expects the dialog's built-in defaults.
        QTest::newRow("no file") << QString()
                                 << QStringList{".", "sa", "", "CarInsuranceAdjustment",
                                                "127.0.0.1"};
        // The blanks around db1 are expected in the edit as well: loading shows the value as it
        // stands, and blanks are removed only on saving.
        QTest::newRow("values as stored")
            << "[Server]\r\nServerName= db1 \r\nUserName=u\r\nUserPassword=p w\r\n"
               "DataBase=理赔库\r\nInsuranceIP=10.0.0.9\r\n"
            << QStringList{" db1 ", "u", "p w", "理赔库", "10.0.0.9"};
    }
    // clang-format on
    void loadsEntries()
    {
        QFETCH(QString, config);
        QFETCH(QStringList, shown);
        testsupport::TempFolder folder;
        if (!config.isNull())
            folder.writeConfig(config);
        auto dialog = setuptest::showDialog(folder);
        // The order must match the columns of the shown list, because the loop pairs them by
        // index. It is not the order of the fields on the form.
        const char *edits[] = {"EdtServerName", "EdtUserName", "EdtUserPassword", "Lp_Edit",
                               "Insurance_Edt"};
        for (int i = 0; i < 5; ++i)
            QCOMPARE(setuptest::control<QLineEdit>(dialog.get(), edits[i])->text(), shown.at(i));
        QCOMPARE(dialog->focusWidget()->objectName(), QStringLiteral("EdtServerName"));
        // The file must be absent exactly when the row wrote none, so merely opening the dialog
        // may not create config.ini.
        QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("config.ini"))) == config.isNull());
    }

    // clang-format off
    void validation_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("insurance");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        const QString noServer = QStringLiteral("请输入数据库服务器名");
        // A lone dot gets the usual message plus an explanation, since it is the default the
        // dialog itself shows when there is no config.ini.
        const QString dot = noServer + QStringLiteral(
                                "\n“.”是本机默认实例的简写，这里要填服务器的名称或地址，例如 127.0.0.1。");
        QTest::newRow("empty server") << ""
                                      << "sa"
                                      << "1.2.3.4" << noServer << "EdtServerName";
        QTest::newRow("blank server") << " \t "
                                      << "sa"
                                      << "1.2.3.4" << noServer << "EdtServerName";
        QTest::newRow("dot") << "."
                             << "sa"
                             << "1.2.3.4" << dot << "EdtServerName";
        // Blanks and line ends are stripped before the dot is recognised. This row therefore gets
        // the dot message, not the one about line breaks that entryRefused expects for a break
        // inside a value.
        QTest::newRow("dot in blanks") << " . \r\n"
                                       << "sa"
                                       << "1.2.3.4" << dot << "EdtServerName";
        QTest::newRow("blank user") << "db"
                                    << "  "
                                    << "1.2.3.4"
                                    << "请输入数据库用户名"
                                    << "EdtUserName";
        QTest::newRow("blank insurance") << "db"
                                         << "sa"
                                         << " \t"
                                         << "请输入服务器IP"
                                         << "Insurance_Edt";
    }
    // clang-format on
    void validation()
    {
        QFETCH(QString, server);
        QFETCH(QString, user);
        QFETCH(QString, insurance);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        testsupport::TempFolder folder;
        folder.writeConfig(QStringLiteral("[Server]\r\nServerName=old\r\n"));
        const QByteArray before = folder.readFile(QStringLiteral("config.ini"));
        auto dialog = setuptest::showDialog(folder);
        setuptest::control<QLineEdit>(dialog.get(), "EdtServerName")->setText(server);
        setuptest::control<QLineEdit>(dialog.get(), "EdtUserName")->setText(user);
        setuptest::control<QLineEdit>(dialog.get(), "Insurance_Edt")->setText(insurance);
        // The dialog opens with the focus in EdtServerName, so rows expecting that field would
        // pass without any focus change. Moving to BtnCancel first proves that the refusal moved
        // it.
        setuptest::control<QWidget>(dialog.get(), "BtnCancel")->setFocus();

        // Made before the click because click() runs the whole save before it returns, including
        // the message box this has to catch.
        testsupport::MessageBoxRecorder boxes;
        setuptest::control<QPushButton>(dialog.get(), "BtnOK")->click();
        QCOMPARE(boxes.seen.size(), 1);
        QCOMPARE(boxes.seen[0].title, QStringLiteral("提示"));
        QCOMPARE(boxes.seen[0].text, message);
        QCOMPARE(boxes.seen[0].buttons.size(), 1);
        QCOMPARE(dialog->focusWidget()->objectName(), focus);
        verifyNothingSaved(dialog.get(), folder, before);
    }

    // clang-format off
    void savesConfig_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QByteArray>("encoding"); // UTF-16 with its byte-order mark
        QTest::addColumn<QString>("after");
        const QString tail = QStringLiteral("[Product]\r\nName=车险理赔实训\r\n");
        // Keys already present change in place and keep their spelling, so userName is matched
        // without regard to case and stays userName. Missing keys go after the last entry of
        // [Server], before the blank line. LPDataBase receives the value loaded from DataBase,
        // while DataBase, ComID, the comment and [Product] stay untouched.
        QTest::newRow("keys in place, GB18030")
            << "; 汽车理赔\r\n[Server]\r\nServerName=old\r\nDataBase=理赔库\r\nComID=8099\r\n"
               "userName=old user\r\n\r\n" +
                   tail
            << QByteArray("GB18030")
            << "; 汽车理赔\r\n[Server]\r\nServerName=db.school,1455\r\nDataBase=理赔库\r\n"
               "ComID=8099\r\nuserName=教师\r\nUserPassword=p w\r\nLPDataBase=理赔库\r\n"
               "InsuranceIP=10.1.1.1\r\n\r\n" +
                   tail;
        // Here none of the saved keys exists, so the result shows the order in which they are
        // added. The file uses bare LF, and the added lines must use it too.
        QTest::newRow("all five added in order, UTF-8")
            << "[Server]\nDataBase=理赔库\nComID=9000\n" + QString(tail).replace("\r\n", "\n")
            << QByteArray("UTF-8")
            << "[Server]\nDataBase=理赔库\nComID=9000\nServerName=db.school,1455\n"
               "UserName=教师\nUserPassword=p w\nLPDataBase=理赔库\nInsuranceIP=10.1.1.1\n" +
                   QString(tail).replace("\r\n", "\n");
        // Only ServerName and UserPassword exist here. They are replaced where they stand, and the
        // other three follow DataBase, ahead of the blank line.
        const QString windows = "[Server]\r\nServerName=old\r\nUserPassword=old\r\n"
                                "DataBase=理赔库\r\n\r\n" + tail;
        const QString saved = "[Server]\r\nServerName=db.school,1455\r\nUserPassword=p w\r\n"
                              "DataBase=理赔库\r\nUserName=教师\r\nLPDataBase=理赔库\r\n"
                              "InsuranceIP=10.1.1.1\r\n\r\n" + tail;
        QTest::newRow("copied from Windows, UTF-16 LE") << windows << QByteArray("UTF-16LE") << saved;
        QTest::newRow("copied from Windows, UTF-16 BE") << windows << QByteArray("UTF-16BE") << saved;
    }
    // clang-format on
    void savesConfig()
    {
        QFETCH(QString, before);
        QFETCH(QByteArray, encoding);
        QFETCH(QString, after);
        // Used for both the input and the expected output, so the test demands that a file keeps
        // its encoding. Only UTF-16 gets a byte-order mark. The encoder is picked by name because
        // GB18030 is not a member of QStringConverter's Encoding enum.
        auto encoded = [&](const QString &text) {
            const auto bom = encoding.startsWith("UTF-16") ? QStringEncoder::Flag::WriteBom
                                                           : QStringEncoder::Flag::Default;
            QStringEncoder encoder(encoding.constData(), bom);
            return QByteArray(encoder.encode(text));
        };
        testsupport::TempFolder folder;
        {
            // Writes the bytes directly so that the row decides the encoding. The enclosing block
            // closes the file, which flushes it before the dialog reads it.
            QFile file(folder.filePath(QStringLiteral("config.ini")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(encoded(before));
        }
        auto dialog = setuptest::showDialog(folder);
        enterEntries(dialog.get());

        testsupport::MessageBoxRecorder boxes;
        setuptest::control<QPushButton>(dialog.get(), "BtnOK")->click();
        QVERIFY(boxes.seen.isEmpty());
        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        // Comparing bytes, not parsed values, also covers the encoding, the byte-order mark, the
        // line ends and all lines the save should leave alone.
        QCOMPARE(folder.readFile(QStringLiteral("config.ini")), encoded(after));
    }

    void savesStore()
    {
        testsupport::TempFolder folder;
        auto dialog = setuptest::showDialog(folder);
        enterEntries(dialog.get());
        setuptest::control<QPushButton>(dialog.get(), "BtnOK")->click();
        QVERIFY(!dialog->isVisible());

        // Read back through a fresh IniFile, so the values come from the disk and not from
        // anything the dialog still holds.
        IniFile store(storePath());
        QVERIFY(store.load());
        const QString key = QStringLiteral("SoftWare\\morvat\\Setup");
        // The default "-" differs from every expected value, so a missing key fails visibly and
        // cannot pass for an empty one.
        QCOMPARE(store.readString(key, QStringLiteral("HostName"), "-"),
                 QStringLiteral("db.school,1455"));
        QCOMPARE(store.readString(key, QStringLiteral("UserName"), "-"), QStringLiteral("教师"));
        QCOMPARE(store.readString(key, QStringLiteral("Password"), "-"), QStringLiteral("p w"));
        // The word struct is required: the function stat hides the type of the same name.
        struct stat info;
        QCOMPARE(::stat(QFile::encodeName(storePath()).constData(), &info), 0);
        // The mask 07777 drops the file-type bits that st_mode also carries. What remains must be
        // 0640: the owner writes, the group reads and others get nothing, since the store holds
        // the password.
        QCOMPARE(info.st_mode & 07777, mode_t(0640));
        // The file was created by the save: it did not exist before.
        QVERIFY(QFile::exists(folder.filePath(QStringLiteral("config.ini"))));
    }

    // clang-format off
    void unwritableStoreSkipped_data()
    {
        QTest::addColumn<QString>("blocker");
        QTest::newRow("folder cannot be made") << "folder";
        QTest::newRow("read-only store") << "file";
    }
    // clang-format on
    void unwritableStoreSkipped()
    {
        QFETCH(QString, blocker);
        testsupport::TempFolder folder;
        QByteArray before;
        // In this case before stays empty, and the last comparison expects that no store content
        // can be read afterwards either.
        if (blocker == QLatin1String("folder")) {
            // A plain file where the store's folder would go.
            QFile file(m_store->filePath(QStringLiteral("morvat")));
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else {
            QVERIFY(QDir().mkpath(m_store->filePath(QStringLiteral("morvat"))));
            QFile file(storePath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[SoftWare\\morvat\\Setup]\nHostName=kept\n");
            file.close();
            // Set after writing and closing, and leaves mode 0440 with no write bit at all.
            // HostName=kept must survive the save.
            QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadGroup));
            before = m_store->readFile(QStringLiteral("morvat/registry.ini"));
        }
        auto dialog = setuptest::showDialog(folder);
        enterEntries(dialog.get());
        testsupport::MessageBoxRecorder boxes;
        setuptest::control<QPushButton>(dialog.get(), "BtnOK")->click();
        // A store that may not be written is passed over without a word, and the save still counts
        // as done. This differs from a store that fails during the write, which
        // halfSaveSaysWhichFileHoldsWhat expects to be reported.
        QVERIFY(boxes.seen.isEmpty());
        QVERIFY(!dialog->isVisible());
        IniFile config(folder.filePath(QStringLiteral("config.ini")));
        QVERIFY(config.load());
        QCOMPARE(config.readString("Server", "ServerName", "-"), QStringLiteral("db.school,1455"));
        QCOMPARE(m_store->readFile(QStringLiteral("morvat/registry.ini")), before);
    }

    // clang-format off
    void readOnlyConfigReported_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("reason");
        QTest::newRow("0444") << 0444 << "the file is read-only";
        // Mode 0466 gives read and write to the group and others but only read to the owner. A
        // test for just any write bit would take this file as writable.
        QTest::newRow("0466: others may write, its owner may not") << 0466 << "the file is read-only";
    }
    // clang-format on
    void readOnlyConfigReported()
    {
        QFETCH(int, mode);
        QFETCH(QString, reason);
        testsupport::TempFolder folder;
        folder.writeConfig(QStringLiteral("[Server]\r\nServerName=old\r\n"));
        const QString path = folder.filePath(QStringLiteral("config.ini"));
        // The mode is changed only after writeConfig has filled the file, since an ordinary user
        // could not write to it afterwards.
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
        const QByteArray before = folder.readFile(QStringLiteral("config.ini"));
        auto dialog = setuptest::showDialog(folder);
        enterEntries(dialog.get());

        testsupport::MessageBoxRecorder boxes;
        setuptest::control<QPushButton>(dialog.get(), "BtnOK")->click();
        QCOMPARE(boxes.seen.size(), 1);
        QCOMPARE(boxes.seen[0].icon, QMessageBox::Critical);
        // Only the end of the text is compared, so the lead-in may change, but the path and the
        // reason must stand together as "path: reason".
        QVERIFY2(boxes.seen[0].text.endsWith(path + QStringLiteral(": ") + reason),
                 qPrintable(boxes.seen[0].text));
        verifyNothingSaved(dialog.get(), folder, before);
    }

    // A value is one line of config.ini and is never saved cut: such entries are refused,
    // naming the field, by saving and by the test alike.
    void entryRefused_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        const QString breaks = QStringLiteral("中不能有换行符或空字符");
        const QString tooLong = QStringLiteral("不能超过32767个字符");
        // Written out unchecked, this password would add a line of its own, and Injected=1 would
        // be read back as a separate key of [Server].
        const QString pasted = QStringLiteral("pw\r\nInjected=1");
        // clang-format off
        QTest::newRow("server with crlf") << "BtnOK" << "EdtServerName" << "db\r\nInjected=1" << "商务服务器IP/名称" + breaks;
        QTest::newRow("user with lf") << "BtnOK" << "EdtUserName" << QStringLiteral("教\n师") << "数据库用户名" + breaks;
        QTest::newRow("password with crlf") << "BtnOK" << "EdtUserPassword" << pasted << "数据库用户密码" + breaks;
        // The nul is added as a QChar because a nul inside a plain char literal would end the text
        // there. The value has four characters: p, w, nul and x.
        QTest::newRow("password with nul") << "BtnOK" << "EdtUserPassword" << QStringLiteral("pw") + QChar(0) + "x" << "数据库用户密码" + breaks;
        QTest::newRow("insurance with cr") << "BtnOK" << "Insurance_Edt" << "10.1.1.1\rX=1" << "保险服务器IP地址" + breaks;
        // One character over the limit of 32767 named in the message, so this row pins the exact
        // boundary. longValueNeverCut covers the accepted side with exactly 32767.
        QTest::newRow("password too long") << "BtnOK" << "EdtUserPassword" << QString(32768, 'p') << "数据库用户密码" + tooLong;
        QTest::newRow("server too long") << "BtnOK" << "EdtServerName" << QString(40000, 'd') << "商务服务器IP/名称" + tooLong;
        // The two BtnTest rows expect the same messages as saving gives, so the entries must be
        // checked before a connection is tried.
        QTest::newRow("test: password with crlf") << "BtnTest" << "EdtUserPassword" << pasted << "数据库用户密码" + breaks;
        QTest::newRow("test: user too long") << "BtnTest" << "EdtUserName" << QString(32768, 'u') << "数据库用户名" + tooLong;
        // clang-format on
    }
    void entryRefused()
    {
        QFETCH(QString, button);
        QFETCH(QString, edit);
        QFETCH(QString, value);
        QFETCH(QString, message);
        testsupport::TempFolder folder;
        folder.writeConfig(QStringLiteral("[Server]\r\nServerName=old\r\n"));
        const QByteArray before = folder.readFile(QStringLiteral("config.ini"));
        auto dialog = setuptest::showDialog(folder);
        // Fills all the fields with acceptable values first, so that the one set below is the only
        // reason for a refusal.
        enterEntries(dialog.get());
        auto *target = dialog->findChild<QLineEdit *>(edit);
        QVERIFY(target);
        target->setText(value);
        QCOMPARE(target->text(), value); // the edit takes it whole, so it is refused, not cut
        setuptest::control<QWidget>(dialog.get(), "BtnCancel")->setFocus();

        testsupport::MessageBoxRecorder boxes;
        setuptest::control<QPushButton>(dialog.get(), qPrintable(button))->click();
        QCOMPARE(boxes.seen.size(), 1);
        QCOMPARE(boxes.seen[0].text, message);
        QCOMPARE(boxes.seen[0].title, QStringLiteral("提示"));
        QCOMPARE(dialog->focusWidget()->objectName(), edit);
        verifyNothingSaved(dialog.get(), folder, before);
    }

    // A value longer than an edit usually takes is shown whole; the longest accepted is saved
    // whole.
    void longValueNeverCut()
    {
        testsupport::TempFolder folder;
        // A QLineEdit holds at most 32767 characters unless its limit is raised. With 40000 in the
        // file, a dialog that kept that limit would show a shortened password and could then save
        // it.
        folder.writeConfig(QStringLiteral("[Server]\r\nServerName=db\r\nUserName=sa\r\n"
                                          "UserPassword=%1\r\n")
                               .arg(QString(40000, 'x')));
        const QByteArray before = folder.readFile(QStringLiteral("config.ini"));
        auto dialog = setuptest::showDialog(folder);
        auto *password = setuptest::control<QLineEdit>(dialog.get(), "EdtUserPassword");
        QCOMPARE(password->text().size(), 40000);
        {
            testsupport::MessageBoxRecorder boxes;
            setuptest::control<QPushButton>(dialog.get(), "BtnOK")->click();
            // Loading accepts the long value but saving does not, so one box appears and the file
            // keeps all 40000 characters.
            QCOMPARE(boxes.seen.size(), 1);
            QCOMPARE(folder.readFile(QStringLiteral("config.ini")), before);
        }
        // The limit counts characters, not bytes: this value is 32767 characters long but takes 3
        // * 32767 = 98301 bytes in UTF-8. Checking the length in bytes would refuse it.
        const QString longest(32767, QChar(u'密'));
        password->setText(longest);
        setuptest::control<QPushButton>(dialog.get(), "BtnOK")->click();
        QVERIFY(!dialog->isVisible());
        IniFile config(folder.filePath(QStringLiteral("config.ini")));
        QVERIFY(config.load());
        QCOMPARE(config.readString("Server", "UserPassword", "-"), longest);
    }

    // An administrator saving as root must not take config.ini or the store away from the
    // group that reads them.
    void saveKeepsOwnersAndModes()
    {
        // Changing a file's owner needs root, so for other users the test is skipped and not
        // failed.
        if (::geteuid() != 0)
            QSKIP("only root may give a file to another owner");
        testsupport::TempFolder folder;
        folder.writeConfig(QStringLiteral("[Server]\r\nServerName=old\r\n"));
        const QByteArray config = QFile::encodeName(folder.filePath(QStringLiteral("config.ini")));
        // Plain numbers are enough for chown, so no such user or group has to exist. Neither is
        // root's own id, so a file left with root's ownership is noticed.
        QCOMPARE(::chown(config.constData(), 4242, 4343), 0);
        QCOMPARE(::chmod(config.constData(), 0640), 0);
        QVERIFY(QDir().mkpath(m_store->filePath(QStringLiteral("morvat"))));
        {
            QFile file(storePath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[SoftWare\\morvat\\Setup]\nHostName=old\n");
        }
        const QByteArray store = QFile::encodeName(storePath());
        // The store belongs to root but to group 4343. Only the group would be lost here if the
        // save did not keep it.
        QCOMPARE(::chown(store.constData(), 0, 4343), 0);
        QCOMPARE(::chmod(store.constData(), 0640), 0);

        auto dialog = setuptest::showDialog(folder);
        enterEntries(dialog.get());
        setuptest::control<QPushButton>(dialog.get(), "BtnOK")->click();
        QVERIFY(!dialog->isVisible());
        struct stat st
        {
        };
        // A file newly created by root would normally get root's user and group. If the save works
        // by replacing the file, it therefore has to carry over the owner, the group and the mode.
        QCOMPARE(::stat(config.constData(), &st), 0);
        QCOMPARE(st.st_uid, uid_t(4242));
        QCOMPARE(st.st_gid, gid_t(4343));
        QCOMPARE(st.st_mode & 07777, mode_t(0640));
        QCOMPARE(::stat(store.constData(), &st), 0);
        QCOMPARE(st.st_uid, uid_t(0));
        QCOMPARE(st.st_gid, gid_t(4343));
        QCOMPARE(st.st_mode & 07777, mode_t(0640));
        IniFile saved(storePath());
        QVERIFY(saved.load());
        QCOMPARE(saved.readString("SoftWare\\morvat\\Setup", "HostName", "-"),
                 QStringLiteral("db.school,1455"));
    }

    // A config.ini that is no regular file neither hangs the dialog nor is replaced.
    void unreadableConfigReported()
    {
        testsupport::TempFolder folder;
        const QString path = folder.filePath(QStringLiteral("config.ini"));
        // Opening a fifo for reading normally blocks until a writer appears, so a dialog that
        // opened it like a plain file would never finish loading.
        QVERIFY(testsupport::makeRefusedFile(path, QStringLiteral("fifo")));
        // Made before the dialog, because here the message comes from loading, without a button
        // being clicked.
        testsupport::MessageBoxRecorder boxes;
        auto dialog = setuptest::showDialog(folder);
        // The box may come only once the event loop runs after the dialog is shown, so the count
        // is polled.
        QTRY_COMPARE(boxes.seen.size(), 1);
        QCOMPARE(boxes.seen[0].icon, QMessageBox::Critical);
        QCOMPARE(boxes.seen[0].text, QStringLiteral("配置文件读取失败：") + path +
                                         QStringLiteral(": not a regular file"));
        // After a failed load the fields hold the built-in defaults and the dialog remains usable.
        QCOMPARE(setuptest::control<QLineEdit>(dialog.get(), "EdtUserName")->text(),
                 QStringLiteral("sa"));

        enterEntries(dialog.get());
        setuptest::control<QPushButton>(dialog.get(), "BtnOK")->click();
        // The same recorder is still in place and its list grows, so 2 means one box from loading
        // and one from this save.
        QCOMPARE(boxes.seen.size(), 2);
        QVERIFY2(boxes.seen[1].text.contains(QLatin1String("not a regular file")),
                 qPrintable(boxes.seen[1].text));
        QVERIFY(dialog->isVisible());
        // Existing but not being a regular file shows that the fifo is still there. Had the save
        // moved a new file over it, isFile() would be true.
        QVERIFY(QFileInfo(path).exists() && !QFileInfo(path).isFile());
    }

    // Two saves at once, by two administrators or a script: whichever wins, config.ini and
    // the store end with the same one's values, and neither save fails.
    void simultaneousSavesKeepOneDialogsValues()
    {
        testsupport::TempFolder folder;
        const QString configFile = folder.filePath(QStringLiteral("config.ini"));
        // One round could happen to run the two saves one after the other. Repeating gives them
        // many chances to overlap, and later rounds overwrite existing files while the first
        // creates them.
        for (int round = 0; round < 40; ++round) {
            QSemaphore ready, go;
            QString errors[2];
            bool saved[2] = {false, false};
            std::thread savers[2];
            for (int i = 0; i < 2; ++i) {
                // The index is copied because the loop changes it while the threads run.
                // Everything else is captured by reference, which is sound because both threads
                // are joined before the round's variables go away.
                savers[i] = std::thread([&, i] {
                    // The text names both the dialog and the round, for example dialog1-7, so
                    // mixed values and leftovers from an earlier round can be told apart.
                    const QString who = QStringLiteral("dialog%1-%2").arg(i).arg(round);
                    ready.release();
                    go.acquire();
                    // Calls the save function directly, since widgets may be used only in the GUI
                    // thread. The first three entries carry the same text, so that one winner can
                    // be compared across keys and files.
                    saved[i] = setup::saveSetupEntries(
                        configFile, {who, who, who, QStringLiteral("db"), QStringLiteral("ip")},
                        &errors[i]);
                });
            }
            // Waits until both threads have reported in and then releases them together. Without
            // this the first could finish before the second has started. Each thread must release
            // ready before it waits on go, or this line would never return.
            ready.acquire(2);
            go.release(2);
            // Joining has to come before saved and errors are read, because the threads write them
            // without a lock.
            for (std::thread &saver : savers)
                saver.join();
            QVERIFY2(saved[0] && saved[1], qPrintable(errors[0] + errors[1]));
            IniFile config(configFile);
            IniFile store(storePath());
            QVERIFY(config.load() && store.load());
            const QString key = QStringLiteral("SoftWare\\morvat\\Setup");
            // Either dialog may win, so its name is taken from one key and the others must match
            // it. The check of the round number then rules out a value left from the round before.
            const QString winner = config.readString("Server", "UserPassword", "-");
            QVERIFY(winner.endsWith(QStringLiteral("-%1").arg(round)));
            QCOMPARE(config.readString("Server", "ServerName", "-"), winner);
            QCOMPARE(store.readString(key, "HostName", "-"), winner);
            QCOMPARE(store.readString(key, "Password", "-"), winner);
        }
        // No copy is left beside either file.
        QCOMPARE(QDir(folder.folder()).entryList(QDir::Files),
                 QStringList({"config.ini", "config.ini.lock"}));
        // The lock file stays beside config.ini, but the store's folder must hold nothing except
        // the store itself.
        QCOMPARE(QDir(m_store->filePath("morvat")).entryList(QDir::Files),
                 QStringList{"registry.ini"});
    }

    // config.ini saved and the store refused: the box says which holds what, and the next
    // save, once the store can be written, makes both alike.
    void halfSaveSaysWhichFileHoldsWhat()
    {
        testsupport::TempFolder folder;
        QVERIFY(QDir().mkpath(m_store->filePath(QStringLiteral("morvat"))));
        {
            // Larger than any store is read: the store refuses its write.
            QFile big(storePath());
            // One byte over the limit is enough. resize() sets the length without writing the
            // content, so this takes hardly any time.
            QVERIFY(big.open(QIODevice::WriteOnly) && big.resize(IniFile::kMaxSize + 1));
        }
        auto dialog = setuptest::showDialog(folder);
        enterEntries(dialog.get());
        testsupport::MessageBoxRecorder boxes;
        setuptest::control<QPushButton>(dialog.get(), "BtnOK")->click();
        QVERIFY(dialog->isVisible());
        QCOMPARE(boxes.seen.size(), 1);
        const QString configFile = folder.filePath(QStringLiteral("config.ini"));
        // Only the start and the end of the message are fixed, so the reason between them can be
        // worded freely. Both parts name the store, and the end also names config.ini as the file
        // that took the new settings.
        QVERIFY2(boxes.seen[0].text.startsWith(QStringLiteral("写入失败：") + storePath()),
                 qPrintable(boxes.seen[0].text));
        QVERIFY2(boxes.seen[0].text.endsWith(
                     QStringLiteral(
                         "新的设置已写入%1，但%2仍是原来的设置。再保存一次会把两个文件都写好。")
                         .arg(configFile, storePath())),
                 qPrintable(boxes.seen[0].text));
        // config.ini is not rolled back when the store fails, which is why the message has to say
        // which file holds what.
        IniFile config(configFile);
        QVERIFY(config.load());
        QCOMPARE(config.readString("Server", "UserPassword", "-"), QStringLiteral("p w"));

        // With the oversized file gone the store can be created afresh. The entries are still in
        // the open dialog, so a second click is all it takes.
        QVERIFY(QFile::remove(storePath()));
        setuptest::control<QPushButton>(dialog.get(), "BtnOK")->click();
        QVERIFY(!dialog->isVisible());
        // Still one box, the earlier one: the second save succeeded without a message.
        QCOMPARE(boxes.seen.size(), 1);
        IniFile store(storePath());
        QVERIFY(store.load());
        QCOMPARE(store.readString(QStringLiteral("SoftWare\\morvat\\Setup"), "Password", "-"),
                 QStringLiteral("p w"));
    }

    // The store's disk full: config.ini takes the new values and the box says that the
    // store keeps the old ones; once there is room, the next save makes both alike.
    void fullDiskUnderTheStore()
    {
        const QString storeFolder = m_store->filePath(QStringLiteral("morvat"));
        QVERIFY(QDir().mkpath(storeFolder));
        QString why;
        // Mounting needs rights that a test run may not have, and then the test is skipped with
        // the reason. The folder has to exist first, as it is the mount point.
        if (!testsupport::mountTmpfs(storeFolder, "size=4k", &why))
            QSKIP(qPrintable(QStringLiteral("no small file system can be made: ") + why));
        // Runs on every way out, including a failed check, which returns early. It has to unmount
        // before init() replaces m_store and the folder beneath is removed. MNT_DETACH works even
        // if something still has a file open there.
        const auto unmount =
            qScopeGuard([&] { ::umount2(QFile::encodeName(storeFolder).constData(), MNT_DETACH); });
        {
            // Its one page taken by the store as it was.
            QFile old(storePath());
            // tmpfs hands out whole pages, so on a system with 4 KB pages even these few bytes use
            // up all of size=4k and leave no room for a second file. Leaving the block closes the
            // file and so really writes it.
            QVERIFY(old.open(QIODevice::WriteOnly));
            QVERIFY(old.write("[SoftWare\\morvat\\Setup]\nPassword=old\n") > 0);
        }
        testsupport::TempFolder folder;
        auto dialog = setuptest::showDialog(folder);
        enterEntries(dialog.get());
        testsupport::MessageBoxRecorder boxes;
        setuptest::control<QPushButton>(dialog.get(), "BtnOK")->click();
        QCOMPARE(boxes.seen.size(), 1);
        const QString configFile = folder.filePath(QStringLiteral("config.ini"));
        // The whole text is compared here. %1 stands in it twice and both are replaced by the
        // store's path.
        QCOMPARE(boxes.seen[0].text,
                 QStringLiteral(
                     "写入失败：%1: No space left on device。新的设置已写入%2，但%1仍是原来的设置。"
                     "再保存一次会把两个文件都写好。")
                     .arg(storePath(), configFile));
        QVERIFY(dialog->isVisible());
        const QString key = QStringLiteral("SoftWare\\morvat\\Setup");
        IniFile store(storePath());
        QVERIFY(store.load());
        // The old password must survive the failed write. A save that emptied the store before
        // writing to it would have lost the value.
        QCOMPARE(store.readString(key, "Password", "-"), QStringLiteral("old"));
        // No copy is left on the full disk.
        QCOMPARE(QDir(storeFolder).entryList(QDir::Files), QStringList{"registry.ini"});

        // A remount raises the size limit and keeps the files, so the next save meets the same old
        // store, now with room to write.
        QCOMPARE(::mount(nullptr, QFile::encodeName(storeFolder).constData(), nullptr, MS_REMOUNT,
                         "size=64k"),
                 0);
        setuptest::control<QPushButton>(dialog.get(), "BtnOK")->click();
        QCOMPARE(boxes.seen.size(), 1);
        QVERIFY(!dialog->isVisible());
        // load() is called again on the same object because it still holds the values read before
        // the second save.
        QVERIFY(store.load());
        QCOMPARE(store.readString(key, "Password", "-"), QStringLiteral("p w"));
        IniFile config(configFile);
        QVERIFY(config.load());
        QCOMPARE(config.readString("Server", "UserPassword", "-"), QStringLiteral("p w"));
    }

    // The dialog's size is fixed: a value wider than its field is given whole in a tooltip,
    // never the password's.
    void wholeValueInTooltip_data()
    {
        // The key and the field are separate columns because their names differ: the value of
        // DataBase appears in Lp_Edit.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("tooltip");
        // Lp_Edit is disabled, so the user cannot scroll through the text there, and the tooltip
        // is the only way to see the end of the name.
        QTest::newRow("the greyed database name") << "DataBase"
                                                  << "Lp_Edit"
                                                  << "CarInsuranceAdjustment" << true;
        QTest::newRow("a short database name") << "DataBase"
                                               << "Lp_Edit"
                                               << "db" << false;
        QTest::newRow("a long server name") << "ServerName"
                                            << "EdtServerName"
                                            << "sqlserver.school.example\\CLAIMS" << true;
        // Wider than its field like the server name above, but a tooltip would show in clear text
        // what the edit masks.
        QTest::newRow("a long password") << "UserPassword"
                                         << "EdtUserPassword"
                                         << "a-password-that-is-much-wider-than-its-field" << false;
    }
    void wholeValueInTooltip()
    {
        QFETCH(QString, key);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(bool, tooltip);
        testsupport::TempFolder folder;
        folder.writeConfig(QStringLiteral("[Server]\r\n%1=%2\r\n").arg(key, value));
        auto dialog = setuptest::showDialog(folder);
        auto *edit = setuptest::control<QLineEdit>(dialog.get(), field.toLatin1().constData());
        QCOMPARE(edit->text(), value);
        // A null and an empty QString compare equal, so QString() stands for having no tooltip.
        QCOMPARE(edit->toolTip(), tooltip ? value : QString());
    }

    // What the package installs is taken as it stands by 确定, and saved in a lock beside the
    // file that the installed link leads to.
    void shippedConfigSavedAsItStands()
    {
        testsupport::TempFolder folder;
        testsupport::TempFolder etc;
        // Works on a copy, so that saving cannot alter the packaged file in the source tree.
        // QT_TESTCASE_SOURCEDIR is the folder of this test, and the path climbs two levels from
        // there.
        QVERIFY(QFile::copy(QStringLiteral(QT_TESTCASE_SOURCEDIR "/../../packaging/config.ini"),
                            etc.filePath(QStringLiteral("config.ini"))));
        // On Unix this makes a symbolic link, so the dialog finds config.ini in its own folder
        // while the real file lies in etc.
        QVERIFY(QFile::link(etc.filePath(QStringLiteral("config.ini")),
                            folder.filePath(QStringLiteral("config.ini"))));
        auto dialog = setuptest::showDialog(folder);
        testsupport::MessageBoxRecorder boxes;
        setuptest::control<QPushButton>(dialog.get(), "BtnOK")->click();
        // Nothing was typed, so the values in the shipped file have to pass the validation on
        // their own. A shipped server name of "." would bring up a box here.
        QCOMPARE(boxes.seen.size(), 0);
        QVERIFY(!dialog->isVisible());
        // Moving a new file over the link's path would have turned it into a regular file and left
        // the one in etc unchanged.
        QVERIFY(QFileInfo(folder.filePath(QStringLiteral("config.ini"))).isSymLink());
        // The lock follows the link to the real file. Programs that reach the same config.ini by
        // different links then meet at one lock, which they would not if it lay beside each link.
        QVERIFY(QFile::exists(etc.filePath(QStringLiteral("config.ini.lock"))));
        QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("config.ini.lock"))));
    }

private:
    // Built anew on each call because init() gives every test another m_store, so a stored path
    // would go stale.
    QString storePath() const { return m_store->filePath(QStringLiteral("morvat/registry.ini")); }

    // A refused save leaves the dialog up, config.ini as it was before, and no store.
    void verifyNothingSaved(const QWidget *dialog, const testsupport::TempFolder &folder,
                            const QByteArray &before) const
    {
        // A failed check here returns only from this helper, and the calling test goes on. The
        // tests therefore call it as their last step.
        QVERIFY(dialog->isVisible());
        QCOMPARE(folder.readFile(QStringLiteral("config.ini")), before);
        QVERIFY(!QFile::exists(storePath()));
    }

    // Entries with blanks and control characters around them, which saving removes.
    static void enterEntries(QWidget *dialog)
    {
        // The tests expect this saved as db.school,1455, without the leading blank and the
        // trailing tab. Lp_Edit is not filled in here, so the database name stays as it was
        // loaded.
        setuptest::control<QLineEdit>(dialog, "EdtServerName")->setText(" db.school,1455\t");
        setuptest::control<QLineEdit>(dialog, "EdtUserName")
            ->setText(QStringLiteral("\u3000教师 "));
        // Only the ends are trimmed: the two blanks and the control character go, the blank inside
        // stays, and p w is saved. The user name above starts with U+3000, the wide CJK blank,
        // which must go as well.
        setuptest::control<QLineEdit>(dialog, "EdtUserPassword")->setText("  p w\x01");
        setuptest::control<QLineEdit>(dialog, "Insurance_Edt")->setText(" 10.1.1.1 ");
    }

    // Held by pointer so that init() can swap in a fresh folder for each test.
    std::unique_ptr<testsupport::TempFolder> m_store;
};

QTEST_MAIN(TestMainFormSave)
#include "tst_mainformsave.moc"
