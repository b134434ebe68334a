/*
 * Shows one object's article, name, price, colour and sizes in line edits, and turns or mirrors
 * the scene selection. Data arrives by two paths: a node selected in the information tree goes
 * through ShowDescription, and a catalogue row is written straight into the edits. For a tree node
 * only its key is kept, and ShownObjectNode looks the node up again on each use. Handlers
 * connected in the constructor and in SetInfoTree are taken off in the destructor, so the scene
 * tree, the variants window and the information tree must still exist then.
 */
#include "mainwindow/ui/ObjectParamsFrame.h"

#include "framework/NumberFormat.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoTree.h"
#include "mainwindow/ObjectProperties.h"
#include "objects/ObjectRows.h"
#include "objects/ui/FormSelectVariant.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureTree.h"
#include "startup/Translation.h"
#include "viewtools/Mirror.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

namespace {
// Narrows to double first, so where long double is wider the extra digits don't reach the text.
QString Number(long double value) { return NumberFormat::FloatToStr(double(value)); }
}

TObjectParamsFrame::TObjectParamsFrame(TContext context, QWidget *parent) : QWidget(parent), FContext(std::move(context))
{
    setObjectName(QStringLiteral("ObjectParamsFrame1"));
    setWindowTitle(NkText("Параметры объекта"));
    auto *layout = new QFormLayout(this);
    // Each call appends a form row, so the order of the calls is the order on screen.
    auto edit = [&](const char *name, const char *label) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        // For reading: the texts come from the scene and the catalogue.
        e->setEnabled(false);
        layout->addRow(NkText(label), e);
        return e;
    };
    MatArtikul = edit("MatArtikul", "Артикул:");
    MatName = edit("MatName", "Наименование");
    MatCost = edit("MatCost", "Цена:");
    MatColor = edit("MatColor", "Цвет:");
    ChangeColorBtn = new QToolButton(this);
    ChangeColorBtn->setObjectName(QStringLiteral("ChangeColorBtn"));
    ChangeColorBtn->setText(QStringLiteral("..."));
    // The empty label puts the button in the field column, right under the colour edit.
    layout->addRow(QString(), ChangeColorBtn);
    MatHeight = edit("MatHeight", "Высота:");
    MatWidth = edit("MatWidth", "Ширина:");
    MatWeight = edit("MatWeight", "Глубина:");
    auto *turns = new QHBoxLayout;
    auto button = [&](const char *name, const char *hint, const char *icon) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(NkText(hint));
        b->setIcon(QIcon(QStringLiteral(":/icons/%1.svg").arg(QString::fromLatin1(icon))));
        turns->addWidget(b);
        return b;
    };
    mirrorBtn = button("mirrorBtn", "Зеркально", "object-flip-horizontal-symbolic");
    RotateClock = button("RotateClock", "Повернуть на 45°", "object-rotate-right-symbolic");
    RotateBy90Btn = button("RotateBy90Btn", "Повернуть на -45°", "object-rotate-left-symbolic");
    layout->addRow(turns);

    // Filling an edit with setText does not emit editingFinished, so showing an object writes
    // nothing back into it.
    connect(MatArtikul, &QLineEdit::editingFinished, this, &TObjectParamsFrame::MatArtikulExit);
    connect(MatName, &QLineEdit::editingFinished, this, &TObjectParamsFrame::MatNameExit);
    // The axis numbers must match the order of the array in SizeExit.
    const std::pair<QLineEdit *, int> sizes[] = {{MatWidth, 0}, {MatHeight, 1}, {MatWeight, 2}};
    for (const auto &[e, axis] : sizes)
        connect(e, &QLineEdit::editingFinished, this, [this, a = axis] { SizeExit(a); });
    connect(ChangeColorBtn, &QToolButton::clicked, this, &TObjectParamsFrame::ChangeColorBtnClick);
    connect(RotateClock, &QToolButton::clicked, this, &TObjectParamsFrame::RotateClockClick);
    connect(RotateBy90Btn, &QToolButton::clicked, this, &TObjectParamsFrame::RotateBy90BtnClick);
    connect(mirrorBtn, &QToolButton::clicked, this, &TObjectParamsFrame::mirrorBtnClick);
    if (FContext.Tree) FContext.Tree->OnNodeDeleted.Connect(this, &TObjectParamsFrame::OnSceneNodeDeleted);
    // This callback has one holder at a time and captures this frame, so the destructor has to
    // empty it.
    if (FContext.Variants)
        FContext.Variants->ShowPickedCell = [this](const QString &price, const QString &key) {
            MatCost->setText(price);
            MatColor->setText(key);
        };
}

