/*
 * Parses the whole file into memory once, at construction, and answers reads from there without
 * touching the disk again. Sections and their entries sit in vectors, which keep file order, and
 * hashes map each folded name to a position in them. Writes and deletions change the vectors, mark
 * the object dirty and call Flush, unless an update block is open and leaves that to EndUpdate.
 * Whatever removes an element must rebuild the matching hash.
 */
#include "framework/IniFile.h"

#include "framework/Cp1251.h"
#include "framework/NumberFormat.h"

#include <QFile>
#include <QSaveFile>

namespace {
QString Folded(const QString &name) { return name.toCaseFolded(); }
}

TIniFile::TIniFile(QString path) : FPath(std::move(path)) { Load(); }

const TIniFile::Entry *TIniFile::Section::Find(const QString &key) const
{
    // The index holds positions rather than pointers because the vector moves its entries when it
    // grows. For the same reason a returned pointer is good only until entries are added or
    // erased.
    const auto it = index.constFind(Folded(key));
    return it == index.cend() ? nullptr : &entries[*it];
}

TIniFile::Entry *TIniFile::Section::Find(const QString &key)
{
    const auto it = index.constFind(Folded(key));
    return it == index.cend() ? nullptr : &entries[*it];
}

// The caller must have checked with Find that the key is absent, since a second insert would
// redirect the index to the new entry and hide the old one. The position is taken before
// push_back, while size() still equals the new entry's place.
void TIniFile::Section::Add(const QString &key, const QString &value)
{
    index.insert(Folded(key), entries.size());
    entries.push_back({key, value});
}

// Needed after an erase, which shifts later entries down: with a, b, c at 0, 1, 2, removing a puts
// b at 0 while the index still says 1.
void TIniFile::Section::Reindex()
{
    index.clear();
    for (size_t i = 0; i < entries.size(); ++i) index.insert(Folded(entries[i].key), i);
}

void TIniFile::ReindexSections()
{
    FSectionIndex.clear();
    for (size_t i = 0; i < FSections.size(); ++i) FSectionIndex.insert(Folded(FSections[i].name), i);
}

// A file that can't be opened leaves no sections, so reads then give their defaults.
void TIniFile::Load()
{
    FSections.clear();
    FSectionIndex.clear();
    QFile f(FPath);
    if (!f.open(QIODevice::ReadOnly)) return;
    const QString text = Cp1251::ToString(f.readAll());
    Section *current = nullptr;
    for (QString line : text.split(QLatin1Char('\n'))) {
        // Trimming also removes the '\r' that splitting at '\n' leaves behind.
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';'))) continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // SectionFor may reallocate the vector, but current is replaced by its result at once,
            // so it doesn't dangle. A repeated header returns the existing section, which merges
            // the two.
            current = &SectionFor(line.mid(1, line.size() - 2).trimmed());
            continue;
        }
        // Lines ahead of the first section header belong nowhere and are skipped.
        if (!current) continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Drops lines without '=' and those with nothing before it. Only the first '=' splits, so
        // "a=b=c" gives key "a" and value "b=c".
        if (eq <= 0) continue;
        const QString key = line.left(eq).trimmed();
        if (!current->Find(key)) current->Add(key, line.mid(eq + 1).trimmed()); // first one wins
    }
}

const TIniFile::Section *TIniFile::FindSection(const QString &name) const
{
    const auto it = FSectionIndex.constFind(Folded(name));
    return it == FSectionIndex.cend() ? nullptr : &FSections[*it];
}

TIniFile::Section &TIniFile::SectionFor(const QString &name)
{
    const auto it = FSectionIndex.constFind(Folded(name));
    if (it != FSectionIndex.cend()) return FSections[*it];
    FSectionIndex.insert(Folded(name), FSections.size());
    FSections.push_back({name, {}, {}});
    return FSections.back();
}

QString TIniFile::ReadString(const QString &section, const QString &key, const QString &def) const
{
    if (const Section *s = FindSection(section))
        if (const Entry *e = s->Find(key)) {
            QString v = e->value;
            // The profile functions drop one pair of enclosing quotes.
            if (v.size() >= 2 && ((v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"'))) ||
                                  (v.startsWith(QLatin1Char('\'')) && v.endsWith(QLatin1Char('\'')))))
                v = v.mid(1, v.size() - 2);
            return v;
        }
    return def;
}

int TIniFile::ReadInteger(const QString &section, const QString &key, int def) const
{
    // The empty default makes a missing key and a blank value look alike, and both return def.
    const QString v = ReadString(section, key, QString()).trimmed();
    if (v.isEmpty()) return def;
    bool ok = false;
    int r = 0;
    // "$1F" and "0x1F" both give 31. Text that isn't a number, or one too large for int, clears ok
    // and yields def.
    if (v.startsWith(QLatin1Char('$'))) r = v.mid(1).toInt(&ok, 16);
    else if (v.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive)) r = v.mid(2).toInt(&ok, 16);
    else r = v.toInt(&ok, 10);
    return ok ? r : def;
}

