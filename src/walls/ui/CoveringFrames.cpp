/*
 * Lets the user choose the coverings of the room plan, for the selected room on one page and for
 * the whole plan on the other, and place their textures. A pick travels from the shared catalogue
 * chooser through the covering frame that opened it to its page, which writes it into the
 * CWallList and then has the affected scene objects rebuilt through the WallServices callbacks.
 * Texture placement goes through one dialog that both pages hold by reference: a page fills it
 * from a covering, and each change comes back through a callback that stores the values, refills
 * the dialog from what was stored and rebuilds. Filling is kept silent, since otherwise that round
 * would call itself.
 */
#include "walls/ui/CoveringFrames.h"

#include "catalogue/CatalogueDatabases.h"
#include "controls/ui/FloatEdit.h"
#include "framework/Translate.h"
#include "walls/WallList.h"
#include "walls/ui/DecorChooser.h"
#include "walls/ui/NumberEdits.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Every keystroke counts: the dialog applies each change at once.
TFloatEdit *WholeNumberEdit(QWidget *parent, const char *name, double max, bool wrap)
{
    return MakeNumberEdit(parent, name, 0, {.max = max, .wrap = wrap, .changeOnEnter = false});
}

// A group box of one page holding its covering frame.
TUseWallMaterialFrm *CoveringGroup(QWidget *page, QLayout *layout, const char *groupName, const char *caption,
                                   const char *frameName, QGroupBox **made = nullptr)
{
    // The layout and the Qt parents own everything made here, so the returned frame lives as long
    // as the page. `made` hands out the box for a page that must hide it together with its frame.
    // The short captions set below replace the longer ones the frame's constructor gives its
    // buttons.
    auto *group = new QGroupBox(Tr(caption), page);
    if (made) *made = group;
    group->setObjectName(QString::fromLatin1(groupName));
    auto *box = new QVBoxLayout(group);
    auto *frame = new TUseWallMaterialFrm(group);
    frame->setObjectName(QString::fromLatin1(frameName));
    frame->MaterialCatBtn->setText(Tr("Каталог"));
    frame->MatParamsDlg->setText(Tr("Параметры"));
    box->addWidget(frame);
    layout->addWidget(group);
    return frame;
}
}

// ---------------------------------------------------------------- covering frame

TUseWallMaterialFrm::TUseWallMaterialFrm(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    MaterialName = new QLabel(QStringLiteral("MaterialName"), this);
    MaterialName->setObjectName(QStringLiteral("MaterialName"));
    MaterialName->setAlignment(Qt::AlignCenter);
    layout->addWidget(MaterialName, 0, 0, 1, 2);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("imgEditMaterial"));
    Image1->setFixedSize(64, 64);
    Image1->setScaledContents(true);
    Image1->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so the frame watches the picture's events and eventFilter
    // turns a mouse release into OnImageClick.
    Image1->installEventFilter(this);
    layout->addWidget(Image1, 1, 0, 2, 1);
    MaterialCatBtn = new QToolButton(this);
    MaterialCatBtn->setObjectName(QStringLiteral("MaterialCatBtn"));
    MaterialCatBtn->setText(Tr("Каталог материалов"));
    layout->addWidget(MaterialCatBtn, 1, 1);
    MatParamsDlg = new QToolButton(this);
    MatParamsDlg->setObjectName(QStringLiteral("MatParamsDlg"));
    MatParamsDlg->setText(Tr("Параметры материала"));
    layout->addWidget(MatParamsDlg, 2, 1);
    connect(MaterialCatBtn, &QToolButton::clicked, this, [this] { MaterialCatBtnClick(); });
}

// Another frame may have opened the chooser since and put its own callback there, so the callback
// is cleared only while this frame is still its owner.
TUseWallMaterialFrm::~TUseWallMaterialFrm()
{
    // The chooser outlives the frames: it must not call one that has gone.
    if (TFormDBSelWallMaterial *chooser = TFormDBSelWallMaterial::Existing(); chooser && chooser->CallbackOwner() == this)
        chooser->SetCallback(nullptr, nullptr);
}

