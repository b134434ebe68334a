/*
 * Shows and edits the fittings on a panel's face, and replaces, turns over or deletes them.
 * Signals of the edits lead to ApplyChanges, which writes the values into the fittings of
 * FFittings inside an undo group and then calls Refresh. Refresh fills the edits from the first
 * fitting and disables those whose values differ; that enabled state is what tells ApplyChanges
 * which values to leave alone. FRefreshing keeps the edits from being applied while Refresh fills
 * them. A single fitting can also have four corner markers, and a click on three of them mirrors
 * it.
 */
#include "fittings/ui/FacialFittingFrame.h"
#include "fittings/ui/FittingChooser.h"
#include "fittings/ui/FittingUnits.h"

#include "catalogue/Tables.h"
#include "fittings/FittingCatalogue.h"
#include "fittings/MasterFurniture.h"
#include "framework/Translate.h"
#include "framework/UndoRedo/TCAUndoRedo.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "engine/MyD3DApp.h"
#include "engine/OverlayPainting.h"
#include "infotree/InfoTree.h"
#include "scene/EngineLink.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>

namespace Fittings {

namespace {

QDoubleSpinBox *Edit(QWidget *parent, const char *name, double lo, double hi)
{
    auto *edit = new QDoubleSpinBox(parent);
    edit->setObjectName(QString::fromLatin1(name));
    // Qt clamps a value set outside the range to its nearer end without any error.
    edit->setRange(lo, hi);
    edit->setDecimals(2);
    return edit;
}

QToolButton *Button(QWidget *parent, const char *name, const QString &text, const QString &hint, bool toggle)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(hint);
    // A checkable button has already changed its state when clicked arrives, so ApplyChanges reads
    // the new state of sbBaseIsCenter.
    b->setCheckable(toggle);
    return b;
}
}

