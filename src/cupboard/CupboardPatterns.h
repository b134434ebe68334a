#pragma once
// Stored cabinet patterns: a cabinet's block captured under an option mask that says what it
// carries, with a name and a preview picture (BMP bytes kept as they are). The list is the
// data of the "PATTERNS" record of the cabinet data file.
#include "framework/Serialization/MemoryCursor.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class TCupboard;

class TPatternCupboard {
public:
    // What a pattern carries, by check box.
    enum : uint32_t {
        Names = 0x001, Arrange = 0x002, Materials = 0x004, Import = 0x030, Sizes = 0x048, Sections = 0x0C8,
        Fronts = 0x1C8
    };
    // A blank 80 x 80 preview, or "\bmp\noPattern.bmp" of the data root when there is one.
    TPatternCupboard();
    void Capture(TCupboard *cupboard, uint32_t options);
    uint32_t Memory(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options);
    static bool Holds(uint32_t mask, uint32_t box) { return (mask & box) == box; }
    // A white 24-bit BMP file of that size.
    static QByteArray BlankBitmap(int width, int height);

    QByteArray FData;
    QString FName;
    QByteArray FPreview;
    uint32_t FStoredOptions = 0, FApplyOptions = 0;
};

class TPatternsCupboard {
public:
    TPatternCupboard *Add(TCupboard *cupboard, const QString &name, uint32_t options);
    void Delete(std::size_t index);
    void Remove(TPatternCupboard *pattern);
    void Clear() { FPatterns.clear(); }
    uint32_t Memory(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options);

    std::vector<std::unique_ptr<TPatternCupboard>> FPatterns;
    TPatternCupboard *FChosen = nullptr;
};
