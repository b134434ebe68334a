// Builds the default catalogue: the database files (schema made by the catalogue's own tables,
// rows from the CSV sources "<file>.<table>.csv"), the textures they name, drawn here, and the
// light schemes of new rooms (lightschemes.csv).
#include "catalogue/CatalogueDatabases.h"
#include "viewtools/LightSchemes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTextStream>
#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace Catalogue;

namespace {

// Splits one line with a single flag for being inside quotes, where commas are plain text. The
// line a,"b ""c"", d", gives three cells: a, then b "c", d, then an empty one. A quoted cell
// cannot run on to the next line, because each line is split by itself.
QStringList SplitCsv(const QString &line)
{
    QStringList cells;
    QString cell;
    bool quoted = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar ch = line.at(i);
        if (quoted) {
            // The doubled quote has to be tested before the single one, or its first half would
            // end the cell; the extra step skips the second half.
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
    // The last cell has no comma after it, so it is added here; even an empty line yields one
    // cell.
    cells << cell;
    return cells;
}

// Returns the header as row 0 and the data from row 1, which is why the callers' loops start at 1.
// Blank lines and lines beginning with # are dropped before splitting; a file that cannot be
// opened throws NkError.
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

// Cells hold the hex digits alone: c08040 is read as #c08040.
QColor Colour(const QString &text) { return QColor(QLatin1Char('#') + text.trimmed()); }

// The pictures repeat without seams: every pattern is periodic over the picture's side.
constexpr int Side = 256;
constexpr double TwoPi = 6.283185307179586;

// A wave of whole periods over the side (`periods` along x and y).
double Wave(double x, double y, int periodsX, int periodsY, double phase)
{
    // Whole periods make x and x + 256 differ by full turns, so the value at the right edge runs
    // on into the left one; a fractional period would show a seam.
    return std::sin(TwoPi * (periodsX * x + periodsY * y) / Side + phase);
}

// Blends first, then scales by the shade, then clamps to a byte: 200 and 100 at t = 0.25 give 175,
// and a shade of 0.9 makes that 157. Passing one colour twice applies the shade alone.
QRgb Mix(QColor a, QColor b, double t, double shade = 1)
{
    t = std::clamp(t, 0.0, 1.0);
    const auto mix = [&](int p, int q) { return std::clamp(int((p + (q - p) * t) * shade), 0, 255); };
    return qRgb(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()));
}

// Wood grain: fine lines along x (the length of a board), gently wavy and of uneven width, over
// fibres that run the whole length (a row's own shade, smoothed across the rows).
class TGrain {
public:
    // Uses up 257 random numbers, one for the phase and one for each row, so where a grain is
    // constructed in the sequence affects everything drawn after it.
    explicit TGrain(QRandomGenerator &rng) : FPhase(rng.generateDouble() * TwoPi)
    {
        std::array<double, Side> raw;
        for (double &r : raw) r = rng.generateDouble();
        // Each row is averaged with its two neighbours, wrapping round so that row 0 uses rows 1
        // and 255. Adding Side before taking 1 keeps the index from going negative.
        for (int y = 0; y < Side; ++y)
            FFibre[size_t(y)] = (raw[size_t(y)] + raw[size_t((y + 1) % Side)] + raw[size_t((y + Side - 1) % Side)]) / 3;
    }
    // Gives the share of dark wood at a point. y must not be negative, since its whole part picks
    // the fibre row.
    double At(double x, double y) const
    {
        const double bent = 0.9 * Wave(x, y, 1, 0, FPhase) + 0.5 * Wave(x, y, 2, 1, 2 * FPhase);
        // Fourteen fine lines and, below, five broad bands fit the height exactly. The powers
        // narrow them: a mid value of 0.5 falls to 0.125 when cubed.
        const double fine = 0.5 + 0.5 * std::sin(TwoPi * 14 * y / Side + bent + 0.4 * Wave(x, y, 0, 3, FPhase));
        const double wide = 0.5 + 0.5 * std::sin(TwoPi * 5 * y / Side + 0.7 * bent + FPhase);
        // The sum lies between -0.15 and 0.95; what falls outside 0 to 1, also after the callers'
        // noise, is clamped in Mix.
        return 0.55 * std::pow(fine, 3.0) + 0.25 * std::pow(wide, 6.0) + 0.3 * (FFibre[size_t(int(y) % Side)] - 0.5);
    }

private:
    double FPhase;
    std::array<double, Side> FFibre;
};

QImage Wood(QColor light, QColor dark, quint32 seed)
{
    QImage img(Side, Side, QImage::Format_RGB32);
    QRandomGenerator rng(seed);
    // The grain takes its numbers before the pixels take theirs, one each in row order. The same
    // seed therefore repeats the picture, and swapping the loops would change it.
    const TGrain grain(rng);
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x) img.setPixel(x, y, Mix(light, dark, grain.At(x, y) + 0.1 * rng.generateDouble()));
    return img;
}

