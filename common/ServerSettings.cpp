#include "ServerSettings.h"

#include "IniFile.h"

#include <QCoreApplication>
#include <QDir>

namespace common {

namespace {
const QString kServer = QStringLiteral("Server");
}

ServerSettings readServerSettings(const IniFile &ini, Reader reader)
{
    ServerSettings s;
    // All of a section's keys in one pass: a large file is read through once, not per key.
    IniFile::Values keys{{QStringLiteral("ServerName"), QStringLiteral(".")},
                         {QStringLiteral("UserName"), QStringLiteral("sa")},
                         {QStringLiteral("UserPassword"), QString()},
                         {QStringLiteral("Encrypt"), QString()},
                         {QStringLiteral("DataBase"),
                          reader == Reader::Player ? QStringLiteral("TovrelDemo")
                                                   : QStringLiteral("CarInsuranceAdjustment")}};
    if (reader != Reader::Player) {
        keys.append({QStringLiteral("InsuranceIP"), QStringLiteral("127.0.0.1")});
        keys.append({QStringLiteral("ComID"), QStringLiteral("8099")});
    }
    const QStringList values = ini.readStrings(kServer, keys);
    s.ServerName = values[0];
    s.UserName = values[1];
    s.UserPassword = values[2];
    const QString encrypt = values[3].trimmed();
    s.Encrypt = encrypt.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0 ||
                encrypt.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
                encrypt == QLatin1String("1");
    s.DataBase = values[4];
    if (reader == Reader::Player)
        return s;
    s.InsuranceIP = values[5];
    s.ComID = values[6];
    if (reader == Reader::Setup)
        return s;
    s.ProductName = ini.readString(QStringLiteral("Product"), QStringLiteral("Name"),
                                   QStringLiteral("Veradane"));
    return s;
}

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

QString configFilePath(const QString &folder)
{
    return folder + QStringLiteral("config.ini");
}

} // namespace common
