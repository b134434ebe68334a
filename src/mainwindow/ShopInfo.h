#pragma once
// The showroom's line for reports, from settings.ini [Info]: City, Name, Address, then
// ", Тел:" (translated) and Telephone; empty values keep their separators.
#include <QString>

QString ReadShopInfo(const QString &settingsPath);
