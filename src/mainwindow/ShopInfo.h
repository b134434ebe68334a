#pragma once
// The showroom's line for reports, from settings.ini [Info]: City, Name, Address, then
// ", Тел:" (translated) and Telephone; empty values keep their separators.
#include <QString>

QString ReadShopInfo(const QString &settingsPath);
// The showroom's line as the prints show it: only what settings.ini holds, City, Name and
// Address joined by ", ", the telephone after ", Тел:" (no separator before it when it stands
// alone); empty when [Info] holds nothing.
QString ReadPrintedShopLine(const QString &settingsPath);
