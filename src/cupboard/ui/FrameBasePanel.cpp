/*
 * Lets the user pick a base panel and its basing side, and outlines the choice over the 3D view.
 * SetTree registers one paint handler with the view and remembers that view, so the handler can be
 * taken off again on a tree change or on destruction. The pick button only mirrors and sets the
 * shared cupboard operation; the panel itself comes in through SetBasePanel and goes out through
 * GetBasePanel. Both painting entries end in PaintBase, which reads the side button on every call.
 */
#include "cupboard/ui/FrameBasePanel.h"

#include "cupboard/OpsCupboard.h"
#include "engine/MyD3DApp.h"
#include "engine/OverlayPainting.h"
#include "framework/Translate.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoTree.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureTree.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <cmath>
#include <utility>

namespace {
QToolButton *CheckButton(QWidget *parent, const char *name, const QString &text, const QString &hint)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setCheckable(true);
    button->setText(text);
    button->setToolTip(hint);
    return button;
}
// Returns a reference, so PaintBase can both read and overwrite the chosen coordinate.
float &Axis(D3DVECTOR &v, bool x) { return x ? v.x : v.y; }
}

TFrameBasePanel::TFrameBasePanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrameBasePanel"));
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel2"));
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    sbSelect = CheckButton(panel, "sbSelect", QStringLiteral("⌖"),
                           TranslateText(QStringLiteral("Задать базовую панель: Выберите нужную панель на любом виде")));
    sbIsSumSize = CheckButton(panel, "sbIsSumSize", QStringLiteral("⇆"),
                              TranslateText(QStringLiteral("Выбор стороны базирования панели")));
    row->addWidget(sbSelect);
    row->addWidget(sbIsSumSize);
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(panel);
    outer->addStretch();
    connect(sbSelect, &QToolButton::clicked, this, [this] { sbSelectClick(); });
    connect(sbIsSumSize, &QToolButton::clicked, this, [this] { sbIsSumSizeClick(); });
}

TFrameBasePanel::~TFrameBasePanel()
{
    if (FApp) FApp->RemoveCanvasPaintHandlers(this);
}

CMyD3DApp *TFrameBasePanel::App() const
{
    return FTree ? dynamic_cast<CMyD3DApp *>(FTree->GetD3DApp()) : nullptr;
}

bool TFrameBasePanel::IsSelecting() const { return sbSelect->isChecked(); }

void TFrameBasePanel::SetTree(TInfoFurnitureTree *tree, void *data)
{
    if (tree != FTree) {
        // Each frame is its own handler: only its outline leaves the old view.
        if (FApp) FApp->RemoveCanvasPaintHandlers(this);
        FTree = tree;
        FApp = App();
        // The handler captures this, so it must be removed before the frame dies; testing for a
        // changed tree keeps a repeated call from registering it twice.
        if (FApp) FApp->AddCanvasPaintHandler(this, this, [this](QPainter &canvas) { PaintOverView(canvas); }, 1);
    }
    FTree = tree;
    FOwnerData = data;
}

void TFrameBasePanel::SetBasePanel(TBasePanel &reference)
{
    FPanel = reference.GetPanel();
    sbIsSumSize->setChecked(reference.Side);
    SyncSelectButton();
}

void TFrameBasePanel::GetBasePanel(TBasePanel &reference) const
{
    reference.Panel = FPanel;
    reference.Number = FPanel ? FPanel->FNumber : -1;
    reference.Side = sbIsSumSize->isChecked();
}

void TFrameBasePanel::SyncSelectButton()
{
    // setChecked does not emit clicked, so following the shared operation here cannot set it
    // again.
    sbSelect->setChecked(CupboardOperations().GetOperation() == TCupboardOperations::SelectBasePanel);
}

void TFrameBasePanel::sbSelectClick()
{
    CupboardOperations().SetOperation(sbSelect->isChecked() ? TCupboardOperations::SelectBasePanel
                                                            : TCupboardOperations::Leave);
}

void TFrameBasePanel::sbIsSumSizeClick()
{
    // The owner hears of the new side first, so the render that follows already shows what it
    // changed.
    if (FOnSideChange) FOnSideChange(this);
    if (CMyD3DApp *app = App()) app->Render();
}

void TFrameBasePanel::PaintOverView(QPainter &canvas)
{
    if (!IsPageActive || !IsPageActive() || !FShowBox || !FPanel) return;
    PaintBase(canvas);
}

void TFrameBasePanel::Draw(QPainter &canvas)
{
    if (FPanel && FOwnerData && FTree) PaintBase(canvas);
}

void TFrameBasePanel::PaintBase(QPainter &canvas)
{
    CMyD3DApp *app = App();
    if (!app) return;
    D3DVECTOR a, b;
    FPanel->GetLowerCorner(a);
    FPanel->GetUpperCorner(b);
    // The corners lie in the frame of the board's parent (the cabinet's group node).
    D3DMATRIX matrix = IdentityMatrix();
    const D3DMATRIX *m = nullptr;
    if (TInfoFurnitureNode *node = FPanel->GetNode()) {
        if (TInfoFurnitureNode *parent = node->GetParent(); parent && parent->GetEngineNode()) {
            CFurnitureAbout *about = parent->GetEngineNode()->GetAbout();
            // The matrix is brought up to date before it is copied. A board with no node leaves m
            // null; one without a usable parent gets the identity.
            about->UpdateMatrix();
            matrix = about->m_mWorld;
        }
        m = &matrix;
    }
    PaintBox3D(canvas, a, b, m, 0, *app, QColor(0, 128, 0));
    const double offset = (FAlongX ? FPanel->FOffset.X : FPanel->FOffset.Y)->Value();
    // Makes a the corner at the panel's offset. With a.x = 0, b.x = 16 and an offset of 16 the
    // corners swap, giving a.x = 16 and b.x = 0.
    if (std::fabs(Axis(a, FAlongX) - offset) >= 1e-6) std::swap(a, b);
    // Flattens the box to one face: unchecked keeps the face at the offset (x = 16 above), checked
    // the opposite one (x = 0).
    if (sbIsSumSize->isChecked()) Axis(a, FAlongX) = Axis(b, FAlongX);
    else Axis(b, FAlongX) = Axis(a, FAlongX);
    PaintBox3D(canvas, a, b, m, 2, *app, QColor(0, 255, 0));
}
