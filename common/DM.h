#pragma once

#include "Connection.h"
#include "ServerSettings.h"

#include <QObject>
#include <QString>

namespace common {

// The data module of the player and the shell: reads config.ini when created
// and holds the two database connections of the start-up check.
class TDM_Form : public QObject
{
    Q_OBJECT
public:
    // folder: the executable's folder with its trailing separator.
    TDM_Form(Reader reader, const QString &folder, QObject *parent = nullptr);
    ~TDM_Form() override;

    static const QString Master_Con;
    static const QString ADOConnection1;

    const ServerSettings &settings() const { return m_settings; }
    const QString &configFile() const { return m_configFile; }

    QString BuildConnectionString(const QString &catalog) const;

    // What the user is told before the check, else empty: config.ini is missing, and the
    // check goes on with empty settings.
    const QString &configNotice() const { return m_configNotice; }

    // True when both connections are open. On false, error holds what the box tells the
    // user, or is empty when there is nothing to tell, and detail why the login failed: the
    // server and port, the reason and the driver's text. A config.ini that exists but cannot
    // be read ends the check before any connection.
    bool OpenDatabases(QString *error, QString *detail = nullptr);

    // How the application database's login went, once OpenDatabases has opened it.
    const ConnectionResult &login() const { return m_login; }

private:
    void DataModuleCreate();
    bool openMaster(QString *error, QString *detail);
    // before: the master login just made, whose server need not be asked again.
    ConnectionResult open(const QString &connectionName, const QString &catalog,
                          const ConnectionResult *before, QString *error);

    Reader m_reader;
    QString m_configFile;
    ServerSettings m_settings;
    QString m_configNotice;
    QString m_configError;
    ConnectionResult m_master;
    ConnectionResult m_login;
};

} // namespace common
