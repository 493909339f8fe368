#include "ConnectionTest.h"

#include <QSqlDatabase>

namespace setup {

common::ConnectionOptions ConnectionTest::options()
{
    common::ConnectionOptions options;
    options.loginTimeoutSeconds = 5;
    options.extra.append({QStringLiteral("PacketSize"), QStringLiteral("4096")});
    return options;
}

bool ConnectionTest::run(const QString &connectionName, const common::ConnectionTarget &target,
                         bool requireEncryption, QString *error)
{
    common::ConnectionOptions testOptions = options();
    testOptions.requireEncryption = requireEncryption;
    if (!common::openConnection(connectionName, target, testOptions, nullptr, error))
        return false;
    QSqlDatabase::database(connectionName, false).close();
    return true;
}

void ConnectionTest::release(const QString &connectionName)
{
    if (QSqlDatabase::contains(connectionName))
        QSqlDatabase::removeDatabase(connectionName);
}

} // namespace setup
