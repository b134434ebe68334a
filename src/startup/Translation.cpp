/*
 * Holds the process-wide dictionary and the choice of UI language. The coder is created and filled
 * from the resource, then stays inactive until a language is activated; from then on TranslateText
 * reaches it through an installed function. The language number comes from a small flag file and
 * also selects Qt's own translation. Without a coder, a language or an entry, a text passes
 * through unchanged.
 */
#include "startup/Translation.h"

#include "framework/Paths.h"
#include "startup/DictionaryFile.h"
#include "startup/ResourceStore.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QTranslator>
#include <QtEndian>
#include <memory>

namespace {
std::unique_ptr<CTranslationCoder> gCoder;
int gUiLanguage = UiRussian;

const char *const LanguageNames[] = {"Russian", "German", "English"};
}

bool CTranslationCoder::Load(const QByteArray &image)
{
    Clear();
    DictionaryFile::TDictionary d;
    if (!DictionaryFile::Read(image, d)) return false;
    // Sizes the lists first, because the loop assigns by index. Allocate also clears, so the
    // language names must be set after it.
    Allocate(quint32(d.entries.size()), quint32(d.languages.size()));
    FLanguageNames = d.languages;
    for (qsizetype i = 0; i < qsizetype(d.entries.size()); ++i) {
        FKeys[i] = d.entries[i].key;
        for (qsizetype l = 0; l < d.languages.size(); ++l) FTexts[l][i] = d.entries[i].texts.at(l);
        // The check is needed because QHash::insert replaces the value of an existing key.
        if (!FIndex.contains(FKeys[i])) FIndex.insert(FKeys[i], i);   // the first of equal keys wins
    }
    return true;
}

void CTranslationCoder::Allocate(quint32 entryCount, quint32 languageCount)
{
    Clear();
    FKeys = QStringList(qsizetype(entryCount));
    FLanguageNames = QStringList(qsizetype(languageCount));
    // One list per language, each with a slot for each entry, so that activating a language takes
    // over a single list.
    FTexts.assign(languageCount, QStringList(qsizetype(entryCount)));
}

void CTranslationCoder::Clear()
{
    FTexts.clear();
    FCurrent.clear();
    FKeys.clear();
    FLanguageNames.clear();
    FIndex.clear();
    FActive = false;
}

QString CTranslationCoder::Find(const QString &text) const
{
    if (!FActive) return text;
    const auto it = FIndex.constFind(text);
    // The index holds entry numbers, which are valid in FCurrent because it has the same order as
    // FKeys.
    return it == FIndex.constEnd() ? text : FCurrent.at(*it);
}

bool CTranslationCoder::Activate(int languageIndex)
{
    if (languageIndex < 0 || languageIndex >= FLanguageNames.size()) {
        FActive = false;
        return false;
    }
    // QStringList shares its data, so this copies no texts.
    FCurrent = FTexts[size_t(languageIndex)];
    FActive = true;
    return true;
}

CTranslationCoder *TranslationCoder() { return gCoder.get(); }

namespace {
QString CoderTranslate(const QString &text) { return gCoder ? gCoder->Find(text) : text; }
}

void CreateTranslationCoder()
{
    gCoder = std::make_unique<CTranslationCoder>();
    QByteArray image;
    // The result of Load is not needed: a refused image leaves the coder empty and Find returns
    // its argument.
    if (GResourse::Load("TRANSLATE.NkT", image)) gCoder->Load(image);
    SetTranslateFunction(&CoderTranslate);
}

void DestroyTranslationCoder()
{
    // The function is taken out before the coder it uses is destroyed.
    SetTranslateFunction(nullptr);
    gCoder.reset();
}

bool HasCyrillic(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() >= 0x0410 && c.unicode() <= 0x044F) return true;
    return false;
}

int UiLanguage() { return gUiLanguage; }
void SetUiLanguage(int language) { gUiLanguage = language; }

int ReadLanguageFlag()
{
    QFile f(Paths::Join(QStringLiteral("\\l.flg")));
    if (!f.open(QIODevice::ReadOnly)) return UiRussian;
    const QByteArray b = f.read(4);
    if (b.size() != 4) return UiRussian;
    // Four bytes, low byte first: 02 00 00 00 is English. The number is not checked here;
    // ActivateUiLanguage treats an unknown one like Russian.
    return qFromLittleEndian<qint32>(b.constData());
}

bool WriteLanguageFlag(int language)
{
    QFile f(Paths::Join(QStringLiteral("\\l.flg")));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    char b[4];
    qToLittleEndian(qint32(language), b);
    return f.write(b, 4) == 4;
}

bool ActivateUiLanguage(int language)
{
    SetUiLanguage(language);
    if (!gCoder) return false;
    // Also guards the array access below, which has entries for 0 to 2 only.
    if (language <= UiRussian || language > UiEnglish) {
        gCoder->Deactivate();
        return false;
    }
    // A name missing from the dictionary gives -1, which Activate answers by going inactive.
    return gCoder->Activate(gCoder->LanguageIndex(QString::fromLatin1(LanguageNames[language])));
}

bool InstallQtTranslations(int language)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app) return false;
    // The translator is a child of the application, found again by its name.
    const QString name = QStringLiteral("nkQtTranslations");
    // Destroying a QTranslator also removes it from the application. This happens before any early
    // return, so switching to English drops the earlier translation.
    delete app->findChild<QTranslator *>(name, Qt::FindDirectChildrenOnly);
    // English needs no file, since Qt's source texts are English; any unknown number counts as
    // Russian.
    const char *code = language == UiGerman ? "de" : language == UiEnglish ? nullptr : "ru";
    if (!code) return false;
    auto translator = std::make_unique<QTranslator>(app);
    translator->setObjectName(name);
    if (!translator->load(QStringLiteral("qt_") + QLatin1String(code), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    // Ownership passes to the parent application; until here a failed load deletes the translator.
    QCoreApplication::installTranslator(translator.release());
    return true;
}
