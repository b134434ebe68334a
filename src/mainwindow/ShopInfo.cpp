#include "mainwindow/ShopInfo.h"

#include "framework/IniFile.h"
#include "framework/Translate.h"

QString ReadShopInfo(const QString &settingsPath)
{
    const TIniFile ini(settingsPath);
    const QString section = QStringLiteral("Info");
    const QString telephone = ini.ReadString(section, QStringLiteral("Telephone"), QString());
    const QString address = ini.ReadString(section, QStringLiteral("Address"), QString());
    const QString name = ini.ReadString(section, QStringLiteral("Name"), QString());
    const QString city = ini.ReadString(section, QStringLiteral("City"), QString());
    return city + QStringLiteral(", ") + name + QStringLiteral(", ") + address + TranslateText(QStringLiteral(", Тел:")) +
           telephone;
}