// Parquet: four rows of planks along x, the joints of one row halfway along the next's planks,
// each plank its own shade and grain of the wood, with a thin dark joint around it.
QImage Parquet(QColor light, QColor dark, quint32 seed)
{
    QImage img(Side, Side, QImage::Format_RGB32);
    QRandomGenerator rng(seed);
    // This makes rows 64 pixels high and planks 128 long. An even number of rows keeps the stagger
    // alternating where one picture meets the next.
    constexpr int Rows = 4, Row = Side / Rows, Plank = Side / 2;
    std::vector<TGrain> grains;
    double shade[Rows][2];
    // Grains are appended in the order r, then k, which the index 2 * r + k below relies on;
    // shades run from 0.9 to 1.1.
    for (int r = 0; r < Rows; ++r)
        for (int k = 0; k < 2; ++k) shade[r][k] = 0.9 + 0.2 * rng.generateDouble(), grains.emplace_back(rng);
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x) {
            // For x = 200, y = 70 the row is 1, the shift 64, along is 264 % 256 = 8 and the plank
            // is 0.
            const int r = y / Row;
            const int along = (x + (r % 2) * Plank / 2) % Side; // a plank's own x, joints staggered
            const int k = along / Plank;
            const bool joint = y % Row < 2 || along % Plank < 2;
            // Multiplying by Rows stretches a plank's 64 pixel rows over the grain's full height,
            // so 10 becomes 40, and each plank shows a whole set of lines.
            const double t = grains[size_t(2 * r + k)].At(along, y % Row * Rows) + 0.1 * rng.generateDouble();
            img.setPixel(x, y, joint ? Mix(dark, dark, 0, 0.55) : Mix(light, dark, t, shade[r][k]));
        }
    return img;
}

// Speckled stone over a mottled ground.
QRgb Speckled(QColor base, QColor speck, int x, int y, QRandomGenerator &rng)
{
    // Brightness runs from 0.7 to 1.1: the product of the two waves gives the mottling, the random
    // part the roughness.
    const double n = 0.85 + 0.15 * Wave(x, y, 3, 2, 0) * Wave(x, y, 0, 4, 1) + 0.1 * rng.generateDouble();
    // About six pixels in a hundred take the speck colour.
    return Mix(rng.bounded(100) < 6 ? speck : base, base, 0, n);
}

QImage Stone(QColor base, QColor speck, quint32 seed)
{
    QImage img(Side, Side, QImage::Format_RGB32);
    QRandomGenerator rng(seed);
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x) img.setPixel(x, y, Speckled(base, speck, x, y, rng));
    return img;
}

// One square tile of speckled stone inside its grout line.
QImage Tile(QColor base, QColor speck, quint32 seed)
{
    QImage img = Stone(base, speck, seed);
    // The border is painted over finished stone, two pixels on each side, so neighbouring tiles
    // show a joint four pixels wide.
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x)
            if (x < 2 || y < 2 || x >= Side - 2 || y >= Side - 2) img.setPixel(x, y, Mix(base, speck, 0.3, 0.7));
    return img;
}

// Bricks: two along x and six courses, each course shifted by half a brick, in mortar.
QImage Brick(QColor brick, QColor mortar, quint32 seed)
{
    QImage img(Side, Side, QImage::Format_RGB32);
    QRandomGenerator rng(seed);
    // Six courses are an even number, so the half-brick shift still alternates where the picture
    // repeats vertically.
    constexpr int Courses = 6, Along = 2, Joint = 4;
    double shade[Courses][Along];
    for (auto &course : shade)
        for (double &s : course) s = 0.85 + 0.25 * rng.generateDouble();
    for (int y = 0; y < Side; ++y) {
        // 256 does not divide evenly by 6, so the course and its top come from integer division: y
        // = 100 gives course 2 with its top at 85.
        const int course = y * Courses / Side, top = course * Side / Courses;
        for (int x = 0; x < Side; ++x) {
            const int along = (x + (course % 2) * Side / (2 * Along)) % Side;
            const int brickAt = along * Along / Side, left = brickAt * Side / Along;
            // Mortar fills the start of each course and of each brick; the far side is closed by
            // the next one's joint.
            const bool joint = y - top < Joint || along - left < Joint;
            const double grit = 0.9 + 0.2 * rng.generateDouble();
            img.setPixel(x, y, joint ? Mix(mortar, mortar, 0, grit) : Mix(brick, brick, 0, shade[course][brickAt] * grit));
        }
    }
    return img;
}