TFrameMatFurnitureFacial::TFrameMatFurnitureFacial(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("FrameMatFurnitureFacial"));
    // The picture's panel along the left edge, the values beside it.
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    plPreview = new QWidget(this);
    plPreview->setObjectName(QStringLiteral("plPreview"));
    outer->addWidget(plPreview);
    auto *layout = new QVBoxLayout;
    outer->addLayout(layout, 1);
    imPreview = new QLabel(plPreview);
    imPreview->setObjectName(QStringLiteral("imPreview"));
    imPreview->setAlignment(Qt::AlignCenter);
    plChange = new QWidget(plPreview);
    plChange->setObjectName(QStringLiteral("plChange"));
    auto *change = new QVBoxLayout(plChange);
    change->setContentsMargins(0, 0, 0, 0);
    btnChange = new QPushButton(Tr("Заменить на...."), plChange);
    btnChange->setObjectName(QStringLiteral("btnChange"));
    btnChange->setToolTip(Tr("Заменить фурнитуру") + QLatin1Char('\n') + Tr("на другую, выбранную из базы"));
    change->addWidget(btnChange);
    // plChange is a plain widget around the button here, so its height is taken from the button's
    // size hint.
    plChange->setFixedHeight(btnChange->sizeHint().height());
    // The name's row stands hidden (the replace button changes the fitting), as does the Z
    // offset, which no placement uses.
    plName = new QWidget(this);
    plName->setObjectName(QStringLiteral("plName"));
    auto *nameRow = new QHBoxLayout(plName);
    nameRow->setContentsMargins(0, 0, 0, 0);
    nameRow->addWidget(new QLabel(Tr("Наименование"), plName));
    cbFurnitures = new QComboBox(plName);
    cbFurnitures->setObjectName(QStringLiteral("cbFurnitures"));
    nameRow->addWidget(cbFurnitures, 1);
    plName->hide();
    layout->addWidget(plName);
    auto *form = new QFormLayout;
    Form = form;
    // The edit and unit parameters are references to pointers: each call fills the members handed
    // to it.
    const auto offsetRow = [&](const char *caption, QDoubleSpinBox *&edit, QComboBox *&unit, const char *editName,
                               const char *unitName) {
        auto *row = new QHBoxLayout;
        edit = Edit(this, editName, 0, 100000);
        unit = OffsetUnits(this, unitName);
        row->addWidget(edit, 1);
        row->addWidget(unit);
        form->addRow(Tr(caption), row);
    };
    offsetRow("Смещение X", feMoveX, cbMoveDimX, "feMoveX", "cbMoveDimX");
    offsetRow("Смещение Y", feMoveY, cbMoveDimY, "feMoveY", "cbMoveDimY");
    plMoveZ = new QWidget(this);
    plMoveZ->setObjectName(QStringLiteral("plMoveZ"));
    auto *zRow = new QHBoxLayout(plMoveZ);
    zRow->setContentsMargins(0, 0, 0, 0);
    zRow->addWidget(new QLabel(Tr("Смещение Z"), plMoveZ));
    auto *zEdit = Edit(plMoveZ, "feMoveZ", 0, 100000);
    zRow->addWidget(zEdit, 1);
    zRow->addWidget(new QLabel(Tr("мм"), plMoveZ));
    plMoveZ->hide();
    feRotate = Edit(this, "feRotate", -360, 360);
    feRotate->setSuffix(QStringLiteral(" ") + Tr("град"));
    form->addRow(Tr("Поворот"), feRotate);
    cbTypePlace = new QComboBox(this);
    cbTypePlace->setObjectName(QStringLiteral("cbTypePlace"));
    const std::pair<const char *, int> places[] = {{"По сегменту", 3},
                                                  {"По объекту вверху/внизу", 6},
                                                  {"По объекту спереди/сзади", 4},
                                                  {"По объекту справа/слева", 5}};
    // The placement number travels as the item's data, not as its index: the third entry has index
    // 2 and data 4. GetTypePlace and SetTypePlace go through the data, so entries can be reordered
    // freely.
    for (const auto &[caption, placement] : places) cbTypePlace->addItem(Tr(caption), placement);
    cbTypePlace->setCurrentIndex(0);
    form->addRow(Tr("Размещение"), cbTypePlace);
    plCount = new QWidget(this);
    plCount->setObjectName(QStringLiteral("plCount"));
    auto *countRow = new QFormLayout(plCount);
    // The range reaches below 0, but feCountExit ignores a negative count.
    feCount = Edit(plCount, "feCount", -100000, 100000);
    feCount->setSuffix(QStringLiteral(" ") + Tr("штук"));
    countRow->addRow(Tr("Количество"), feCount);
    plCount->hide();
    layout->addLayout(form);
    layout->addWidget(plMoveZ);
    layout->addWidget(plCount);
    gbPlace = new QGroupBox(Tr("Размещение на сегменте"), this);
    gbPlace->setObjectName(QStringLiteral("gbPlace"));
    auto *placeBox = new QVBoxLayout(gbPlace);
    lbPlace = new QListWidget(gbPlace);
    lbPlace->setObjectName(QStringLiteral("lbPlace"));
    placeBox->addWidget(lbPlace);
    gbPlace->hide();
    layout->addWidget(gbPlace);

    Panel7 = new QWidget(this);
    Panel7->setObjectName(QStringLiteral("Panel7"));
    auto *buttons = new QHBoxLayout(Panel7);
    buttons->setContentsMargins(0, 0, 0, 0);
    sbBaseIsCenter = Button(this, "sbBaseIsCenter", QStringLiteral("⊕"), Tr("Базировать по центру"), true);
    sbChangeCourse = Button(this, "sbChangeCourse", QStringLiteral("⇄"),
                            Tr("Переставить фурнитуру с одной ") + QLatin1Char('\n') + Tr("стороны панели на другую"), false);
    btnDelete = Button(this, "btnDelete", QStringLiteral("✕"), Tr("Удалить выделенную фурнитуру"), false);
    // Adding the buttons to Panel7's layout makes Panel7 their parent, so Refresh shows or hides
    // the three together through the panel.
    for (QToolButton *b : {sbBaseIsCenter, sbChangeCourse, btnDelete}) buttons->addWidget(b);
    buttons->addStretch(1);
    layout->addWidget(Panel7);
    layout->addStretch(1);

    // Enter and leaving the edit both finish the edit (the key handlers and the exits at once).
    connect(feMoveX, &QDoubleSpinBox::editingFinished, this, &TFrameMatFurnitureFacial::feMoveXExit);
    connect(feMoveY, &QDoubleSpinBox::editingFinished, this, &TFrameMatFurnitureFacial::feMoveYExit);
    connect(feRotate, &QDoubleSpinBox::editingFinished, this, &TFrameMatFurnitureFacial::feRotateExit);
    connect(feCount, &QDoubleSpinBox::editingFinished, this, &TFrameMatFurnitureFacial::feCountExit);
    connect(sbBaseIsCenter, &QToolButton::clicked, this, &TFrameMatFurnitureFacial::sbBaseIsCenterClick);
    // QComboBox emits activated only for a choice by the user. Refresh can therefore set the
    // current index of the combo boxes without starting ApplyChanges.
    connect(cbTypePlace, &QComboBox::activated, this, &TFrameMatFurnitureFacial::cbTypePlaceSelect);
    connect(cbMoveDimX, &QComboBox::activated, this, &TFrameMatFurnitureFacial::cbMoveDimXSelect);
    connect(cbMoveDimY, &QComboBox::activated, this, &TFrameMatFurnitureFacial::cbMoveDimYSelect);
    connect(sbChangeCourse, &QToolButton::clicked, this, &TFrameMatFurnitureFacial::sbChangeCourseClick);
    connect(btnChange, &QPushButton::clicked, this, &TFrameMatFurnitureFacial::plChangeClick);
    connect(btnDelete, &QToolButton::clicked, this, &TFrameMatFurnitureFacial::btnDeleteClick);
    connect(cbFurnitures, &QComboBox::activated, this, &TFrameMatFurnitureFacial::cbFurnituresSelect);
}

