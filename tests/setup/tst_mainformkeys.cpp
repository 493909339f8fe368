// SPDX-License-Identifier: Apache-2.0
#include "setup/MainForm.h"

#include "SetupTestUtil.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

// Enter moves the focus and never presses a button; Esc presses 取消.
class TestMainFormKeys : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls this once before the first test, so the environment and the folder are ready
    // before a dialog is built. Both tests below share them, which holds only as long as no row
    // saves anything.
    void initTestCase()
    {
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(m_store.folder()));
        m_folder.writeConfig(QStringLiteral("[Server]\r\nServerName=db\r\nUserName=sa\r\n"));
        // The bytes are read back after writing, not taken from the literal, so later comparisons
        // hold whatever encoding writeConfig uses.
        m_original = m_folder.readFile(QStringLiteral("config.ini"));
    }

    void enterMovesFocus_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("key");
        QTest::newRow("server name") << "EdtServerName"
                                     << "Insurance_Edt" << int(Qt::Key_Return);
        QTest::newRow("keypad enter") << "EdtServerName"
                                      << "Insurance_Edt" << int(Qt::Key_Enter);
        // Lp_Edit lies between these two on the form but is disabled and read-only, so Enter has
        // to step over it to CheckBox1.
        QTest::newRow("past the read-only name") << "EdtUserPassword"
                                                 << "CheckBox1" << int(Qt::Key_Return);
        QTest::newRow("on the check box") << "CheckBox1"
                                          << "BtnTest" << int(Qt::Key_Return);
        QTest::newRow("on 确定") << "BtnOK"
                                 << "BtnCancel" << int(Qt::Key_Return);
        // The last control wraps round to the first, and 取消 is not pressed on the way.
        QTest::newRow("on 取消") << "BtnCancel"
                                 << "EdtServerName" << int(Qt::Key_Return);
    }
    void enterMovesFocus()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(int, key);
        auto dialog = setuptest::showDialog(m_folder);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("EdtServerName"));
        auto *start = dialog->findChild<QWidget *>(from);
        start->setFocus();
        // A focus change can wait on the window system, so this polls instead of checking once. A
        // key sent earlier could act from the wrong control.
        QTRY_COMPARE(QApplication::focusWidget(), start);
        QTest::keyClick(start, Qt::Key(key));
        QCOMPARE(QApplication::focusWidget()->objectName(), to);
        // On the BtnOK row a pressed button would have saved and closed the dialog, and on the
        // BtnCancel row it would have closed it. Being still visible with both files untouched
        // rules out either.
        QVERIFY(dialog->isVisible());
        QCOMPARE(m_folder.readFile(QStringLiteral("config.ini")), m_original);
        QVERIFY(!QFile::exists(m_store.filePath(QStringLiteral("morvat/registry.ini"))));
    }

    void escapeClosesWithoutSaving()
    {
        auto dialog = setuptest::showDialog(m_folder);
        auto *server = setuptest::control<QLineEdit>(dialog.get(), "EdtServerName");
        server->setText(QStringLiteral("changed"));
        // The spy has to be connected before the key is sent, because clicked is emitted while
        // keyClick runs. The count of 1 shows that Esc goes through the button and does not merely
        // reject the dialog.
        QSignalSpy cancel(setuptest::control<QPushButton>(dialog.get(), "BtnCancel"),
                          &QPushButton::clicked);
        QTest::keyClick(server, Qt::Key_Escape);
        QCOMPARE(cancel.count(), 1);
        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        QCOMPARE(m_folder.readFile(QStringLiteral("config.ini")), m_original);
        QVERIFY(!QFile::exists(m_store.filePath(QStringLiteral("morvat/registry.ini"))));
    }

private:
    testsupport::TempFolder m_folder;
    testsupport::TempFolder m_store;
    QByteArray m_original;
};

QTEST_MAIN(TestMainFormKeys)
#include "tst_mainformkeys.moc"
