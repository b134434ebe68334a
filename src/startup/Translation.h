#pragma once
// Translation of user-visible texts. The program is written in Russian; TranslateText
// ("framework/Translate.h") returns a text in the active UI language from the process-wide
// dictionary (the translation coder), or the text itself when there is no coder, no active
// language or no entry whose key equals it exactly.
#include "framework/Translate.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

class CTranslationCoder {
public:
    // Fills the coder from a dictionary image ("TRANSLATE.NkT"); false and an empty coder when the
    // image is refused. The coder stays inactive.
    bool Load(const QByteArray &image);
    bool Load(const char *data, qsizetype size) { return Load(QByteArray::fromRawData(data, size)); }
    // Empties the coder and makes room for the given counts, every text empty.
    void Allocate(quint32 entryCount, quint32 languageCount);
    void Clear();

    // The current text of the first entry whose key equals `text`; `text` when inactive or absent.
    QString Find(const QString &text) const;
    bool HasKey(const QString &key) const { return FIndex.contains(key); }

    // Makes the dictionary language of that index current and the coder active; false (inactive)
    // for an index outside the dictionary.
    bool Activate(int languageIndex);
    void Deactivate() { FActive = false; }
    bool Active() const { return FActive; }
    int LanguageIndex(const QString &name) const { return FLanguageNames.indexOf(name); }

    quint32 EntryCount() const { return quint32(FKeys.size()); }
    quint32 LanguageCount() const { return quint32(FLanguageNames.size()); }
    const QStringList &LanguageNames() const { return FLanguageNames; }
    const QString &Key(quint32 entry) const { return FKeys.at(entry); }
    const QString &Text(quint32 language, quint32 entry) const { return FTexts.at(language).at(entry); }

private:
    std::vector<QStringList> FTexts;     // per language, per entry
    QStringList FCurrent;                // per entry: the text of the active language
    QStringList FKeys;
    QStringList FLanguageNames;
    QHash<QString, qsizetype> FIndex;    // key -> first entry with that key
    bool FActive = false;
};

// UI languages as the language menu and the flag file "\l.flg" number them.
enum TUiLanguage { UiRussian = 0, UiGerman = 1, UiEnglish = 2 };

// The process-wide coder; null before CreateTranslationCoder and after DestroyTranslationCoder.
CTranslationCoder *TranslationCoder();
// Creates the coder, fills it from the resource "TRANSLATE.NkT" (a missing or refused resource
// leaves it empty: every text stays as written) and installs it as the translator of TranslateText.
void CreateTranslationCoder();
void DestroyTranslationCoder();

// Marks a Russian interface text in code that the translation pass of forms will look up (window
// titles, labels, buttons, items). Returns the text unchanged; the dictionary test checks that
// every such literal has an entry, as it does for the literals handed to TranslateText.
inline QString NkText(const char *utf8) { return QString::fromUtf8(utf8); }

// True when the text has a Cyrillic letter А..я (Ё and ё do not count).
bool HasCyrillic(const QString &text);

// The UI language in effect: read at start from "\l.flg" (0 Russian, 1 German, 2 English; a
// missing or unreadable flag means Russian). Writing the flag takes effect at the next start.
int UiLanguage();
void SetUiLanguage(int language);
int ReadLanguageFlag();
bool WriteLanguageFlag(int language);
// Makes the coder translate into the UI language; Russian (or a language the dictionary does not
// hold) leaves it inactive. Returns whether the coder is active afterwards.
bool ActivateUiLanguage(int language);
// Qt's own texts (standard buttons, file and colour dialogs) in the UI language: Qt's
// translations of Russian or German from the system's Qt translations folder, none for English.
// Needs the application object; replaces the ones installed before. Returns whether Qt's
// texts are now translated.
bool InstallQtTranslations(int language);