TObjectParamsFrame::~TObjectParamsFrame()
{
    if (FContext.Variants) FContext.Variants->ShowPickedCell = nullptr;
    SetInfoTree(nullptr);
    if (FContext.Tree) FContext.Tree->OnNodeDeleted.Disconnect(this, &TObjectParamsFrame::OnSceneNodeDeleted);
}

void TObjectParamsFrame::SetInfoTree(TInfoFurnitureTree *tree)
{
    // Leaves the old tree before joining the new one, so the frame follows one tree at most; null
    // just leaves.
    if (FInfoTree) {
        FInfoTree->OnNodeSelect.Disconnect(this, &TObjectParamsFrame::OnInfoNodeSelected);
        FInfoTree->OnClear.Disconnect(this, &TObjectParamsFrame::OnInfoTreeCleared);
    }
    FInfoTree = tree;
    if (FInfoTree) {
        FInfoTree->OnNodeSelect.Connect(this, &TObjectParamsFrame::OnInfoNodeSelected);
        FInfoTree->OnClear.Connect(this, &TObjectParamsFrame::OnInfoTreeCleared);
    }
}

CFurnitureNode *TObjectParamsFrame::ShownObjectNode() const
{
    // Keys below zero mean that nothing is shown. Looking the node up by key avoids holding a
    // pointer that a deletion would leave dangling.
    return FContext.Tree && FShownKey >= 0 ? FContext.Tree->FindNodeByKey(FShownKey) : nullptr;
}

bool TObjectParamsFrame::OnSceneNodeDeleted(CFurnitureTree *, CFurnitureNode *node)
{
    // Only the key is dropped: the edits keep their last texts, but leaving the article or name
    // edit then writes nowhere.
    if (node && node->GetKey() == FShownKey) FShownKey = -1;
    return false;
}

bool TObjectParamsFrame::OnInfoTreeCleared(TInfoFurnitureTree *)
{
    FShownKey = -1;
    return false;
}

bool TObjectParamsFrame::OnInfoNodeSelected(TInfoFurnitureTree *, TInfoFurnitureNode *node)
{
    // The event also tells of nodes that lost the selection.
    CFurnitureNode *sceneNode = node && node->GetSelectedFlag() ? node->GetEngineNode() : nullptr;
    CFurnitureAbout *about = sceneNode ? sceneNode->GetAbout() : nullptr;
    // Losing the selection, or a node without a description, ends here, so the previous object
    // stays shown.
    if (!about) return false;
    // The article decides the page: an empty one opens "tcObjectMaterial", while "A-12" opens
    // "tcCatalogObjectProperties". The edits are filled in both cases.
    if (FContext.ShowToolTab)
        FContext.ShowToolTab(about->m_Product.article.isEmpty() ? QStringLiteral("tcObjectMaterial")
                                                                : QStringLiteral("tcCatalogObjectProperties"));
    FShownKey = sceneNode->GetKey();
    ShowDescription(sceneNode);
    return false;
}

