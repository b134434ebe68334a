/*
 * Turns the cabinet notices of one bound document into tool page switches and overlay drawing.
 * SetTree moves the paint handler between views, forgets what was shown and has Follow
 * resubscribe. From then on the notices drive the private handlers, which update the raw pointers
 * that Paint reads. Drawing is gated by Paints, which needs a bound tree, a current cabinet and an
 * active tool page together.
 */
#include "nodeframes/ui/FrameCupboard.h"

#include "cupboard/CupboardServices.h"
#include "cupboard/TCupboard.h"
#include "cupboard/TDependPanel.h"
#include "engine/MyD3DApp.h"
#include "engine/OverlayPainting.h"
#include "framework/Error.h"
#include "infotree/InfoRegistry.h"
#include "infotree/InfoTree.h"
#include "nodeframes/CabinetDefaults.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureTree.h"

#include <QPainter>

TFrameCupboard::TFrameCupboard(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrameCupboard1"));
    resize(150, 453);
    // Both hooks can be replaced from outside. By default a tree whose application is not a
    // CMyD3DApp gets no handler, and `this` is the key under which RemovePaint later finds it.
    AddPaint = [this](TInfoFurnitureTree *tree, std::function<void(QPainter &)> paint) {
        if (auto *app = dynamic_cast<CMyD3DApp *>(tree->GetD3DApp()))
            app->AddCanvasPaintHandler(this, this, std::move(paint), 1, app->WholeViewWhile([this] { return Paints(); }));
    };
    RemovePaint = [this](TInfoFurnitureTree *tree) {
        if (auto *app = dynamic_cast<CMyD3DApp *>(tree->GetD3DApp())) app->RemoveCanvasPaintHandlers(this);
    };
}

TFrameCupboard::~TFrameCupboard()
{
    // The paint handler captures `this`, so it has to leave the views before the frame is gone.
    SetTree(nullptr);
    FCabinetLinks.clear();
}

void TFrameCupboard::SetCupboard(TCupboard *cupboard)
{
    if (cupboard != FCurrent) FCurrent = cupboard;
    update();
    // Without IsToolTabActive the page counts as inactive, so ShowToolTab(true) is then called on
    // every notice.
    if (ShowToolTab && !(IsToolTabActive && IsToolTabActive())) ShowToolTab(true);
}

void TFrameCupboard::HideToolTab()
{
    if (ShowToolTab && IsToolTabActive && IsToolTabActive()) ShowToolTab(false);
}

void TFrameCupboard::PartDestroyed(TDependPanel *part)
{
    if (part == PrimaryPart) PrimaryPart = nullptr;
    if (part == SecondaryPart) SecondaryPart = nullptr;
}

void TFrameCupboard::CupboardDestroyed(TCupboard *cupboard)
{
    if (cupboard != FCurrent) return;
    HideToolTab();
    FCurrent = nullptr;
    PrimaryPart = nullptr;
}

void TFrameCupboard::SetTree(CFurnitureTree *engineTree)
{
    TInfoFurnitureTree *tree = engineTree ? InfoFurniture::FindInfoTree(engineTree) : nullptr;
    // A scene tree with no info tree leaves the previous binding untouched, whereas null goes on
    // and unbinds.
    if (engineTree && !tree) return;
    if (tree != FTree) {
        // One handler, on the views of the tree bound now only.
        if (FTree && RemovePaint) RemovePaint(FTree);
        if (tree && AddPaint) AddPaint(tree, [this](QPainter &p) { Paint(p); });
    }
    // Runs on a repeated binding of the same tree too, which keeps its handler and current cabinet
    // but has its plates mended again.
    if (TCabinetDefaults *defaults = ProvidedCabinetDefaults(tree)) NodeFrames::MendCabinetPlatesFromCatalogue(*defaults, CabinetInterior(tree));
    if (tree != FTree) {
        // What it showed of the document bound before it hears of no more.
        FCurrent = nullptr;
        PrimaryPart = SecondaryPart = nullptr;
    }
    FTree = tree;
    Follow(CupboardNotices(tree));
}

void TFrameCupboard::Follow(TCupboardNotices *notices)
{
    // Old links go first, so binding the same tree twice does not deliver each notice twice.
    FCabinetLinks.clear();
    if (!notices) return;
    FCabinetLinks.push_back(notices->CurrentSet.Subscribe([this](TCupboard *c) { SetCupboard(c); }));
    // FCurrent stays set here; drawing stops because Paints also asks for the active page.
    FCabinetLinks.push_back(notices->CurrentCleared.Subscribe([this] { HideToolTab(); }));
    FCabinetLinks.push_back(notices->PartDestroying.Subscribe([this](TDependPanel *part) { PartDestroyed(part); }));
    FCabinetLinks.push_back(notices->Destroying.Subscribe([this](TCupboard *c) { CupboardDestroyed(c); }));
}

int32_t TFrameCupboard::ClearTree(CFurnitureTree *engineTree)
{
    return engineTree ? TCupboard::DeleteCupboardsOfTree(engineTree) : 0;
}

bool TFrameCupboard::Paints() const { return FTree && FCurrent && IsToolTabActive && IsToolTabActive(); }

void TFrameCupboard::Paint(QPainter &canvas)
{
    if (!Paints()) return;
    // Key 0 is a valid highlight, and a key without a node fails the check below rather than being
    // skipped.
    if (HighlightKey >= 0) {
        CFurnitureNode *node = FTree->SceneTree()->FindNodeByKey(HighlightKey);
        NK_CHECK_TEXT(node != nullptr, "pNode != NULL");
        auto *app = dynamic_cast<CMyD3DApp *>(FTree->GetD3DApp());
        const CFurnitureAbout *about = node->GetAbout();
        if (app && about) PaintBox3D(canvas, about->m_vMin, about->m_vMax, &about->m_mWorld, 2, *app, QColor(255, 255, 0));
    }
    if (SecondaryPart) {
        PaintPart(canvas, PrimaryPart, QColor(192, 192, 192));
        PaintPart(canvas, SecondaryPart, QColor(0, 0, 255));
    } else {
        PaintPart(canvas, PrimaryPart, QColor(0, 0, 255));
    }
}

void TFrameCupboard::PaintPart(QPainter &canvas, TDependPanel *part, const QColor &colour) { TDependPanel::DrawBox(canvas, part, colour); }
