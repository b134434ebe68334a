/*
 * Turns the setups into a text file of fixed line positions and back. Writing builds the whole
 * image in memory, with translated titles for human readers and blanks encoded as tildes. Reading
 * ignores those titles, checks the separator lines and fills a fresh object that replaces the
 * current one only at the end. Image and Read must therefore agree on the number and order of
 * lines.
 */
#include "startup/SetupsFile.h"

#include "framework/Cp1251.h"
#include "framework/NumberFormat.h"
#include "startup/Translation.h"

#include <QFile>
#include <QSaveFile>

namespace {
// Read compares both lines in full. A different group line makes it refuse the file; a different
// folders line makes it pass over the texture folders.
const QString GroupLine = QStringLiteral("##############");
const QString FoldersLine = QStringLiteral("************************");
}

// The index is the position of the text within its group in the file, so reordering the cases
// changes the format. An index outside 0 to 4 yields Signature2.
QString &THeadersForReport::Field(int i)
{
    switch (i) {
    case 0: return Title;
    case 1: return Customer;
    case 2: return Started;
    case 3: return Delivery;
    case 4: return Signature1;
    default: return Signature2;
    }
}

QString SetupsGroupName(int kind)
{
    switch (kind) {
    case 0: return TranslateText("Вид_сверху");
    case 1: return TranslateText("Вид_спереди");
    case 2: return TranslateText("Заборная_карта");
    default: return TranslateText("Спецификация");
    }
}

QString ConvertBlanks(const QString &text, int direction)
{
    QString r = text;
    if (direction == 1) {
        // The placeholder keeps an empty text from becoming an empty line.
        if (r.isEmpty()) return QStringLiteral("~~~");
        return r.replace(QLatin1Char(' '), QLatin1Char('~'));
    }
    if (r == QStringLiteral("~~~")) return QString();
    return r.replace(QLatin1Char('~'), QLatin1Char(' '));
}

QByteArray TSetupsData::Image() const
{
    QStringList lines;
    lines << TranslateText("Файл_установок") << GroupLine << ConvertBlanks(LogoFile, 1)
          << QString::asprintf("%f", Vat) << QString::number(KindCount);
    // Each group takes 8 lines: separator, name and six texts. Read steps by the same 8.
    for (int k = 0; k < KindCount; ++k) {
        lines << GroupLine << SetupsGroupName(k);
        for (int f = 0; f < THeadersForReport::FieldCount; ++f) lines << ConvertBlanks(Headers[k].Field(f), 1);
    }
    lines << FoldersLine << QString::number(TextureFolders.size());
    for (const QString &folder : TextureFolders) lines << ConvertBlanks(folder, 1);
    QByteArray out;
    for (const QString &l : lines) out += Cp1251::FromString(l) + "\r\n";
    return out;
}

bool TSetupsData::Write(const QString &path) const
{
    // QSaveFile writes to a temporary file and renames it on commit, so a failed write leaves the
    // old file intact. Commit also reports an earlier write error.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write(Image());
    return f.commit();
}

bool TSetupsData::Read(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    QStringList lines = Cp1251::ToString(f.readAll()).split(QStringLiteral("\n"));
    for (QString &l : lines)
        if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
    // The title and group names are written in the UI language of their day: go by position.
    if (lines.size() < 5 || lines.at(1) != GroupLine) return false;
    TSetupsData d;
    d.LogoFile = ConvertBlanks(lines.at(2), 2);
    double vat = 0;
    // A VAT that does not parse leaves the default 0 and does not reject the file.
    if (NumberFormat::TryParseFloat(lines.at(3), vat)) d.Vat = vat;
    const int groups = lines.at(4).toInt();
    qsizetype at = 5;
    for (int k = 0; k < groups && at + 8 <= lines.size(); ++k, at += 8) {
        if (lines.at(at) != GroupLine) return false;
        // Surplus groups are stepped over, so that the folders line is still found behind them.
        if (k >= KindCount) continue;
        for (int i = 0; i < THeadersForReport::FieldCount; ++i) d.Headers[k].Field(i) = ConvertBlanks(lines.at(at + 2 + i), 2);
    }
    if (at + 1 < lines.size() && lines.at(at) == FoldersLine) {
        const int count = lines.at(at + 1).toInt();
        // The stored count is bounded by the lines present, so a count that is too large cannot
        // read past the end.
        for (int i = 0; i < count && at + 2 + i < lines.size(); ++i) d.TextureFolders << ConvertBlanks(lines.at(at + 2 + i), 2);
    }
    *this = std::move(d);
    return true;
}