void TUseWallMaterialFrm::ShowMaterial(const QString &name)
{
    // The name is kept apart from the label because the chooser is opened on it later.
    // OnMaterialSelected is not called here, so a page can load its frames without writing to the
    // plan.
    FMaterialName = name;
    MaterialName->setText(name);
    Image1->setPixmap(QPixmap::fromImage(DecorPicture(Catalogue::CatalogueDatabases(), name)));
}

void TUseWallMaterialFrm::MaterialCatBtnClick()
{
    // One chooser serves the frames: opening it from here redirects its picks to this frame, and
    // passing `this` as owner is what lets the destructor recognise its own callback. It is shown
    // without blocking, so a pick can arrive long after this method has returned.
    TFormDBSelWallMaterial &chooser = TFormDBSelWallMaterial::Instance(this);
    chooser.SetCallback([this](Catalogue::TDBRowWallMaterial *row) { OnChooserSelect(row); }, this);
    chooser.SelectMaterial(FMaterialName, Folder);
    chooser.show();
    chooser.raise();
}

void TUseWallMaterialFrm::OnChooserSelect(Catalogue::TDBRowWallMaterial *row)
{
    // A null row only forgets the remembered name, so the catalogue next opens on no material; the
    // label and picture stay and the page hears nothing. With a row, the frame shows the new decor
    // before it reports it, so a page that reloads its frames in response has the last word.
    FMaterialName.clear();
    if (!row) return;
    ShowMaterial(row->GetName());
    if (OnMaterialSelected) OnMaterialSelected(row);
}

bool TUseWallMaterialFrm::eventFilter(QObject *watched, QEvent *event)
{
    // The release is observed, not consumed: the base filter's result is returned, so the label
    // still gets the event.
    if (watched == Image1 && event->type() == QEvent::MouseButtonRelease && OnImageClick) OnImageClick();
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- placement dialog

TWallTexturesParamsDlg::TWallTexturesParamsDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("WallTexturesParamsDlg"));
    setWindowTitle(Tr("Параметры"));
    auto *grid = new QGridLayout(this);
    // Sizes are in millimetres and stop at their maximum without wrapping. Offsets are percentages
    // of the texture and the angle is in degrees; both are cyclic, a shift of 100 % or a turn of
    // 360 degrees being the same as none, so those three editors wrap.
    feSizeU = WholeNumberEdit(this, "feSizeU", 1000000, false);
    feSizeV = WholeNumberEdit(this, "feSizeV", 1000000, false);
    feMoveU = WholeNumberEdit(this, "feMoveU", 100, true);
    feMoveV = WholeNumberEdit(this, "feMoveV", 100, true);
    feAngle = WholeNumberEdit(this, "feAngle", 360, true);
    auto row = [&](int r, const char *label, TFloatEdit *a, const char *between, TFloatEdit *b, const char *unit) {
        grid->addWidget(new QLabel(Tr(label), this), r, 0);
        grid->addWidget(a, r, 1);
        if (b) {
            grid->addWidget(new QLabel(QString::fromUtf8(between), this), r, 2);
            grid->addWidget(b, r, 3);
        }
        grid->addWidget(new QLabel(Tr(unit), this), r, 4);
    };
    row(0, "Размеры:", feSizeU, "x", feSizeV, "мм");
    row(1, "Смещение:", feMoveU, "%", feMoveV, "%");
    row(2, "Поворот:", feAngle, "", nullptr, "град.");
    IsStretch = new QCheckBox(Tr("Растянуть"), this);
    IsStretch->setObjectName(QStringLiteral("IsStretch"));
    grid->addWidget(IsStretch, 3, 1, 1, 3);
    Div2Btn = new QToolButton(this);
    Div2Btn->setObjectName(QStringLiteral("Div2Btn"));
    Div2Btn->setText(QStringLiteral(":2"));
    Mul2Btn = new QToolButton(this);
    Mul2Btn->setObjectName(QStringLiteral("Mul2Btn"));
    Mul2Btn->setText(QStringLiteral("x2"));
    grid->addWidget(Div2Btn, 0, 5);
    grid->addWidget(Mul2Btn, 0, 6);
    auto *buttons = new QHBoxLayout;
    Button1 = new QPushButton(Tr("Закрыть"), this);
    Button1->setObjectName(QStringLiteral("btnClose"));
    Button2 = new QPushButton(QStringLiteral("Cancel"), this);
    Button2->setObjectName(QStringLiteral("btnCancel"));
    // The hidden button stays connected to reject, but the way the dialog closes makes no
    // difference: Edit ignores the result of exec, and the values have been reported as they
    // changed.
    Button2->hide();
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    grid->addLayout(buttons, 4, 0, 1, 7);

    // The five editors share one handler, so FFilling has to be tested in a single place.
    for (TFloatEdit *e : {feSizeU, feSizeV, feMoveU, feMoveV, feAngle})
        connect(e, &TFloatEdit::OnChange, this, [this](QObject *sender) { feSizeUChange(sender); });
    // The signal is clicked, not toggled: setChecked in Fill does not emit it, so the check box
    // needs no FFilling test.
    connect(IsStretch, &QCheckBox::clicked, this, [this] { IsStretchClick(); });
    connect(Div2Btn, &QToolButton::clicked, this, [this] { Div2BtnClick(); });
    connect(Mul2Btn, &QToolButton::clicked, this, [this] { Mul2BtnClick(); });
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TWallTexturesParamsDlg::Fill(const TexturePlacement &p)
{
    // Pages call Fill from inside their change callback. Should writing an editor raise its change
    // event, FFilling stops it there; otherwise the callback would be entered again with half of
    // the fields still old.
    FFilling = true;
    feSizeU->WriteValue(p.SizeU);
    feSizeV->WriteValue(p.SizeV);
    feMoveU->WriteValue(p.MoveU);
    feMoveV->WriteValue(p.MoveV);
    feAngle->WriteValue(p.Angle);
    IsStretch->setChecked(p.Stretch);
    FFilling = false;
    // Setting the check box by code runs no click handler, so the editors are enabled or disabled
    // here explicitly.
    FormShow();
}