void TFrameMatFurnitureFacial::feMoveXExit()
{
    // Refresh may disable or hide the edit that has the focus, and losing the focus emits
    // editingFinished. Without this check ApplyChanges would run in the middle of a refresh and
    // write half-filled values into the fittings. The other exit handlers check it for the same
    // reason.
    if (!FRefreshing) ApplyChanges();
}

void TFrameMatFurnitureFacial::feMoveYExit()
{
    if (!FRefreshing) ApplyChanges();
}

void TFrameMatFurnitureFacial::feRotateExit()
{
    if (!FRefreshing) ApplyChanges();
}

// The count: a value not below 0 is applied and the host told.
void TFrameMatFurnitureFacial::feCountExit()
{
    // A negative count is neither applied nor reported, and the edit is left showing it.
    if (FRefreshing || feCount->value() < 0) return;
    ApplyChanges();
    if (OnChanged) OnChanged();
}

void TFrameMatFurnitureFacial::sbBaseIsCenterClick() { ApplyChanges(); }

void TFrameMatFurnitureFacial::cbTypePlaceSelect() { ApplyChanges(); }

void TFrameMatFurnitureFacial::cbFurnituresSelect(int index)
{
    if (index < 0) return;
    SetFurnitureName(cbFurnitures->itemText(index));
    if (OnChanged) OnChanged();
    RenderView();
}

bool TFrameMatFurnitureFacial::AppliesTo(TInfoFurnitureNode *node)
{
    if (!node) return false;
    std::vector<TMasterFurniture *> on;
    // One facial fitting among those collected on the node is enough for the frame to apply.
    TMasterFurniture::CollectOnNode(node, on, 0, true, -1);
    for (TMasterFurniture *m : on)
        if (m->IsFacial()) return true;
    return false;
}

namespace FacialFrameRows {
// The form row holding the widget, alone or inside the row's own layout (an offset with its unit).
void SetRowVisible(QFormLayout *form, QWidget *widget, bool visible)
{
    for (int row = 0; row < form->rowCount(); ++row) {
        QLayoutItem *field = form->itemAt(row, QFormLayout::FieldRole);
        // The offset edits sit inside a row layout together with their unit box, while feRotate is
        // the row's field itself, so both forms are tried.
        if (field && (field->widget() == widget || (field->layout() && field->layout()->indexOf(widget) >= 0))) {
            // Hiding the row takes the caption and the unit box along, which hiding the edit alone
            // would leave standing.
            form->setRowVisible(row, visible);
            return;
        }
    }
}
}

void TFrameMatFurnitureFacial::SetFitting(TInfoFurnitureNode *panel, TMasterFurniture *fitting)
{
    FPanelNode = panel;
    // A null fitting leaves the list empty, so the frame then shows no fitting. The panel and the
    // list are both set before Refresh, which reads them.
    FFittings.clear();
    if (fitting) FFittings.push_back(fitting);
    Refresh();
}

