/*
 * Moves the rate and the currency name between the members and the ini file. Both directions judge
 * the rate after it is narrowed to float, the form it is kept in. Load replaces a bad rate and
 * goes on, while Store refuses it with a message and changes the members last, once the file is
 * written.
 */
#include "pricing/PriceUnit.h"

#include "framework/IniFile.h"
#include "framework/NumberFormat.h"
#include "framework/Translate.h"

#include <cmath>

namespace Pricing {

namespace {
const QString Section = QStringLiteral("Reports");
QString DefaultCurrency() { return TranslateText(QStringLiteral("руб.")); }
}

TPriceUnit::TPriceUnit() : Currency(DefaultCurrency()) {}

void TPriceUnit::Load(const TIniFile &ini)
{
    const double rate = ini.ReadFloat(Section, QStringLiteral("UE"), 1.0);
    const float single = static_cast<float>(rate);
    // Tested as a float: 1e-60 is above 0 as a double but narrows to 0, and so gives 1.0.
    Rate = std::isfinite(single) && single > 0 ? single : 1.0f;
    Currency = ini.ReadString(Section, QStringLiteral("Unit"), DefaultCurrency());
}

QString TPriceUnit::RateText() const { return NumberFormat::FloatToStr(static_cast<double>(Rate)); }

bool TPriceUnit::Store(TIniFile &ini, const QString &rateText, const QString &currency, QString *error)
{
    double value = 0;
    const bool number = NumberFormat::TryParseFloat(rateText, value);
    const float single = static_cast<float>(value);
    if (!number || !std::isfinite(single) || !(single > 0)) {
        if (error)
            *error = (number ? TranslateText(QStringLiteral("Курс должен быть больше нуля: "))
                             : TranslateText(QStringLiteral("Курс не является числом: "))) +
                     rateText;
        return false;
    }
    ini.BeginUpdate();
    ini.WriteFloat(Section, QStringLiteral("UE"), static_cast<double>(single));
    ini.WriteString(Section, QStringLiteral("Unit"), currency);
    if (!ini.EndUpdate()) {
        if (error) *error = TranslateText(QStringLiteral("Не удается записать файл: ")) + ini.FileName();
        return false;
    }
    // Reached after EndUpdate has succeeded, so a failed write leaves the members as they were.
    Rate = single;
    Currency = currency;
    return true;
}

}
