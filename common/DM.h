// SPDX-License-Identifier: Apache-2.0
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
    TDM_Form(const ReaderPolicy &policy, const QString &folder, QObject *parent = nullptr);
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
    // user and detail why the login failed: the server and port, the reason and the driver's
    // text; unless failedSilently(). A config.ini that exists but cannot be read ends the
    // check before any connection.
    bool OpenDatabases(QString *error = nullptr, QString *detail = nullptr);

    // After OpenDatabases returned false: whether it gave up with nothing to tell the user,
    // as the shell does when there is no connection text.
    bool failedSilently() const { return m_failedSilently; }

    // How the application database's login went, once OpenDatabases has opened it.
    const ConnectionResult &login() const { return m_login; }

private:
    void DataModuleCreate();
    bool openMaster(QString *error, QString *detail);
    // before: the master login just made, whose server need not be asked again.
    bool open(const QString &connectionName, const QString &catalog, const ConnectionResult *before,
              ConnectionResult *result, QString *error);

    ReaderPolicy m_policy;
    QString m_configFile;
    ServerSettings m_settings;
    QString m_configNotice;
    QString m_configError;
    ConnectionResult m_master;
    ConnectionResult m_login;
    bool m_failedSilently = false;
};

} // namespace common
