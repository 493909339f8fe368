#pragma once

#include <QString>

namespace common {

class IniFile;

// Which program reads config.ini: the keys read and their defaults differ.
enum class Reader { Player, Shell, Setup };

// What a program holds after reading config.ini; fields its reader does not read stay empty.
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
ServerSettings readServerSettings(const IniFile &ini, Reader reader);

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
