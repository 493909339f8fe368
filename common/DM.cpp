#include "DM.h"

#include "Connection.h"
#include "IniFile.h"
#include "MessageBox.h"

#include <QSqlDatabase>

namespace common {

const QString TDM_Form::Master_Con = QStringLiteral("Master_Con");
const QString TDM_Form::ADOConnection1 = QStringLiteral("ADOConnection1");

namespace {
const QString kMasterFailed = QStringLiteral("不能连接系统数据库,请检查系统配置!");
}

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
        showMessage(QStringLiteral("配置文件[") + m_configFile + QStringLiteral("]不存在!"));
        return;
    }
    QString error;
    if (!ini.load(&error)) {
        // Say what is wrong with the file rather than let the database be blamed for it.
        showMessage(QStringLiteral("配置文件读取失败：") + error);
        m_configUnreadable = true;
        return;
    }
    m_settings = readServerSettings(ini, m_reader);
}

QString TDM_Form::BuildConnectionString(const QString &catalog) const
{
    return common::BuildConnectionString(m_settings, catalog);
}

bool TDM_Form::OpenDatabases()
{
    if (m_configUnreadable)
        return false;
    return m_reader == Reader::Player ? openPlayerDatabases() : openShellDatabases();
}

bool TDM_Form::open(const QString &connectionName, const QString &catalog, QString *error)
{
    const ConnectionTarget target{m_settings.ServerName, m_settings.UserName,
                                  m_settings.UserPassword, catalog};
    return openConnection(connectionName, target, ConnectionOptions{}, error);
}

bool TDM_Form::openMaster()
{
    QString error;
    if (open(Master_Con, QStringLiteral("master"), &error))
        return true;
    // A setting refused before any connection was tried is the user's to fix, so say which;
    // the driver's own failures keep the general text.
    QString refused;
    const ConnectionTarget target{m_settings.ServerName, m_settings.UserName,
                                  m_settings.UserPassword, QStringLiteral("master")};
    if (freeTdsConnectionString(target, ConnectionOptions{}, &refused).isEmpty())
        showMessage(kMasterFailed + QLatin1Char('\n') + refused);
    else
        showMessage(kMasterFailed);
    return false;
}

bool TDM_Form::openPlayerDatabases()
{
    if (QSqlDatabase::contains(ADOConnection1))
        QSqlDatabase::database(ADOConnection1, false).close();
    if (!openMaster())
        return false;
    QString error;
    if (!open(ADOConnection1, m_settings.DataBase, &error)) {
        showMessage(QStringLiteral("不能连接账套数据库，请检查系统配置，") + error);
        return false;
    }
    return true;
}

bool TDM_Form::openShellDatabases()
{
    if (!openMaster())
        return false;
    if (QSqlDatabase::contains(ADOConnection1))
        QSqlDatabase::database(ADOConnection1, false).close();
    if (BuildConnectionString(m_settings.DataBase).isEmpty())
        return false;
    QString error;
    if (!open(ADOConnection1, m_settings.DataBase, &error)) {
        showMessage(QStringLiteral("不能连接系统数据库，请检查系统配置，") + error);
        return false;
    }
    return true;
}

} // namespace common
