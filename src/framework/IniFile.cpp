#include "framework/IniFile.h"

#include "framework/Cp1251.h"
#include "framework/NumberFormat.h"

#include <QFile>
#include <QSaveFile>

TIniFile::TIniFile(QString path) : FPath(std::move(path)) { Load(); }

void TIniFile::Load()
{
    FSections.clear();
    QFile f(FPath);
    if (!f.open(QIODevice::ReadOnly)) return;
    const QString text = Cp1251::ToString(f.readAll());
    Section *current = nullptr;
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';'))) continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            current = &SectionFor(line.mid(1, line.size() - 2).trimmed());
            continue;
        }
        if (!current) continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0) continue;
        const QString key = line.left(eq).trimmed();
        bool exists = false;
        for (const Entry &e : current->entries)
            if (e.key.compare(key, Qt::CaseInsensitive) == 0) { exists = true; break; }
        if (!exists) current->entries.push_back({key, line.mid(eq + 1).trimmed()}); // first one wins
    }
}

const TIniFile::Section *TIniFile::FindSection(const QString &name) const
{
    for (const Section &s : FSections)
        if (s.name.compare(name, Qt::CaseInsensitive) == 0) return &s;
    return nullptr;
}

TIniFile::Section &TIniFile::SectionFor(const QString &name)
{
    for (Section &s : FSections)
        if (s.name.compare(name, Qt::CaseInsensitive) == 0) return s;
    FSections.push_back({name, {}});
    return FSections.back();
}

QString TIniFile::ReadString(const QString &section, const QString &key, const QString &def) const
{
    if (const Section *s = FindSection(section))
        for (const Entry &e : s->entries)
            if (e.key.compare(key, Qt::CaseInsensitive) == 0) {
                QString v = e.value;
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
    const QString v = ReadString(section, key, QString()).trimmed();
    if (v.isEmpty()) return def;
    bool ok = false;
    int r = 0;
    if (v.startsWith(QLatin1Char('$'))) r = v.mid(1).toInt(&ok, 16);
    else if (v.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive)) r = v.mid(2).toInt(&ok, 16);
    else r = v.toInt(&ok, 10);
    return ok ? r : def;
}

bool TIniFile::ReadBool(const QString &section, const QString &key, bool def) const
{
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
    bool found = false;
    for (Entry &e : s.entries)
        if (e.key.compare(key, Qt::CaseInsensitive) == 0) { e.value = value; found = true; break; }
    if (!found) s.entries.push_back({key, value});
    FDirty = true;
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
    if (const Section *s = FindSection(section))
        for (const Entry &e : s->entries)
            if (e.key.compare(key, Qt::CaseInsensitive) == 0) return true;
    return false;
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
            FSections.erase(it);
            FDirty = true;
            return FUpdating > 0 ? true : Flush();
        }
    return true;
}

bool TIniFile::DeleteKey(const QString &section, const QString &key)
{
    for (Section &s : FSections)
        if (s.name.compare(section, Qt::CaseInsensitive) == 0)
            for (auto it = s.entries.begin(); it != s.entries.end(); ++it)
                if (it->key.compare(key, Qt::CaseInsensitive) == 0) {
                    s.entries.erase(it);
                    FDirty = true;
                    return FUpdating > 0 ? true : Flush();
                }
    return true;
}

bool TIniFile::EndUpdate()
{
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
    QSaveFile f(FPath);
    if (!f.open(QIODevice::WriteOnly)) return false;
    const QByteArray bytes = Cp1251::FromString(text);
    if (f.write(bytes) != bytes.size()) {
        f.cancelWriting();
        return false;
    }
    if (!f.commit()) return false;
    FDirty = false;
    return true;
}
