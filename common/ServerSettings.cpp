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
    s.ServerName = ini.readString(kServer, QStringLiteral("ServerName"), QStringLiteral("."));
    s.UserName = ini.readString(kServer, QStringLiteral("UserName"), QStringLiteral("sa"));
    s.UserPassword = ini.readString(kServer, QStringLiteral("UserPassword"), QString());
    const QString encrypt = ini.readString(kServer, QStringLiteral("Encrypt"), QString()).trimmed();
    s.Encrypt = encrypt.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0 ||
                encrypt.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
                encrypt == QLatin1String("1");
    if (reader == Reader::Player) {
        s.DataBase =
            ini.readString(kServer, QStringLiteral("DataBase"), QStringLiteral("TovrelDemo"));
        return s;
    }
    s.DataBase = ini.readString(kServer, QStringLiteral("DataBase"),
                                QStringLiteral("CarInsuranceAdjustment"));
    s.InsuranceIP =
        ini.readString(kServer, QStringLiteral("InsuranceIP"), QStringLiteral("127.0.0.1"));
    s.ComID = ini.readString(kServer, QStringLiteral("ComID"), QStringLiteral("8099"));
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
