// SPDX-License-Identifier: Apache-2.0
#include "ServerSettings.h"

#include "IniFile.h"

#include <QCoreApplication>
#include <QDir>

namespace common {

namespace {
// Turns the settings in config.ini into a ServerSettings and writes the setup entries back. For
// reading, serverKeys lists the keys that the policy asks for, IniFile looks them up together, and
// each value goes to the field listed beside its key. The last two functions give the folder and
// path where the file is expected.
const QString kServer = QStringLiteral("Server");

// The keys of [Server] that a program reads, with their defaults; the field is null for
// Encrypt, which is a yes or no.
struct Key
{
    QString ServerSettings::*field;
    QString name;
    QString fallback;
};

QList<Key> serverKeys(const ReaderPolicy &policy)
{
    QList<Key> keys{
        {&ServerSettings::ServerName, QStringLiteral("ServerName"), QStringLiteral(".")},
        {&ServerSettings::UserName, QStringLiteral("UserName"), QStringLiteral("sa")},
        {&ServerSettings::UserPassword, QStringLiteral("UserPassword"), QString()},
        {nullptr, QStringLiteral("Encrypt"), QString()},
        {&ServerSettings::DataBase, QStringLiteral("DataBase"), policy.defaultDataBase},
    };
    // Without this policy the two keys are not asked for, and their fields keep the values a new
    // ServerSettings has.
    if (policy.readsWebServer) {
        keys.append({&ServerSettings::InsuranceIP, QStringLiteral("InsuranceIP"),
                     QStringLiteral("127.0.0.1")});
        keys.append({&ServerSettings::ComID, QStringLiteral("ComID"), QStringLiteral("8099")});
    }
    return keys;
}

// Blanks around the word are ignored, so " YES " is a yes; "on", "2" and an empty value are a no.
// Encrypt has an empty default, so leaving it out means no.
bool isYes(const QString &value)
{
    const QString word = value.trimmed();
    return word.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0 ||
           word.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
           word == QLatin1String("1");
}
} // namespace

// ini must have been loaded first, since values come from the content that load() kept.
ServerSettings readServerSettings(const IniFile &ini, const ReaderPolicy &policy)
{
    const QList<Key> keys = serverKeys(policy);
    // All of a section's keys in one pass: a large file is read through once, not per key.
    IniFile::Values asked;
    for (const Key &key : keys)
        asked.append({key.name, key.fallback});
    const QStringList values = ini.readStrings(kServer, asked);
    ServerSettings s;
    // Values are matched to keys by position, so asked must keep the order of keys.
    for (int i = 0; i < keys.size(); ++i) {
        if (keys.at(i).field)
            s.*keys.at(i).field = values.at(i);
        else
            s.Encrypt = isYes(values.at(i));
    }
    if (policy.readsProductName)
        s.ProductName = ini.readString(QStringLiteral("Product"), QStringLiteral("Name"),
                                       QStringLiteral("Veradane"));
    return s;
}

// All five entries go in one call, so either all are saved or none. DataBase, Encrypt and ComID
// are not touched.
bool writeSetupSettings(IniFile &ini, const SetupEntries &entries, QString *error)
{
    return ini.writeStrings(kServer,
                            {
                                {QStringLiteral("ServerName"), entries.serverName},
                                {QStringLiteral("UserName"), entries.userName},
                                {QStringLiteral("UserPassword"), entries.userPassword},
                                {QStringLiteral("LPDataBase"), entries.lpDataBase},
                                {QStringLiteral("InsuranceIP"), entries.insuranceIP},
                            },
                            error);
}

QString applicationFolder()
{
    return QDir::toNativeSeparators(QCoreApplication::applicationDirPath()) + QDir::separator();
}

// folder must end in a separator, as applicationFolder's result does: "/opt/app/" gives
// "/opt/app/config.ini", but "/opt/app" would give "/opt/appconfig.ini".
QString configFilePath(const QString &folder)
{
    return folder + QStringLiteral("config.ini");
}

} // namespace common
