#pragma once
// The conventional unit (`TPriceUnit`): the rate the price dialog multiplies catalogue prices
// by, and the currency name, kept in settings.ini, section "Reports", keys "UE" (default 1.0)
// and "Unit" (default "руб.").
#include <QString>

class TIniFile;

namespace Pricing {

class TPriceUnit {
public:
    float Rate = 1.0f;
    QString Currency;

    TPriceUnit();
    // A missing or unreadable rate, or one not above 0, is 1.0.
    void Load(const TIniFile &ini);
    // The rate as the dialog shows it (the single-precision value in general format: 1.1 shows
    // as "1,10000002384186").
    QString RateText() const;
    // Takes a typed rate ("1,5" or "1.5") and name and writes both to the file. A text that is no
    // number, or a rate not above 0, is refused with a message in `error`: nothing changes.
    bool Store(TIniFile &ini, const QString &rateText, const QString &currency, QString *error);
};

}
