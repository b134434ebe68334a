#pragma once
// The translation dictionary file "TRANSLATE.NkT": the magic "NkTF", a scrambled header of five
// 32-bit values (language count, entry count, payload size, payload key, unused) and the scrambled
// payload (language names, then per entry its cp1251 key and one UTF-16 text per language).
// The build-time tool writes it from the source table; the translation coder reads it.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace DictionaryFile {

constexpr int HeaderSize = 24;

struct TEntry {
    QString key;            // the Russian text (stored as cp1251)
    QStringList texts;      // one text per language, in language order
};

struct TDictionary {
    QStringList languages;  // names, stored as cp1251
    std::vector<TEntry> entries;
};

// Our own scrambling: a keyed byte stream XORed over the data; applying it twice restores the data.
void Scramble(char *data, qsizetype size, quint32 key);

QByteArray Write(const TDictionary &dictionary);

// Reads a whole image. Returns false (dictionary untouched) on a wrong magic, a payload size that
// does not match, no language or no entry, or a payload that ends before every text has been read.
bool Read(const QByteArray &image, TDictionary &dictionary);

// The source table: UTF-8, one row per key, columns separated by tabs: Russian, German, English.
// Empty lines and lines starting with '#' are skipped; "\n", "\t" and "\\" stand for themselves.
// Throws NkError naming the line on a row without three non-empty columns, a repeated key or a key
// that cp1251 cannot hold.
TDictionary ReadSourceTable(const QByteArray &utf8);
QString UnescapeCell(const QString &cell);

}
