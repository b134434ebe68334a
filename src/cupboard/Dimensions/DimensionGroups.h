#pragma once
// Size values of a parametric cabinet, in metres. A dimension is absolute or relative (a factor
// of its base, the main value of its group), may be switched off (it then reads 0) and tells its
// owner before, at and after a change. Dimensions measuring one axis of a cabinet form a group
// whose main value is the cabinet's own size along that axis.
#include "framework/Serialization/MemoryCursor.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TGDimension;

class TDimension {
public:
    using TCallback = std::function<void(TDimension *)>;

    TDimension();                          // standalone: no group, no base
    explicit TDimension(TGDimension *group); // a member: relative to the group's main value
    ~TDimension();
    TDimension(const TDimension &) = delete;
    TDimension &operator=(const TDimension &) = delete;

    double Value() const;
    // The value as if enabled: what a switched-off dimension would read when switched on.
    double HeldValue() const;
    // Keeps a relative dimension relative (stores the factor); tells OnChange of any change.
    void SetValue(double v);
    // Makes the dimension absolute. Always stores; the callbacks fire only for a move above
    // 0.001 or when it was relative.
    void SetAbsValue(double v);
    // Makes the dimension relative with the factor; the callbacks fire when that changes it.
    void SetRelative(double factor);
    void SetEnabled(bool e);
    bool Assign(const TDimension &other);
    // The stored form: double value, byte relative, byte enabled (10 bytes).
    int32_t Serialize(InfoFurniture::TMemoryCursor *cursor, int mode);

    TGDimension *Group() const { return FGroup; }
    TDimension *Base() const { return FBase; }
    bool Relative() const { return FRelative; }
    bool Enabled() const { return FEnabled; }
    double StoredValue() const { return FValue; }

    QString FName;
    bool FFixed = true;
    TCallback OnChange, OnBeforeChange, OnAfterChange;

private:
    friend class TGDimension;
    static void Fire(const TCallback &c, TDimension *d)
    {
        if (c) c(d);
    }

    TGDimension *FGroup = nullptr;
    // Where the group lists it: a member leaves its group without a search.
    std::size_t FSlot = 0;
    bool FRelative = true;
    double FValue = 0.0;
    bool FEnabled = true;
    TDimension *FBase = nullptr;
};

class TGDimension {
public:
    TGDimension();
    // A member still listed when its group goes is frozen at its value: it keeps no pointer
    // into the group (a failure raised from a destructor would end the program).
    ~TGDimension();
    TGDimension(const TGDimension &) = delete;
    TGDimension &operator=(const TGDimension &) = delete;

    double GetValue() const { return FMain->Value(); }
    void SetValue(double v) { FMain->SetAbsValue(v); }
    TDimension *Main() const { return FMain; }
    // A new member, relative with factor 0; the caller owns it.
    TDimension *AddDimension();
    // Lists a member made on the group (TDimension(group)) and kept by the caller; it leaves the
    // group when destroyed.
    void AddMember(TDimension &member);
    bool RemoveDimension(TDimension *d, bool destroy);
    // The main value first, then the members in the order they were added.
    const std::vector<TDimension *> &Dimensions() const
    {
        if (FHoles) CloseHoles();
        return FDimensions;
    }

    TDimension::TCallback OnChange, OnBeforeChange, OnAfterChange;

private:
    friend class TDimension;
    void RelayChange(TDimension *changed);
    void CloseHoles() const;

    TDimension *FMain = nullptr;
    // A member that leaves its group leaves a hole (null) in the list: the parts of a cabinet
    // going away one by one hold hundreds of members, and the list is not searched or shifted
    // for each. The holes close, in order, when the list is next read or when they fill half.
    mutable std::vector<TDimension *> FDimensions;
    mutable std::size_t FHoles = 0;
    // Counts the members' comings and goings: a relayed change skips its check of whether each
    // member is still listed while nobody came or went.
    uint64_t FMembership = 0;
};

// The cabinet's three groups: width X, height Y, depth Z.
struct TGDimension3D {
    TGDimension X, Y, Z;
};

// Holds one member dimension of a group, computed rather than kept by the user.
class TCirDim {
public:
    explicit TCirDim(TGDimension *group);
    ~TCirDim() { delete FDimension; }
    TCirDim(const TCirDim &) = delete;
    TCirDim &operator=(const TCirDim &) = delete;

    TGDimension *FGroup;
    TDimension *FDimension;
};

// The size or offset of one part along the three axes, members of the cabinet's groups. The
// members are held in place (a cabinet's parts hold thousands of them).
class TDimension3D {
public:
    explicit TDimension3D(TGDimension3D *sizes);
    TDimension3D(const TDimension3D &) = delete;
    TDimension3D &operator=(const TDimension3D &) = delete;

    int32_t Serialize(InfoFurniture::TMemoryCursor *cursor, int mode);
    TDimension *Axis(int i) const { return i == 0 ? X : i == 1 ? Y : Z; }

    TGDimension3D *FSizes;

private:
    TDimension FX, FY, FZ;

public:
    TDimension *const X, *const Y, *const Z;
};
