/*
 * Keeps the sizes of a cabinet as dimensions that either hold a length or follow the main value of
 * their group. A change of the main value runs through the group's own callback first and then
 * through the OnChange of each relative member, whose length has moved with it. Members and group
 * point at each other, so each side detaches from the other when it is destroyed. The list
 * tolerates holes between removals and is closed up before it is read or extended.
 */
#include "cupboard/Dimensions/DimensionGroups.h"

#include "framework/Error.h"
#include "framework/Serialization/InfoMemory.h"

#include <algorithm>
#include <cmath>

using namespace InfoFurniture;

TDimension::TDimension() = default;

// Does not list the dimension; AddMember does. For the group's own main value FMain is still null
// here, which leaves it without a base.
TDimension::TDimension(TGDimension *group) : FGroup(group), FBase(group ? group->FMain : nullptr) {}

TDimension::~TDimension()
{
    if (FGroup) FGroup->RemoveDimension(this, false);
}

double TDimension::Value() const
{
    if (!FEnabled) return 0.0;
    if (!FRelative) return FValue;
    // With a base of 2.0 a factor of 0.25 reads 0.5; a switched-off base reads 0 and takes its
    // relative members to 0 as well.
    return FBase ? FBase->Value() * FValue : 0.0;
}

double TDimension::HeldValue() const
{
    if (!FRelative) return FValue;
    return FBase ? FBase->Value() * FValue : 0.0;
}

void TDimension::SetValue(double v)
{
    const double old = FValue;
    if (!FRelative) {
        FValue = v;
    } else {
        const double b = FBase ? FBase->Value() : 0.0;
        // Setting 0.5 on a base of 2.0 stores the factor 0.25. A base of 0 allows no factor, so 0
        // is stored.
        FValue = b != 0.0 ? v / b : 0.0;
    }
    if (OnChange && FValue != old) OnChange(this);
}

void TDimension::SetAbsValue(double v)
{
    const bool changed = std::fabs(v - FValue) > 0.001 || FRelative;
    if (changed) Fire(OnBeforeChange, this);
    FRelative = false;
    FValue = v;
    if (changed) {
        Fire(OnChange, this);
        Fire(OnAfterChange, this);
    }
}

void TDimension::SetRelative(double factor)
{
    const bool changed = !FRelative || FValue != factor;
    if (changed) Fire(OnBeforeChange, this);
    FRelative = true;
    FValue = factor;
    if (changed) {
        Fire(OnChange, this);
        Fire(OnAfterChange, this);
    }
}

void TDimension::SetEnabled(bool e)
{
    if (e == FEnabled) return;
    FEnabled = e;
    Fire(OnChange, this);
}

bool TDimension::Assign(const TDimension &other)
{
    SetEnabled(other.FEnabled);
    FValue = other.FValue;
    FRelative = other.FRelative;
    FFixed = other.FFixed;
    return true;
}

int32_t TDimension::Serialize(TMemoryCursor *cursor, int mode)
{
    // The flags pass through single bytes to keep the stored size fixed; reading sets the fields
    // directly and fires no callback.
    uint8_t relative = FRelative, enabled = FEnabled;
    double value = FValue;
    int32_t n = MemoryValue(cursor, value, mode);
    n += MemoryValue(cursor, relative, mode);
    n += MemoryValue(cursor, enabled, mode);
    if (mode & MEMORY_READ) {
        FValue = value;
        FRelative = relative != 0;
        FEnabled = enabled != 0;
    }
    return n;
}

TGDimension::TGDimension()
{
    FMain = new TDimension(this);
    FDimensions.push_back(FMain);
    // The callbacks look up the group's handlers when they fire, so an owner may set those after
    // construction.
    FMain->OnChange = [this](TDimension *d) { RelayChange(d); };
    FMain->OnBeforeChange = [this](TDimension *d) { TDimension::Fire(OnBeforeChange, d); };
    FMain->OnAfterChange = [this](TDimension *d) { TDimension::Fire(OnAfterChange, d); };
    FMain->FFixed = true;
    // Must precede SetValue: while relative and without a base, it would store 0 instead of 1.
    FMain->FRelative = false; // the group's own value has no base
    FMain->SetValue(1.0);
}

