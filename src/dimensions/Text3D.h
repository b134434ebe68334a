#pragma once
// The formatted text of a dimension item: runs of characters, each with its own format; a run
// whose face name begins with "#" is a field whose content the program sets (the measured
// size). The text hangs on anchors the item sets and is stored as its image in the item record.
#include "dimensions/DimStream.h"
#include "dimensions/LogFontPlus.h"

#include <vector>

namespace Dimensions {

struct TTextFormatFont {
    QString Text;
    TLogFontPlus Format;
    bool IsField() const { return Format.IsField(); }
};

struct TTextAnchor {
    D3DVECTOR Point{};
    D3DVECTOR Direction{};
    uint8_t Placement = 0; // 0 starts at the point, 1 centred, 2 moved to the lower side
    uint8_t Sides = 0;     // 1 top, 2 bottom, 4 start, 8 end
};

class TText3D {
public:
    // The default format is the base's; null takes a fresh TLogFontPlus.
    TText3D(int anchorCount, const TLogFontPlus *defaultFormat);

    int GetLength() const { return int(FText.size()); }
    const QString &Text() const { return FText; }
    const std::vector<TTextFormatFont> &Runs() const { return FRuns; }

    // Inserts before character p with the format (the default one when null). Text typed
    // strictly inside a field is dropped; merging looks only at the following run.
    void InsertText(const QString &text, int p, const TLogFontPlus *format);
    void InsertField(const QString &content, int p, const QString &name);
    bool SetFieldText(const QString &name, const QString &content);
    bool HasField() const;
    // Nothing for a negative p or a range past the end; a field touched is dropped whole.
    void DeleteText(int p, int n);
    // The format of the character before p (the default one at 0 and for fields).
    bool FormatAt(int p, TLogFontPlus &out) const;
    int ColourCount() const;

    int32_t ImageSize() const;
    void WriteImage(TMemoryCursor &c) const;
    void ReadImage(TMemoryCursor &c);

    std::vector<TTextAnchor> Anchors;
    int32_t AnchorIndex = 0;
    bool Detached = false;
    bool Visible = true;
    bool Selectable = true;
    bool ScreenAligned = false;
    long double Reserved1 = 0, OffsetSin = 0, OffsetCos = 1, OffsetDistance = 0, Reserved2 = 0, TurnSin = 0, TurnCos = 1;
    D3DVECTOR PlaneNormal{};

private:
    TLogFontPlus Default() const { return FDefault ? *FDefault : TLogFontPlus{}; }
    void Recompute();

    const TLogFontPlus *FDefault;
    std::vector<TTextFormatFont> FRuns;
    QString FText;
};

}