TexturePlacement TWallTexturesParamsDlg::Values() const
{
    // The casts cut off a fraction instead of rounding: an editor value of 166.5 is read as 166.
    TexturePlacement p;
    p.SizeU = int(feSizeU->Value());
    p.SizeV = int(feSizeV->Value());
    p.MoveU = int(feMoveU->Value());
    p.MoveV = int(feMoveV->Value());
    p.Angle = int(feAngle->Value());
    p.Stretch = IsStretch->isChecked();
    return p;
}

void TWallTexturesParamsDlg::Edit(const TexturePlacement &placement, std::function<void(QObject *)> changed)
{
    // The fields are filled before the callback is installed. If the dialog is already open, the
    // call ends after refilling, and the callback of the running Edit keeps receiving the changes;
    // a second exec is not started.
    Fill(placement);
    if (isVisible()) return;
    OnParamsChanged = std::move(changed);
    exec();
    // exec returns when the dialog closes. The callback captures the page, so it is dropped here
    // and not kept for a later time when the page may be gone.
    OnParamsChanged = nullptr;
}

void TWallTexturesParamsDlg::FormShow()
{
    // A stretched texture takes no size or offset of its own, so those four editors are locked;
    // the angle stays editable.
    const bool free = !IsStretch->isChecked();
    for (TFloatEdit *e : {feSizeU, feSizeV, feMoveU, feMoveV}) e->setEnabled(free);
}

void TWallTexturesParamsDlg::IsStretchClick()
{
    // Reported first because the callback may refill the dialog and so change the check box; the
    // editors are then enabled by its final state.
    if (OnParamsChanged) OnParamsChanged(IsStretch);
    FormShow();
}

void TWallTexturesParamsDlg::feSizeUChange(QObject *sender)
{
    // The sender is the editor that changed, the check box when reported by IsStretchClick, or
    // null when both sizes were scaled together, so a callback must accept null.
    if (!FFilling && OnParamsChanged) OnParamsChanged(sender);
}

void TWallTexturesParamsDlg::ScaleSizes(double factor)
{
    // Both sizes change before the one report.
    FFilling = true;
    // With 600 x 300 and a factor of 0.5 the callback sees 300 x 150 once. Without FFilling the
    // first write could already report 300 x 300, and a refill from that callback would disturb
    // the second size.
    feSizeU->WriteValue(feSizeU->Value() * factor);
    feSizeV->WriteValue(feSizeV->Value() * factor);
    FFilling = false;
    feSizeUChange(nullptr);
}

void TWallTexturesParamsDlg::Div2BtnClick()
{
    ScaleSizes(0.5);
    Div2Btn->setDown(false);
}

