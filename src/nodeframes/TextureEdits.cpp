/*
 * Converts between the texture data of an entry's material slots and the values shown in the
 * page's controls. EntryStates and EntryViews read the slots, ShowState and ShowView reduce them
 * to one set of values with enable flags, and OverrideState and OverrideView write the enabled
 * values back over a slot's own. ApplyState, ApplyView and ReplaceMaterial run over the slots
 * inside one undo group, while ScaleState and ScaleSizes open none. A disabled control therefore
 * means both "not editable" and "leave the slot's value alone".
 */
#include "nodeframes/TextureEdits.h"

#include "framework/Translate.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "infotree/InfoAnalysis.h"
#include "infotree/InfoNode.h"
#include "nodeframes/NodeNumbers.h"
#include "scene/Shkaf.h"

#include <cmath>
#include <memory>

namespace NodeFrames {

namespace {
// Sizes are shown rounded to whole numbers, so a difference of up to 1 still counts as agreement.
constexpr double SizeAgreement = 1;       // millimetres, per cent, degrees
constexpr double ValueAgreement = 0.001;  // glossiness, amplitude, refraction, fractions

// Gives the first item whose bit is set: flags holding both bits give item 0, flags holding
// neither give -1.
int MappingItem(int16_t flags)
{
    for (std::size_t i = 0; i < MappingFlags.size(); ++i)
        if (MappingFlags[i] & flags) return int(i);
    return -1;
}

// The group is committed whatever the edits raise; the undo facade reports its own failures.
template <class F> UndoRedo::TCUndoRedos *InGroup(uint32_t kind, const char *name, const UndoRedo::TUndoHook &after, F edit)
{
    UndoRedo::BeginAdd(kind, TranslateText(QString::fromUtf8(name)));
    try {
        edit();
    } catch (...) {
        UndoRedo::EndAddWithHooks({}, after);
        throw;
    }
    return UndoRedo::EndAddWithHooks({}, after);
}
}

// Changes the enable flags only; values, ScaleOn and SameForGroup stay as they are. After it
// OverrideState writes all the shown values to a slot, with the mapping still needing a valid
// item.
void TStateControls::EnableAll()
{
    NotBaseOn = StretchOn = MappingOn = SizeUOn = SizeVOn = MoveUOn = MoveVOn = AngleOn = true;
}

void TViewControls::EnableAll()
{
    NotBaseOn = GlossinessOn = SpecLevelOn = IorBaseOn = MirrorOn = TransparenceOn = true;
    ColoursOn.fill(true);
}

TStateControls ShowState(const std::vector<TInfoMaterial::TDataState> &taken, int previousMapping)
{
    TStateControls c;
    c.Mapping = previousMapping;
    if (taken.empty()) return c;
    const TInfoMaterial::TDataState &s0 = taken.front();
    c.NotBase = !s0.IsCatalogue;
    c.Stretch = s0.Stretch != 0;
    c.SizeU = RoundHalfEven(s0.SizeU);
    c.SizeV = RoundHalfEven(s0.SizeV);
    c.MoveU = RoundHalfEven(s0.MoveU);
    c.MoveV = RoundHalfEven(s0.MoveV);
    c.Angle = RoundHalfEven(s0.Angle);
    if (const int item = MappingItem(s0.MappingKind); item >= 0) c.Mapping = item;
    for (const TInfoMaterial::TDataState &s : taken) {
        if (c.NotBase != !s.IsCatalogue) c.NotBaseOn = false;
        // Stretch can be edited only while the slots so far are all non-catalogue, so NotBaseOn
        // has to be settled on the line before.
        if (c.Stretch != (s.Stretch != 0) || !c.NotBaseOn || !c.NotBase) c.StretchOn = false;
        // Mapping is tested by bit and does not depend on the catalogue or stretch flags. With no
        // item chosen it stays enabled, and OverrideState then writes nothing for it.
        if (c.Mapping >= 0 && !(MappingFlags[std::size_t(c.Mapping)] & s.MappingKind)) c.MappingOn = false;
        // Stretched slots, or slots that disagree about stretch, lock sizes, offsets and angle.
        // StretchOn is never switched back on, so the lock holds for the remaining slots too.
        const bool locked = !c.StretchOn || c.Stretch;
        const auto agree = [&](bool &on, double shown, double value) {
            if (locked || std::fabs(shown - value) > SizeAgreement) on = false;
        };
        agree(c.SizeUOn, c.SizeU, s.SizeU);
        agree(c.SizeVOn, c.SizeV, s.SizeV);
        agree(c.MoveUOn, c.MoveU, s.MoveU);
        agree(c.MoveVOn, c.MoveV, s.MoveV);
        agree(c.AngleOn, c.Angle, s.Angle);
    }
    // The last slot decides, as the halving writes every slot alike.
    c.ScaleOn = !taken.back().IsCatalogue && !taken.back().Stretch;
    c.SameForGroup = taken.size() > 1;
    return c;
}

// Works like ShowState, but a single lock covers everything: catalogue slots, or a mix of
// catalogue and own ones, disable all colours and numbers.
TViewControls ShowView(const std::vector<TInfoMaterial::TDataView> &taken)
{
    TViewControls c;
    if (taken.empty()) return c;
    const TInfoMaterial::TDataView &v0 = taken.front();
    c.NotBase = !v0.IsCatalogue;
    // This order must match the arrays in the loop below and in OverrideView, because the colours
    // are paired by index alone.
    c.Colours = {TInfoMaterial::TDataView::PackColor(v0.Absorption), TInfoMaterial::TDataView::PackColor(v0.Diffuse),
                 TInfoMaterial::TDataView::PackColor(v0.Specular), TInfoMaterial::TDataView::PackColor(v0.Emissive)};
    c.Glossiness = v0.Glossiness;
    c.SpecLevel = v0.SpecLevel;
    c.IorBase = v0.IorBase;
    c.Mirror = double(v0.Mirrored) * 100;
    c.Transparence = double(v0.Transparence) * 100;
    for (const TInfoMaterial::TDataView &v : taken) {
        if (c.NotBase != !v.IsCatalogue) c.NotBaseOn = false;
        const bool locked = !c.NotBaseOn || !c.NotBase;
        const uint32_t colours[4] = {TInfoMaterial::TDataView::PackColor(v.Absorption), TInfoMaterial::TDataView::PackColor(v.Diffuse),
                                     TInfoMaterial::TDataView::PackColor(v.Specular), TInfoMaterial::TDataView::PackColor(v.Emissive)};
        // Colours must be equal in packed form; the tolerance applies to the numbers only.
        for (std::size_t i = 0; i < 4; ++i)
            if (locked || colours[i] != c.Colours[i]) c.ColoursOn[i] = false;
        const auto agree = [&](bool &on, double shown, double value) {
            if (locked || std::fabs(shown - value) > ValueAgreement) on = false;
        };
        agree(c.GlossinessOn, c.Glossiness, v.Glossiness);
        agree(c.SpecLevelOn, c.SpecLevel, v.SpecLevel);
        agree(c.IorBaseOn, c.IorBase, v.IorBase);
        // The shown value is in per cent and the slot holds a fraction, so 25 is compared as 0.25
        // and the tolerance of 0.001 equals 0.1 per cent.
        agree(c.MirrorOn, c.Mirror * 0.01, v.Mirrored);
        agree(c.TransparenceOn, c.Transparence * 0.01, v.Transparence);
    }
    c.SameForGroup = taken.size() > 1;
    return c;
}

// Works on a copy of the slot's state, so fields whose control is disabled return unchanged.
TInfoMaterial::TDataState OverrideState(TInfoMaterial::TDataState s, const TStateControls &c)
{
    if (c.NotBaseOn) s.IsCatalogue = c.NotBase ? 0 : 1;
    if (c.StretchOn) s.Stretch = c.Stretch ? 1 : 0;
    if (c.AngleOn) s.Angle = float(c.Angle);
    if (c.SizeUOn) s.SizeU = float(c.SizeU);
    if (c.SizeVOn) s.SizeV = float(c.SizeV);
    if (c.MoveUOn) s.MoveU = float(c.MoveU);
    if (c.MoveVOn) s.MoveV = float(c.MoveV);
    if (c.MappingOn && c.Mapping >= 0 && std::size_t(c.Mapping) < MappingFlags.size()) {
        // Both mapping bits are cleared before the chosen one is set, which keeps the two kinds
        // exclusive and preserves unrelated bits: 0x3 with item 1 becomes 0x1, then 0x401.
        for (int16_t flags : MappingFlags) s.MappingKind = int16_t(s.MappingKind & ~flags);
        s.MappingKind = int16_t(s.MappingKind | MappingFlags[std::size_t(c.Mapping)]);
    }
    return s;
}

// The colour pointers follow the index order of Colours. Mirror and transparence go back from per
// cent to fractions, the reverse of ShowView.
TInfoMaterial::TDataView OverrideView(TInfoMaterial::TDataView v, const TViewControls &c)
{
    if (c.NotBaseOn) v.IsCatalogue = c.NotBase ? 0 : 1;
    TInfoMaterial::TColor *colours[4] = {&v.Absorption, &v.Diffuse, &v.Specular, &v.Emissive};
    for (std::size_t i = 0; i < 4; ++i)
        if (c.ColoursOn[i]) TInfoMaterial::TDataView::UnpackColor(*colours[i], c.Colours[i]);
    if (c.GlossinessOn) v.Glossiness = float(c.Glossiness);
    if (c.SpecLevelOn) v.SpecLevel = float(c.SpecLevel);
    if (c.IorBaseOn) v.IorBase = float(c.IorBase);
    if (c.MirrorOn) v.Mirrored = float(c.Mirror * 0.01);
    if (c.TransparenceOn) v.Transparence = float(c.Transparence * 0.01);
    return v;
}

// Slots without a material are skipped, so the result can be shorter than entry.Slots, or empty,
// and its indexes need not match the slots.
std::vector<TInfoMaterial::TDataState> EntryStates(const TTextureEntry &entry)
{
    std::vector<TInfoMaterial::TDataState> out;
    for (const TTextureSlot &slot : entry.Slots)
        if (TInfoMaterial *m = slot.Material()) m->GetDataState(out.emplace_back());
    return out;
}

std::vector<TInfoMaterial::TDataView> EntryViews(const TTextureEntry &entry)
{
    std::vector<TInfoMaterial::TDataView> out;
    for (const TTextureSlot &slot : entry.Slots)
        if (TInfoMaterial *m = slot.Material()) m->GetDataView(out.emplace_back());
    return out;
}

// Each slot is read afresh and only then overridden, so slots that differ in a disabled control
// keep their differences.
void ApplyState(const TTextureEntry &entry, const TStateControls &c, const UndoRedo::TUndoHook &after)
{
    InGroup(TInfoMaterial::UndoKindState, "Замена размера материалов декора", after, [&] {
        for (const TTextureSlot &slot : entry.Slots)
            if (TInfoMaterial *m = slot.Material()) {
                TInfoMaterial::TDataState s;
                m->GetDataState(s);
                m->SetDataState(OverrideState(s, c));
            }
    });
}

// The same read, override and write as in ApplyState, on the display data and under its own undo
// kind.
void ApplyView(const TTextureEntry &entry, const TViewControls &c, const UndoRedo::TUndoHook &after)
{
    InGroup(TInfoMaterial::UndoKindView, "Замена параметров отображения материалов декора", after, [&] {
        for (const TTextureSlot &slot : entry.Slots)
            if (TInfoMaterial *m = slot.Material()) {
                TInfoMaterial::TDataView v;
                m->GetDataView(v);
                m->SetDataView(OverrideView(v, c));
            }
    });
}

UndoRedo::TCUndoRedos *ReplaceMaterial(const TTextureEntry &entry, const QString &name, const UndoRedo::TUndoHook &after)
{
    // Each slot records its old name (kind 13, the group's own kind, so the group admits them)
    // and gives the mesh part and the engine group the new material: one undo brings the old
    // materials back. The engine leaf's material table is left to the slots: its entries do not
    // follow the mesh groups' order, so a record of it could dress a group with another's name.
    return InGroup(TInfoMaterial::UndoKindName, "Замена материалов декора", after, [&] {
        for (const TTextureSlot &slot : entry.Slots)
            if (TInfoMaterial *m = slot.Material()) m->SetMaterial(name);
    });
}

// Multiplies each slot's own values, so differing slots keep their proportions. No enable flag is
// consulted here; ScaleOn is for the caller to respect.
void ScaleState(const TTextureEntry &entry, double angle, double sizeU, double sizeV, double moveU, double moveV)
{
    for (const TTextureSlot &slot : entry.Slots)
        if (TInfoMaterial *m = slot.Material()) {
            TInfoMaterial::TDataState s;
            m->GetDataState(s);
            s.Angle = float(s.Angle * angle);
            s.SizeU = float(s.SizeU * sizeU);
            s.SizeV = float(s.SizeV * sizeV);
            s.MoveU = float(s.MoveU * moveU);
            s.MoveV = float(s.MoveV * moveV);
            m->SetDataState(s);
        }
}

// A factor of 0.5 turns a 600 by 300 texture into 300 by 150; angle and offsets are multiplied by
// 1 and so keep their values.
void ScaleSizes(const TTextureEntry &entry, double factor) { ScaleState(entry, 1, factor, factor, 1, 1); }

}