void TFrameMatFurnitureFacial::SetFittings(TInfoFurnitureNode *panel, const std::vector<TMasterFurniture *> &fittings)
{
    FFittings = fittings;
    FPanelNode = panel;
    Refresh();
}

double TFrameMatFurnitureFacial::GetOffsetX() const { return OffsetOf(feMoveX, cbMoveDimX); }
double TFrameMatFurnitureFacial::GetOffsetY() const { return OffsetOf(feMoveY, cbMoveDimY); }
double TFrameMatFurnitureFacial::GetRotation() const { return RotationOf(feRotate); }

int32_t TFrameMatFurnitureFacial::GetTypePlace() const
{
    return cbTypePlace->currentIndex() < 0 ? 0 : cbTypePlace->currentData().toInt();
}

// A placement without an entry makes findData return -1, which clears the selection. GetTypePlace
// then returns 0, and Refresh recognises the case by the negative index. For example, 4 selects
// index 2.
void TFrameMatFurnitureFacial::SetTypePlace(int32_t placement) { cbTypePlace->setCurrentIndex(cbTypePlace->findData(placement)); }

// The first unit allows up to 7000, the others up to 100. Narrowing the range clamps the number at
// once: 450 becomes 100. Nothing is written to the fittings here; that happens when an edit is
// next applied.
void TFrameMatFurnitureFacial::cbMoveDimXSelect() { feMoveX->setRange(0, cbMoveDimX->currentIndex() == 0 ? 7000 : 100); }
void TFrameMatFurnitureFacial::cbMoveDimYSelect() { feMoveY->setRange(0, cbMoveDimY->currentIndex() == 0 ? 7000 : 100); }

