#pragma once
// The column definitions of one work table (`CWorkCalculatedSetiings`) and their ".wc" file:
// little-endian, the header text "CWorkCalculatedSetiings" (read in any case), the number of
// definitions, and per definition its name, type (one byte in a slot of four), value (single
// precision) and script; a text is a 32-bit length and that many cp1251 bytes, ending at the
// first zero byte on reading.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace Pricing {

struct FIELDSETTINGS {
    enum : uint8_t { Number = 0, Script = 1 };
    QString Name;
    uint8_t Type = Number;
    float Value = 0;
    QString ScriptText;
};

class CWorkCalculatedSetiings {
public:
    std::vector<FIELDSETTINGS> Fields;

    void Clear() { Fields.clear(); }
    FIELDSETTINGS *Add();

    QByteArray Image() const;
    // Reads an image; on a wrong header, a cut or an impossible count or length the
    // definitions stay as they were and `error` says why.
    bool Read(const QByteArray &image, QString *error = nullptr);
};

// The ".wc" file of a table: "<data root>/DATA/WorkCalculated/<table>.wc".
QString WorkTableFileName(const QString &table);
// Reads the table's file: false, definitions unchanged, when there is none or it is empty
// (`error` empty) or it cannot be read (`error` names the file and why).
bool LoadWorkTableFile(const QString &table, CWorkCalculatedSetiings &settings, QString *error);
// Writes the table's file in one step, making its folder when it is missing; false with
// `error` naming the file, the old file left as it was.
bool SaveWorkTableFile(const QString &table, const CWorkCalculatedSetiings &settings, QString *error);

}
