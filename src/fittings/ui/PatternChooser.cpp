/*
 * Builds a small panel that offers the fastening patterns of one joint and creates a fitting on
 * it. SetJoint stores the joint and refills the list; the fastening frame then supplies the name,
 * offset and rotation that the "+" handler reads when pressed. Creation is wrapped in one undo
 * step, after which the joint's views are redrawn and the owner is told through OnChange. Item 0
 * of the list is reserved for "no pattern", and the handler relies on that position.
 */
#include "fittings/ui/PatternChooser.h"

#include "catalogue/Tables.h"
#include "fittings/FittingCatalogue.h"
#include "fittings/MasterFurniture.h"
#include "fittings/ui/BuckleFittingFrame.h"
#include "framework/Translate.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "infotree/InfoJoint.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoTree.h"
#include "scene/EngineLink.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace Fittings {

TFrameMatFurniturePatterns::TFrameMatFurniturePatterns(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("FrameMatFurniturePatterns1"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto *groupLayout = new QVBoxLayout(GroupBox1);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(Tr("Шаблон"), GroupBox1));
    cbPatterns = new QComboBox(GroupBox1);
    cbPatterns->setObjectName(QStringLiteral("cbPatterns"));
    cbPatterns->addItem(Tr("Нет шаблона"));
    top->addWidget(cbPatterns, 1);
    sbAddFurniture = new QToolButton(GroupBox1);
    sbAddFurniture->setObjectName(QStringLiteral("sbAddFurniture"));
    sbAddFurniture->setText(QStringLiteral("+"));
    sbAddFurniture->setToolTip(Tr("Добавить фурнитуру с заданными параметрами"));
    top->addWidget(sbAddFurniture);
    groupLayout->addLayout(top);
    FrameMatFurnitureBuckle1 = new TFrameMatFurnitureBuckle(GroupBox1);
    FrameMatFurnitureBuckle1->setObjectName(QStringLiteral("FrameMatFurnitureBuckle1"));
    groupLayout->addWidget(FrameMatFurnitureBuckle1, 1);
    layout->addWidget(GroupBox1);
    FrameMatFurnitureBuckle1->OnChanged = [this] { BuckleChanged(); };
    connect(sbAddFurniture, &QToolButton::clicked, this, [this] { sbAddFurnitureClick(sbAddFurniture); });
    // Qt emits activated for a user's choice only, so refilling the list in SetJoint does not
    // reach this slot.
    connect(cbPatterns, &QComboBox::activated, this, &TFrameMatFurniturePatterns::cbPatternsSelect);
}

void TFrameMatFurniturePatterns::SetJoint(TInfoJoint *joint)
{
    // Stored before the early return below, so passing null also detaches the chooser from its
    // former joint.
    FJoint = joint;
    cbPatterns->clear();
    cbPatterns->addItem(Tr("Нет шаблона"));
    cbPatterns->setCurrentIndex(0);
    FrameMatFurnitureBuckle1->FillCatalogue();
    Catalogue::TCatalogueTables *tables = FittingTables();
    if (!joint || !tables || !tables->TablePatterns) return;
    TInfoFurnitureNode *edge = joint->EdgeNode(), *face = joint->FaceNode();
    std::vector<Catalogue::TDBRowPatternFurniture *> rows;
    tables->TablePatterns->Select(rows, edge ? edge->GetKind() : -1, face ? face->GetKind() : -1);
    // Rows follow the fixed first item, so row i sits at list index i + 1: three patterns take
    // indexes 1 to 3.
    for (Catalogue::TDBRowPatternFurniture *row : rows) cbPatterns->addItem(row->GetName());
}

void TFrameMatFurniturePatterns::BuckleChanged()
{
    // Without a listener the redraw is skipped as well.
    if (!Listener) return;
    Listener(FrameMatFurnitureBuckle1->GetChosenName());
    RenderJointViews();
}

void TFrameMatFurniturePatterns::sbAddFurnitureClick(QObject *sender)
{
    if (!FJoint) return;
    if (cbPatterns->currentIndex() == 0) {
        // The row is looked up before the undo step opens, so an unknown name returns with no step
        // left open.
        Catalogue::TDBRowFurniture *row = FindFurnitureRow(FrameMatFurnitureBuckle1->GetChosenName());
        if (!row) return;
        // One undo step takes the new fitting away again.
        UndoRedo::BeginAdd(TMasterFurniture::UndoCreate, Tr("Создание фурнитуры"));
        TMasterFurniture *fitting = nullptr;
        try {
            fitting = new TMasterFurniture(FJoint->GetTree(), row, FJoint);
            fitting->SetOffsetX(FrameMatFurnitureBuckle1->GetOffsetX());
            fitting->SetRotation(FrameMatFurnitureBuckle1->GetRotation());
        } catch (...) {
            // The step must be closed on the failure path too, before the exception travels on;
            // otherwise BeginAdd would stay unpaired.
            UndoRedo::EndAdd(nullptr);
            throw;
        }
        UndoRedo::EndAdd(nullptr);
        fitting->Rebind(false);
    }
    RenderJointViews();
    // A caller that passes a null sender adds the fitting without notifying the owner.
    if (sender && OnChange) OnChange(0, sender);
}

void TFrameMatFurniturePatterns::RenderJointViews() const
{
    // Either a missing joint, tree or application simply means no redraw.
    TInfoFurnitureTree *tree = FJoint ? FJoint->GetTree() : nullptr;
    if (tree && tree->GetD3DApp()) tree->GetD3DApp()->RequestRender();
}

}