void TFrameMatFurnitureFacial::Refresh()
{
    FRefreshing = true;
    // Without fittings the edits keep their values, so the host can still read them through the
    // getters.
    if (!FFittings.empty()) {
        TMasterFurniture *first = FFittings.front();
        ShowOffset(feMoveX, cbMoveDimX, first->FOffsetX);
        ShowOffset(feMoveY, cbMoveDimY, first->FOffsetY);
        // Enabled afresh on each refresh, because the loop below only switches edits off;
        // otherwise an edit disabled for an earlier selection would stay so.
        for (QWidget *w : std::initializer_list<QWidget *>{feMoveX, feMoveY, cbMoveDimX, cbMoveDimY, feRotate, feCount})
            w->setEnabled(true);
        FFurnitureName = first->FName;
        ShowRotation(feRotate, first->FRotation);
        sbBaseIsCenter->setEnabled(true);
        sbBaseIsCenter->setChecked(first->FBaseIsCenter);
        SetTypePlace(first->FPlacement);
        // A placement this frame offers no entry for is kept as it is.
        cbTypePlace->setEnabled(cbTypePlace->currentIndex() >= 0);
        // The count shown is the sum over the selection: parameters 1, 2 and 1 show 4.
        double count = first->GetParameter();
        for (std::size_t i = 1; i < FFittings.size(); ++i) {
            TMasterFurniture *m = FFittings[i];
            // A disabled edit still shows the first fitting's value. Offsets of 100, 100 and 250
            // show a disabled 100, and ApplyChanges then leaves each fitting's own offset as it
            // is.
            if (m->FOffsetX != first->FOffsetX) {
                feMoveX->setEnabled(false);
                cbMoveDimX->setEnabled(false);
            }
            if (m->FOffsetY != first->FOffsetY) {
                feMoveY->setEnabled(false);
                cbMoveDimY->setEnabled(false);
            }
            // Differing rotations are left alone too, not overwritten with the first one's.
            if (m->FRotation != first->FRotation) feRotate->setEnabled(false);
            // The button was set from the first fitting above, so this too compares with the first
            // one.
            if (m->FBaseIsCenter != sbBaseIsCenter->isChecked()) sbBaseIsCenter->setEnabled(false);
            if (m->FPlacement != first->FPlacement) cbTypePlace->setEnabled(false);
            count += m->GetParameter();
            // The sum can be edited only while the fittings share one base node.
            if (m->GetBaseNode() != first->GetBaseNode()) feCount->setEnabled(false);
        }
        feCount->setValue(count);
    }
    // A virtual placement (no entry offers it) would show its count and segments instead of
    // the offsets.
    const bool virtualPlace = GetTypePlace() == TMasterFurniture::PlaceVirtual;
    cbTypePlace->setEnabled(cbTypePlace->isEnabled() && !virtualPlace);
    // A virtual placement swaps the offset and rotation rows and the button panel for the count
    // and the node list.
    for (QWidget *w : {feMoveX, feMoveY, feRotate}) FacialFrameRows::SetRowVisible(Form, w, !virtualPlace);
    Panel7->setVisible(!virtualPlace);
    gbPlace->setVisible(virtualPlace);
    plCount->setVisible(virtualPlace);
    // A virtual fitting stands for the panel's nodes it is counted on.
    gbPlace->setTitle(virtualPlace ? Tr("Размещение на объекте") : Tr("Сегменты"));
    lbPlace->clear();
    if (virtualPlace && FPanelNode) {
        std::vector<TInfoFurnitureNode *> nodes{FPanelNode};
        // Collects the panel and its descendants level by level. The vector grows while it is
        // walked, so the loop uses an index and reads size() each turn; an insertion could
        // invalidate an iterator.
        for (std::size_t i = 0; i < nodes.size(); ++i)
            nodes.insert(nodes.end(), nodes[i]->Children().begin(), nodes[i]->Children().end());
        for (TInfoFurnitureNode *n : nodes) lbPlace->addItem(n->GetName());
    }
    cbFurnitures->clear();
    if (Catalogue::TCatalogueTables *tables = FittingTables(); tables && tables->TableFurnitures) {
        std::vector<Catalogue::TDBRowFurniture *> facial;
        // Type 1 is also what plChangeClick passes to the chooser, so the combo box and the
        // chooser ask for the same type.
        tables->TableFurnitures->SelectByType(facial, 1, -1);
        for (Catalogue::TDBRowFurniture *row : facial) cbFurnitures->addItem(row->GetName());
    }
    // A name missing from the list gives -1 and leaves the combo box without a selection.
    cbFurnitures->setCurrentIndex(cbFurnitures->findText(FFurnitureName));
    QImage picture;
    Catalogue::TDBRowFurniture *row = FindFurnitureRow(FFurnitureName);
    // The picture is used only if the row exists, GetPreview did not return a negative result and
    // the image is not null; in the other cases the old picture is cleared.
    if (row && row->GetPreview(picture) >= 0 && !picture.isNull())
        imPreview->setPixmap(QPixmap::fromImage(picture.scaled(imPreview->size(), Qt::KeepAspectRatio)));
    else imPreview->clear();
    // The name's row is hidden, so the tooltip is where the name can be read.
    imPreview->setToolTip(FFurnitureName);
    FRefreshing = false;
}

void TFrameMatFurnitureFacial::ApplyChanges()
{
    // The group is opened before the first setter and closed after the last change, so the edits
    // of all the fittings belong to one step.
    UndoRedo::BeginAdd(39, Tr("Изменение параметров фурнитуры"));
    for (uint32_t kind = 34; kind <= 39; ++kind) UndoRedo::EnableKind(kind);
    for (TMasterFurniture *m : FFittings) {
        if (feMoveX->isEnabled()) m->SetOffsetX(GetOffsetX());
        if (feMoveY->isEnabled()) m->SetOffsetY(GetOffsetY());
        if (feRotate->isEnabled()) m->SetRotation(GetRotation());
        if (sbBaseIsCenter->isEnabled()) m->FBaseIsCenter = sbBaseIsCenter->isChecked();
        if (cbTypePlace->isEnabled()) m->SetPlacement(GetTypePlace());
        // isHidden() asks whether the panel itself was hidden, so the test does not depend on
        // whether the whole frame is on screen. The edit holds the sum and each fitting is given
        // it; with a virtual placement the block below keeps just the first. Counts 2 and 3 thus
        // end as one fitting with 5.
        if (feCount->isEnabled() && !plCount->isHidden()) m->FParameter = feCount->value();
        // Rebinding comes after the setters, so it works with the complete set of new values.
        m->Rebind(false);
    }
    // A virtual placement is counted on its first fitting: the others go.
    if (GetTypePlace() == TMasterFurniture::PlaceVirtual && FFittings.size() > 1) {
        UndoRedo::EnableKind(TMasterFurniture::UndoCreate);
        // The loop walks a copy and so does not depend on FFittings while fittings are freed. The
        // resize must come before Refresh, which would otherwise read the freed ones.
        for (TMasterFurniture *m : std::vector(FFittings.begin() + 1, FFittings.end())) TMasterFurniture::Free(m);
        FFittings.resize(1);
    }
    Refresh();
    UndoRedo::EndAddWithHooks({}, RefreshHook());
    RenderView();
}