TGDimension::~TGDimension()
{
    // Members still listed take their values while the main value is there to read.
    for (TDimension *d : FDimensions) {
        if (!d || d == FMain) continue;
        d->FValue = d->HeldValue();
        d->FRelative = false;
        d->FGroup = nullptr;
        d->FBase = nullptr;
    }
    // The main value stays listed because its destructor still removes itself from the group.
    std::erase_if(FDimensions, [this](TDimension *d) { return d != FMain; });
    FHoles = 0;
    delete FMain;
}

TDimension *TGDimension::AddDimension()
{
    auto *d = new TDimension(this);
    AddMember(*d);
    return d;
}

void TGDimension::AddMember(TDimension &member)
{
    if (FHoles) CloseHoles();
    member.FSlot = FDimensions.size();
    FDimensions.push_back(&member);
    ++FMembership;
}

void TGDimension::CloseHoles() const
{
    std::erase(FDimensions, nullptr);
    for (std::size_t i = 0; i < FDimensions.size(); ++i) FDimensions[i]->FSlot = i;
    FHoles = 0;
}

bool TGDimension::RemoveDimension(TDimension *d, bool destroy)
{
    std::size_t slot = d ? d->FSlot : 0;
    // FSlot is only a hint: it is checked against the list, and a mismatch falls back to a search
    // that raises when the dimension is not listed.
    if (!d || slot >= FDimensions.size() || FDimensions[slot] != d) {
        const auto at = std::find(FDimensions.begin(), FDimensions.end(), d);
        NK_CHECK_TEXT(d && at != FDimensions.end(), "false");
        slot = static_cast<std::size_t>(at - FDimensions.begin());
    }
    FDimensions[slot] = nullptr;
    ++FHoles;
    ++FMembership;
    // Holes count in the list's size: 33 holes among 65 entries close it, 33 among 66 do not yet.
    if (FHoles > 32 && 2 * FHoles > FDimensions.size()) CloseHoles();
    if (destroy) {
        // Cleared first, or the destructor would try to leave the group a second time.
        d->FGroup = nullptr;
        delete d;
    }
    return true;
}

void TGDimension::RelayChange(TDimension *changed)
{
    TDimension::Fire(OnChange, FMain);
    // A copy: a member's callback may add or remove members.
    const std::vector<TDimension *> &listed = Dimensions();
    const std::vector<TDimension *> members(listed.begin() + std::min<std::size_t>(1, listed.size()), listed.end());
    const uint64_t membership = FMembership;
    for (TDimension *d : members) {
        if (d == changed) continue;
        // A member that left meanwhile may be gone: it is looked for, never read.
        if (FMembership != membership && std::find(FDimensions.begin(), FDimensions.end(), d) == FDimensions.end())
            continue;
        if (d->FRelative && d->OnChange) d->OnChange(d);
    }
}

TCirDim::TCirDim(TGDimension *group) : FGroup(group), FDimension(group->AddDimension())
{
    FDimension->FFixed = false;
}

TDimension3D::TDimension3D(TGDimension3D *sizes)
    : FSizes(sizes), FX(&sizes->X), FY(&sizes->Y), FZ(&sizes->Z), X(&FX), Y(&FY), Z(&FZ)
{
    // The pointers X, Y and Z aim at members held inside this object, so each group lists
    // addresses that stay valid until it is destroyed.
    sizes->X.AddMember(FX);
    sizes->Y.AddMember(FY);
    sizes->Z.AddMember(FZ);
    X->FName = QStringLiteral("X");
    Y->FName = QStringLiteral("Y");
    Z->FName = QStringLiteral("Z");
}

int32_t TDimension3D::Serialize(TMemoryCursor *cursor, int mode)
{
    int32_t n = X->Serialize(cursor, mode);
    n += Y->Serialize(cursor, mode);
    n += Z->Serialize(cursor, mode);
    return n;
}