void TObjectParamsFrame::ShowDescription(CFurnitureNode *node)
{
    const PRODUCTDESCRIPTION &d = node->GetAbout()->m_Product;
    MatArtikul->setText(d.article);
    MatName->setText(d.name);
    MatColor->setText(d.colour);
    MatCost->setText(Number(d.price));
    MatWidth->setText(Number(d.width));
    MatHeight->setText(Number(d.height));
    MatWeight->setText(Number(d.depth));
    // A hidden variants window is not loaded on each selection; ChangeColorBtnClick loads it when
    // it is opened.
    if (FContext.Variants && FContext.Variants->isVisible())
        FContext.Variants->LoadForObject(node, FContext.Tree, d.colour);
}

bool TObjectParamsFrame::OnCatalogueProductChosen(Objects::TDBRowObjectProduct *row)
{
    // An article that is empty or "0" does not count as a product: the page and the edits stay as
    // they were.
    if (!row || row->Article.isEmpty() || row->Article == QLatin1String("0")) return false;
    if (FContext.ShowToolTab) FContext.ShowToolTab(QStringLiteral("tcCatalogObjectProperties"));
    int32_t h = 0, w = 0, b = 0;
    // For example, h = 600, w = 720 and b = 560 appear as width 600, height 720 and depth 560.
    row->GetSizes(h, w, b);
    // The catalogue's H column is the frame's width and W its height.
    MatWidth->setText(QString::number(h));
    MatHeight->setText(QString::number(w));
    MatWeight->setText(QString::number(b));
    MatArtikul->setText(row->Article);
    MatName->setText(row->GetName());
    MatCost->setText(NumberFormat::FloatToStr(row->Price));
    MatColor->setText(row->Color);
    return false;
}

void TObjectParamsFrame::MatArtikulExit()
{
    // Writes into the description directly; without a shown object or its description the text is
    // dropped.
    if (CFurnitureNode *node = ShownObjectNode(); node && node->GetAbout()) node->GetAbout()->m_Product.article = MatArtikul->text();
}

void TObjectParamsFrame::MatNameExit()
{
    if (CFurnitureNode *node = ShownObjectNode(); node && node->GetAbout()) node->GetAbout()->m_Product.name = MatName->text();
}

void TObjectParamsFrame::SizeExit(int axis)
{
    // The axis indexes this array unchecked, so callers must pass 0, 1 or 2.
    QLineEdit *edits[3] = {MatWidth, MatHeight, MatWeight};
    ObjectProperties::WriteSelectedSize(FContext.Tree, axis, edits[axis]->text());
}

void TObjectParamsFrame::ChangeColorBtnClick()
{
    if (!FContext.Variants) return;
    // Takes the colour from the edit, not from the node, so a key just put there by ShowPickedCell
    // is the one loaded. With no object shown, the window opens without a new load.
    if (CFurnitureNode *node = ShownObjectNode()) FContext.Variants->LoadForObject(node, FContext.Tree, MatColor->text());
    // Calling show on a window already visible does nothing, so it is hidden first to be shown
    // afresh, then raised above the others.
    FContext.Variants->hide();
    FContext.Variants->show();
    FContext.Variants->raise();
}

void TObjectParamsFrame::Turned(bool done)
{
    // Renders only when TurnSelection reports success.
    if (done && FContext.Render) FContext.Render();
}

// The flag picks the direction: true is the button hinted 45°, false the one hinted -45°.
void TObjectParamsFrame::RotateClockClick() { Turned(ObjectProperties::TurnSelection(FContext.Tree, true)); }
void TObjectParamsFrame::RotateBy90BtnClick() { Turned(ObjectProperties::TurnSelection(FContext.Tree, false)); }

void TObjectParamsFrame::mirrorBtnClick()
{
    // The factor -1 flips the first axis and the two 1s keep the others. The render callback is
    // handed over here, so Turned is not used.
    if (FContext.Tree) ViewTools::ScaleSelectedObjects(FContext.Tree, -1, 1, 1, FContext.Render);
}
