#pragma once
// The page "Текстуры"'s controls as values: what they show for an entry's taken (the first
// slot's values; a control the taken disagree on is disabled) and what an edit writes (only the
// enabled controls, each slot keeping the rest), with the undo groups of the edits.
#include "framework/UndoRedo/TCAUndoRedo.h"
#include "nodeframes/TextureLists.h"

#include <array>
#include <cstdint>

namespace NodeFrames {

// The mapping kinds of the list, in item order: "Плоское", "Кубическое".
constexpr std::array<int16_t, 2> MappingFlags = {2, 0x400};

struct TStateControls {
    bool NotBase = false, Stretch = false;
    double SizeU = 0, SizeV = 0, MoveU = 0, MoveV = 0, Angle = 0;
    int Mapping = -1;  // item of MappingFlags, -1 none
    bool NotBaseOn = true, StretchOn = true, MappingOn = true;
    bool SizeUOn = true, SizeVOn = true, MoveUOn = true, MoveVOn = true, AngleOn = true;
    bool ScaleOn = false;  // ":2" and "х2"
    bool SameForGroup = false;  // "Сделать одинаковыми для всей группы" shown
    void EnableAll();
};

struct TViewControls {
    bool NotBase = false;
    std::array<uint32_t, 4> Colours{};  // absorption, diffuse, specular, emissive as 0x00BBGGRR
    double Glossiness = 0, SpecLevel = 0, IorBase = 0, Mirror = 0, Transparence = 0;  // the last two in per cent
    bool NotBaseOn = true;
    std::array<bool, 4> ColoursOn{true, true, true, true};
    bool GlossinessOn = true, SpecLevelOn = true, IorBaseOn = true, MirrorOn = true, TransparenceOn = true;
    bool SameForGroup = false;
    void EnableAll();
};

// previousMapping: the item shown before, kept when no item matches the first slot.
TStateControls ShowState(const std::vector<TInfoMaterial::TDataState> &taken, int previousMapping);
TViewControls ShowView(const std::vector<TInfoMaterial::TDataView> &taken);
// The slot's values overridden by the enabled controls.
TInfoMaterial::TDataState OverrideState(TInfoMaterial::TDataState state, const TStateControls &c);
TInfoMaterial::TDataView OverrideView(TInfoMaterial::TDataView view, const TViewControls &c);

std::vector<TInfoMaterial::TDataState> EntryStates(const TTextureEntry &entry);
std::vector<TInfoMaterial::TDataView> EntryViews(const TTextureEntry &entry);

// One undo group each ("Замена размера материалов декора", "Замена параметров отображения
// материалов декора", "Замена материалов декора"), with the hooks after its undo and redo.
void ApplyState(const TTextureEntry &entry, const TStateControls &c, const UndoRedo::TUndoHook &afterUndoRedo);
void ApplyView(const TTextureEntry &entry, const TViewControls &c, const UndoRedo::TUndoHook &afterUndoRedo);
// The replacement's group (none when the stack made none).
UndoRedo::TCUndoRedos *ReplaceMaterial(const TTextureEntry &entry, const QString &name, const UndoRedo::TUndoHook &afterUndoRedo);
// ":2" and "х2": sizes times the factor; no undo group.
// Every slot's angle, sizes and offsets multiplied by the factors; no undo step.
void ScaleState(const TTextureEntry &entry, double angle, double sizeU, double sizeV, double moveU, double moveV);
void ScaleSizes(const TTextureEntry &entry, double factor);

}
