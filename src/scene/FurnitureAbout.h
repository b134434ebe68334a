#pragma once
// The description of one scene node (`CFurnitureAbout`): placement and local matrix, world
// matrix, box, display colour, animation settings, catalogue item record and product data.
// Descriptions are found again by their 64-bit identifiers.
#include "framework/UndoRedo/Identified.h"
#include "geometry/D3DMath.h"
#include "scene/Furnit.h"

#include <QString>
#include <cstdint>
#include <memory>

namespace InfoFurniture { class TMemoryCursor; }
struct _SIMPLEMESH;  // a drawing of the engine's canvas (the selection frame)

// Product data of a description.
struct PRODUCTDESCRIPTION {
    QString name;     // a leading line feed or carriage return marks a service object
    QString article;
    QString colour;
    long double height = 0;  // millimetres
    long double width = 0;
    long double depth = 0;
    long double price = 0;
    uint8_t inSpecification = 1;  // not stored in the record
    int16_t catalogueType = 0;

    // The first operand's texts, flag and type; the sums of the four numbers.
    PRODUCTDESCRIPTION operator+(const PRODUCTDESCRIPTION &other) const;
    // Texts exact, numbers within 1e-5, flag and type equal.
    bool operator==(const PRODUCTDESCRIPTION &other) const;
};

class CFurnitureAbout : public UndoRedo::TIdentified<CFurnitureAbout> {
public:
    // Record generation written into the OBJECTS options word (bits 16..23).
    static constexpr int RecordVersion = 16;
    // Parts of SerializeParts.
    enum : uint32_t {
        PartPosition = 0x1, PartAngles = 0x2, PartPivot = 0x4, PartScale = 0x8, PartRotation = 0x10,
        PartName = 0x200
    };
    // Kind flags.
    enum : uint8_t { KindService = 0x1, KindOrdinary = 0x2, KindFlipped = 0x4 };

    CFurnitureAbout();
    // A description that a record read fills at once: no display colour drawn, the record holds it.
    struct TForRead {};
    explicit CFurnitureAbout(TForRead);
    CFurnitureAbout(const CFurnitureAbout &other);
    CFurnitureAbout &operator=(const CFurnitureAbout &other);
    ~CFurnitureAbout();

    Furnit &Item() { return m_Item; }
    const Furnit &Item() const { return m_Item; }

    void UpdateMatrix();
    void ResetPlacement();
    void SetRandomColour();
    // The description of a group of the two: union of the boxes carried by their local matrices.
    static std::unique_ptr<CFurnitureAbout> Combine(CFurnitureAbout &first, CFurnitureAbout &second);

    // Widens (lo, hi) by the eight corners of the box carried through the local matrix.
    void AddCarriedBox(D3DVECTOR &lo, D3DVECTOR &hi) const;

    // Parts for undo snapshots; options select them. Mode 2 recomputes the matrix.
    uint32_t SerializeParts(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options);
    // The serializer that the undo record templates call.
    static uint32_t Memory(CFurnitureAbout *about, InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options)
    {
        return about->SerializeParts(cursor, mode, options);
    }

    // The record byte form (always the current layout).
    int32_t RecordSize() const;
    void WriteRecord(InfoFurniture::TMemoryCursor &cursor) const;
    // recordVersion: bits 16..23 of the OBJECTS options word; documentVersion: the file's format
    // version (0 when none). A damaged record throws NkDamagedData.
    void ReadRecord(InfoFurniture::TMemoryCursor &cursor, uint32_t options, uint16_t documentVersion);

    D3DMATRIX m_mLocal = IdentityMatrix();
    D3DMATRIX m_mWorld = IdentityMatrix();
    D3DVECTOR m_vMin{3.40282347e38f, 3.40282347e38f, 3.40282347e38f};
    D3DVECTOR m_vMax{-3.40282347e38f, -3.40282347e38f, -3.40282347e38f};
    D3DVECTOR m_vPosition{};
    D3DVECTOR m_vAngles{};  // radians about X, Y, Z
    D3DVECTOR m_vScale{1, 1, 1};
    D3DVECTOR m_vPivot{};
    D3DVECTOR m_vColour{};  // red, green, blue in 0..1
    // The animation: the stored start and finish poses, the frames of a run (0: none; signed,
    // so a damaged negative count plays nothing), the pose the last forward run began from, and
    // whether the object stands at its finish.
    D3DMATRIX AnimStart = IdentityMatrix();
    D3DMATRIX AnimFinish = IdentityMatrix();
    D3DMATRIX AnimHome = IdentityMatrix();
    int32_t AnimFrames = 0;
    uint8_t AnimAtFinish = 0;
    D3DMATRIX m_mRotation = IdentityMatrix();  // upper-left 3x3 used
    _SIMPLEMESH *m_pFrame = nullptr;           // not owned here
    float m_fSpread = 0;
    uint8_t m_bWorldValid = 0;
    PRODUCTDESCRIPTION m_Product;
    uint8_t m_bKind = 0;
    uint8_t m_bInsert[3] = {0, 0, 0};

private:
    // Held in place: a scene makes and frees thousands of descriptions at once.
    Furnit m_Item;
};

class shkaf;
// Scales, turns and moves the object's vertices so that it takes the item's sizes and
// placement. Nothing happens without an item. An axis on which the model has no extent keeps
// scale 1 (no division by zero).
void FitPartsToItem(shkaf *object, const Furnit *item);
