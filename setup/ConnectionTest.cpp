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

common::ConnectionResult ConnectionTest::run(const QString &connectionName,
                                             const common::ConnectionTarget &target, QString *error,
                                             bool requireEncryption)
{
    common::ConnectionOptions testOptions = options();
    testOptions.requireEncryption = requireEncryption;
    const common::ConnectionResult result =
        common::openConnection(connectionName, target, testOptions, error);
    if (result)
        QSqlDatabase::database(connectionName, false).close();
    return result;
}

void ConnectionTest::release(const QString &connectionName)
{
    if (QSqlDatabase::contains(connectionName))
        QSqlDatabase::removeDatabase(connectionName);
}

} // namespace setup
