// Every Russian text the program hands to TranslateText or marks with NkText must have a German
// and an English entry in the dictionary built into the program. The sources of src/ and app/
// are scanned for such calls whose first argument is a string literal, bare or inside
// QStringLiteral(...) or QString::fromUtf8(...); adjacent literals join.
#include "TestPaths.h"
#include "startup/Translation.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {
// Turns the body of a C++ literal into its text: \n and \t become control characters, and any
// other escaped character stands for itself, so a\"b gives a"b. Numeric escapes are not decoded:
// \x41 would give x41. A lone backslash at the end is kept.
QString Unescape(const QString &body)
{
    QString out;
    for (qsizetype i = 0; i < body.size(); ++i) {
        if (body.at(i) != QLatin1Char('\\') || i + 1 == body.size()) {
            out += body.at(i);
            continue;
        }
        const QChar n = body.at(++i);
        out += n == QLatin1Char('n') ? QChar('\n') : n == QLatin1Char('t') ? QChar('\t') : n;
    }
    return out;
}

struct TUse {
    QString text, where;
};

std::vector<TUse> ScanSources()
{
    // Group 1 takes the whole run of adjacent literals, and the \\. branch keeps an escaped quote
    // from ending one. Calls whose argument is not a literal do not match. The raw strings need
    // the delimiter "re" because the patterns themselves contain )".
    static const QRegularExpression call(QStringLiteral(R"re(\b(?:TranslateText|NkText)\(\s*(?:QStringLiteral\(|QString::fromUtf8\()?\s*((?:(?:u8|u)?"(?:[^"\\\n]|\\.)*"\s*)+))re"));
    static const QRegularExpression literal(QStringLiteral(R"re("((?:[^"\\\n]|\\.)*)")re"));
    std::vector<TUse> uses;
    for (const char *folder : {"src", "app"}) {
        QDirIterator it(TestPaths::Source(folder), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly)) continue;
            const QString source = QString::fromUtf8(f.readAll());
            for (auto m = call.globalMatch(source); m.hasNext();) {
                const auto match = m.next();
                QString text;
                // Each piece is unescaped and then appended, so "ab" "cd" is looked up as abcd,
                // the text the program passes at run time.
                for (auto l = literal.globalMatch(match.captured(1)); l.hasNext();) text += Unescape(l.next().captured(1));
                // The line number is the count of line breaks before the match plus one, so a
                // match on the first line gives 1.
                const int line = int(source.left(match.capturedStart()).count(QLatin1Char('\n'))) + 1;
                uses.push_back({text, path.mid(TestPaths::Source("").size()) + QLatin1Char(':') + QString::number(line)});
            }
        }
    }
    return uses;
}
}

TEST(TranslationCoverage, EveryRussianTextHasGermanAndEnglish)
{
    CreateTranslationCoder();
    CTranslationCoder *coder = TranslationCoder();
    ASSERT_NE(coder, nullptr);
    const int german = coder->LanguageIndex(QStringLiteral("German"));
    const int english = coder->LanguageIndex(QStringLiteral("English"));
    // These checks must stop the test: a negative index cast to quint32 below would become a huge
    // language number.
    ASSERT_GE(german, 0);
    ASSERT_GE(english, 0);

    const std::vector<TUse> uses = ScanSources();
    EXPECT_FALSE(uses.empty());   // the scan itself works
    for (const TUse &use : uses) {
        if (!HasCyrillic(use.text)) continue;
        EXPECT_TRUE(coder->HasKey(use.text)) << use.where.toStdString() << ": no dictionary entry for \""
                                             << use.text.toStdString() << "\" (add it to a table in data/translate/)";
    }
    // This goes through the dictionary itself, whether or not a source uses the entry: HasKey
    // above proves only that a key exists, not that its translations are filled in.
    for (quint32 i = 0; i < coder->EntryCount(); ++i) {
        EXPECT_FALSE(coder->Text(quint32(german), i).isEmpty()) << coder->Key(i).toStdString();
        EXPECT_FALSE(coder->Text(quint32(english), i).isEmpty()) << coder->Key(i).toStdString();
    }
    DestroyTranslationCoder();
}
