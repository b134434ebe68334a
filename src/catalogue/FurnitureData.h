#pragma once
// The data block of a fitting row (its "Data" blob): segments, calculation lines, parameters,
// the runner's gap and length and the values of older fitting classes. Stored as the block
// "TDBRowFurniture::TData", version 6.
#include "catalogue/Rows.h"

#include <QString>
#include <QStringList>
#include <map>
#include <vector>

namespace Catalogue {

// A figure of the fitting's own model that the fitting is measured by.
struct TDBRowFurniture::TSegment {
    QString Name;
    int32_t Figure = -1, Number = -1, Role = -1;
    uint32_t Memory(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options);
};

// An accompanying fitting and its count; the line of the empty name is the fitting itself.
struct TDBRowFurniture::TCalculation {
    QString Name;
    double Count = 0;
    uint32_t Memory(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options);
};

struct TDBRowFurniture::TParameter {
    QString Name, Caption;
    int32_t Value = 0;
    uint32_t Memory(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options);
};

class TDBRowFurniture::TData {
public:
    static constexpr uint32_t BlockVersion = 6;

    // Counts (0), writes (1) or reads (2) the block; a read empties the block first and
    // refuses damaged or newer images (NkDamagedData).
    uint32_t Memory(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options = 0);
    void Clear();

    // The position of the line of that name, added with count 0 when missing.
    int AddCalculation(const QString &name);
    bool DeleteCalculation(int position);
    TSegment *AddSegment();
    bool DeleteSegment(int position);
    TSegment *FindSegment(int32_t number);
    TParameter &FindParameter(const QString &name);
    QStringList GetParameterNames() const;
    void SetParameterCaption(const QString &name, const QString &caption);

    std::vector<TSegment> Segments;
    std::vector<TCalculation> Calculations;
    std::map<QString, TParameter> Parameters;
    int32_t LastSegmentNumber = -1;
    // A drawer runner's gap ("Зазор") and length ("Длина"), metres.
    float GuideThickness = 0, GuideLength = 0;
    // Stored from version 4; the second value is the Y offset of class-4 fittings.
    int32_t Word0 = 0, Word1 = 0, Word2 = 0, Word3 = 0;
    float RollerOffset = 0;
};

}
