// SPDX-License-Identifier: Apache-2.0
#include "ConnectionTest.h"

#include <QEventLoop>
#include <QSqlDatabase>

#include <thread>

namespace setup {

common::ConnectionOptions ConnectionTest::options()
{
    common::ConnectionOptions options;
    options.loginTimeoutSeconds = 5;
    options.extra.append({QStringLiteral("PacketSize"), QStringLiteral("4096")});
    return options;
}

// The connection stays registered under its name after the test, closed, so the next test finds it
// again; release() removes it.
bool ConnectionTest::run(const QString &connectionName, const common::ConnectionTarget &target,
                         bool requireEncryption, QString *error)
{
    common::ConnectionOptions testOptions = options();
    testOptions.requireEncryption = requireEncryption;
    // The false keeps database() from opening the connection here, on the dialog's thread.
    QSqlDatabase db = QSqlDatabase::contains(connectionName)
                          ? QSqlDatabase::database(connectionName, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QODBC"), connectionName);
    // The login runs beside the dialog, which keeps answering for the seconds it may take;
    // the login itself keeps to its time-out.
    bool opened = false;
    QString why;
    QEventLoop loop;
    std::thread login([&] {
        opened = common::openConnection(db, target, testOptions, nullptr, &why);
        // Queued to the loop's own thread: if the login ends before exec() begins, the quit waits
        // there as an event, where a direct call would be lost and exec() would not return.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    // The join comes before opened and why are read, so the thread has finished writing both.
    login.join();
    db.close();
    if (!opened && error)
        *error = why;
    return opened;
}

void ConnectionTest::release(const QString &connectionName)
{
    if (QSqlDatabase::contains(connectionName))
        QSqlDatabase::removeDatabase(connectionName);
}

} // namespace setup
