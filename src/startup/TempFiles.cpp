#include "startup/TempFiles.h"

#include "framework/Error.h"
#include "framework/Paths.h"
#include "framework/Translate.h"

#include <QDir>
#include <QFile>
#include <limits>

namespace TempFiles {
namespace {
quint64 gCounter = 0;
}

QString TempFolder() { return Paths::Join(QStringLiteral("\\Temp\\")); }

QString MakeTempFileName(const QString &text)
{
    const QString folder = TempFolder();
    QDir().mkpath(folder);
    QString stem = folder + QStringLiteral("Nk3D_");
    if (!text.isEmpty()) stem += text + QLatin1Char('_');
    // A name that is taken by someone else is skipped; give up only after many failures in a row
    // (the folder cannot be written at all).
    for (int attempts = 0; attempts < 100000; ++attempts) {
        const QString name = stem + QString::number(gCounter) + QStringLiteral(".tmp");
        ++gCounter;
        QFile f(name);
        if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return name;
        if (!QFileInfo::exists(name)) break;
    }
    throw NkError(TranslateText(QStringLiteral("Не удалось создать временный файл в папке %1")).arg(folder));
}

void DeleteTempFiles()
{
    QDir dir(TempFolder());
    const QStringList names = dir.entryList({QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &n : names) dir.remove(n);
}

quint64 Counter() { return gCounter; }
void ResetCounter() { gCounter = 0; }
}

int RoundByText(float value)
{
    if (value < 0) return -RoundByText(-value);
    if (!(value < 2e9f)) return std::numeric_limits<int>::max();   // past any real extent
    // Generic 15-digit text of the value widened from single precision.
    const QString text = QString::number(double(value), 'g', 15);
    if (text.contains(QLatin1Char('e'))) return 0;     // below 0.0001: no whole millimetre
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    const QString whole = dot < 0 ? text : text.left(dot);
    const int digit = dot < 0 || dot + 1 >= text.size() ? 0 : text.at(dot + 1).digitValue();
    return whole.toInt() + (digit > 5 ? 1 : 0);
}
