#pragma once
// The order information of a project (the "SALONIN." payload): order number and name, customer,
// address, two dates and eleven further texts. Version 3; each text is a 32-bit length and the
// cp1251 characters without a terminator.
#include "framework/Serialization/MemoryCursor.h"

#include <QDate>
#include <QString>
#include <array>

namespace Project {

struct TOrderInfo {
    QString OrderNum, OrderName, CustomerName, OrderAdres;
    QDate DateMade, OrderDate;
    // Material, edge, front, worktop, handles, hinges, legs, drawer runners, glass, prepayment,
    // who took the order (edtMaterial .. edtOformil), in the stored order.
    std::array<QString, 11> Additional;

    static constexpr uint32_t Version = 3;

    // Empties every text and sets both dates to today.
    void Clear();
    uint32_t GetSize() const;
    void Write(InfoFurniture::TMemoryCursor &cursor) const;
    // Older versions leave the fields they do not carry as they were; a newer one is read as far
    // as version 3 goes. A length past the payload or an unreadable date is a damaged payload.
    void Read(InfoFurniture::TMemoryCursor &cursor);

    // Dates are written as "dd.MM.yyyy" and read leniently (also the other short formats older
    // files were written in). An empty or unreadable text gives an invalid date.
    static QString DateToText(const QDate &date);
    static QDate TextToDate(const QString &text);
};

// What the open dialog shows of a project file without opening it: the preview picture bytes
// (empty when the file has none) and the order information.
struct TProjectPreview {
    QByteArray Picture;
    TOrderInfo Order;
    bool HasOrder = false;
};
// Walks the chunks of a project file as Open does; false for a file that is not a project (wrong
// extension ".3di" compared case-sensitively, missing, wrong magic, shorter than one tag) or
// cannot be read. A damaged file gives what Open would recover: the whole chunks before the
// damage, and no order when its payload is damaged.
bool ReadProjectPreview(const QString &fileName, TProjectPreview &preview);

}