bool TIniFile::ReadBool(const QString &section, const QString &key, bool def) const
{
    // Any nonzero number counts as true, while a word such as "yes" fails to parse and gives def.
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

double TIniFile::ReadFloat(const QString &section, const QString &key, double def) const
{
    const QString v = ReadString(section, key, QString());
    double r = 0;
    return NumberFormat::TryParseFloat(v, r) ? r : def;
}

bool TIniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    Section &s = SectionFor(section);
    // An existing entry keeps its place and the spelling of its key; only the value changes.
    if (Entry *e = s.Find(key)) e->value = value;
    else s.Add(key, value);
    FDirty = true;
    // Inside an update block true means only that the change is held in memory; the result of the
    // disk write comes from EndUpdate.
    return FUpdating > 0 ? true : Flush();
}

bool TIniFile::WriteInteger(const QString &section, const QString &key, int value)
{
    return WriteString(section, key, QString::number(value));
}

bool TIniFile::WriteBool(const QString &section, const QString &key, bool value)
{
    return WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TIniFile::WriteFloat(const QString &section, const QString &key, double value)
{
    return WriteString(section, key, NumberFormat::FloatToStr(value));
}

bool TIniFile::SectionExists(const QString &section) const { return FindSection(section) != nullptr; }

bool TIniFile::ValueExists(const QString &section, const QString &key) const
{
    const Section *s = FindSection(section);
    return s && s->Find(key);
}

QStringList TIniFile::ReadSection(const QString &section) const
{
    QStringList keys;
    if (const Section *s = FindSection(section))
        for (const Entry &e : s->entries) keys << e.key;
    return keys;
}

QStringList TIniFile::ReadSections() const
{
    QStringList names;
    for (const Section &s : FSections) names << s.name;
    return names;
}

bool TIniFile::EraseSection(const QString &section)
{
    for (auto it = FSections.begin(); it != FSections.end(); ++it)
        if (it->name.compare(section, Qt::CaseInsensitive) == 0) {
            // The erase invalidates the loop's iterator, so the function must return from this
            // branch instead of continuing.
            FSections.erase(it);
            ReindexSections();
            FDirty = true;
            return FUpdating > 0 ? true : Flush();
        }
    // A section that isn't there counts as success and causes no rewrite.
    return true;
}

bool TIniFile::DeleteKey(const QString &section, const QString &key)
{
    for (Section &s : FSections)
        if (s.name.compare(section, Qt::CaseInsensitive) == 0)
            for (auto it = s.entries.begin(); it != s.entries.end(); ++it)
                if (it->key.compare(key, Qt::CaseInsensitive) == 0) {
                    s.entries.erase(it);
                    s.Reindex();
                    FDirty = true;
                    return FUpdating > 0 ? true : Flush();
                }
    return true;
}

bool TIniFile::EndUpdate()
{
    // Blocks may nest, and only the outermost EndUpdate writes. The test keeps an unmatched call
    // from driving the counter below zero.
    if (FUpdating > 0) --FUpdating;
    return FUpdating == 0 && FDirty ? Flush() : true;
}

bool TIniFile::Flush()
{
    QString text;
    bool first = true;
    for (const Section &s : FSections) {
        if (!first) text += QStringLiteral("\r\n");
        first = false;
        text += QLatin1Char('[') + s.name + QStringLiteral("]\r\n");
        for (const Entry &e : s.entries) text += e.key + QLatin1Char('=') + e.value + QStringLiteral("\r\n");
    }
    // QSaveFile collects the output in a temporary file and replaces the target only in commit().
    QSaveFile f(FPath);
    if (!f.open(QIODevice::WriteOnly)) return false;
    // The codec writes the one byte cp1251 leaves undefined (0x98) back as it was read.
    const QByteArray bytes = Cp1251::FromString(text);
    if (f.write(bytes) != bytes.size()) {
        f.cancelWriting();
        return false;
    }
    if (!f.commit()) return false;
    // Cleared only after a successful commit, so after a failure the next write or EndUpdate tries
    // again.
    FDirty = false;
    return true;
}
