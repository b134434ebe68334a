#pragma once
// setups.ini: logo picture, VAT, the header texts of four kinds of printed documents and the
// texture folders. Written by the setups dialog when it closes and read back at start.
#include <QString>
#include <QStringList>
#include <array>

struct THeadersForReport {
    QString Title, Customer, Started, Delivery, Signature1, Signature2;
    static constexpr int FieldCount = 6;
    QString &Field(int i);
    const QString &Field(int i) const { return const_cast<THeadersForReport *>(this)->Field(i); }
};

struct TSetupsData {
    static constexpr int KindCount = 4;
    QString LogoFile;                                // relative to the data root
    double Vat = 0.0;                                // percent
    std::array<THeadersForReport, KindCount> Headers;
    QStringList TextureFolders;

    // Writes the file in one go (cp1251, CR LF lines); false when it cannot be written.
    bool Write(const QString &path) const;
    // Reads a file written by Write (in any UI language); false, and nothing changed, when the
    // file is missing or not a setups file.
    bool Read(const QString &path);
    QByteArray Image() const;
};

// Group names of the document kinds in the file: "Вид_сверху", "Вид_спереди", "Заборная_карта",
// "Спецификация".
QString SetupsGroupName(int kind);

// Blank encoding of the file: towards it (direction 1) an empty text becomes "~~~" and every blank
// "~"; back (any other direction) "~~~" becomes empty and every "~" a blank.
QString ConvertBlanks(const QString &text, int direction);
