// SPDX-License-Identifier: Apache-2.0
#include "common/IniFile.h"
#include "common/ServerSettings.h"

#include "TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>

#include <sys/stat.h>

using common::IniFile;

// A saver killed at any moment leaves either the whole old config.ini or the whole new one,
// and the next save removes the copy it left behind. The machine-wide store, saved after
// config.ini, is either absent or whole, even while its first save is under way.
class TestKilledSave : public QObject
{
    Q_OBJECT

private slots:
    // The second row also gives the saver a store folder, so the one test body covers both a save
    // of config.ini alone and a save that goes on to the store.
    void killAtAnyMoment_data()
    {
        QTest::addColumn<bool>("store");
        QTest::newRow("config.ini") << false;
        QTest::newRow("config.ini, then the store's first save") << true;
    }
    void killAtAnyMoment()
    {
        // Both folders live through all 300 rounds, so each saver starts from whatever the
        // previous kill left on disk rather than from a fresh file.
        QFETCH(bool, store);
        testsupport::TempFolder storeFolder;
        const QString storePath = storeFolder.filePath(QStringLiteral("morvat/registry.ini"));
        testsupport::TempFolder folder;
        // DataBase and the product name are not among the keys the saver changes. Reading them
        // back after each kill shows that a save carries over the rest of the file.
        folder.writeConfig(QStringLiteral("[Server]\r\nDataBase=理赔库\r\nComID=8099\r\n"
                                          "[Product]\r\nName=车险理赔实训\r\n"));
        const QString path = folder.filePath(QStringLiteral("config.ini"));
        // Owner read and write plus group read is mode 0640. It is set once, before any save, so a
        // save that replaced the file without carrying its mode over would fail the permission
        // check below.
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadGroup));
        // Both random draws of each round, the number of saves and the kill offset, follow from
        // this seed.
        const quint32 seed = QRandomGenerator::global()->generate();
        qInfo("seed %u", seed);
        QRandomGenerator random(seed);

        // The order must match the expected list below, because keys[i] is compared with
        // expected[i]: LPDataBase, fourth here, pairs with "db" plus the digit.
        const QStringList keys{"ServerName", "UserName", "UserPassword", "LPDataBase",
                               "InsuranceIP"};
        QStringList arguments{path};
        if (store)
            arguments << storeFolder.folder();
        const qint64 saveNs = timeOfOneSave(arguments);
        QVERIFY(saveNs > 0);
        int stale = 0;
        int noStore = 0;
        for (int round = 0; round < 300; ++round) {
            QProcess saver;
            saver.start(QStringLiteral(INI_SAVE_LOOP), arguments);
            QVERIFY(saver.waitForStarted(5000));
            // The upper bound is exclusive, so this draws 1 to 5 saves. The output is left unread,
            // which lets bytesAvailable() serve as the count of saves at one byte each.
            const int saves = int(random.bounded(1, 6));
            while (saver.bytesAvailable() < saves)
                QVERIFY2(saver.waitForReadyRead(10000), qPrintable(saver.readAllStandardError()));
            // Killed at a random moment of its next save.
            QElapsedTimer since;
            since.start();
            // The offset lies between zero and the mean time of one save. The loop spins because a
            // sleep could overshoot so short a span.
            const qint64 offset = qint64(random.bounded(double(saveNs)));
            while (since.nsecsElapsed() < offset) {
            }
            saver.kill();
            // The file is read only after the process is gone, so nothing can change it during the
            // checks.
            QVERIFY(saver.waitForFinished(5000));

            IniFile ini(path);
            QVERIFY(ini.load());
            // The saver's values end in 0 or 1. If ServerName reads "server1", the other four keys
            // must end in 1 too; a mixture would mean a half-written file.
            const QString n = ini.readString("Server", "ServerName", "-").right(1);
            QVERIFY(n == QLatin1String("0") || n == QLatin1String("1"));
            const QStringList expected{"server" + n, QStringLiteral("学员") + n, "secret" + n,
                                       "db" + n, "10.0.0." + n};
            for (int i = 0; i < keys.size(); ++i)
                QCOMPARE(ini.readString("Server", keys[i], "-"), expected[i]);
            QCOMPARE(ini.readString("Server", "DataBase", "-"), QStringLiteral("理赔库"));
            QCOMPARE(ini.readString("Product", "Name", "-"), QStringLiteral("车险理赔实训"));
            // In Qt's flags 0x0400 and 0x0200 are user read and write and 0x0040 is group read,
            // hence 0x0640 for mode 0640.
            QCOMPARE(QFileInfo(path).permissions() & 0x0777, QFileDevice::Permissions(0x0640));
            if (store && !QFileInfo::exists(storePath)) {
                ++noStore;
            } else if (store) {
                QVERIFY2(QFileInfo(storePath).size() > 0, "the store was left empty");
                IniFile saved(storePath);
                QVERIFY(saved.load());
                const QString key = QStringLiteral("SoftWare\\morvat\\Setup");
                // Saved after config.ini, from the same values.
                QCOMPARE(saved.readString(key, "HostName", "-"), expected[0]);
                QCOMPARE(saved.readString(key, "UserName", "-"), expected[1]);
                QCOMPARE(saved.readString(key, "Password", "-"), expected[2]);
                QCOMPARE(QFileInfo(storePath).permissions() & 0x0777,
                         QFileDevice::Permissions(0x0640));
            }

            // A copy left behind is never more open than config.ini itself.
            for (const QString &name : copies(folder)) {
                ++stale;
                struct stat st
                {
                };
                QCOMPARE(::stat(QFile::encodeName(folder.filePath(name)).constData(), &st), 0);
                // 0077 without the bits of 0640 leaves 0037, so group write or execute and any
                // access for others fail, while 0600 and 0640 pass.
                QCOMPARE(st.st_mode & 0077 & ~mode_t(0640), mode_t(0));
            }
        }
        qInfo("%d kills left a copy of config.ini behind", stale);
        if (store)
            qInfo("%d kills came before the store was there", noStore);

        // The last kill may have left a copy with no later saver to remove it, so one ordinary
        // save must leave none.
        IniFile ini(path);
        QVERIFY(ini.writeString("Server", "UserName", "sa"));
        QCOMPARE(copies(folder), QStringList());
    }

private:
    // The mean time of one save of the five keys, from a saver left running for a while.
    static qint64 timeOfOneSave(const QStringList &arguments)
    {
        QProcess saver;
        saver.start(QStringLiteral(INI_SAVE_LOOP), arguments);
        // Waiting for the first output keeps the process start out of the measurement. The 0
        // returned on failure is caught by the caller's check on saveNs.
        if (!saver.waitForStarted(5000) || !saver.waitForReadyRead(10000))
            return 0;
        saver.readAll();
        QElapsedTimer timer;
        timer.start();
        qint64 saves = 0;
        // Output arrives in batches, so the count may pass 200, and the division uses the real
        // count: 210 saves in 42 ms give 200000 ns each.
        while (saves < 200 && saver.waitForReadyRead(10000))
            saves += saver.readAll().size();
        const qint64 elapsed = timer.nsecsElapsed();
        saver.kill();
        saver.waitForFinished(5000);
        return saves > 0 ? elapsed / saves : 0;
    }

    static QStringList copies(const testsupport::TempFolder &folder)
    {
        return QDir(folder.folder()).entryList({"config.ini.saving-*"}, QDir::Files | QDir::Hidden);
    }
};

QTEST_GUILESS_MAIN(TestKilledSave)
#include "tst_killedsave.moc"
