// dictgen: builds the translation dictionary "TRANSLATE.NkT" from the source table.
//   dictgen <table.tsv> <TRANSLATE.NkT>
#include "framework/Error.h"
#include "startup/DictionaryFile.h"

#include <QFile>
#include <QSaveFile>
#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: dictgen <table.tsv> <TRANSLATE.NkT>\n");
        return 2;
    }
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "dictgen: cannot read %s\n", argv[1]);
        return 1;
    }
    try {
        const DictionaryFile::TDictionary dictionary = DictionaryFile::ReadSourceTable(in.readAll());
        QSaveFile out(QString::fromLocal8Bit(argv[2]));
        if (!out.open(QIODevice::WriteOnly) || out.write(DictionaryFile::Write(dictionary)) < 0 || !out.commit()) {
            std::fprintf(stderr, "dictgen: cannot write %s\n", argv[2]);
            return 1;
        }
    } catch (const NkError &e) {
        std::fprintf(stderr, "%s: %s\n", argv[1], e.what());
        return 1;
    }
    return 0;
}
