/*
 * Reads old text projects in one forward pass over their tokens, and finds the model files they
 * name. Read takes the sections in fixed order, fills a fresh object for each furniture record and
 * hands it to OnObject before going on. NextToken alone advances the position and lowers the
 * remaining-token budget, against which counts are checked before a loop or skip relies on them.
 * FindLegacyModel works apart from the reader and remembers a successful folder through its
 * reference parameter.
 */
#include "mainwindow/LegacyProject.h"

#include "framework/Cp1251.h"
#include "framework/Error.h"
#include "framework/NumberFormat.h"
#include "framework/Paths.h"
#include "framework/Translate.h"

#include <QFileInfo>

#include <cstdlib>
#include <cstring>
#include <cmath>
#include <limits>

QString FindLegacyModel(const QString &modelName, QString &modelFolder, const QString &projectFolder)
{
    if (modelName.isEmpty()) return modelName;
    if (QFileInfo(modelName).isFile()) return modelName;
    // This sets the caller's variable even when no model is found, so the folder chooser of the
    // other overload starts there.
    if (modelFolder.isEmpty()) modelFolder = Paths::ProgramFolder();
    for (const QString &folder : {modelFolder, projectFolder}) {
        if (folder.isEmpty()) continue;
        const QString found = Paths::FindCaseInsensitive(folder, modelName);
        if (QFileInfo(found).isFile()) {
            modelFolder = folder;
            return found;
        }
    }
    return modelName;
}

QString FindLegacyModel(const QString &modelName, QString &modelFolder, const QString &projectFolder,
                        const std::function<QString(const QString &start)> &chooseFolder)
{
    const QString found = FindLegacyModel(modelName, modelFolder, projectFolder);
    // A failed search returns the plain name, so the file test is repeated to tell failure from
    // success.
    if (modelName.isEmpty() || QFileInfo(found).isFile() || !chooseFolder) return found;
    for (QString start = modelFolder;;) {
        const QString folder = chooseFolder(start);
        if (folder.isEmpty()) return found;
        const QString path = Paths::FindCaseInsensitive(folder, modelName);
        if (QFileInfo(path).isFile()) {
            modelFolder = folder;
            return path;
        }
        // A folder without the model only becomes the next starting point; modelFolder changes on
        // success alone.
        start = folder;
    }
}

void ThrowBadFormat() { throw NkDamagedData(TranslateText(QStringLiteral("Неверный формат файла !"))); }

TLegacyProjectReader::TLegacyProjectReader(const QByteArray &file) : FText(file)
{
    FText.replace("\r\n", "\n");
    // Separators plus one can exceed the real number of tokens, but never falls short: "a b\n"
    // gives 3, though only two tokens can be read.
    FRemainingTokens = FText.count(' ') + FText.count('\n') + 1;
}

QString TLegacyProjectReader::NextToken()
{
    if (AtEnd()) ThrowBadFormat(); // the file ended inside a record
    --FRemainingTokens;
    // Neighbouring separators are not merged: two blanks in a row enclose an empty token, which
    // counts as a field.
    const qsizetype start = FPos;
    while (FPos < FText.size() && FText[FPos] != ' ' && FText[FPos] != '\n') ++FPos;
    qsizetype length = FPos - start;
    if (FPos < FText.size()) {
        ++FPos; // the separator belongs to no token
    } else if (length > 0) {
        --length; // the last token of a file without a final line feed loses its last character
    }
    // Texts end at a zero byte in every image they go into: a token ends at one too.
    if (const void *zero = std::memchr(FText.constData() + start, 0, size_t(length)))
        length = static_cast<const char *>(zero) - (FText.constData() + start);
    return Cp1251::ToString(FText.constData() + start, length);
}

QString TLegacyProjectReader::Word() { return NextToken(); }

QString TLegacyProjectReader::DecodeText(const QString &token)
{
    // Must precede the replacement, which would turn this marker into three blanks.
    if (token == QStringLiteral("~~~")) return QString();
    QString text = token;
    return text.replace(QLatin1Char('~'), QLatin1Char(' '));
}

int32_t TLegacyProjectReader::ToInteger(const QString &token)
{
    const QByteArray bytes = token.toLatin1();
    // Parsing in 64 bits lets the range tests work: 3000000000 becomes 2147483647 instead of
    // wrapping.
    const long long value = std::strtoll(bytes.constData(), nullptr, 10);
    if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return int32_t(value);
}

double TLegacyProjectReader::ToCDecimal(const QString &token)
{
    const QByteArray bytes = token.toLatin1();
    return std::strtod(bytes.constData(), nullptr);
}

double TLegacyProjectReader::ToDecimal(const QString &token)
{
    double value = 0;
    // The separator is ','; a point makes the token no number, as the file's writer never used it.
    if (token.contains(QLatin1Char('.')) || !NumberFormat::TryParseFloat(token, value) || !std::isfinite(value))
        throw NkDamagedData(TranslateText(QStringLiteral("Неверный формат файла !")));
    return value;
}

float TLegacyProjectReader::Single(double value)
{
    // A number beyond the float range becomes no number: the file is damaged.
    const float single = float(value);
    if (!std::isfinite(single)) ThrowBadFormat();
    return single;
}

void TLegacyProjectReader::Keyword(const char *keyword)
{
    if (Word() != QLatin1String(keyword)) ThrowBadFormat();
}

int32_t TLegacyProjectReader::Count(int tokensEach)
{
    const int32_t count = Integer();
    // The count's own token is already spent here. With 100 tokens left and 6 per item, 16 items
    // pass (96) and 17 are refused (102). The product is taken in 64 bits because a large count
    // would overflow 32.
    if (count < 0 || int64_t(count) * tokensEach > FRemainingTokens) ThrowBadFormat();
    return count;
}