void TFrameMatFurnitureFacial::SetFurnitureName(const QString &name)
{
    // The name is kept even when the catalogue lacks it or no fitting is shown; the frame then
    // merely displays it. With fittings replaced, Refresh takes the name from the first of them
    // again.
    FFurnitureName = name;
    Catalogue::TDBRowFurniture *row = FindFurnitureRow(name);
    if (row && !FFittings.empty()) {
        UndoRedo::BeginAdd(TMasterFurniture::UndoName, Tr("Замена фурнитуры"));
        UndoRedo::EnableKind(TMasterFurniture::UndoName);
        for (TMasterFurniture *m : FFittings) m->ReplaceFurniture(row);
        Refresh();
        UndoRedo::EndAddWithHooks({}, RefreshHook());
        return;
    }
    Refresh();
}

void TFrameMatFurnitureFacial::EnsureFurnitureSelected()
{
    if (!FFurnitureName.isEmpty()) return;
    // The list is filled by Refresh, so a frame not yet refreshed has to be filled before its
    // first entry can be taken. If the catalogue offers no facial row, the name stays empty.
    if (cbFurnitures->count() == 0) Refresh();
    if (cbFurnitures->count() > 0) SetFurnitureName(cbFurnitures->itemText(0));
}

void TFrameMatFurnitureFacial::sbChangeCourseClick()
{
    if (FFittings.empty()) return;
    UndoRedo::BeginAdd(38, Tr("Изменение положения фурнитуры"));
    for (uint32_t kind = 34; kind <= 39; ++kind) UndoRedo::EnableKind(kind);
    for (TMasterFurniture *m : FFittings) {
        // Each fitting flips its own side, so a mixed selection stays mixed: false, true becomes
        // true, false.
        m->SetOtherSide(!m->FOtherSide);
        m->Rebind(false);
    }
    UndoRedo::EndAddWithHooks(RefreshHook(), RefreshHook());
    RenderView();
}

void TFrameMatFurnitureFacial::btnDeleteClick()
{
    if (FFittings.empty()) return;
    // Taken before the fittings are freed: the redraw at the end needs the tree, and RenderView
    // finds none once the list is empty.
    TInfoFurnitureTree *tree = FFittings.front()->FTree;
    UndoRedo::BeginAdd(3, Tr("Удаление фурнитуры"));
    UndoRedo::EnableKind(TMasterFurniture::UndoCreate);
    for (TMasterFurniture *m : std::vector(FFittings)) TMasterFurniture::Free(m);
    // Emptied before OnDeleted, so a host that looks at the frame from its callback finds no freed
    // fittings in the list.
    FFittings.clear();
    if (OnDeleted) OnDeleted();
    UndoRedo::EndAddWithHooks({}, RefreshHook());
    if (tree && tree->GetD3DApp()) tree->GetD3DApp()->RequestRender();
}

// Fills the four corners of the fitting's rectangle and returns true only for a single,
// non-virtual fitting that has figures and axes. Bit 0 of a corner's index means moved along a,
// bit 1 moved along b, so corner 3 is moved along both. ClickMarkers relies on this numbering.
bool TFrameMatFurnitureFacial::MarkerCorners(D3DVECTOR corners[4])
{
    if (FFittings.size() != 1) return false;
    TMasterFurniture *m = FFittings.front();
    if (m->FFigures.empty() || m->FPlacement == TMasterFurniture::PlaceVirtual) return false;
    D3DVECTOR x, y, z, o, size, a, b;
    if (!m->GetFigureAxes(x, y, z)) return false;
    m->GetFigureRect(o, size, x, y, z, true, &a, &b);
    corners[0] = o;
    corners[1] = o + a;
    corners[2] = o + b;
    corners[3] = o + a + b;
    return true;
}

