#include "DM.h"

#include "Connection.h"
#include "IniFile.h"

#include <QSqlDatabase>

namespace common {

const QString TDM_Form::Master_Con = QStringLiteral("Master_Con");
const QString TDM_Form::ADOConnection1 = QStringLiteral("ADOConnection1");

namespace {
const QString kMasterFailed = QStringLiteral("不能连接系统数据库,请检查系统配置!");

// Where the player's and the shell's checks differ.
struct OpenSequence
{
    // Whether an application connection left open is closed before master is tried, or after.
    bool closeBeforeMaster;
    // The shell gives up, saying nothing, when there is no connection text.
    bool stopWithoutConnectionString;
    // Put before the driver's text when the application database does not open.
    QString databaseFailed;
};

const OpenSequence &openSequence(Reader reader)
{
    static const OpenSequence player{true, false,
                                     QStringLiteral("不能连接账套数据库，请检查系统配置，")};
    static const OpenSequence shell{false, true,
                                    QStringLiteral("不能连接系统数据库，请检查系统配置，")};
    return reader == Reader::Player ? player : shell;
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
        m_configNotice = QStringLiteral("配置文件[") + m_configFile + QStringLiteral("]不存在!");
        return;
    }
    QString error;
    if (!ini.load(&error)) {
        // Say what is wrong with the file rather than let the database be blamed for it.
        m_configError = QStringLiteral("配置文件读取失败：") + error;
        return;
    }
    m_settings = readServerSettings(ini, m_reader);
}

QString TDM_Form::BuildConnectionString(const QString &catalog) const
{
    return common::BuildConnectionString(m_settings, catalog);
}

bool TDM_Form::open(const QString &connectionName, const QString &catalog, QString *error)
{
    const ConnectionTarget target{m_settings.ServerName, m_settings.UserName,
                                  m_settings.UserPassword, catalog};
    return openConnection(connectionName, target, ConnectionOptions{}, error);
}

bool TDM_Form::openMaster(QString *error)
{
    QString providerError;
    if (open(Master_Con, QStringLiteral("master"), &providerError))
        return true;
    // A setting refused before any connection was tried is the user's to fix, so say which;
    // the driver's own failures keep the general text.
    QString refused;
    const ConnectionTarget target{m_settings.ServerName, m_settings.UserName,
                                  m_settings.UserPassword, QStringLiteral("master")};
    if (freeTdsConnectionString(target, ConnectionOptions{}, &refused).isEmpty())
        return fail(error, kMasterFailed + QLatin1Char('\n') + refused);
    return fail(error, kMasterFailed);
}

bool TDM_Form::OpenDatabases(QString *error)
{
    if (!m_configError.isEmpty())
        return fail(error, m_configError);
    const OpenSequence &sequence = openSequence(m_reader);
    if (sequence.closeBeforeMaster)
        closeIfAdded(ADOConnection1);
    if (!openMaster(error))
        return false;
    if (!sequence.closeBeforeMaster)
        closeIfAdded(ADOConnection1);
    if (sequence.stopWithoutConnectionString &&
        BuildConnectionString(m_settings.DataBase).isEmpty())
        return fail(error, QString());
    QString providerError;
    if (!open(ADOConnection1, m_settings.DataBase, &providerError))
        return fail(error, sequence.databaseFailed + providerError);
    return true;
}

} // namespace common