void TWallTexturesParamsDlg::Mul2BtnClick()
{
    ScaleSizes(2);
    Mul2Btn->setDown(false);
}

// ---------------------------------------------------------------- selected room

TFloorCeilPropFrm::TFloorCeilPropFrm(CWallList &list, TWallTexturesParamsDlg &dialog, QWidget *parent)
    : QWidget(parent), FList(list), FDialog(dialog)
{
    setObjectName(QStringLiteral("FloorCeilPropFrm"));
    auto *layout = new QVBoxLayout(this);
    auto *top = new QGridLayout;
    top->addWidget(new QLabel(Tr("Наименование помещения:"), this), 0, 0);
    RoomName = new QComboBox(this);
    RoomName->setObjectName(QStringLiteral("RoomName"));
    RoomName->setEditable(true);
    // A typed name goes to the room only and does not join the list of suggestions.
    RoomName->setInsertPolicy(QComboBox::NoInsert);
    for (const char *name : {"Комната", "Спальня", "Кухня", "Гостиная"}) RoomName->addItem(Tr(name));
    RoomName->setCurrentIndex(0);
    RoomName->lineEdit()->installEventFilter(this);
    top->addWidget(RoomName, 0, 1);
    top->addWidget(new QLabel(Tr("Экспликация:"), this), 1, 0);
    explicationCombo = new QComboBox(this);
    explicationCombo->setObjectName(QStringLiteral("explicationCombo"));
    // The order of these items is the stored value: the index is passed unchanged to SetRoomLabels
    // and read back from roomLabels, so "Нет" must stay at 0 and new items belong at the end.
    for (const char *item : {"Нет", "Название", "Площадь", "Название и площадь"}) explicationCombo->addItem(Tr(item));
    top->addWidget(explicationCombo, 1, 1);
    layout->addLayout(top);
    UseWallMaterialFrm1 = CoveringGroup(this, layout, "GroupBox1", "Покрытие пола:", "UseWallMaterialFrm1", &GroupBox1);
    UseWallMaterialFrm2 = CoveringGroup(this, layout, "GroupBox2", "Покрытие потолка:", "UseWallMaterialFrm2", &GroupBox2);
    UseWallMaterialFrm1->Folder = QStringLiteral("Полы");
    UseWallMaterialFrm2->Folder = QStringLiteral("Потолки");
    layout->addStretch(1);

    // activated is emitted for the user's choice, not for setEditText or setCurrentIndex, so
    // showing a room does not rename it.
    connect(RoomName, &QComboBox::activated, this, [this] { RoomNameSelect(); });
    connect(explicationCombo, &QComboBox::activated, this, [this] { explicationComboSelect(); });
    const std::pair<TUseWallMaterialFrm *, CoveringKind> frames[] = {{UseWallMaterialFrm1, CoveringKind::Floor},
                                                                     {UseWallMaterialFrm2, CoveringKind::Ceiling}};
    for (const auto &[frame, kind] : frames) {
        // The kind is copied into the closure. A reference to the loop's variable would dangle
        // once the constructor has returned.
        connect(frame->MatParamsDlg, &QToolButton::clicked, this, [this, k = kind] { EditPlacement(k); });
        frame->OnMaterialSelected = [this, k = kind](Catalogue::TDBRowWallMaterial *row) { MaterialChosen(k, row); };
        frame->OnImageClick = [this, k = kind] { EditElement(k); };
    }
}

void TFloorCeilPropFrm::ShowCoverings(bool on)
{
    UseWallMaterialFrm1->setVisible(on);
    UseWallMaterialFrm2->setVisible(on);
    GroupBox2->setVisible(on);
}

void TFloorCeilPropFrm::MaterialChosen(CoveringKind kind, Catalogue::TDBRowWallMaterial *row)
{
    if (!row) return;
    // The decor is copied out of the catalogue row before the plan is touched. This page handles
    // floors and ceilings only, so replacing the floor objects is enough.
    CoverWithDecor(FList, kind, CoverScope::Selection, DecorOf(*row, Catalogue::CatalogueDatabases()));
    RebuildFloors();
}

