#pragma once
// The selection controller: the descriptions of the objects selected for transformation and
// the one placement they share while they stay selected (the common description). Tools
// move, turn and scale the common description; whenever the set changes, that placement is
// first committed into every controlled object.
#include "engine/EngineMath.h"
#include "scene/SceneMath.h"
#include "scene/SceneServices.h"

#include <functional>
#include <memory>
#include <vector>

class CFurnitureAbout;
class CMyD3DApp;

namespace InfoFurniture { class TMemoryCursor; }

// The navigation frame's fields as the controller fills them (millimetres and degrees).
struct TNavigationFrame {
    float Position[3] = {};   // FloatEdit1..3
    float Size[3] = {};       // FloatEdit7..9
    float Rotation[3] = {};   // FloatEdit10..12
    float RotationBase[3] = {};
    float AppliedRotation[3] = {};
    bool Enabled = false;     // the twelve edits and three buttons
    bool SizeEnabled[3] = {}; // FloatEdit7..9 after the article rule
    bool AlignEnabled = false; // the ten align buttons
};

class CControler : public ISelectionController {
public:
    CControler();
    ~CControler() override;
    CControler(const CControler &) = delete;
    CControler &operator=(const CControler &) = delete;

    static CControler *Global();

    uint8_t m_bRebaseRotation = 1;
    std::vector<CFurnitureAbout *> m_rgpfaRef;
    std::unique_ptr<CFurnitureAbout> m_pfaCommon;
    CMyD3DApp *m_pApp = nullptr;
    std::vector<int32_t> Fm_iIDs;

    void Select(CFurnitureAbout *about) override;
    bool IsSelected(CFurnitureAbout *about) const override;
    void AddToSelection(CFurnitureAbout *about) override;
    void RemoveFromSelection(CFurnitureAbout *about) override;
    CFurnitureAbout *Common() const override { return m_pfaCommon.get(); }
    void RebuildBox() override;
    bool Refresh() { return true; }
    // A press in a view starts no handle drag: the controller draws no scale handles to grip,
    // so the press only clears what a previous one left.
    void BeginHandleDrag(bool shift, int x, int y)
    {
        (void)shift, (void)x, (void)y;
        m_uHandleFlags = 0;
    }
    uint32_t m_uHandleFlags = 0;

    uint32_t Memory(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options);
    static uint32_t Memory(CControler *c, InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options)
    {
        return c->Memory(cursor, mode, options);
    }
    // Selects the objects of these identifiers (those still there), as an undo step had them.
    void SelectAgain(const std::vector<uint64_t> &ids);
    void StoreSelectionKeys();
    void RestoreSelectionKeys();
    bool SaveSelection() override;
    void RestoreSelection() override { RestoreSelectionKeys(); }
    void RefreshNavigationFrame();

private:
    void Commit();
    void MakeCommon();
};

// Whether the navigation frame is being filled or applied (the controller then ignores
// selection changes).
extern bool g_bNavigationBusy;
// The navigation frame, when the main window has one; and the rulers' origin in mm.
TNavigationFrame *&NavigationFrame();
std::function<D3DVECTOR()> &RulersOriginPoint();

bool AddControlerUndoRecord(uint32_t kind, CControler *controler, uint32_t options);

// Applies the navigation frame's position and size to the common description, with undo;
// then the application renders and `after` (the information tree, lamps and gizmo of the
// main window) follows.
void MoveSelectionFromNavigation(const std::function<void()> &after = {});

// The target's box: the source's box carried through its local matrix; pivot at the bottom centre.
void SetWorldBox(CFurnitureAbout *target, CFurnitureAbout *source);