// Reads file name, kind and two colours from each row. A kind outside the table gives a plain 64 x
// 64 picture in the first colour. A short row, a name without .jpg or a failed write throws and
// ends the run.
void DrawTextures(const QString &sources, const QString &out)
{
    QDir().mkpath(out + QStringLiteral("/Textures"));
    const auto rows = ReadCsv(sources + QStringLiteral("/textures.csv"));
    quint32 seed = 1;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const QStringList &r = rows[i];
        if (r.size() < 4) throw NkError(QStringLiteral("textures.csv: short line"));
        QImage img;
        const struct {
            const char *kind;
            QImage (*draw)(QColor, QColor, quint32);
        } kinds[] = {{"wood", Wood}, {"parquet", Parquet}, {"stone", Stone}, {"tile", Tile}, {"brick", Brick}};
        const auto kind = std::find_if(std::begin(kinds), std::end(kinds), [&](const auto &k) { return r[1] == QLatin1String(k.kind); });
        // The seed advances with each patterned picture, not with plain ones, so inserting or
        // moving a patterned row alters the look of those after it.
        if (kind != std::end(kinds)) img = kind->draw(Colour(r[2]), Colour(r[3]), seed++);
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

// The light schemes of lightschemes.csv as the program's schemes file.
void WriteLightSchemes(const QString &sources, const QString &out)
{
    const auto rows = ReadCsv(sources + QStringLiteral("/lightschemes.csv"));
    ViewTools::TLightSchemes schemes;
    const QStringList types = {QStringLiteral("point"), QStringLiteral("spot"), QStringLiteral("directional")};
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const QStringList &r = rows[i];
        // Column 20 is the last one read, hence at least 21 cells.
        if (r.size() < 21 || !types.contains(r[4])) throw NkError(QStringLiteral("lightschemes.csv: bad line ") + QString::number(i + 1));
        const auto number = [&](int k) { return float(r[k].toDouble()); };
        // Rows are grouped by comparing with the previous scheme's name, so a scheme's lamps must
        // stand together: names A, A, B, A would give three schemes. The sizes are taken from the
        // first row of a group.
        if (schemes.Schemes.empty() || schemes.Schemes.back().Name != r[0]) {
            ViewTools::TLightScheme &scheme = schemes.Schemes.emplace_back();
            scheme.Name = r[0];
            for (int k = 0; k < 3; ++k) scheme.Sizes[k] = r[1 + k].toDouble();
        }
        ViewTools::TLampRecord lamp;
        D3DLIGHT7 &l = lamp.Light;
        // Positions in the list plus one match Direct3D's light types: point 1, spot 2,
        // directional 3. Reordering the list would change the written types.
        l.dltType = int32_t(types.indexOf(r[4]) + 1);
        l.dvPosition = {number(5), number(6), number(7)};
        l.dvDirection = {number(8), number(9), number(10)}; // the target point
        l.dcvDiffuse = l.dcvSpecular = l.dcvAmbient = {number(11), number(12), number(13), 0};
        l.dvAttenuation0 = number(14), l.dvAttenuation1 = number(15), l.dvAttenuation2 = number(16);
        // The file gives the cone angles in degrees and the light takes radians: 90 becomes about
        // 1.571.
        l.dvTheta = float(r[17].toDouble() * TwoPi / 360), l.dvPhi = float(r[18].toDouble() * TwoPi / 360);
        l.dvFalloff = number(19);
        // The largest range whose square still fits in a float, which is Direct3D 7's own upper
        // limit.
        l.dvRange = std::sqrt(FLT_MAX);
        lamp.CastShadows = r[20] == QLatin1String("1") ? 1 : 0;
        schemes.Schemes.back().Lamps.push_back(lamp);
    }
    QDir().mkpath(out + QStringLiteral("/DATA"));
    QString error;
    if (!schemes.Save(out + QStringLiteral("/DATA/lightschemes.info"), &error)) throw NkError(error);
}

// The header row names the columns, and the table must already exist with them. Values are bound
// to placeholders, so quotes or commas in a cell do not disturb the SQL.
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
    // One transaction spans the table; if a row throws, Commit is not reached.
    c.Begin();
    for (std::size_t i = 1; i < rows.size(); ++i) {
        QVariantList values;
        // A row shorter than the header is filled up with nulls, and cells beyond the header are
        // ignored.
        for (int k = 0; k < header.size(); ++k) values << (k < rows[i].size() ? QVariant(rows[i][k]) : QVariant());
        c.Exec(sql, values);
    }
    c.Commit();
}

}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Wrong usage ends with 2, a failed build with 1, so a calling script can tell them apart.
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
            // Opening creates the database files and their tables. The inner block closes this
            // object before the fill below opens its own connections to the same files.
            schema.Open();
        }
        // The pattern needs two dots, so textures.csv and lightschemes.csv are left to their own
        // readers. Sorting by name fixes the order of filling.
        for (const QString &name : QDir(sources).entryList({QStringLiteral("*.*.csv")}, QDir::Files, QDir::Name)) {
            const QStringList parts = name.split(QLatin1Char('.'));
            // A source named a.b.csv goes into table b of a.sqlite.
            TDbConnection c(materials + QLatin1Char('/') + parts[0] + QStringLiteral(".sqlite"));
            const auto rows = ReadCsv(sources + QLatin1Char('/') + name);
            FillTable(c, parts[1], rows);
            // The header row is not data, so it is taken off the count.
            rowsIn += static_cast<int>(rows.size()) - 1;
        }
        DrawTextures(sources, out);
        WriteLightSchemes(sources, out);
        // The start-up tidy must keep every row we ship.
        TCatalogueDatabases check(materials);
        // A second opening runs the tidy over the filled tables; the rows left are then added up
        // across the catalogue and must equal the rows read from the sources.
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
