// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QString>

namespace common {

class IniFile;

// What differs between the programs that read config.ini: the keys each reads, a default,
// and how its start-up check goes. Each program passes in its own; common knows none of them.
struct ReaderPolicy
{
    // [Server] DataBase when config.ini names none.
    QString defaultDataBase;
    // [Server] InsuranceIP and ComID, the web server's address.
    bool readsWebServer = false;
    // [Product] Name.
    bool readsProductName = false;
    // Whether an application connection left open is closed before master is tried, or after.
    bool closeBeforeMaster = false;
    // The check gives up, saying nothing, when there is no connection text.
    bool stopWithoutConnectionString = false;
    // The box's words when the application database does not open; the reason follows them.
    QString databaseFailed;
};

// What a program holds after reading config.ini; fields its policy does not read stay empty.
struct ServerSettings
{
    QString ServerName;
    QString UserName;
    QString UserPassword;
    QString DataBase;
    QString InsuranceIP;
    QString ComID;
    QString ProductName;
    // [Server] Encrypt=yes: refuse a server that offers no encryption.
    bool Encrypt = false;
};

// From what ini has loaded.
ServerSettings readServerSettings(const IniFile &ini, const ReaderPolicy &policy);

// What the setup dialog saves.
struct SetupEntries
{
    QString serverName;
    QString userName;
    QString userPassword;
    QString lpDataBase;
    QString insuranceIP;
};

// Sets ServerName, UserName, UserPassword, LPDataBase and InsuranceIP, in that order,
// in one atomic replace of the file: all five are saved, or none.
bool writeSetupSettings(IniFile &ini, const SetupEntries &entries, QString *error = nullptr);

// The running executable's folder, with its trailing separator.
QString applicationFolder();

// folder (trailing separator kept) + "config.ini".
QString configFilePath(const QString &folder);

} // namespace common
