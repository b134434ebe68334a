// dictgen: builds the translation dictionary "TRANSLATE.NkT" from the source tables.
//   dictgen <TRANSLATE.NkT> <table.tsv>...
// Each subsystem keeps its own table; a key may stand in several tables only with the same
// translations.
#include "framework/Error.h"
#include "startup/DictionaryFile.h"

#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <cstdio>

// Merges the source tables named after the output path into one dictionary, taking them in
// argument order. The first entry for a key is kept; a repeat with equal texts is dropped, and one
// with different texts ends the run with code 1. The language list comes from the first table that
// has one. The output is opened only after every table has been merged, so a bad table leaves an
// existing dictionary as it was.
int main(int argc, char *argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: dictgen <TRANSLATE.NkT> <table.tsv>...\n");
        return 2;
    }
    DictionaryFile::TDictionary dictionary;
    QHash<QString, QString> keySource;   // key -> table that first gave it
    for (int a = 2; a < argc; ++a) {
        const QString tableName = QString::fromLocal8Bit(argv[a]);
        QFile in(tableName);
        if (!in.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "dictgen: cannot read %s\n", argv[a]);
            return 1;
        }
        try {
            DictionaryFile::TDictionary table = DictionaryFile::ReadSourceTable(in.readAll());
            if (dictionary.languages.empty()) dictionary.languages = table.languages;
            for (DictionaryFile::TEntry &entry : table.entries) {
                const auto known = keySource.constFind(entry.key);
                if (known == keySource.cend()) {
                    // The key is copied into the hash before the next line moves the entry away
                    // and may leave its key empty.
                    keySource.insert(entry.key, tableName);
                    dictionary.entries.push_back(std::move(entry));
                    continue;
                }
                // keySource holds only the table's name, not the entry's place, so a repeated key
                // needs this scan to reach the texts kept first.
                for (const DictionaryFile::TEntry &earlier : dictionary.entries) {
                    if (earlier.key != entry.key) continue;
                    if (earlier.texts != entry.texts) {
                        std::fprintf(stderr, "%s: key \"%s\" is translated differently in %s\n", argv[a],
                                     entry.key.toUtf8().constData(), known->toLocal8Bit().constData());
                        return 1;
                    }
                }
            }
        } catch (const NkError &e) {
            std::fprintf(stderr, "%s: %s\n", argv[a], e.what());
            return 1;
        }
    }
    // QSaveFile writes to a temporary file and replaces the target in commit(), so a failed write
    // does not leave half a dictionary.
    QSaveFile out(QString::fromLocal8Bit(argv[1]));
    if (!out.open(QIODevice::WriteOnly) || out.write(DictionaryFile::Write(dictionary)) < 0 || !out.commit()) {
        std::fprintf(stderr, "dictgen: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