void TLegacyProjectReader::SkipTokens(int64_t count)
{
    if (count > FRemainingTokens) ThrowBadFormat();
    for (int64_t i = 0; i < count; ++i) NextToken();
}

QByteArray TLegacyProjectReader::NameListRecord(const TLegacyObject::TNameList &list)
{
    // The record holds a 4-byte count, then slots of 55 bytes: up to 54 characters and a zero left
    // from the fill. Name 2 starts at 4 + 2 * 55 = 114. Ten names need 554 bytes, so the limit
    // kept by ReadObject matters here.
    QByteArray record(Furnit::ExtraRecordSize, '\0');
    const int32_t count = int32_t(list.Names.size());
    std::memcpy(record.data(), &count, 4);
    for (int i = 0; i < count; ++i) {
        const QByteArray name = Cp1251::FromString(list.Names[size_t(i)]).left(NameLength);
        std::memcpy(record.data() + 4 + i * (NameLength + 1), name.constData(), size_t(name.size()));
    }
    return record;
}

void TLegacyProjectReader::ReadObject(TLegacyObject &object)
{
    // Each read consumes tokens, so the statements follow the field order of the file; moving one
    // would shift all later fields.
    Furnit &record = object.Record;
    object.Name = Text();
    // The two offsets are multiplied by ten before storing (12.5 becomes 125); the elevation is
    // stored as read.
    record.xOffset = Single(Decimal() * 10);
    record.zOffset = Single(Decimal() * 10);
    record.elevation = Single(Decimal());
    const int32_t lists = Count();
    for (int32_t l = 0; l < lists; ++l) {
        TLegacyObject::TNameList list;
        const int32_t names = Count();
        for (int32_t n = 0; n < names; ++n) {
            const QString name = Text().left(NameLength);
            // Surplus names are still read to keep the stream aligned: a list of 12 consumes 12
            // tokens and keeps 10.
            if (n < MaxNames) list.Names.push_back(name);
        }
        Furnit::ExtraRecord extra{};
        const QByteArray bytes = NameListRecord(list);
        std::memcpy(extra.data(), bytes.constData(), extra.size());
        record.extraRecords.push_back(extra);
        object.NameLists.push_back(std::move(list));
    }
    object.FurtherTexts[0] = Text();
    object.FurtherTexts[1] = Text();
    record.secondText = Text();
    object.AfterName = Integer();
    record.rotation = Integer();
    for (int32_t &v : record.values) v = Integer();
    record.sizes.height = Single(Decimal());
    record.sizes.width = Single(Decimal());
    record.sizes.depth = Single(Decimal());
    record.modelFile = Text();
    // An attribute takes at least six tokens, five fields and its component count; a component
    // takes exactly six.
    const int32_t attributes = Count(6);
    for (int32_t a = 0; a < attributes; ++a) {
        TAtribut &attribute = record.sizes.attributes.GetAt(a);
        attribute.firstText = Text();
        attribute.secondText = Text();
        attribute.amount = Decimal();
        attribute.thirdText = Text();
        // Taken raw, so tildes stay in this text.
        attribute.fourthText = Word();
        attribute.compositions = CMyArray<TSostavOfMaterial>();
        const int32_t components = Count(6);
        for (int32_t c = 0; c < components; ++c) {
            TSostavOfMaterial component;
            component.name = Text();
            // These two use a decimal point and fall back to 0, whereas the amount below needs a
            // comma and throws when malformed.
            component.firstNumber = CDecimal();
            component.secondNumber = CDecimal();
            component.count = Integer();
            component.amount = Decimal();
            component.note = Text();
            attribute.compositions.Add(component);
        }
    }
}

int32_t TLegacyProjectReader::Read()
{
    Keyword("INFORMATION");
    SkipTokens(4 + 1 + 3);
    SceneExtent = Integer();
    SkipTokens(3);
    SkipTokens(int64_t(Count(2)) * 2);

    Keyword("FURN");
    if (OnFurniture) OnFurniture();
    // This is the last index, not a count: -1 means no objects and 0 means one.
    const int32_t last = Integer();
    // A coarse limit: with 260 tokens left, at most 11 objects pass. NextToken still stops a file
    // that ends early. Widening before adding 1 avoids overflow at the largest index.
    if (last < -1 || int64_t(last) + 1 > FRemainingTokens / 26 + 1) ThrowBadFormat();
    if (OnProgress) OnProgress(0);
    float progress = 0;
    for (int32_t i = 0; i <= last; ++i) {
        TLegacyObject object;
        ReadObject(object);
        // The object lives for this pass only, and its record points to its Name, so the receiver
        // must copy what it keeps.
        if (OnObject) OnObject(object);
        // With a single object last is 0, and the test avoids dividing by it.
        if (last > 0) progress += 90.0f / float(last);
        if (OnProgress) OnProgress(int(progress));
    }
    if (OnProgress) OnProgress(100);

    Keyword("LIGHT");
    Integer();
    SkipTokens(int64_t(Count(12)) * 12);
    Keyword("TEXT");
    // Text items vary in length: six tokens, a count, then that many more, hence at least seven
    // each.
    for (int32_t n = Count(7); n > 0; --n) {
        SkipTokens(6);
        SkipTokens(Count());
    }
    Keyword("WALL");
    SkipTokens(int64_t(Count(14)) * 14);
    Keyword("ROOF");
    for (int32_t n = Count(2); n > 0; --n) {
        SkipTokens(int64_t(Count(2)) * 2);
        SkipTokens(1);
    }
    Keyword("CAMERA");
    SkipTokens(10);
    return SceneExtent;
}
