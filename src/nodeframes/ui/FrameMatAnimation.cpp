/*
 * Keeps a start and a finish placement for a node's object and moves the object between them.
 * SetNode fills both from the stored motion or from where the object stands, the radio buttons
 * swap the object from one to the other, saving copies them into the object's description, and
 * playback steps between them on a timer. FReady guards the shared state: while it is false,
 * during a node change or a playback, the handlers that store or apply placements return at once.
 */
#include "nodeframes/ui/FrameMatAnimation.h"

#include "controls/ui/FloatEdit.h"
#include "editing/MotionPath.h"
#include "fittings/MasterFurniture.h"
#include "framework/Translate.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoTree.h"
#include "objects/ObjectRows.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureTree.h"
#include "scene/HierarchyTree.h"
#include "scene/SceneMath.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace {
QPushButton *AnimationButton(QWidget *parent, const char *name, const char *caption)
{
    auto *b = new QPushButton(TranslateText(QString::fromUtf8(caption)), parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// Null at any link, whether node, engine node or description, comes back as null, so callers test
// one result only.
CFurnitureAbout *AboutOf(TInfoFurnitureNode *node)
{
    CFurnitureNode *engine = node ? node->GetEngineNode() : nullptr;
    return engine ? engine->GetAbout() : nullptr;
}
}

TFrameMatAnimation::TFrameMatAnimation(QWidget *parent) : TNodeFrame(parent)
{
    setObjectName(QStringLiteral("FrameMatAnimation"));
    auto *layout = new QVBoxLayout(this);
    auto *buttons = new QHBoxLayout;
    btnSave = AnimationButton(this, "btnSave", "Сохранить настройки");
    btnClear = AnimationButton(this, "btnClear", "Сброс настроек");
    buttons->addWidget(btnSave);
    buttons->addWidget(btnClear);
    layout->addLayout(buttons);
    rgPositionType = new QGroupBox(TranslateText(QStringLiteral("Позиция объекта")), this);
    rgPositionType->setObjectName(QStringLiteral("rgPositionType"));
    auto *radios = new QHBoxLayout(rgPositionType);
    rbStart = new QRadioButton(TranslateText(QStringLiteral("Старт")), rgPositionType);
    rbFinish = new QRadioButton(TranslateText(QStringLiteral("Финиш")), rgPositionType);
    rbStart->setChecked(true);
    radios->addWidget(rbStart);
    radios->addWidget(rbFinish);
    layout->addWidget(rgPositionType);
    GroupBox1 = new QGroupBox(TranslateText(QStringLiteral("Перемещение")), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto *steps = new QHBoxLayout(GroupBox1);
    edAnimationStep = new TFloatEdit(GroupBox1);
    edAnimationStep->setObjectName(QStringLiteral("edAnimationStep"));
    edAnimationStep->WriteMax(99.9999984306749);
    edAnimationStep->SetIncrement(0.99999998430675);
    edAnimationStep->SetDisable(true);
    steps->addWidget(edAnimationStep);
    steps->addWidget(new QLabel(TranslateText(QStringLiteral("кадров")), GroupBox1));
    layout->addWidget(GroupBox1);
    btnTest = AnimationButton(this, "btnTest", "Воспроизведение");
    btnSaveObjectCatalog = AnimationButton(this, "btnSaveObjectCatalog", "Сохранить в каталог");
    layout->addWidget(btnTest);
    layout->addWidget(btnSaveObjectCatalog);
    layout->addStretch(1);
    connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    connect(btnClear, &QPushButton::clicked, this, [this] { btnClearClick(); });
    connect(btnTest, &QPushButton::clicked, this, [this] { btnTestClick(); });
    connect(btnSaveObjectCatalog, &QPushButton::clicked, this, [this] { btnSaveObjectCatalogClick(); });
    connect(rbStart, &QRadioButton::clicked, this, [this] { rgPositionTypeClick(); });
    connect(rbFinish, &QRadioButton::clicked, this, [this] { rgPositionTypeClick(); });
}

TFrameMatAnimation::~TFrameMatAnimation() = default;

int TFrameMatAnimation::Shown() const { return rbFinish->isChecked() ? 1 : 0; }

// Changes only the mark. The object is not moved, and the blocked signals keep listeners from
// taking this for a user's choice.
void TFrameMatAnimation::ShowPosition(int which)
{
    const QSignalBlocker a(rbStart), b(rbFinish);
    (which == 1 ? rbFinish : rbStart)->setChecked(true);
}

bool TFrameMatAnimation::IsPlaying() const { return FTimer && FTimer->isActive(); }

bool TFrameMatAnimation::SetNode(TInfoFurnitureNode *node)
{
    // Being given the same node again must not disturb a running playback or placements not yet
    // saved.
    if (node == FNode) return FNode != nullptr;
    // A playback belongs to the node it moves.
    if (FTimer) FTimer->stop();
    // From here until the end of the method StorePosition and the button handlers that check
    // FReady do nothing.
    FReady = false;
    if (node) {
        FNode = node;
        FInitial = node->GetMatrix();
        const CFurnitureAbout *about = AboutOf(node);
        D3DMATRIX inverse;
        // Zero frames means no motion is stored, and a start matrix without an inverse cannot be
        // carried over. Both cases take the branch below.
        if (about && about->AnimFrames != 0 && InvertMatrix(inverse, about->AnimStart) == S_OK) {
            // The stored motion carried over to where the object stands now.
            FStart = FInitial;
            // The new finish is the stored finish times the inverse of the stored start times the
            // present placement. For plain shifts along one axis, start 100, finish 400 and an
            // object now at 1000 give 400 - 100 + 1000 = 1300.
            MultiplyMatrix(FFinish, about->AnimFinish, inverse);
            MultiplyMatrix(FFinish, FFinish, FInitial);
            edAnimationStep->WriteValue(about->AnimFrames);
        } else {
            // With all three placements equal, switching between start and finish leaves the
            // object where it is.
            FStart = FFinish = FInitial;
            edAnimationStep->WriteValue(0);
        }
        ShowPosition(0);
    } else {
        if (edAnimationStep->Value() != 0) ShowPosition(0);
        FNode = nullptr;
    }
    FReady = true;
    return FNode != nullptr;
}

void TFrameMatAnimation::StorePosition(int which)
{
    if (!FReady || !FNode || (which != 0 && which != 1)) return;
    (which == 0 ? FStart : FFinish) = FNode->GetMatrix();
}

void TFrameMatAnimation::MoveTo(const D3DMATRIX &matrix)
{
    if (!FNode) return;
    FNode->SetMatrix(matrix);
    TMasterFurniture::UpdateOnNode(FNode, true);
}

// The radio buttons have already changed, so Shown() names the position being entered and the
// object still stands in the other one. It must be stored before MoveTo overwrites the node's
// matrix.
void TFrameMatAnimation::rgPositionTypeClick()
{
    if (!FNode || !FReady) return;
    // The placement given in the position left is kept.
    if (Shown() == 0) {
        StorePosition(1);
        MoveTo(FStart);
    } else {
        StorePosition(0);
        MoveTo(FFinish);
    }
    RenderNodeViews();
}

void TFrameMatAnimation::btnSaveClick()
{
    CFurnitureAbout *about = AboutOf(FNode);
    if (!about || !FReady) return;
    // The object may have been moved since the position was chosen, so its present placement is
    // taken first.
    StorePosition(Shown());
    about->AnimStart = FStart;
    about->AnimFinish = FFinish;
    about->AnimFrames = static_cast<int32_t>(std::lround(edAnimationStep->Value()));
}

void TFrameMatAnimation::btnClearClick()
{
    if (!FNode || !FReady) return;
    // FInitial is the placement the object had when SetNode received the node. The description
    // keeps its stored motion until the next save, which then writes 0 frames.
    MoveTo(FInitial);
    RenderNodeViews();
    FStart = FFinish = FInitial;
    edAnimationStep->WriteValue(0);
}

void TFrameMatAnimation::btnTestClick()
{
    const CFurnitureAbout *about = AboutOf(FNode);
    const int n = static_cast<int>(std::lround(edAnimationStep->Value()));
    // The frame count is rounded first, so 0.4 becomes 0 and stops here. This also keeps the
    // division by n below valid.
    if (!about || n <= 0 || !FReady) return;
    StorePosition(Shown());
    const MotionPath::TPose start = MotionPath::PoseOf(FStart, *about);
    MotionPath::TPose finish = MotionPath::PoseOf(FFinish, *about);
    finish.Angles = MotionPath::ShortestTurn(start.Angles, finish.Angles);
    // Blocks storing while the object stands between its two ends; the last tick, or a change of
    // node, sets it back.
    FReady = false;
    const bool backwards = Shown() == 1;
    MoveTo(backwards ? FFinish : FInitial);
    // Replacing the timer deletes the one from an earlier playback together with its connection.
    FTimer = std::make_unique<QTimer>();
    // The lambda holds its captures as constants, so the counter is reached through a shared
    // pointer that lives as long as the connection.
    auto step = std::make_shared<int>(0);
    // The scale and pivot come from the finish placement.
    CFurnitureAbout shape(*about);
    // shape is a copy, so the object's own description keeps its matrix.
    shape.m_mLocal = FFinish;
    ApplyMatrixToAbout(IdentityMatrix(), &shape);
    // The poses, shape and n are captured by value because the ticks arrive after this method has
    // returned.
    connect(FTimer.get(), &QTimer::timeout, this, [=, this] {
        // Counting before use makes the last tick land on the end itself: n = 4 gives t = 0.25,
        // 0.5, 0.75, 1, and backwards 0.75, 0.5, 0.25, 0.
        const int k = ++*step;
        const float t = float(k) / float(n);
        MoveTo(MotionPath::MatrixOf(shape, MotionPath::Between(start, finish, backwards ? 1 - t : t)));
        RenderNodeViews();
        if (k < n) return;
        FTimer->stop();
        ShowPosition(backwards ? 0 : 1);
        FReady = true;
    });
    FTimer->start(20);
}

void TFrameMatAnimation::btnSaveObjectCatalogClick()
{
    CFurnitureNode *engine = FNode ? FNode->GetEngineNode() : nullptr;
    CFurnitureTree *scene = FNode && FNode->GetTree() ? FNode->GetTree()->SceneTree() : nullptr;
    if (!engine || !scene) return;
    // Walls and the program's own objects carry names beginning with a line break.
    int named = 0;
    for (CFurnitureNode *n = scene->GetFirst(); n; n = n->GetNext()) {
        const QString &name = n->GetAbout()->m_Product.name;
        if (!name.isEmpty() && !name.startsWith(QLatin1Char('\n')) && !name.startsWith(QLatin1Char('\r'))) ++named;
    }
    // Two or more named objects stop the save, while unnamed ones are not counted.
    if (named > 1) return;
    if (Objects::TDBRowObjectProduct *product = CurrentProduct ? CurrentProduct() : nullptr)
        product->StoreModelFromScene(scene, engine->GetKey());
}
