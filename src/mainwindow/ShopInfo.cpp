/*
 * Builds a one-line description of the showroom from the settings file, in two forms. Both
 * functions read the same four values through ReadShopParts and differ in how they treat empty
 * ones: one keeps a fixed pattern, the other leaves out blanks along with their separators.
 */
#include "mainwindow/ShopInfo.h"

#include "framework/IniFile.h"
#include "framework/Translate.h"

#include <QStringList>

namespace {
struct TShopInfo {
    QString City, Name, Address, Telephone;
};

TShopInfo ReadShopParts(const QString &settingsPath)
{
    const TIniFile ini(settingsPath);
    const QString section = QStringLiteral("Info");
    TShopInfo shop;
    shop.Telephone = ini.ReadString(section, QStringLiteral("Telephone"), QString());
    shop.Address = ini.ReadString(section, QStringLiteral("Address"), QString());
    shop.Name = ini.ReadString(section, QStringLiteral("Name"), QString());
    shop.City = ini.ReadString(section, QStringLiteral("City"), QString());
    return shop;
}
}

QString ReadShopInfo(const QString &settingsPath)
{
    const TShopInfo shop = ReadShopParts(settingsPath);
    // With all four values empty and the caption untranslated, this gives ", , , Тел:".
    return shop.City + QStringLiteral(", ") + shop.Name + QStringLiteral(", ") + shop.Address +
           TranslateText(QStringLiteral(", Тел:")) + shop.Telephone;
}

QString ReadPrintedShopLine(const QString &settingsPath)
{
    const TShopInfo shop = ReadShopParts(settingsPath);
    QStringList parts;
    // Values of blanks alone are skipped too: a city "A", an empty name and an address "B" give
    // "A, B".
    for (const QString &part : {shop.City, shop.Name, shop.Address})
        if (!part.trimmed().isEmpty()) parts << part;
    QString line = parts.join(QStringLiteral(", "));
    if (!shop.Telephone.trimmed().isEmpty()) {
        QString telephone = TranslateText(QStringLiteral(", Тел:"));
        // The separator is cut only if the translated caption really starts with it; ", Тел:"
        // becomes "Тел:".
        if (line.isEmpty() && telephone.startsWith(QStringLiteral(", "))) telephone = telephone.mid(2);
        line += telephone + shop.Telephone;
    }
    return line;
}
