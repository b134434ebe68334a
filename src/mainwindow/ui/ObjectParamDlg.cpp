/*
 * Shows three mesh flags of the selected objects as check boxes and writes them back on Ok. Each
 * showing loads the boxes through TakeSelection; Ok runs ApplyToSelection, renders and closes,
 * while Cancel writes nothing. Both passes walk the same tree and reach the flags through
 * VisibilityFlags::MeshOf. They do nothing until Bind has supplied both the application and the
 * tree.
 */
#include "mainwindow/ui/ObjectParamDlg.h"

#include "engine/MyD3DApp.h"
#include "mainwindow/VisibilityFlags.h"
#include "scene/FurnitureTree.h"
#include "startup/Translation.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

TObjectParamDlg::TObjectParamDlg(QWidget *parent) : TNkForm(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("ObjectParamDlg"));
    setWindowTitle(NkText("Параметры объекта"));
    auto *layout = new QVBoxLayout(this);
    CheckBox1 = new QCheckBox(NkText("Видимый"), this);
    CheckBox2 = new QCheckBox(NkText("Отбрасывает тени"), this);
    CheckBox3 = new QCheckBox(NkText("Принимает тени"), this);
    for (QCheckBox *box : {CheckBox1, CheckBox2, CheckBox3}) layout->addWidget(box);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(NkText("Ok"), QDialogButtonBox::AcceptRole);
    QPushButton *cancel = buttons->addButton(NkText("Отмена"), QDialogButtonBox::RejectRole);
    connect(ok, &QPushButton::clicked, this, [this] {
        ApplyToSelection();
        if (FApp) FApp->Render(); // every view shows the change at once
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(buttons);
    FinishCreate();
}

void TObjectParamDlg::Bind(CMyD3DApp *app, CFurnitureTree *tree)
{
    FApp = app;
    FTree = tree;
}

void TObjectParamDlg::showEvent(QShowEvent *event)
{
    // Reloading at each showing keeps ticks from a cancelled session from being applied to another
    // selection.
    TakeSelection();
    TNkForm::showEvent(event);
}

void TObjectParamDlg::TakeSelection()
{
    if (!FApp || !FTree) return;
    auto take = [this](CFurnitureNode *leaf) {
        // A leaf without a mesh leaves the boxes as they were.
        if (_COMPLEXMESH *m = VisibilityFlags::MeshOf(*FApp, leaf); m && m->GetMesh()) {
            CheckBox1->setChecked(m->GetMesh()->Visible);
            CheckBox2->setChecked(m->GetMesh()->CastsShadows);
            CheckBox3->setChecked(m->GetMesh()->ReceivesShadows);
        }
    };
    for (CFurnitureNode *node = FTree->GetFirst(); node; node = node->GetNext()) {
        if (!FTree->IsSelected(node)) continue;
        if (node->IsChild()) {
            take(node);
            // A single object settles the boxes and overrides what groups earlier in the walk put
            // there.
            return;
        }
        // Each leaf overwrites the one before: with a visible leaf followed by a hidden one,
        // "Видимый" ends up unticked, and Ok then hides both.
        for (CFurnitureIterator it(node->GetChild()); !it.Done(); it.Next()) take(it.GetNode());
    }
}

// Writes all three flags to each leaf, not just the changed ones, so a mixed selection becomes
// uniform.
void TObjectParamDlg::ApplyToSelection()
{
    if (!FApp || !FTree) return;
    auto apply = [this](CFurnitureNode *leaf) {
        if (_COMPLEXMESH *m = VisibilityFlags::MeshOf(*FApp, leaf); m && m->GetMesh()) {
            m->GetMesh()->Visible = CheckBox1->isChecked();
            m->GetMesh()->CastsShadows = CheckBox2->isChecked();
            m->GetMesh()->ReceivesShadows = CheckBox3->isChecked();
        }
    };
    for (CFurnitureNode *node = FTree->GetFirst(); node; node = node->GetNext()) {
        if (!FTree->IsSelected(node)) continue;
        if (node->IsChild()) {
            apply(node);
            // Unlike TakeSelection, the walk goes on after a single object, as the whole selection
            // is to be changed.
            continue;
        }
        for (CFurnitureIterator it(node->GetChild()); !it.Done(); it.Next()) apply(it.GetNode());
    }
}
