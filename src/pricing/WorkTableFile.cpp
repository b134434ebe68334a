/*
 * Turns the column definitions into one byte image and back, and moves that image between memory
 * and disk. Image() writes the fields through PutInt and PutText; Read() takes them through
 * TReader in the same order, so a change to one needs the same change in the other. Loading and
 * saving add the file name, the file access and the error text around these two.
 */
#include "pricing/WorkTableFile.h"

#include "framework/Cp1251.h"
#include "framework/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>
#include <cstring>

namespace Pricing {

namespace WorkTableFile {

const QByteArray Header = QByteArrayLiteral("CWorkCalculatedSetiings");

// The bytes are ordered explicitly, so the image does not depend on the machine's byte order.
void PutInt(QByteArray &out, int32_t value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

// No terminator is written: the 23 letters of the header become the length 23 in four bytes and
// then the letters, 27 bytes in all.
void PutText(QByteArray &out, const QByteArray &bytes)
{
    PutInt(out, static_cast<int32_t>(bytes.size()));
    out.append(bytes);
}

// Reads from a byte image, never past its end.
class TReader {
public:
    // Only a reference is kept, so the image must outlive the reader.
    explicit TReader(const QByteArray &image) : FImage(image) {}
    bool Int(int32_t &value)
    {
        if (Left() < 4) return false;
        value = qFromLittleEndian<int32_t>(FImage.constData() + FAt);
        FAt += 4;
        return true;
    }
    bool Float(float &value)
    {
        int32_t bits;
        if (!Int(bits)) return false;
        // The four bytes pass through Int for their byte order and are then copied as bits, not
        // converted as a number.
        std::memcpy(&value, &bits, sizeof value);
        return true;
    }
    bool Text(QByteArray &bytes)
    {
        int32_t n;
        // On a bad length the position already stands behind the length field, so a failed reader
        // cannot be used to try again; Read gives up at the first failure.
        if (!Int(n) || n < 0 || n > Left()) return false;
        bytes = FImage.mid(FAt, n);
        FAt += n;
        // Cut only after FAt has moved by the full length: for five bytes "ab", zero, "cd" the
        // text is "ab", yet the next field starts after all five.
        const qsizetype zero = bytes.indexOf('\0');
        if (zero >= 0) bytes.truncate(zero);
        return true;
    }
    qsizetype Left() const { return FImage.size() - FAt; }

private:
    const QByteArray &FImage;
    qsizetype FAt = 0;
};

}

FIELDSETTINGS *CWorkCalculatedSetiings::Add()
{
    Fields.emplace_back();
    // Points into the vector: the next Add may move the elements and leave this pointer dangling.
    return &Fields.back();
}

QByteArray CWorkCalculatedSetiings::Image() const
{
    using namespace WorkTableFile;
    QByteArray out;
    PutText(out, Header);
    PutInt(out, static_cast<int32_t>(Fields.size()));
    for (const FIELDSETTINGS &f : Fields) {
        PutText(out, Cp1251::FromString(f.Name));
        PutInt(out, f.Type);
        uint32_t bits;
        std::memcpy(&bits, &f.Value, sizeof bits);
        PutInt(out, static_cast<int32_t>(bits));
        PutText(out, Cp1251::FromString(f.ScriptText));
    }
    return out;
}

bool CWorkCalculatedSetiings::Read(const QByteArray &image, QString *error)
{
    using namespace WorkTableFile;
    const auto fail = [error](const char *why) {
        if (error) *error = QString::fromUtf8(why);
        return false;
    };
    TReader in(image);
    QByteArray header;
    if (!in.Text(header)) return fail("файл обрезан");
    if (header.toUpper() != Header.toUpper()) return fail("не таблица работ");
    int32_t count;
    if (!in.Int(count)) return fail("файл обрезан");
    // Each definition takes at least 16 bytes: a count beyond what is left is damage.
    if (count < 0 || count > in.Left() / 16) return fail("неверное число полей");
    std::vector<FIELDSETTINGS> read;
    // The check above bounds this reservation: 40 bytes left allow at most 2 definitions, each at
    // least two empty texts, a type and a value of four bytes each.
    read.reserve(static_cast<std::size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        FIELDSETTINGS f;
        QByteArray name, script;
        int32_t type;
        if (!in.Text(name) || !in.Int(type) || !in.Float(f.Value) || !in.Text(script)) return fail("файл обрезан");
        f.Name = Cp1251::ToString(name);
        f.Type = static_cast<uint8_t>(type & 0xFF);
        f.ScriptText = Cp1251::ToString(script);
        read.push_back(std::move(f));
    }
    // Replaced only after the last definition was read, so no failure leaves a partly filled list.
    Fields = std::move(read);
    return true;
}

QString WorkTableFileName(const QString &table)
{
    // The folder is found in any case ("Data" or "DATA"), as the program folder's names are.
    return QDir(Paths::FindCaseInsensitive(Paths::ProgramFolder(), QStringLiteral("DATA\\WorkCalculated")))
        .filePath(table + QStringLiteral(".wc"));
}

bool LoadWorkTableFile(const QString &table, CWorkCalculatedSetiings &settings, QString *error)
{
    if (error) error->clear();
    const QString name = WorkTableFileName(table);
    if (!QFileInfo(name).exists()) return false;
    QFile file(name);
    QByteArray image;
    if (!Paths::OpenRegularFile(file, name)) {
        if (error) *error = QStringLiteral("\"%1\": %2").arg(name, QStringLiteral("не удалось открыть"));
        return false;
    }
    image = file.readAll();
    if (image.isEmpty()) return false;
    QString why;
    if (!settings.Read(image, &why)) {
        if (error) *error = QStringLiteral("\"%1\": %2").arg(name, why);
        return false;
    }
    return true;
}

bool SaveWorkTableFile(const QString &table, const CWorkCalculatedSetiings &settings, QString *error)
{
    const QString name = WorkTableFileName(table);
    QDir().mkpath(QFileInfo(name).absolutePath());
    // QSaveFile writes to a temporary file and puts it in place of the old one in commit();
    // returning before that discards it.
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly) || file.write(settings.Image()) < 0 || !file.commit()) {
        if (error) *error = QStringLiteral("\"%1\": %2").arg(name, file.errorString());
        return false;
    }
    return true;
}

}
