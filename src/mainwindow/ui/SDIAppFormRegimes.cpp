// The work regime of the views: the commands of "Режим работы" and the regime a loaded project
// ends in.
#include "mainwindow/ui/SDIAppForm.h"

#include "engine/Camera.h"
#include "engine/MouseModes.h"
#include "engine/MyD3DApp.h"
#include "infotree/InfoRegistry.h"
#include "mainwindow/ui/ViewCommands.h"
#include "regimes/NodeRegime.h"
#include "regimes/ViewRegime.h"
#include "regimes/ui/RegimeCommands.h"
#include "scene/FurnitureTree.h"

#include <QAction>

void TSDIAppForm::WireRegimeCommands()
{
    const std::pair<const char *, void (TSDIAppForm::*)()> handlers[] = {
        {"mi2DPlane", &TSDIAppForm::mi2DPlaneClick},
        {"mi3DPlane", &TSDIAppForm::mi3DPlaneClick},
        {"mi3DProd", &TSDIAppForm::mi3DProdClick}};
    for (const auto &[name, handler] : handlers)
        if (QAction *a = Command(name)) connect(a, &QAction::triggered, this, [this, handler = handler] { (this->*handler)(); });
}

void TSDIAppForm::SwitchMainRegime(uint32_t regime)
{
    if (!FD3DApp) return;
    Regime::SetRegime(FD3DApp.get(), regime);
    Regime::SwitchRegime(InfoFurniture::FindInfoTree(FFurnitureTree));
    FD3DApp->Render();
}

void TSDIAppForm::CancelPendingInsertion()
{
    // Placing an object holds no render lock here, so there is none to close.
    if (GetMouseMode() == MOUSE_MODE_PLACE && FFurnitureTree) FFurnitureTree->CancelPendingInsert();
}

void TSDIAppForm::mi2DPlaneClick() { SwitchMainRegime(Regime::Regime2DPlanner); }

void TSDIAppForm::ConturRegimeSBClick() { mi2DPlaneClick(); }

void TSDIAppForm::mi3DPlaneClick()
{
    CancelPendingInsertion();
    SwitchMainRegime(Regime::Regime3DPlanner);
}

void TSDIAppForm::mi3DProdClick()
{
    // The 3D product regime is not entered from the menu: the command only drops a pending
    // insertion.
    CancelPendingInsertion();
    if (FD3DApp) Regime::CheckRegimeCommands(*this, Regime::GetRegime(FD3DApp.get())->GetRegime());
}

void TSDIAppForm::BtnAlignAllClick()
{
    if (FViewCommands) FViewCommands->AlignAll();
}

void TSDIAppForm::ApplyLoadedRegime()
{
    if (!FD3DApp) return;
    if (Regime::GetRegime(FD3DApp.get())->GetRegime() != Regime::Regime3DPlanner) {
        // Each command runs only where the window offers it: with all three the project ends
        // in the 2D planner.
        const std::pair<const char *, void (TSDIAppForm::*)()> commands[] = {
            {"mi3DPlane", &TSDIAppForm::mi3DPlaneClick},
            {"mi3DProd", &TSDIAppForm::mi3DProdClick},
            {"mi2DPlane", &TSDIAppForm::mi2DPlaneClick}};
        for (const auto &[name, command] : commands)
            if (QAction *a = Command(name); a && a->isVisible()) (this->*command)();
    }
    Regime::SwitchRegime(InfoFurniture::FindInfoTree(FFurnitureTree));
    if (Regime::GetRegime(FD3DApp.get())->GetRegime() == Regime::Regime2DPlanner) BtnAlignAllClick();
    RefreshObjectList();
}
