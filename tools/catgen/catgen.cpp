// Builds the default catalogue: the database files (schema made by the catalogue's own tables,
// rows from the CSV sources "<file>.<table>.csv") and the textures they name, drawn here.
#include "catalogue/CatalogueDatabases.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTextStream>
#include <cmath>
#include <cstdio>

using namespace Catalogue;

namespace {

QStringList SplitCsv(const QString &line)
{
    QStringList cells;
    QString cell;
    bool quoted = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar ch = line.at(i);
        if (quoted) {
            if (ch == QLatin1Char('"') && i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"')) {
                cell += ch;
                ++i;
            } else if (ch == QLatin1Char('"')) quoted = false;
            else cell += ch;
        } else if (ch == QLatin1Char('"')) quoted = true;
        else if (ch == QLatin1Char(',')) {
            cells << cell;
            cell.clear();
        } else cell += ch;
    }
    cells << cell;
    return cells;
}

std::vector<QStringList> ReadCsv(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) throw NkError(QStringLiteral("cannot read ") + path);
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    std::vector<QStringList> rows;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        rows.push_back(SplitCsv(line));
    }
    return rows;
}

QColor Colour(const QString &text) { return QColor(QLatin1Char('#') + text.trimmed()); }

// Wood: growth rings along the board with a little grain noise.
QImage Wood(QColor light, QColor dark, quint32 seed)
{
    QImage img(256, 256, QImage::Format_RGB32);
    QRandomGenerator rng(seed);
    const double phase = rng.generateDouble() * 6.28, freq = 0.06 + rng.generateDouble() * 0.05;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const double wave = std::sin(x * freq + 3.0 * std::sin(y * 0.02 + phase) + phase);
            double t = 0.5 + 0.5 * wave;
            t = std::pow(t, 3.0) * 0.8 + 0.2 * rng.generateDouble();
            const auto mix = [&](int a, int b) { return static_cast<int>(a + (b - a) * t); };
            img.setPixel(x, y, qRgb(mix(light.red(), dark.red()), mix(light.green(), dark.green()), mix(light.blue(), dark.blue())));
        }
    return img;
}

// Stone: speckles of two colours over a mottled ground.
QImage Stone(QColor base, QColor speck, quint32 seed)
{
    QImage img(256, 256, QImage::Format_RGB32);
    QRandomGenerator rng(seed);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const double n = 0.85 + 0.15 * std::sin(x * 0.05 + y * 0.03) * std::cos(y * 0.07) + 0.1 * rng.generateDouble();
            QColor c = rng.bounded(100) < 6 ? speck : base;
            img.setPixel(x, y, qRgb(std::min(255, int(c.red() * n)), std::min(255, int(c.green() * n)), std::min(255, int(c.blue() * n))));
        }
    return img;
}

void DrawTextures(const QString &sources, const QString &out)
{
    QDir().mkpath(out + QStringLiteral("/Textures"));
    const auto rows = ReadCsv(sources + QStringLiteral("/textures.csv"));
    quint32 seed = 1;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const QStringList &r = rows[i];
        if (r.size() < 4) throw NkError(QStringLiteral("textures.csv: short line"));
        QImage img;
        if (r[1] == QLatin1String("wood")) img = Wood(Colour(r[2]), Colour(r[3]), seed++);
        else if (r[1] == QLatin1String("stone")) img = Stone(Colour(r[2]), Colour(r[3]), seed++);
        else {
            img = QImage(64, 64, QImage::Format_RGB32);
            img.fill(Colour(r[2]));
        }
        // The texture index finds .bmp, .jpg and .gif pictures only, so the catalogue's are JPEG.
        if (!r[0].endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive))
            throw NkError(QStringLiteral("textures.csv: ") + r[0] + QStringLiteral(" is not a .jpg name"));
        if (!img.save(out + QStringLiteral("/Textures/") + r[0], "JPG", 90)) throw NkError(QStringLiteral("cannot write ") + r[0]);
    }
}

void FillTable(TDbConnection &c, const QString &table, const std::vector<QStringList> &rows)
{
    if (rows.empty()) return;
    const QStringList &header = rows[0];
    QStringList names, marks;
    for (const QString &h : header) {
        names << Quoted(h.trimmed());
        marks << QStringLiteral("?");
    }
    const QString sql = QStringLiteral("INSERT INTO ") + Quoted(table) + QStringLiteral(" (") + names.join(QLatin1Char(',')) +
                        QStringLiteral(") VALUES (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    c.Begin();
    for (std::size_t i = 1; i < rows.size(); ++i) {
        QVariantList values;
        for (int k = 0; k < header.size(); ++k) values << (k < rows[i].size() ? QVariant(rows[i][k]) : QVariant());
        c.Exec(sql, values);
    }
    c.Commit();
}

}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: catgen SOURCE-FOLDER OUTPUT-FOLDER\n");
        return 2;
    }
    const QString sources = QString::fromLocal8Bit(argv[1]), out = QString::fromLocal8Bit(argv[2]);
    const QString materials = out + QStringLiteral("/DataBases/Materials");
    try {
        QDir().mkpath(materials);
        int rowsIn = 0;
        {
            // The schema comes from the tables themselves.
            TCatalogueDatabases schema(materials);
            schema.Open();
        }
        for (const QString &name : QDir(sources).entryList({QStringLiteral("*.*.csv")}, QDir::Files, QDir::Name)) {
            const QStringList parts = name.split(QLatin1Char('.'));
            TDbConnection c(materials + QLatin1Char('/') + parts[0] + QStringLiteral(".sqlite"));
            const auto rows = ReadCsv(sources + QLatin1Char('/') + name);
            FillTable(c, parts[1], rows);
            rowsIn += static_cast<int>(rows.size()) - 1;
        }
        DrawTextures(sources, out);
        // The start-up tidy must keep every row we ship.
        TCatalogueDatabases check(materials);
        check.Open();
        int rowsKept = 0;
        for (TDBATableBase *t : check.CatalogueTables) rowsKept += static_cast<int>(t->Count());
        if (rowsKept != rowsIn) {
            std::fprintf(stderr, "catgen: %d rows written, %d kept after the start-up tidy\n", rowsIn, rowsKept);
            return 1;
        }
    } catch (const NkError &e) {
        std::fprintf(stderr, "catgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
