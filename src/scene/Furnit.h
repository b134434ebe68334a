#pragma once
// The catalogue item record of a description (`Furnit`): where the model lies, how the catalogue
// places it, its sizes (`SizeFr`) and attributes (`TAtribut`, with compositions
// `TSostavOfMaterial`). Plain values with deep copies, and their byte image.
#include "scene/MyArray.h"

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace InfoFurniture { class TMemoryCursor; }

struct TSostavOfMaterial {
    QString name;
    double firstNumber = 0;
    double secondNumber = 0;
    int32_t count = 0;
    double amount = 0;
    QString note;

    static bool SameKind(const TSostavOfMaterial &a, const TSostavOfMaterial &b)
    {
        return a.name == b.name && a.firstNumber == b.firstNumber && a.secondNumber == b.secondNumber;
    }
    // A copy of a with the counts and amounts of both.
    static TSostavOfMaterial Combine(const TSostavOfMaterial &a, const TSostavOfMaterial &b);
};

struct TAtribut {
    QString firstText;
    QString secondText;  // "-1": the attribute belongs to the first leaf of a group
    double amount = 0;
    QString thirdText;
    QString fourthText;
    CMyArray<TSostavOfMaterial> compositions;

    int32_t CompositionCount() const { return compositions.Count(); }
    static bool SameKind(const TAtribut &a, const TAtribut &b)
    {
        return a.firstText == b.firstText && a.secondText == b.secondText && a.thirdText == b.thirdText &&
               a.fourthText == b.fourthText;
    }
    static TAtribut Combine(const TAtribut &a, const TAtribut &b);
};

struct SizeFr {
    float height = 0;  // millimetres; 0 stands for the model's own extent
    float width = 0;
    float depth = 0;
    CMyArray<TAtribut> attributes;

    int32_t AttributeCount() const { return attributes.Count(); }
    static SizeFr Combine(const SizeFr &first, const SizeFr &second);
};

class Furnit {
public:
    static constexpr int ExtraRecordSize = 556;
    using ExtraRecord = std::array<unsigned char, ExtraRecordSize>;

    std::array<int32_t, 9> values{};  // carried unchanged
    QString modelFile;
    QString secondText;
    float xOffset = 0;    // millimetres
    float zOffset = 0;
    float elevation = 0;
    int32_t rotation = 0; // whole degrees
    SizeFr sizes;
    std::vector<ExtraRecord> extraRecords;  // carried unchanged
    bool flag = true;                       // ORed by Combine; not stored

    Furnit() = default;
    Furnit(const Furnit &) = default;  // the copy points at the same name until re-pointed
    Furnit &operator=(const Furnit &other);

    // The product name of the owning description (a process-wide text for a record without owner).
    QString &Name() const { return *FName; }
    void SetNamePointer(QString *name) { FName = name; }
    int32_t ExtraCount() const { return static_cast<int32_t>(extraRecords.size()); }

    static Furnit Combine(const Furnit &first, const Furnit &second);

    // The byte image; reading assigns the stored name through the name pointer.
    int32_t GetStreamSize() const;
    void Write(InfoFurniture::TMemoryCursor &cursor) const;
    // A damaged image throws NkDamagedData and leaves the record as it was.
    void Read(InfoFurniture::TMemoryCursor &cursor);

private:
    QString *FName = &SharedName();
    static QString &SharedName();
};

class CFurnitureNode;
// Moves the "-1" attributes of every group below the node to the group's first leaf.
void PushDownAttributes(CFurnitureNode *node);

inline int32_t FurnitRecordSize(const Furnit &record) { return record.GetStreamSize(); }
inline void WriteFurnitRecord(const Furnit &record, InfoFurniture::TMemoryCursor &cursor) { record.Write(cursor); }
inline void ReadFurnitRecord(Furnit &record, InfoFurniture::TMemoryCursor &cursor) { record.Read(cursor); }