void TFloorCeilPropFrm::EditElement(CoveringKind kind)
{
    // The editor works on a copy of the first selected element. With no such element, no editor
    // installed or a false answer from it, the plan stays as it was.
    std::optional<ElemMat> element = FirstElem(FList, kind, CoverScope::Selection);
    if (!element || !EditRenderMaterial || !EditRenderMaterial(*element)) return;
    SetCoveringElem(FList, kind, CoverScope::Selection, *element);
    RebuildFloors();
}

CFloor *TFloorCeilPropFrm::SelectedRoom() const
{
    // The first selected room in list order wins. The list owns it, and CWallList::RebuildRooms
    // can destroy it, so look it up again for each use instead of keeping the pointer.
    for (const auto &r : FList.rooms)
        if (r->selected) return r.get();
    return nullptr;
}

bool TFloorCeilPropFrm::eventFilter(QObject *watched, QEvent *event)
{
    // A typed name counts on Enter only.
    if (watched == RoomName->lineEdit() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The list choice and Enter meet in the same method. The key is consumed, so the combo
            // box's own handling of Enter does not run as well.
            RoomNameSelect();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TFloorCeilPropFrm::ShowSelectedRoom()
{
    const CFloor *room = SelectedRoom();
    // Without a selected room the page has nothing to edit and hides itself.
    if (!room) {
        hide();
        return;
    }
    RoomName->setEditText(room->name);
    {
        const QSignalBlocker block(explicationCombo);
        // The label mode belongs to the whole plan, not to the room, so it is read from the list;
        // the blocker keeps this update from looking like a change.
        explicationCombo->setCurrentIndex(FList.roomLabels);
    }
    show();
    UseWallMaterialFrm1->ShowMaterial(room->floorMaterial.Name);
    UseWallMaterialFrm2->ShowMaterial(room->ceilMaterial.Name);
}

void TFloorCeilPropFrm::RoomNameSelect()
{
    CFloor *room = SelectedRoom();
    const QString name = RoomName->currentText();
    // Choosing the name the room already has ends here, so it leaves no empty undo step and causes
    // no rebuild.
    if (!room || room->name == name) return;
    // The name changes between the two calls so that it falls into one undo group. The floors are
    // rebuilt after the group is closed, as scene objects have no undo of their own.
    FList.BeginEditGroup(UndoRoomsAndOpenings, Tr("Название помещения"));
    room->name = name;
    FList.EndEditGroup();
    RebuildFloors();
}

void TFloorCeilPropFrm::explicationComboSelect()
{
    FList.SetRoomLabels(explicationCombo->currentIndex());
    // Labels need a redraw only; the floor objects stay.
    if (FList.GetApp()) FList.GetApp()->Refresh();
}

void TFloorCeilPropFrm::RebuildFloors()
{
    WallServices *s = FList.GetApp();
    if (!s) return;
    // The argument false matters: with true each room would first take the material names back
    // from its old floor object, which still carries the covering from before the change.
    if (s->RemoveFloors) s->RemoveFloors(false);
    if (s->BuildFloors) s->BuildFloors();
    s->Refresh();
}

void TFloorCeilPropFrm::EditPlacement(CoveringKind kind)
{
    // The room is looked up on each call, not captured as a pointer: the callback runs while the
    // dialog is open, and the selection or the list may differ by then.
    auto covering = [this, kind]() -> WallMaterial * {
        CFloor *room = SelectedRoom();
        if (!room) return nullptr;
        return kind == CoveringKind::Floor ? &room->floorMaterial : &room->ceilMaterial;
    };
    WallMaterial *m = covering();
    if (!m) return;
    // The placement is converted between the covering's metres and fractions and the dialog's
    // millimetres and percentages: a SizeU of 0.6 stands for 600 and a MoveU of 0.25 for 25.
    FDialog.Edit(PlacementOf(*m, false), [this, covering](QObject *) {
        if (WallMaterial *c = covering()) {
            ApplyPlacement(*c, FDialog.Values(), false);
            // Reading the placement back makes the dialog show what the covering really holds,
            // should storing have altered an entry.
            FDialog.Fill(PlacementOf(*c, false));
        }
        RebuildFloors();
    });
}

// ---------------------------------------------------------------- whole plan

TRoomPropFrm::TRoomPropFrm(CWallList &list, TWallTexturesParamsDlg &dialog, QWidget *parent)
    : QWidget(parent), FList(list), FDialog(dialog)
{
    setObjectName(QStringLiteral("RoomPropFrm"));
    auto *layout = new QVBoxLayout(this);
    UseWallMaterialFrm1 = CoveringGroup(this, layout, "GroupBox1", "Покрытие пола:", "UseWallMaterialFrm1");
    UseWallMaterialFrm2 = CoveringGroup(this, layout, "GroupBox2", "Покрытие потолка:", "UseWallMaterialFrm2");
    UseWallMaterialFrm3 = CoveringGroup(this, layout, "sGroupBox1", "Покрытие стен:", "UseWallMaterialFrm3");
    UseWallMaterialFrm1->Folder = QStringLiteral("Полы");
    UseWallMaterialFrm2->Folder = QStringLiteral("Потолки");
    UseWallMaterialFrm3->Folder = QStringLiteral("Стены");
    layout->addStretch(1);
    const std::pair<TUseWallMaterialFrm *, CoveringKind> frames[] = {
        {UseWallMaterialFrm1, CoveringKind::Floor}, {UseWallMaterialFrm2, CoveringKind::Ceiling}, {UseWallMaterialFrm3, CoveringKind::Walls}};
    for (const auto &[frame, kind] : frames) {
        connect(frame->MatParamsDlg, &QToolButton::clicked, this, [this, k = kind] { EditPlacement(k); });
        frame->OnMaterialSelected = [this, k = kind](Catalogue::TDBRowWallMaterial *row) { MaterialChosen(k, row); };
        frame->OnImageClick = [this, k = kind] { EditElement(k); };
    }
}

void TRoomPropFrm::MaterialChosen(CoveringKind kind, Catalogue::TDBRowWallMaterial *row)
{
    if (!row) return;
    // The rebuild is skipped when nothing in the plan was changed. The frames are reloaded either
    // way, because the frame already shows the picked name and must return to what the plan holds.
    if (CoverWithDecor(FList, kind, CoverScope::Everything, DecorOf(*row, Catalogue::CatalogueDatabases()))) Refresh3D(kind);
    LoadCoverings();
}

void TRoomPropFrm::EditElement(CoveringKind kind)
{
    // The first element of the kind serves as the starting point for all; once accepted, the
    // edited copy is written to the whole plan, replacing differing elements too.
    std::optional<ElemMat> element = FirstElem(FList, kind, CoverScope::Everything);
    if (!element || !EditRenderMaterial || !EditRenderMaterial(*element)) return;
    if (SetCoveringElem(FList, kind, CoverScope::Everything, *element)) Refresh3D(kind);
}

void TRoomPropFrm::LoadCoverings()
{
    UseWallMaterialFrm1->ShowMaterial(SharedCovering(FList, CoveringKind::Floor).Name);
    UseWallMaterialFrm2->ShowMaterial(SharedCovering(FList, CoveringKind::Ceiling).Name);
    UseWallMaterialFrm3->ShowMaterial(SharedCovering(FList, CoveringKind::Walls).Name);
}

void TRoomPropFrm::Refresh3D(CoveringKind kind)
{
    WallServices *s = FList.GetApp();
    if (!s) return;
    // A wall covering needs the full build, while floors and ceilings are served by replacing the
    // floor objects, which leaves the walls' object alone.
    if (kind == CoveringKind::Walls) {
        if (s->Build3D) s->Build3D();
    } else {
        if (s->RemoveFloors) s->RemoveFloors(false);
        if (s->BuildFloors) s->BuildFloors();
    }
    s->Refresh();
}

void TRoomPropFrm::EditPlacement(CoveringKind kind)
{
    WallMaterial first;
    // A plan with no covering of this kind does not open the dialog. The first one found only
    // supplies the starting values.
    if (!FirstCovering(FList, kind, first)) return;
    const bool walls = kind == CoveringKind::Walls;
    FDialog.Edit(PlacementOf(first, walls), [this, kind, walls](QObject *) {
        // Each change goes to the coverings of this kind throughout the plan. If none took it, the
        // refill and the costly rebuild are skipped.
        if (!PlaceEverywhere(FList, kind, FDialog.Values())) return;
        WallMaterial now;
        if (FirstCovering(FList, kind, now)) FDialog.Fill(PlacementOf(now, walls));
        Refresh3D(kind);
    });
}
