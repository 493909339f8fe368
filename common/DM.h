#pragma once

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

    // True when both connections are open; on false the user has been told why. A
    // config.ini that exists but cannot be read ends the check before any connection.
    bool OpenDatabases();

private:
    void DataModuleCreate();
    bool openPlayerDatabases();
    bool openShellDatabases();
    bool openMaster();
    bool open(const QString &connectionName, const QString &catalog, QString *error);

    Reader m_reader;
    QString m_configFile;
    ServerSettings m_settings;
    bool m_configUnreadable = false;
};

} // namespace common
