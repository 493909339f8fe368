// SPDX-License-Identifier: Apache-2.0
#include "DM.h"

#include "Connection.h"
#include "IniFile.h"
#include "Messages.h"

#include <QSqlDatabase>

namespace common {

// Reads the configuration once at construction and later opens the two start-up connections from
// it. DataModuleCreate records settings, a notice or an error; OpenDatabases acts on that record,
// logging in to master first and then to the configured database. What the master login learnt of
// the server is handed to the second login. Both connections sit in Qt's process-wide registry
// under these fixed names, so they are reached by name and not held as members.
const QString TDM_Form::Master_Con = QStringLiteral("Master_Con");
const QString TDM_Form::ADOConnection1 = QStringLiteral("ADOConnection1");

namespace {
void closeIfAdded(const QString &connectionName)
{
    // The false matters: by default database() would open a closed connection before returning it.
    if (QSqlDatabase::contains(connectionName))
        QSqlDatabase::database(connectionName, false).close();
}

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}
} // namespace

TDM_Form::TDM_Form(const ReaderPolicy &policy, const QString &folder, QObject *parent)
    : QObject(parent), m_policy(policy), m_configFile(configFilePath(folder))
{
    DataModuleCreate();
}

TDM_Form::~TDM_Form()
{
    for (const QString &name : {Master_Con, ADOConnection1}) {
        if (QSqlDatabase::contains(name)) {
            // The handle is a temporary that is gone by the next statement; removeDatabase needs
            // no QSqlDatabase for the name to be still in use.
            QSqlDatabase::database(name, false).close();
            QSqlDatabase::removeDatabase(name);
        }
    }
}

void TDM_Form::DataModuleCreate()
{
    IniFile ini(m_configFile);
    if (!ini.exists()) {
        m_configNotice = messages::configMissing(m_configFile);
        return;
    }
    QString error;
    if (!ini.load(&error)) {
        // Say what is wrong with the file rather than let the database be blamed for it.
        m_configError = messages::configUnreadable(error);
        return;
    }
    m_settings = readServerSettings(ini, m_policy);
}

QString TDM_Form::BuildConnectionString(const QString &catalog) const
{
    return common::BuildConnectionString(m_settings, catalog);
}

bool TDM_Form::open(const QString &connectionName, const QString &catalog,
                    const ConnectionResult *before, ConnectionResult *result, QString *error)
{
    // Filled by position, so the order must match ConnectionTarget: server, user, password,
    // catalog. All four are strings, and a swap would still compile.
    const ConnectionTarget target{m_settings.ServerName, m_settings.UserName,
                                  m_settings.UserPassword, catalog};
    ConnectionOptions options;
    options.requireEncryption = m_settings.Encrypt;
    // Each PRELOGIN without a login is a line in the server's error log.
    if (before && before->server.outcome == ServerProbe::Outcome::Answered)
        options.knownServer = before->server;
    // This overload adds the connection on first use and reuses it afterwards, so the check can be
    // run again.
    return openConnection(connectionName, target, options, result, error);
}

bool TDM_Form::openMaster(QString *error, QString *detail)
{
    QString why;
    if (open(Master_Con, QStringLiteral("master"), nullptr, &m_master, &why))
        return true;
    // A setting refused before any connection was tried is the user's to fix, so the box
    // says which; every other failure keeps the general text, and the reason goes apart.
    if (m_master.failure == ConnectionFailure::Setting)
        return fail(error, messages::masterFailed() + QLatin1Char('\n') + why);
    // For a refused setting detail is left untouched, as error already carries the reason.
    if (detail)
        *detail = why;
    return fail(error, messages::masterFailed());
}

bool TDM_Form::OpenDatabases(QString *error, QString *detail)
{
    m_failedSilently = false;
    if (!m_configError.isEmpty())
        return fail(error, m_configError);
    // The policy picks when an application connection from an earlier run is closed. If it is not
    // closed before the master login, a failure there returns with it still open.
    if (m_policy.closeBeforeMaster)
        closeIfAdded(ADOConnection1);
    if (!openMaster(error, detail))
        return false;
    if (!m_policy.closeBeforeMaster)
        closeIfAdded(ADOConnection1);
    if (m_policy.stopWithoutConnectionString &&
        BuildConnectionString(m_settings.DataBase).isEmpty()) {
        m_failedSilently = true;
        return false;
    }
    QString why;
    if (!open(ADOConnection1, m_settings.DataBase, &m_master, &m_login, &why)) {
        if (detail)
            *detail = why;
        // An attempt that times out in the driver leaves providerText empty; the full reason then
        // stands in, so the policy's prefix is not shown alone.
        const QString text = m_login.providerText.isEmpty() ? why : m_login.providerText;
        return fail(error, m_policy.databaseFailed + text);
    }
    return true;
}

} // namespace common
