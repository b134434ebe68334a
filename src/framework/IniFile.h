#pragma once
// Windows profile files (settings.ini, setups.ini, Plotter.ini): sections, key=value lines,
// cp1251 text. Keys and sections compare case-insensitively; a missing key gives the default;
// every write rewrites the whole file at once (through a temporary file, never half-written).
#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

class TIniFile {
public:
    explicit TIniFile(QString path);

    const QString &FileName() const { return FPath; }

    QString ReadString(const QString &section, const QString &key, const QString &def) const;
    int ReadInteger(const QString &section, const QString &key, int def) const;
    bool ReadBool(const QString &section, const QString &key, bool def) const;
    // Numbers are stored with ',' as the decimal separator; '.' is accepted on reading.
    double ReadFloat(const QString &section, const QString &key, double def) const;

    // Each write returns false when the file could not be written (it is then unchanged).
    bool WriteString(const QString &section, const QString &key, const QString &value);
    bool WriteInteger(const QString &section, const QString &key, int value);
    bool WriteBool(const QString &section, const QString &key, bool value);
    bool WriteFloat(const QString &section, const QString &key, double value);

    bool SectionExists(const QString &section) const;
    bool ValueExists(const QString &section, const QString &key) const;
    QStringList ReadSection(const QString &section) const;   // the keys, in file order
    QStringList ReadSections() const;
    bool EraseSection(const QString &section);
    bool DeleteKey(const QString &section, const QString &key);

    // Several writes in one go: Begin/EndUpdate defer the rewrite to EndUpdate.
    void BeginUpdate() { ++FUpdating; }
    bool EndUpdate();

private:
    struct Entry { QString key, value; };
    // Keys are kept in file order; `index` finds one by its folded name, so a load stays
    // linear in the number of keys however large the file is.
    struct Section {
        QString name;
        std::vector<Entry> entries;
        QHash<QString, size_t> index;
        const Entry *Find(const QString &key) const;
        Entry *Find(const QString &key);
        void Add(const QString &key, const QString &value);
        void Reindex();
    };

    void Load();
    bool Flush();
    const Section *FindSection(const QString &name) const;
    Section &SectionFor(const QString &name);
    void ReindexSections();

    QString FPath;
    std::vector<Section> FSections;
    QHash<QString, size_t> FSectionIndex;
    int FUpdating = 0;
    bool FDirty = false;
};
