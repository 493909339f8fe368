#include "DM.h"

#include "Connection.h"
#include "IniFile.h"
#include "Messages.h"

#include <QSqlDatabase>

namespace common {

const QString TDM_Form::Master_Con = QStringLiteral("Master_Con");
const QString TDM_Form::ADOConnection1 = QStringLiteral("ADOConnection1");

namespace {
// Where the player's and the shell's checks differ.
struct OpenSequence
{
    // Whether an application connection left open is closed before master is tried, or after.
    bool closeBeforeMaster;
    // The shell gives up, saying nothing, when there is no connection text.
    bool stopWithoutConnectionString;
};

OpenSequence openSequence(Reader reader)
{
    return reader == Reader::Player ? OpenSequence{true, false} : OpenSequence{false, true};
}

void closeIfAdded(const QString &connectionName)
{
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

TDM_Form::TDM_Form(Reader reader, const QString &folder, QObject *parent)
    : QObject(parent), m_reader(reader), m_configFile(configFilePath(folder))
{
    DataModuleCreate();
}

TDM_Form::~TDM_Form()
{
    for (const QString &name : {Master_Con, ADOConnection1}) {
        if (QSqlDatabase::contains(name)) {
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
    m_settings = readServerSettings(ini, m_reader);
}

QString TDM_Form::BuildConnectionString(const QString &catalog) const
{
    return common::BuildConnectionString(m_settings, catalog);
}

ConnectionResult TDM_Form::open(const QString &connectionName, const QString &catalog,
                                const ConnectionResult *before, QString *error)
{
    const ConnectionTarget target{m_settings.ServerName, m_settings.UserName,
                                  m_settings.UserPassword, catalog};
    ConnectionOptions options;
    options.requireEncryption = m_settings.Encrypt;
    // Each PRELOGIN without a login is a line in the server's error log.
    if (before && before->server.outcome == ServerProbe::Outcome::Answered)
        options.knownServer = before->server;
    return openConnection(connectionName, target, options, error);
}

bool TDM_Form::openMaster(QString *error, QString *detail)
{
    QString why;
    m_master = open(Master_Con, QStringLiteral("master"), nullptr, &why);
    const ConnectionResult &result = m_master;
    if (result)
        return true;
    // A setting refused before any connection was tried is the user's to fix, so the box
    // says which; every other failure keeps the general text, and the reason goes apart.
    if (result.failure == ConnectionFailure::Setting)
        return fail(error, messages::masterFailed() + QLatin1Char('\n') + why);
    if (detail)
        *detail = why;
    return fail(error, messages::masterFailed());
}

bool TDM_Form::OpenDatabases(QString *error, QString *detail)
{
    if (!m_configError.isEmpty())
        return fail(error, m_configError);
    const OpenSequence sequence = openSequence(m_reader);
    if (sequence.closeBeforeMaster)
        closeIfAdded(ADOConnection1);
    if (!openMaster(error, detail))
        return false;
    if (!sequence.closeBeforeMaster)
        closeIfAdded(ADOConnection1);
    if (sequence.stopWithoutConnectionString &&
        BuildConnectionString(m_settings.DataBase).isEmpty())
        return fail(error, QString());
    QString why;
    m_login = open(ADOConnection1, m_settings.DataBase, &m_master, &why);
    if (!m_login) {
        if (detail)
            *detail = why;
        const QString text = m_login.providerText.isEmpty() ? why : m_login.providerText;
        return fail(error, messages::databaseFailed(m_reader) + text);
    }
    return true;
}

} // namespace common
