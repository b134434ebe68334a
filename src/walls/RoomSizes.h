#pragma once
// The sizes a room and its walls may take, in millimetres. The edits take far longer numbers
// (a typing slip of one digit more); a room of a hundred metres is one, and is refused with a
// message rather than built.
#include "framework/NumberFormat.h"
#include "framework/Translate.h"

#include <QString>

namespace RoomSizes {
inline constexpr double Min = 500, Max = 30000;

inline bool Accepted(double millimetres) { return millimetres >= Min && millimetres <= Max; }
// A wall's part or thickness may be short; only the largest room's size bounds it.
inline bool AcceptedForWall(double millimetres) { return millimetres <= Max; }

// `label` names the field as the form shows it.
inline QString Message(const QString &label, double millimetres)
{
    return TranslateText(QStringLiteral("Размер помещения должен быть от 500 до 30000 мм.")) + QLatin1Char('\n') + label +
           QLatin1Char(' ') + NumberFormat::FloatToStr(millimetres);
}
inline QString WallMessage(const QString &label, double millimetres)
{
    return TranslateText(QStringLiteral("Размер стены не может быть больше 30000 мм.")) + QLatin1Char('\n') + label +
           QLatin1Char(' ') + NumberFormat::FloatToStr(millimetres);
}
}
