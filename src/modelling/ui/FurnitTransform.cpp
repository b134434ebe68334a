/*
 * Sets the distance between two furniture surfaces to a typed size and holds the page of options
 * that govern how the panels give way. The controller remembers the two planes by node key and
 * index, rebuilds the surfaces from them before a transformation, and runs it as one undo step.
 * The frame writes its controls into the shared settings and, while the size field is visible,
 * calls Edit again. Start then takes back the controller's own last step if nothing has touched
 * the undo stack since, so a changed option replaces the former result and does not add to it.
 */
#include "modelling/ui/FurnitTransform.h"

#include "controls/ui/FloatEdit.h"
#include "engine/MyD3DApp.h"
#include "framework/Translate.h"
#include "framework/UndoRedo/TCStackUndoRedo.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "infotree/InfoAnalysis.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoTree.h"

#include <QCheckBox>
#include <cmath>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// The line break is replaced before the lookup, so the dictionary is asked for the text with a
// plain new line.
QString Caption(const char *text)
{
    // Two-line captions keep their line break as a plain new line.
    return TranslateText(QString::fromUtf8(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

QLabel *BoldLabel(QWidget *parent, const char *name, const char *text)
{
    auto *label = new QLabel(Caption(text), parent);
    label->setObjectName(QString::fromLatin1(name));
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

QRadioButton *Radio(QWidget *parent, const char *name, const char *text)
{
    auto *button = new QRadioButton(Caption(text), parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

// Which of three buttons is the first one chosen (-1: none).
int FirstChosen(QRadioButton *a, QRadioButton *b, QRadioButton *c)
{
    return a->isChecked() ? 0 : b->isChecked() ? 1 : c->isChecked() ? 2 : -1;
}

// A value above 2 matches no button and leaves the present choice standing, which is why the frame
// marks its defaults before it calls this.
void Choose(uint8_t value, QRadioButton *a, QRadioButton *b, QRadioButton *c)
{
    if (value == 0) a->setChecked(true);
    if (value == 1) b->setChecked(true);
    if (value == 2) c->setChecked(true);
}
}

// ---------------------------------------------------------------- controller

TFurnitTransform::TFurnitTransform(TransformSurface::TSettings &settings, TInfoFurnitureTree *tree, CMyD3DApp *app,
                                   TFloatEdit *sizeEdit, QTimer *timer)
    : FSettings(settings), FTree(tree), FApp(app), FSizeEdit(sizeEdit), FTimer(timer)
{
}

// Takes ready surfaces in place of an object. The root key of -1 makes MakeSurfaces return at
// once, so that it does not overwrite them, and the forgotten cursor keeps Start from undoing a
// step made for the former pair.
void TFurnitTransform::SetSurfaces(TransformSurface *a, TransformSurface *b)
{
    FA = a;
    FB = b;
    FRootKey = -1;
    FLastStepCursor = -1;
}

// Turns a plane pointer into its node's key and its position in that node's list, a form that
// Resolve can look up again after the tree has changed. A null plane, a plane without a node or
// one absent from the list gives the default reference.
TFurnitTransform::TPlaneRef TFurnitTransform::RefOf(const TInfoPlane *plane)
{
    TInfoFurnitureNode *node = plane ? plane->Node() : nullptr;
    if (!node) return {};
    std::vector<TInfoPlane *> planes;
    // Resolve has to collect with these same arguments: the index has a meaning only in a list
    // gathered in the same way and order.
    node->CollectPlanes(planes, 0x3, true);
    const auto it = std::find(planes.begin(), planes.end(), plane);
    return it == planes.end() ? TPlaneRef{} : TPlaneRef{node->GetKey(), int(it - planes.begin())};
}

TInfoPlane *TFurnitTransform::Resolve(const TPlaneRef &ref) const
{
    TInfoFurnitureNode *node = FTree && ref.Node >= 0 ? FTree->FindNode(ref.Node) : nullptr;
    if (!node) return nullptr;
    std::vector<TInfoPlane *> planes;
    node->CollectPlanes(planes, 0x3, true);
    // The node may have fewer planes than when the reference was taken: index 3 in a list of three
    // gives null, not a read past the end.
    return ref.Index < int(planes.size()) ? planes[size_t(ref.Index)] : nullptr;
}

void TFurnitTransform::SetObject(TInfoFurnitureNode *root, const D3DVECTOR &axis, const TInfoPlane *a, const TInfoPlane *b)
{
    FRootKey = root ? root->GetKey() : -1;
    FAxis = axis;
    // The references must be taken before MakeSurfaces, which finds both surfaces through them.
    FPlaneA = RefOf(a);
    FPlaneB = RefOf(b);
    FLastStepCursor = -1;
    MakeSurfaces();
}

// Rebuilds the surface set from the tree and finds A and B in it again. With no root key it leaves
// FA and FB alone, which keeps the pair given to SetSurfaces.
void TFurnitTransform::MakeSurfaces()
{
    if (FRootKey < 0) return;
    // Both pointers are cleared before the set they were taken from is replaced.
    FA = FB = nullptr;
    TInfoFurnitureNode *root = FTree ? FTree->FindNode(FRootKey) : nullptr;
    FSurfaces = TSurfaceSet::Build(root, FAxis);
    FA = FSurfaces->SurfaceOf(Resolve(FPlaneA));
    FB = FSurfaces->SurfaceOf(Resolve(FPlaneB));
}

// Shows the size field with its whole text selected, so that typing replaces the number, and then
// runs the transformation with the value already there.
void TFurnitTransform::Edit()
{
    if (FSizeEdit) {
        FSizeEdit->setVisible(true);
        FSizeEdit->setFocus();
        FSizeEdit->setSelection(0, int(FSizeEdit->text().size()));
    }
    Start();
}

// Runs the transformation afresh. If the last step on the undo stack is still the controller's
// own, it is undone first, so the new size and options work on the geometry from before it.
void TFurnitTransform::Start()
{
    FSideA = FSideB = FState = 0;
    FTimerTag = 1;
    if (FTimer) FTimer->setProperty("tag", 1);
    const UndoRedo::TCStackUndoRedo *stack = UndoRedo::GetUndoStack();
    // Cursor and count must both equal the values saved by Apply. A difference in either means
    // that the stack has changed since, and then the step is left alone and the new one goes on
    // top. Undo stands after these tests because it acts as soon as it is evaluated.
    if (stack && FLastStepCursor >= 0 && stack->Cursor() == uint32_t(FLastStepCursor) && stack->CountUndo() == FLastStepCount &&
        UndoRedo::Undo() && FTree)
        FTree->UpdateTopLevelNodes();
    // The saved step is forgotten whether or not it was undone. Apply may return early without
    // recording a new one, and a stale cursor could then match a foreign step.
    FLastStepCursor = -1;
    Apply();
    if (FTimer) FTimer->start();
}

// Gives the sign, 1 or -1, for the mark of a moved side. It starts at 1 and is turned by up to
// three tests, so two turns cancel: a side that does not face the base and moves against its
// normal ends at 1 again, before the screen test. FApp must be set.
int32_t TFurnitTransform::SideIndicator(TransformSurface *side, TransformSurface *base, bool against, const RECT &view)
{
    int32_t indicator = 1;
    if (!TransformSurface::FacesToward(*side, *base)) indicator = -indicator;
    if (against) indicator = -indicator;
    const auto project = [this](const D3DVECTOR &p, float &x, float &y) { FApp->ProjectToScreen(p, x, y); };
    int32_t z[4], s[4];
    TransformSurface::ScreenAxis(*base, project, view, z);
    TransformSurface::ScreenAxis(*side, project, view, s);
    // The third turn depends on the view. It applies when the base's two ends agree in one screen
    // coordinate and that coordinate is smaller than the side's. With z = {10, 50, 90, 50} and
    // s[1] = 80, entries 1 and 3 are equal and 50 < 80, so the sign turns.
    if ((z[1] == z[3] && z[1] < s[1]) || (z[0] == z[2] && z[0] < s[0])) indicator = -indicator;
    return indicator;
}

// Measures the present distance, runs the transformation if the wanted one differs, and works out
// the marks for the moved sides. An early return records no undo step and does not call OnApplied.
void TFurnitTransform::Apply()
{
    FSideA = FSideB = 0;
    // The surfaces are built anew because an undo in Start may just have changed the geometry they
    // were made from.
    MakeSurfaces();
    if (!FA || !FB || !FSizeEdit) return;
    const double current = TransformSurface::Distance(*FA, *FB);
    // The field is in millimetres and the geometry in metres: 600 becomes 0.6. A present distance
    // of 0.600004 differs by 0.000004, below the limit tested next, and counts as equal.
    const double wanted = FSizeEdit->Value() * 0.001;
    // The geometry is in floats: a size within the stretch's tolerance is the present one.
    if (std::fabs(wanted - current) < 0.00001) return;
    uint8_t flags = 0;
    FMessage.clear();
    // One step: the moved nodes and the shifted panel ends.
    UndoRedo::BeginAdd(TInfoFurnitureNode::UndoPosition, TranslateText(QStringLiteral("Трансформация")));
    // The mesh kind is added while the step is open, so that changed panel shapes are recorded
    // together with the positions.
    UndoRedo::EnableKind(TInfoFurnitureNode::UndoMesh);
    const bool done = TransformSurface::Transform(FSettings, FPlan, FA, FB, &wanted, &FMessage, &flags);
    // The step is closed whether the transformation succeeded or not, and before the cursor is
    // read below, so that the saved position is the one after the finished step.
    UndoRedo::EndAdd(nullptr);
    FState = 0;
    if (done) {
        if (FTree) FTree->UpdateTopLevelNodes();
        // Start compares these two values with the stack to tell whether this step is still the
        // latest.
        if (const UndoRedo::TCStackUndoRedo *stack = UndoRedo::GetUndoStack()) {
            FLastStepCursor = stack->Cursor();
            FLastStepCount = stack->CountUndo();
        }
    }
    // The sides are judged against the last surface of A's group. Without one, or without the
    // application to project points, both marks stay 0.
    TransformSurface *base = TransformSurface::LastInGroup(*FA);
    if (FApp && base) {
        const RECT view = FApp->ActiveRect();
        // A side gets a sign only if the transformation reports that it moved; 0 stands for no
        // movement.
        if (flags & TransformSurface::MovesA) FSideA = SideIndicator(FA, base, flags & TransformSurface::AAgainstNormal, view);
        if (flags & TransformSurface::MovesB) FSideB = SideIndicator(FB, base, flags & TransformSurface::BAgainstNormal, view);
    }
    // This is called after a failed transformation as well, when FMessage and the marks are
    // already set.
    if (OnApplied) OnApplied();
}

// ---------------------------------------------------------------- frame

TFrameFurnitTransform::TFrameFurnitTransform(TransformSurface::TSettings &settings, QWidget *parent)
    : QWidget(parent), FSettings(settings)
{
    setObjectName(QStringLiteral("FrameFurnitTransform"));
    auto *layout = new QVBoxLayout(this);
    auto *panel1 = new QFrame(this);
    panel1->setObjectName(QStringLiteral("Panel1"));
    panel1->setFrameShape(QFrame::StyledPanel);
    auto *choices = new QVBoxLayout(panel1);
    Label1 = BoldLabel(panel1, "Label1", "Трансформировать объект:");
    choices->addWidget(Label1);
    rbTransformToBase = Radio(panel1, "rbTransformToBase", "к базе");
    rbTransformUniform = Radio(panel1, "rbTransformUniform", "равномерно");
    rbTransformFromBase = Radio(panel1, "rbTransformFromBase", "от базы");
    rbTransformUniform->setChecked(true);
    // Builds one box of three choices and stores its controls through the pointer references.
    // Radio buttons exclude one another within the same parent: the three main ones share panel1,
    // while the box is the parent of its own three, so the four choices stay independent.
    const auto group = [&](QGroupBox *&box, const char *name, QLabel *&label, const char *labelName, QRadioButton *&minimum,
                           const char *minName, QRadioButton *&proportion, const char *propName, QRadioButton *&all,
                           const char *allName) {
        box = new QGroupBox(panel1);
        box->setObjectName(QString::fromLatin1(name));
        auto *rows = new QVBoxLayout(box);
        label = new QLabel(Caption("смещать панели:"), box);
        label->setObjectName(QString::fromLatin1(labelName));
        rows->addWidget(label);
        minimum = Radio(box, minName, "минимум");
        proportion = Radio(box, propName, "пропорция");
        all = Radio(box, allName, "все");
        for (QRadioButton *b : {minimum, proportion, all}) rows->addWidget(b);
    };
    group(GroupBox1, "GroupBox1", Label2, "Label2", rbToBaseMinimum, "rbToBaseMinimum", rbToBaseProportion,
          "rbToBaseProportion", rbToBaseAll, "rbToBaseAll");
    group(GroupBox2, "GroupBox2", Label3, "Label3", rbUniformMinimum, "rbUniformMinimum", rbUniformProportion,
          "rbUniformProportion", rbUniformAll, "rbUniformAll");
    group(GroupBox3, "GroupBox3", Label4, "Label4", rbFromBaseMinimum, "rbFromBaseMinimum", rbFromBaseProportion,
          "rbFromBaseProportion", rbFromBaseAll, "rbFromBaseAll");
    // These marks remain if a setting read below lies outside 0 to 2.
    rbToBaseMinimum->setChecked(true);
    rbUniformProportion->setChecked(true);
    rbFromBaseMinimum->setChecked(true);
    choices->addWidget(rbTransformToBase);
    choices->addWidget(GroupBox1);
    choices->addWidget(rbTransformUniform);
    choices->addWidget(GroupBox2);
    choices->addWidget(rbTransformFromBase);
    choices->addWidget(GroupBox3);
    Button1 = new QPushButton(Caption("Завершить трансформацию"), panel1);
    Button1->setObjectName(QStringLiteral("btnFinishTransform"));
    QFont bold = Button1->font();
    bold.setBold(true);
    Button1->setFont(bold);
    Button1->setStyleSheet(QStringLiteral("color: blue"));
    choices->addWidget(Button1);
    layout->addWidget(panel1);

    auto *bevel = new QFrame(this);
    bevel->setObjectName(QStringLiteral("Bevel1"));
    bevel->setFrameShape(QFrame::HLine);
    layout->addWidget(bevel);

    auto *panel2 = new QFrame(this);
    panel2->setObjectName(QStringLiteral("Panel2"));
    auto *limits = new QGridLayout(panel2);
    Label5 = BoldLabel(panel2, "Label5", "Ограничения:");
    limits->addWidget(Label5, 0, 0, 1, 4);
    // Builds one limit: a check box, a caption, a number field without its spin button and the
    // unit. The pointers are passed by reference so that the members are filled here.
    const auto row = [&](int r, QCheckBox *&box, const char *boxName, QLabel *&caption, const char *captionName,
                         const char *text, TFloatEdit *&edit, const char *editName, QLabel *&unit, const char *unitName) {
        box = new QCheckBox(panel2);
        box->setObjectName(QString::fromLatin1(boxName));
        box->setChecked(true);
        caption = new QLabel(Caption(text), panel2);
        caption->setObjectName(QString::fromLatin1(captionName));
        edit = new TFloatEdit(panel2);
        edit->setObjectName(QString::fromLatin1(editName));
        edit->SetSpinWidth(0);
        edit->SpinButton()->hide();
        edit->SetIncrement(1);
        // So large a maximum leaves the field without a practical upper limit.
        edit->WriteMax(1e100);
        unit = new QLabel(Caption("мм."), panel2);
        unit->setObjectName(QString::fromLatin1(unitName));
        limits->addWidget(box, r, 0);
        limits->addWidget(caption, r, 1);
        limits->addWidget(edit, r, 2);
        limits->addWidget(unit, r, 3);
    };
    row(1, CheckBox1, "cbMinPanel", Label6, "Label6", "мин. размер\r\nпанели", feMinPanel, "feMinPanel", Label8, "Label8");
    row(2, CheckBox2, "cbMinDistance", Label7, "Label7", "мин. расстояние\r\nмежду панелями", feMinDistance, "feMinDistance",
        Label9, "Label9");
    row(3, CheckBox3, "cbGap", Label11, "Label11", "учитывать зазоры\r\nи свесы не более", feGap, "feGap", Label10,
        "Label10");
    layout->addWidget(panel2);
    layout->addStretch();

    // The controls start from the settings.
    feMinPanel->WriteValue(FSettings.MinPanel * 1000);
    // The settings hold metres and the fields show millimetres, so 0.05 is shown as 50.
    feMinDistance->WriteValue(FSettings.MinDistance * 1000);
    feGap->WriteValue(FSettings.Gap * 1000);
    Choose(FSettings.Mode, rbTransformToBase, rbTransformUniform, rbTransformFromBase);
    Choose(FSettings.ToBaseMove, rbToBaseMinimum, rbToBaseProportion, rbToBaseAll);
    Choose(FSettings.UniformMove, rbUniformMinimum, rbUniformProportion, rbUniformAll);
    Choose(FSettings.FromBaseMove, rbFromBaseMinimum, rbFromBaseProportion, rbFromBaseAll);
    CheckBox1->setChecked(FSettings.UseMinPanel);
    CheckBox2->setChecked(FSettings.UseMinDistance);
    CheckBox3->setChecked(FSettings.UseGap);
    EnableRow(FSettings.UseMinPanel, Label6, feMinPanel, Label8);
    EnableRow(FSettings.UseMinDistance, Label7, feMinDistance, Label9);
    EnableRow(FSettings.UseGap, Label11, feGap, Label10);

    // All twelve buttons share one handler, which reads the four groups again and need not know
    // which button was clicked.
    for (QRadioButton *b : {rbTransformToBase, rbTransformUniform, rbTransformFromBase, rbToBaseMinimum, rbToBaseProportion,
                            rbToBaseAll, rbUniformMinimum, rbUniformProportion, rbUniformAll, rbFromBaseMinimum,
                            rbFromBaseProportion, rbFromBaseAll})
        connect(b, &QRadioButton::clicked, this, [this] { rbTransformToBaseClick(); });
    // The fields are connected after they were filled, so writing the starting values does not
    // pass through these handlers into the settings.
    connect(feMinPanel, &TFloatEdit::OnChange, this, [this] { feMinPanelChange(); });
    connect(feMinDistance, &TFloatEdit::OnChange, this, [this] { feMinDistanceChange(); });
    connect(feGap, &TFloatEdit::OnChange, this, [this] { feGapChange(); });
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
    connect(CheckBox2, &QCheckBox::clicked, this, [this] { CheckBox2Click(); });
    connect(CheckBox3, &QCheckBox::clicked, this, [this] { CheckBox3Click(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

void TFrameFurnitTransform::SetHost(QTabWidget *pages, std::function<void()> pagesChange)
{
    FPages = pages;
    FPagesChange = std::move(pagesChange);
}

// Runs the transformation again with the changed options, but only while the size field is
// visible. Otherwise the settings are just stored for the next run.
void TFrameFurnitTransform::Reapply()
{
    if (FController && FController->SizeEdit() && FController->SizeEdit()->isVisible()) FController->Edit();
}

// Reads all four groups into the settings as 0, 1 or 2 in button order: the middle main button
// gives Mode 1. A group with nothing chosen keeps its former setting.
void TFrameFurnitTransform::rbTransformToBaseClick()
{
    const auto take = [](uint8_t &setting, int chosen) {
        if (chosen >= 0) setting = uint8_t(chosen);
    };
    take(FSettings.Mode, FirstChosen(rbTransformToBase, rbTransformUniform, rbTransformFromBase));
    take(FSettings.ToBaseMove, FirstChosen(rbToBaseMinimum, rbToBaseProportion, rbToBaseAll));
    take(FSettings.UniformMove, FirstChosen(rbUniformMinimum, rbUniformProportion, rbUniformAll));
    take(FSettings.FromBaseMove, FirstChosen(rbFromBaseMinimum, rbFromBaseProportion, rbFromBaseAll));
    Reapply();
}

// The three number handlers store the value in metres, 16 becoming 0.016, and do not call Reapply.
// A new limit therefore counts from the next run, unlike the check boxes, which act at once.
void TFrameFurnitTransform::feMinPanelChange() { FSettings.MinPanel = feMinPanel->Value() * 0.001; }
void TFrameFurnitTransform::feMinDistanceChange() { FSettings.MinDistance = feMinDistance->Value() * 0.001; }
void TFrameFurnitTransform::feGapChange() { FSettings.Gap = feGap->Value() * 0.001; }

void TFrameFurnitTransform::EnableRow(bool on, QLabel *caption, TFloatEdit *edit, QLabel *unit)
{
    caption->setEnabled(on);
    edit->setEnabled(on);
    unit->setEnabled(on);
}

void TFrameFurnitTransform::CheckBox1Click()
{
    EnableRow(CheckBox1->isChecked(), Label6, feMinPanel, Label8);
    // The setting is stored before Reapply, which may run the transformation immediately.
    FSettings.UseMinPanel = CheckBox1->isChecked();
    Reapply();
}

void TFrameFurnitTransform::CheckBox2Click()
{
    EnableRow(CheckBox2->isChecked(), Label7, feMinDistance, Label9);
    FSettings.UseMinDistance = CheckBox2->isChecked();
    Reapply();
}

void TFrameFurnitTransform::CheckBox3Click()
{
    EnableRow(CheckBox3->isChecked(), Label11, feGap, Label10);
    FSettings.UseGap = CheckBox3->isChecked();
    Reapply();
}

// Leaves the page by switching to the visible tab with the translated caption "Общее", or to
// another visible tab if there is none. Without a tab widget from SetHost it does nothing.
void TFrameFurnitTransform::Button1Click()
{
    if (!FPages) return;
    int general = -1;
    for (int i = 0; i < FPages->count(); ++i)
        if (FPages->tabText(i) == TranslateText(QStringLiteral("Общее")) && FPages->isTabVisible(i)) general = i;
    if (general >= 0) {
        FPages->setCurrentIndex(general);
    } else {
        // The loop does not stop at the first match, so the last visible tab ends up current: with
        // tabs 0 and 2 visible it selects 0 and then 2.
        for (int i = 0; i < FPages->count(); ++i)
            if (FPages->isTabVisible(i)) FPages->setCurrentIndex(i);
    }
    // The host is told even if the current tab did not change, a case in which the tab widget
    // itself sends no signal.
    if (FPagesChange) FPagesChange();
}