int TFrameMatFurnitureFacial::MarkerAt(int x, int y)
{
    D3DVECTOR corners[4];
    if (!MarkerCorners(corners)) return -1;
    TMasterFurniture *m = FFittings.front();
    const auto project = [&](const D3DVECTOR &p, float &sx, float &sy) {
        // A projection supplied by the host comes first; without one the engine of the fitting's
        // tree is asked, and without that no marker can be hit.
        if (Project) return Project(p, sx, sy);
        auto *app = m->FTree ? dynamic_cast<CMyD3DApp *>(m->FTree->GetD3DApp()) : nullptr;
        if (!app) return false;
        app->ProjectToScreen(p, sx, sy);
        return true;
    };
    for (int corner = 0; corner < 4; ++corner) {
        float sx = 0, sy = 0;
        // The hit area reaches 5 pixels to each side: a marker at x 200.4 is hit at 205 and missed
        // at 206. Where markers overlap, the lowest index wins.
        if (project(corners[corner], sx, sy) && std::fabs(x - sx) <= 5 && std::fabs(y - sy) <= 5) return corner;
    }
    return -1;
}

bool TFrameMatFurnitureFacial::ClickMarkers(int button, int x, int y)
{
    if (button != 0) return false;
    const int corner = MarkerAt(x, y);
    if (corner < 0) return false;
    TMasterFurniture *m = FFittings.front();
    // The index bits choose the axes: corner 1 reverses X, corner 2 reverses Y, corner 3 both.
    if (corner & 1) m->SetReverseX(!m->FReverseX);
    if (corner & 2) m->SetReverseY(!m->FReverseY);
    if (corner != 0) {
        m->Rebind(false);
        RenderView();
        Refresh();
    }
    // Corner 0 changes nothing, yet the click counts as handled, as on the other markers.
    return true;
}

bool TFrameMatFurnitureFacial::MouseMoved(int, int, int) { return false; }

void TFrameMatFurnitureFacial::PaintMarkers(QPainter &canvas)
{
    D3DVECTOR corners[4];
    if (!MarkerCorners(corners)) return;
    TInfoFurnitureTree *tree = FFittings.front()->FTree;
    auto *app = tree ? dynamic_cast<CMyD3DApp *>(tree->GetD3DApp()) : nullptr;
    if (!app) return;
    // The corner that does nothing is red; the three that mirror the fitting are green.
    PaintPointMarker(canvas, corners[0], 3, *app, QColor(QRgb(0xFF0000)));
    for (int corner = 1; corner < 4; ++corner) PaintPointMarker(canvas, corners[corner], 3, *app, QColor(QRgb(0x008000)));
}

void TFrameMatFurnitureFacial::plChangeClick()
{
    OpenTypeChooser(Chooser, this, 1, FFurnitureName, [this](Catalogue::TDBRowFurniture *row) { OnFittingChosen(row); });
}

void TFrameMatFurnitureFacial::OnFittingChosen(Catalogue::TDBRowFurniture *row)
{
    // A null row leaves the name and the fittings as they were, and the host is not told.
    if (!row) return;
    SetFurnitureName(row->GetName());
    if (OnChanged) OnChanged();
    if (!FFittings.empty()) RenderView();
}

void TFrameMatFurnitureFacial::FrameResize() { LayOutPicturePanel(height(), plPreview, imPreview, plChange); }

void TFrameMatFurnitureFacial::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    FrameResize();
}

UndoRedo::TUndoHook TFrameMatFurnitureFacial::RefreshHook()
{
    // The undo stack outlives the frame: a closed frame is not refreshed.
    return [frame = QPointer<TFrameMatFurnitureFacial>(this)](UndoRedo::TCAUndoRedo *group) {
        // QPointer becomes null when the frame is destroyed, which a captured plain pointer would
        // not show.
        if (frame) frame->OnUndoRedo(group);
    };
}

// The group is not needed: Refresh reads the current values from the fittings themselves.
void TFrameMatFurnitureFacial::OnUndoRedo(UndoRedo::TCAUndoRedo *) { Refresh(); }

void TFrameMatFurnitureFacial::RenderView()
{
    // The engine is reached through the first fitting's tree, so with no fitting shown no redraw
    // is requested.
    if (FFittings.empty() || !FFittings.front()->FTree) return;
    if (ISceneEngine *app = FFittings.front()->FTree->GetD3DApp()) app->RequestRender();
}

}
