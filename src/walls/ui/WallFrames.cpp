/*
 * Implements three tool pages over one shared wall list: drawing walls, editing the selected
 * walls, and making or editing openings. The fields show millimetres and degrees, the list works
 * in metres and radians, and each handler converts on the way. A change to existing walls or
 * openings is written inside an edit group, which makes it one undo step, and the list is rebuilt
 * afterwards. While list values are loaded into the fields, the FUpdating flag makes the size
 * handlers ignore the edits' change events. An opening not yet placed is changed directly, without
 * a group.
 */
#include "walls/ui/WallFrames.h"

#include "controls/ui/FloatEdit.h"
#include "controls/ui/MessageBox.h"
#include "framework/Translate.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "scene/WallCommand.h"
#include "scene/FurnitureTree.h"
#include "scene/ModelParts.h"
#include "catalogue/CatalogueDatabases.h"
#include "walls/DecorCoverings.h"
#include "walls/OpeningModels.h"
#include "walls/OpeningProducts.h"
#include "walls/RoomSizes.h"
#include "walls/WallList.h"
#include "walls/ui/CoveringFrames.h"
#include "walls/ui/NumberEdits.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {
constexpr double Unit = 0.001;  // metres of one displayed millimetre
constexpr double Pi = 3.14159265358979;

// Nearest multiple of step, used to hide float noise: 0.24f m comes out as 239.999995 mm and is
// shown as 240 with a step of 0.001.
double Rounded(double v, double step) { return std::round(v / step) * step; }

// A checkable tool button of a page, its caption as its hint.
QToolButton *PageButton(QWidget *page, QBoxLayout *layout, const char *name, const char *caption)
{
    auto *b = new QToolButton(page);
    b->setObjectName(QString::fromLatin1(name));
    b->setCheckable(true);
    b->setText(TranslateText(QString::fromUtf8(caption)));
    b->setToolTip(b->text());
    layout->addWidget(b);
    return b;
}
}

// Drops everything but digits, keeps the first few of them and caps the number. With 5 digits and
// a maximum of 1000, "12a345" becomes 12345 and then "1000". A minus sign or a decimal point
// simply vanishes, so "2.5" reads as "25". Empty text stays empty, which lets callers tell it from
// zero.
QString FilterNumberText(const QString &text, int digits, int maximum)
{
    QString out;
    for (QChar c : text)
        if (c.isDigit() && out.size() < digits) out += c;
    if (!out.isEmpty() && out.toLongLong() > maximum) out = QString::number(maximum);
    return out;
}

// ---------------------------------------------------------------- creation

TWallsCreateFrame::TWallsCreateFrame(CWallList &list, QWidget *parent) : QWidget(parent), FList(list)
{
    setObjectName(QStringLiteral("WallsCreateFrm"));
    auto *layout = new QVBoxLayout(this);
    // One button under the other: the page stays as narrow as its longest caption.
    btnManyWalls = PageButton(this, layout, "btnManyWalls", "Создание связанных стен");
    btnParallelWall = PageButton(this, layout, "btnParallelWall", "Создание параллельной стены");
    btnPerpendikWall = PageButton(this, layout, "btnPerpendikWall", "Создание перпендикулярной стены");
    btnPartition = PageButton(this, layout, "btnPartition", "Создание перегородки");
    btnBeam = PageButton(this, layout, "btnBeam", "Создание балки");
    // The clicked signal comes from a press or is sent by hand, not from setChecked, so the code
    // can move the check marks without starting a tool.
    connect(btnManyWalls, &QToolButton::clicked, this, [this](bool down) { btnManyWallsClick(down); });
    connect(btnParallelWall, &QToolButton::clicked, this, [this](bool down) { btnParallelWallClick(down); });
    connect(btnPerpendikWall, &QToolButton::clicked, this, [this](bool down) { btnPerpendikWallClick(down); });
    connect(btnPartition, &QToolButton::clicked, this, [this](bool down) { btnPartitionClick(down); });
    connect(btnBeam, &QToolButton::clicked, this, [this](bool down) { btnBeamClick(down); });

    auto *defaults = new QGroupBox(TranslateText(QStringLiteral("Значения по умолчанию")), this);
    auto *form = new QFormLayout(defaults);
    startWallWidth = new QComboBox(defaults);
    startWallWidth->setObjectName(QStringLiteral("startWallWidth"));
    startWallWidth->setEditable(true);
    startWallWidth->addItems({QStringLiteral("365"), QStringLiteral("240"), QStringLiteral("175"), QStringLiteral("115"),
                              QStringLiteral("100")});
    // Adding 0.5 before the cut to int rounds: 0.24f m is 239.999995 mm, which would otherwise
    // show as 239.
    startWallWidth->setEditText(QString::number(int(list.GetThickness() / Unit + 0.5)));
    form->addRow(TranslateText(QStringLiteral("Толщина:")), startWallWidth);
    startWallHeight = new QLineEdit(QString::number(int(list.GetHeight() / Unit + 0.5)), defaults);
    startWallHeight->setObjectName(QStringLiteral("startWallHeight"));
    form->addRow(TranslateText(QStringLiteral("Высота:")), startWallHeight);
    layout->addWidget(defaults);
    // Connected after the first text is set, so filling the field does not write back to the list.
    connect(startWallWidth, &QComboBox::editTextChanged, this, [this] { startWallWidthChange(); });
    // textEdited reports typing only, so the setText calls in this class do not come back as new
    // heights.
    connect(startWallHeight, &QLineEdit::textEdited, this, [this] { startWallHeightChange(); });

    layout->addWidget(new QLabel(TranslateText(QStringLiteral("Консоль построения:")), this));
    CommandsBox = new QComboBox(this);
    CommandsBox->setObjectName(QStringLiteral("CommandsBox"));
    CommandsBox->setEditable(true);
    // Each command ends in a blank, ready for the number to be typed after it.
    for (const char *item : {"вверх ", "вниз ", "влево ", "вправо ", "длина ", "длинаугол ", "смещение "})
        CommandsBox->addItem(QString::fromUtf8(item));
    CommandsBox->setEditText(QString());
    CommandsBox->installEventFilter(this);
    CommandsBox->lineEdit()->installEventFilter(this);
    layout->addWidget(CommandsBox);

    CreateFloorBtn = PageButton(this, layout, "CreateFloorBtn", "Пол");
    connect(CreateFloorBtn, &QToolButton::clicked, this, [this](bool down) {
        if (down && OnCreateFloor) OnCreateFloor();
        else if (!down && OnCancelFloor) OnCancelFloor();
    });

    changes3D = new QCheckBox(TranslateText(QStringLiteral("Изменения в 3D")), this);
    changes3D->setObjectName(QStringLiteral("changes3D"));
    changes3D->setChecked(list.show3D);
    // The flag is stored first, so the 3D build that follows already works with the new setting.
    connect(changes3D, &QCheckBox::clicked, this, [this](bool on) {
        FList.show3D = on;
        if (WallServices *s = FList.GetApp(); s && s->Build3D) s->Build3D();
        if (FList.GetApp()) FList.GetApp()->Refresh();
    });
    layout->addWidget(changes3D);
    layout->addStretch(1);
}

bool TWallsCreateFrame::eventFilter(QObject *watched, QEvent *event)
{
    // The keys typed into the console reach the combo box, which hands them to its line edit
    // by itself: both are watched.
    if ((watched == CommandsBox || watched == CommandsBox->lineEdit()) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            RunCommand(CommandsBox->currentText());
            CommandsBox->setEditText(QString());
            // Swallowing the key keeps the combo box from acting on Enter itself. It also keeps
            // the command from running twice, because a key taken at the combo box does not go on
            // to its line edit.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The tools that exclude one another. The floor button is not among them, so ReleaseButtons leaves
// it alone.
std::vector<QToolButton *> TWallsCreateFrame::DrawButtons() const
{
    return {btnManyWalls, btnParallelWall, btnPerpendikWall, btnPartition, btnBeam};
}

// Starts or ends one of the page's tools. Modes 0, 20 and 21 draw walls, partitions and beams and
// switch the list's drawing mode; the other modes only set createMode and refresh the view. When
// another tool was on, its drawing is finished before the new one begins.
void TWallsCreateFrame::DrawButtonClick(QToolButton *button, int mode, bool down)
{
    const bool drawsWalls = mode == 0 || mode == 20 || mode == 21;
    // The new-wall covering's render element as the catalogue has it now.
    LoadMaterialByName(DefaultWallMaterial().Color, DefaultWallElem(), Catalogue::CatalogueDatabases());
    // Another tool of the group was on: its drawing ends (and its button comes up) first.
    bool other = false;
    // The clicked button has already changed its own state by now, so it is left out of the
    // search.
    for (QToolButton *b : DrawButtons()) other = other || (b != button && b->isChecked());
    if (down && other) {
        if (FList.drawing) {
            FList.SetDrawingMode(false);
            FinishWalls();
        }
        FList.busy = false;
        for (QToolButton *b : DrawButtons()) {
            // Signals are blocked so that just the check marks change while the group is brought
            // down to one pressed button.
            const QSignalBlocker block(b);
            b->setChecked(b == button);
        }
    }
    // A construction tool taken up again leaves the ordinary tool's mode.
    FList.createMode = down || drawsWalls ? mode : 0;
    // A released construction tool also gives up work it had begun; the drawing tools end theirs
    // through SetDrawingMode below.
    if (!down && !drawsWalls) FList.busy = false;
    // The field shows the height the chosen tool builds with. startWallHeightChange picks its
    // target by the same modes, so the two choices have to be kept in step.
    const float next = mode == 20 ? FList.partitionHeight : mode == 21 ? FList.beamHeight : FList.GetHeight();
    startWallHeight->setText(QString::number(int(next / Unit + 0.5)));
    if (drawsWalls) {
        // Drawing is switched off before the walls are finished, so that the joining works on a
        // completed set of walls.
        FList.SetDrawingMode(down);
        if (!down) FinishWalls();
    } else if (FList.GetApp()) {
        FList.GetApp()->Refresh();
    }
}

// Rooms are rebuilt after the walls are joined and the 3D objects after the rooms, so each stage
// sees the finished result of the ones before it. Without services the list is still brought up to
// date, just not built in 3D or redrawn.
void TWallsCreateFrame::FinishWalls()
{
    FList.UpdateWallRects();
    FList.JoinWalls();
    FList.UpdateWallJoins();
    FList.RebuildRooms();
    if (WallServices *s = FList.GetApp(); s && s->Build3D) s->Build3D();
    if (FList.GetApp()) FList.GetApp()->Refresh();
}

// Changes the check marks alone. The list's drawing mode and createMode stay as they are, so
// ending the drawing is up to the caller.
void TWallsCreateFrame::ReleaseButtons()
{
    for (QToolButton *b : DrawButtons()) {
        const QSignalBlocker block(b);
        b->setChecked(false);
    }
}

void TWallsCreateFrame::startWallWidthChange()
{
    const QString text = FilterNumberText(startWallWidth->currentText(), 5, 1000);
    if (text != startWallWidth->currentText()) {
        // setEditText would raise editTextChanged and enter this handler again.
        const QSignalBlocker block(startWallWidth);
        startWallWidth->setEditText(text);
    }
    // An emptied field keeps the last thickness, so the user can clear it and type anew. Typing
    // 1500 is cut to 1000 above and sets 1 m.
    if (!text.isEmpty()) FList.SetThickness(float(text.toInt() * Unit));
}

void TWallsCreateFrame::startWallHeightChange()
{
    const QString text = FilterNumberText(startWallHeight->text(), 7, 5000);
    if (text != startWallHeight->text()) startWallHeight->setText(text);
    if (text.isEmpty()) return;
    // A typed 0 becomes 1 mm, so no height of zero reaches the list.
    const float v = std::max(0.001f, float(text.toInt() * Unit));
    // The number belongs to the tool in use: the partitions, the beams or the ordinary walls each
    // keep a height of their own.
    if (FList.createMode == 20) FList.partitionHeight = v;
    else if (FList.createMode == 21) FList.beamHeight = v;
    else FList.SetHeight(v);
    if (FList.GetApp()) FList.GetApp()->Refresh();
}

// Parses a console line, reports what cannot be carried out, passes the values to the list and
// rebuilds the rooms. The result tells whether the text was understood, not whether a wall came of
// it: a known command without a starting point also returns true.
bool TWallsCreateFrame::RunCommand(const QString &text)
{
    int32_t kind = WallCommandNone;
    float a = 0, b = 0;
    ParseWallCommand(text, kind, a, b);
    // Compared with the count after the command to see whether it added a wall.
    const int before = FList.GetWallCount();
    // A last point near WallUnset means that no starting point has been chosen. The margin of 1
    // avoids testing floats for equality.
    const bool polyline = FList.drawing && FList.lastPoint.x < WallUnset - 1;
    // What cannot be built is said, not dropped.
    const auto tell = [this](const char *message, const QString &arg = QString()) {
        const QString text = TranslateText(QString::fromUtf8(message));
        if (WallServices *s = FList.GetApp()) s->Message(arg.isEmpty() ? text : text.arg(arg));
    };
    // A bare number has a second use: with the parallel wall tool at work it is accepted although
    // no chain of walls is being drawn.
    const bool parallelDistance = kind == WallCommandNumber && FList.busy && FList.createMode == 1;
    if (kind == WallCommandNone && !text.trimmed().isEmpty())
        tell("Команда не распознана: %1\nКоманды (мм, градусы): вверх N, вниз N, влево N, вправо N, длина N, "
             "длинаугол N A, смещение X Y", text.trimmed());
    else if (kind != WallCommandNone && !polyline && !parallelDistance)
        tell("Сначала укажите мышью начальную точку стены в виде сверху");
    // A typed command is one undo step of its own.
    const bool grouped = polyline && kind != WallCommandNone;
    if (grouped) FList.BeginEditGroup(UndoWallCreate, TranslateText(QStringLiteral("Создание стены")));
    switch (kind) {
    case WallCommandLength:
        // Lengths are typed in millimetres, so 1500 is passed on as 1.5 m. The same values are
        // kept in typedValues, with zero for the one not used.
        FList.TypedLength(float(a * Unit));
        FList.typedValues[0] = float(a * Unit), FList.typedValues[1] = 0;
        break;
    case WallCommandOffset:
        FList.TypedOffset(float(a * Unit), float(b * Unit));
        FList.typedValues[0] = float(a * Unit), FList.typedValues[1] = float(b * Unit);
        break;
    case WallCommandLengthAngle:
        // The first number is a length and the second an angle in degrees: 2000 and 90 become 2 m
        // and about 1.5708 radians.
        FList.TypedLengthAngle(float(a * Unit), float(b * Pi / 180));
        FList.typedValues[0] = float(a * Unit), FList.typedValues[1] = float(b * Pi / 180);
        break;
    case WallCommandNumber:
        FList.TypedNumber(float(a * Unit));
        FList.typedValues[0] = float(a * Unit), FList.typedValues[1] = 0;
        break;
    default:
        FList.typedValues[0] = a, FList.typedValues[1] = b;
        break;
    }
    if (grouped) FList.EndEditGroup();
    // A command that closes the contour on an earlier wall ends drawing, as a click does.
    const int n = FList.GetWallCount();
    // Looked at only when this command added a wall, the list holds at least three and the count
    // has passed the one at the start of drawing.
    if (n > before && n >= 3 && n > FList.drawStartCount) {
        const SWall &last = *FList.GetWall(n - 1);
        for (int i = 0; i < n - 1; ++i) {
            const SWall &w = *FList.GetWall(i);
            // Either end of an earlier wall closes the contour, provided it is on the same level.
            // With four walls of a square, the fourth ends where the first starts, and drawing
            // stops.
            if (w.level == last.level && (SamePoint(last.end, w.end) || SamePoint(last.end, w.start))) {
                FList.SetDrawingMode(false);
                break;
            }
        }
    }
    // The old floors go before the rooms are rebuilt, and the 3D build follows once the new rooms
    // are known.
    if (WallServices *s = FList.GetApp()) {
        if (s->RemoveFloors) s->RemoveFloors(true);
        FList.RebuildRooms();
        if (s->Build3D) s->Build3D();
        s->Refresh();
    }
    return kind != WallCommandNone;
}

// ---------------------------------------------------------------- properties

TWallPropertiesFrame::TWallPropertiesFrame(CWallList &list, QWidget *parent) : QWidget(parent), FList(list)
{
    setObjectName(QStringLiteral("WallOptionsFrame"));
    auto *layout = new QVBoxLayout(this);
    auto *group = new QGroupBox(TranslateText(QStringLiteral("Параметры")), this);
    group->setObjectName(QStringLiteral("selWallGroup"));
    auto *form = new QFormLayout(group);
    // The angle edit copies these options and replaces just the upper limit, so a change of step
    // or precision here reaches all four fields.
    const TNumberEditOptions size{.max = 9999999.84306749, .increment = 0.99999998430675, .integer = false};
    TNumberEditOptions angle = size;
    angle.max = 360.000001222377;
    wallWidth = AddNumberRow(form, group, "wallWidth", "Толщина:", 0, size);
    wallLength = AddNumberRow(form, group, "wallLength", "Длина:", 0, size);
    HeightEdit = AddNumberRow(form, group, "HeightEdit", "Высота:", 0, size);
    wallAngle = AddNumberRow(form, group, "wallAngle", "Угол:", 0, angle);
    layout->addWidget(group);
    GroupBox1 = new QGroupBox(TranslateText(QStringLiteral("Материал")), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto *material = new QVBoxLayout(GroupBox1);
    UseWallMaterialFrm1 = new TUseWallMaterialFrm(GroupBox1);
    UseWallMaterialFrm1->setObjectName(QStringLiteral("UseWallMaterialFrm1"));
    UseWallMaterialFrm1->MaterialCatBtn->setText(TranslateText(QStringLiteral("Каталог")));
    UseWallMaterialFrm1->MatParamsDlg->setText(TranslateText(QStringLiteral("Параметры")));
    UseWallMaterialFrm1->setEnabled(false);
    UseWallMaterialFrm1->OnMaterialSelected = [this](Catalogue::TDBRowWallMaterial *row) { MaterialChosen(row); };
    UseWallMaterialFrm1->OnImageClick = [this] { EditElement(); };
    connect(UseWallMaterialFrm1->MatParamsDlg, &QToolButton::clicked, this, [this] { EditPlacement(); });
    material->addWidget(UseWallMaterialFrm1);
    layout->addWidget(GroupBox1);
    layout->addStretch(1);
    connect(wallWidth, &TFloatEdit::OnChange, this, [this] { wallWidthExit(); });
    connect(wallLength, &TFloatEdit::OnChange, this, [this] { wallLengthExit(); });
    connect(HeightEdit, &TFloatEdit::OnChange, this, [this] { HeightEditExit(); });
    connect(wallAngle, &TFloatEdit::OnChange, this, [this] { wallAngleExit(); });
}

// Loads the page from the list. The found wall, edge and part are kept in members, and
// wallLengthExit later acts on exactly these, so this has to run after each change of selection.
void TWallPropertiesFrame::UpdateFromSelection()
{
    FUpdating = true;
    FWall = FList.FindSelectedPart(FEdge, FPart);
    // Length and covering belong to one part of one wall's edge, so they are offered only when
    // such a part is found. The other fields need no more than a selected wall.
    wallLength->setVisible(FWall >= 0);
    UseWallMaterialFrm1->setEnabled(FWall >= 0);
    if (FWall >= 0) {
        const SLine s = FList.GetEdgeSegment(FWall, FEdge, FPart);
        // A segment from (0, 0) to (3, 4) metres gives a distance of 5 and is shown as 5000 mm.
        wallLength->WriteValue(Rounded(std::hypot(s.x2 - s.x1, s.y2 - s.y1) / Unit, 0.01));
        WallMaterial m;
        FList.GetWallPartMaterial(FWall, FEdge, FPart, m);
        UseWallMaterialFrm1->ShowMaterial(m.Name);
    }
    // With several walls selected, the first one in the list supplies the shown values, while a
    // typed thickness, height or angle goes to all of them.
    for (int i = 0; i < FList.GetWallCount(); ++i) {
        if (!FList.IsWallSelected(i)) continue;
        wallWidth->WriteValue(Rounded(FList.GetWallThickness(i) / Unit, 0.001));
        double a = FList.GetWallAngle(i) * 180 / Pi;
        // The field starts at 0, so a negative angle is turned once round: -90 is shown as 270.
        if (a < 0) a += 360;
        wallAngle->WriteValue(Rounded(a, 0.001));
        HeightEdit->WriteValue(Rounded(FList.GetWallHeight(i) / Unit, 0.001));
        break;
    }
    FUpdating = false;
}

void TWallPropertiesFrame::ApplyWalls()
{
    if (FUpdating) return;
    FList.RebuildAll();
}

void TWallPropertiesFrame::ShowCovering(bool on) { UseWallMaterialFrm1->setVisible(on); }

void TWallPropertiesFrame::Rebuild3D()
{
    if (WallServices *s = FList.GetApp()) {
        if (s->Build3D) s->Build3D();
        s->Refresh();
    }
}

void TWallPropertiesFrame::MaterialChosen(Catalogue::TDBRowWallMaterial *row)
{
    // No row, or a covering that changed nothing, causes no 3D build.
    if (row && CoverWithDecor(FList, CoveringKind::Walls, CoverScope::Selection, DecorOf(*row, Catalogue::CatalogueDatabases())))
        Rebuild3D();
}

void TWallPropertiesFrame::EditPlacement()
{
    // The selection is looked up again, as it may have changed since the page was last filled.
    FWall = FList.FindSelectedPart(FEdge, FPart);
    if (FWall < 0 || !PlacementDialog) return;
    WallMaterial m;
    FList.GetWallPartMaterial(FWall, FEdge, FPart, m);
    // The callback reads the wall, edge and part from the members when it runs, not the values of
    // this moment. It therefore tests first that the wall is still in the list.
    PlacementDialog->Edit(PlacementOf(m, true), [this](QObject *) {
        if (FWall < 0 || !FList.Valid(FWall)) return;
        // The material is fetched anew and only its placement is replaced, so other changes made
        // to the part since the dialog was opened are kept.
        WallMaterial part;
        FList.GetWallPartMaterial(FWall, FEdge, FPart, part);
        ApplyPlacement(part, PlacementDialog->Values(), true);
        FList.SetWallPartMaterial(FWall, FEdge, FPart, part);
        // The dialog is filled from the resulting material, so its fields show what was applied.
        PlacementDialog->Fill(PlacementOf(part, true));
        Rebuild3D();
    });
}

void TWallPropertiesFrame::EditElement()
{
    // The editor works on a copy of the first covering element in the selection. When it returns
    // false, or there is no element or no editor, the walls keep what they had.
    std::optional<ElemMat> element = FirstElem(FList, CoveringKind::Walls, CoverScope::Selection);
    if (!element || !EditRenderMaterial || !EditRenderMaterial(*element)) return;
    if (SetCoveringElem(FList, CoveringKind::Walls, CoverScope::Selection, *element)) Rebuild3D();
}

// Returns true when the typed size is not accepted. The user is told and the fields are loaded
// again from the list, so the caller has to stop without writing anything.
bool TWallPropertiesFrame::SizeRefused(TFloatEdit *edit, const char *label)
{
    if (RoomSizes::AcceptedForWall(edit->Value())) return false;
    ShowMessage(this, QMessageBox::Warning, TranslateText(QStringLiteral("Параметры")),
                RoomSizes::WallMessage(TranslateText(QString::fromUtf8(label)), edit->Value()));
    UpdateFromSelection();
    return true;
}

void TWallPropertiesFrame::wallWidthExit()
{
    if (FUpdating || SizeRefused(wallWidth, "Толщина:")) return;
    // Anything under 20 mm counts as 20, so a typed 5 that got past the check above becomes 0.02
    // m.
    const float t = float(std::max(20.0, wallWidth->Value()) * Unit);
    bool changed = false;
    FList.BeginEditGroup(UndoWallThickness, TranslateText(QStringLiteral("Изменение толщины стены")));
    for (int i = 0; i < FList.GetWallCount(); ++i) {
        if (!FList.IsWallSelected(i)) continue;
        // A wall within 1 mm of the new thickness is left alone: at 240 mm, a typed 240.5 changes
        // nothing.
        if (std::fabs(t - FList.GetWallThickness(i)) > 0.001f && t > 0.001f) FList.SetWallThickness(i, t), changed = true;
        // A selected wall found thinner than 10 mm after that is brought up to 10 mm.
        if (FList.GetWallThickness(i) < 0.01f) FList.SetWallThickness(i, 0.01f), changed = true;
    }
    FList.EndEditGroup();
    if (changed) ApplyWalls();
}

void TWallPropertiesFrame::wallLengthExit()
{
    // The length applies to the one part found when the page was last filled, so without it there
    // is nothing to change.
    if (FUpdating || FWall < 0 || SizeRefused(wallLength, "Длина:")) return;
    const float l = float(std::max(20.0, wallLength->Value()) * Unit);
    FList.BeginEditGroup(UndoWallLength, TranslateText(QStringLiteral("Изменение длины стены")));
    FList.SetEdgePartLength(FWall, FEdge, FPart, l);
    FList.EndEditGroup();
    ApplyWalls();
    // Changing the length and rebuilding can alter how the edge is divided. A segment with all
    // four coordinates within 1 mm of zero is taken to mean that the remembered part is gone, and
    // the page looks for the selection again.
    const SLine s = FList.GetEdgeSegment(FWall, FEdge, FPart);
    if (std::fabs(s.x1) < 0.001f && std::fabs(s.y1) < 0.001f && std::fabs(s.x2) < 0.001f && std::fabs(s.y2) < 0.001f)
        UpdateFromSelection();
}

void TWallPropertiesFrame::HeightEditExit()
{
    if (FUpdating || SizeRefused(HeightEdit, "Высота:")) return;
    // The same lower limit of 20 mm as for the thickness and the length.
    const float h = float(std::max(20.0, HeightEdit->Value()) * Unit);
    FList.BeginEditGroup(UndoWallHeight, TranslateText(QStringLiteral("Изменение высоты стены")));
    for (int i = 0; i < FList.GetWallCount(); ++i)
        if (FList.IsWallSelected(i)) FList.SetWallHeight(i, h);
    FList.EndEditGroup();
    ApplyWalls();
}

void TWallPropertiesFrame::wallAngleExit()
{
    if (FUpdating) return;
    const float a = float(wallAngle->Value() * Pi / 180);
    std::vector<int> turned;
    // The walls to turn are collected first, so an angle that matches to 0.0001 radian opens no
    // edit group and leaves no empty undo step.
    for (int i = 0; i < FList.GetWallCount(); ++i)
        if (FList.IsWallSelected(i) && std::fabs(FList.GetWallAngle(i) - a) > 0.0001f) turned.push_back(i);
    if (turned.empty()) return;
    // One step: the turned walls and every wall whose start follows an end are recorded.
    FList.BeginEditGroup(UndoWallMove, TranslateText(QStringLiteral("Поворот стены")));
    // Recording is finished for the whole list before the first wall turns. Mixed into the next
    // loop, it would store walls that an earlier turn had already moved.
    for (int i = 0; i < FList.GetWallCount(); ++i) FList.RecordWallChange(UndoWallMove, FList.GetWall(i), WallMaskAxis);
    for (int i : turned) FList.SetWallAngle(i, a);
    FList.EndEditGroup();
    ApplyWalls();
}

// ---------------------------------------------------------------- openings

TOpeningFrame::TOpeningFrame(CWallList &list, QWidget *parent) : QWidget(parent), FList(list)
{
    setObjectName(QStringLiteral("HoleProperties"));
    // Window and door models are told apart by their part names.
    RegisterStandardFillingNames();
    auto *layout = new QVBoxLayout(this);
    auto *group = new QGroupBox(TranslateText(QStringLiteral("Размеры")), this);
    group->setObjectName(QStringLiteral("HoleSize"));
    auto *form = new QFormLayout(group);
    // The default options: whole millimetres from 0 upwards.
    const TNumberEditOptions millimetres;
    WidthEdit = AddNumberRow(form, group, "WidthEdit", "Ширина:", 1000, millimetres);
    HeightEdit = AddNumberRow(form, group, "HeightEdit", "Высота:", 1500, millimetres);
    SillEdit = AddNumberRow(form, group, "FloorHeightEdit", "Над полом:", 0, millimetres);
    for (TFloatEdit *e : {WidthEdit, HeightEdit, SillEdit}) connect(e, &TFloatEdit::OnChange, this, [this] { ApplySizes(); });
    offsetHole = AddNumberRow(form, group, "offsetHole", "Смещение:", 0, {.max = 99999, .min = -99999});
    offsetHole->setToolTip(TranslateText(QStringLiteral("Укажите базовую точку")));
    connect(offsetHole, &TFloatEdit::OnChange, this, [this] { offsetHoleChange(); });
    layout->addWidget(group);

    HoleBox = new QGroupBox(TranslateText(QStringLiteral("Параметры проема")), this);
    HoleBox->setObjectName(QStringLiteral("HoleBox"));
    auto *hole = new QFormLayout(HoleBox);
    HoleCheckBox = new QCheckBox(TranslateText(QStringLiteral("Сквозной проем")), HoleBox);
    HoleCheckBox->setObjectName(QStringLiteral("HoleCheckBox"));
    HoleCheckBox->setChecked(true);
    HoleRotate = new QCheckBox(TranslateText(QStringLiteral("Перевернуть")), HoleBox);
    HoleRotate->setObjectName(QStringLiteral("HoleRotate"));
    // The page starts with a through opening, which has no depth, so the flip and the depth stay
    // disabled until HoleCheckBoxClick finds a niche.
    HoleRotate->setEnabled(false);
    hole->addRow(HoleCheckBox);
    hole->addRow(HoleRotate);
    HoleExtend = AddNumberRow(hole, HoleBox, "HoleExtend", "Углубить на:", 100,
                              {.max = 9999999.84306749, .increment = 0.99999998430675, .integer = false});
    HoleExtend->setEnabled(false);
    layout->addWidget(HoleBox);
    // Shown by SetHoleKind once there is an opening of a known kind.
    HoleBox->hide();
    connect(HoleCheckBox, &QCheckBox::clicked, this, [this] { HoleCheckBoxClick(); });
    connect(HoleRotate, &QCheckBox::clicked, this, [this] { HoleCheckBoxClick(); });
    connect(HoleExtend, &TFloatEdit::OnChange, this, [this] { HoleExtendChange(); });

    DoorBox = new QGroupBox(TranslateText(QStringLiteral("Параметры двери")), this);
    DoorBox->setObjectName(QStringLiteral("DoorBox"));
    auto *door = new QVBoxLayout(DoorBox);
    DoorOpenCheck = new QCheckBox(TranslateText(QStringLiteral("Перевернуть")), DoorBox);
    DoorOpenCheck->setObjectName(QStringLiteral("DoorOpenCheck"));
    DoorLeftCheck = new QCheckBox(TranslateText(QStringLiteral("Приложено слева")), DoorBox);
    DoorLeftCheck->setObjectName(QStringLiteral("DoorLeftCheck"));
    door->addWidget(DoorOpenCheck);
    door->addWidget(DoorLeftCheck);
    layout->addWidget(DoorBox);
    DoorBox->hide();
    connect(DoorOpenCheck, &QCheckBox::clicked, this, [this] { DoorOpenCheckClick(); });
    connect(DoorLeftCheck, &QCheckBox::clicked, this, [this] { DoorOpenCheckClick(); });

    HoleType = new QComboBox(this);
    HoleType->setObjectName(QStringLiteral("HoleType"));
    // The order is relied on elsewhere: SetHoleKind sets an entry by its index, and
    // MakeCatalogueOpening reads index 3 as the sliding door.
    for (const char *item : {"Проем", "Дверь", "Окно", "Раздвижная дверь"}) HoleType->addItem(TranslateText(QString::fromUtf8(item)));
    HoleType->setCurrentIndex(0);
    HoleType->hide();
    // Created late but put at the top of the page.
    layout->insertWidget(0, HoleType);
    materialBtn = new QToolButton(this);
    materialBtn->setObjectName(QStringLiteral("materialBtn"));
    materialBtn->setText(TranslateText(QStringLiteral("Материал")));
    layout->addWidget(materialBtn);
    connect(materialBtn, &QToolButton::clicked, this, [this] { materialBtnClick(); });
    UseWallMaterialFrm1 = new TUseWallMaterialFrm(this);
    UseWallMaterialFrm1->setObjectName(QStringLiteral("UseWallMaterialFrm1"));
    UseWallMaterialFrm1->MaterialCatBtn->setText(TranslateText(QStringLiteral("Каталог")));
    UseWallMaterialFrm1->MatParamsDlg->setText(TranslateText(QStringLiteral("Параметры")));
    UseWallMaterialFrm1->OnMaterialSelected = [this](Catalogue::TDBRowWallMaterial *row) { MaterialChosen(row); };
    UseWallMaterialFrm1->hide();
    layout->addWidget(UseWallMaterialFrm1);
    auto *buttons = new QHBoxLayout;
    ApplyButton = new QPushButton(TranslateText(QStringLiteral("Применить")), this);
    ApplyButton->setObjectName(QStringLiteral("ApplyButton"));
    CancelButton = new QPushButton(TranslateText(QStringLiteral("Отмена")), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    ApplyButton->hide();
    CancelButton->hide();
    buttons->addWidget(ApplyButton);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons);
    connect(ApplyButton, &QPushButton::clicked, this, [this] { ApplyButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButtonClick(); });
    layout->addStretch(1);
}

// While the mode is on, size and check box changes go to the opening still waiting to be placed;
// when it is off, they go to the selected ones as undo steps. Switching it on leaves the fields
// alone, switching it off fills them from the current opening.
void TOpeningFrame::SetInsertMode(bool on)
{
    FInsertMode = on;
    if (!on) ShowOpening();
}

// Fits the page to a kind of opening. Kind 0 gets the box with the niche settings, the others
// share the door box, retitled for a window. A kind outside 0 to 3 leaves the page unchanged.
void TOpeningFrame::SetHoleKind(int kind)
{
    if (kind < 0 || kind > 3) return;
    HoleBox->setVisible(kind == 0);
    DoorBox->setVisible(kind != 0);
    if (kind != 0) DoorBox->setTitle(TranslateText(kind == 1 ? QStringLiteral("Окно") : QStringLiteral("Дверь")));
    // The list reads plain opening, door, window, sliding door.
    HoleType->setCurrentIndex(kind == 0 ? 0 : kind == 1 ? 2 : 1);
}

// The depth in metres as an opening stores it. A through opening gets the largest float, which
// exceeds any wall's thickness. For a niche the sign tells the side it is cut from: 100 mm gives
// 0.1, or -0.1 when flipped.
float TOpeningFrame::NicheDepth() const
{
    if (HoleCheckBox->isChecked()) return FLT_MAX;
    const float depth = float(HoleExtend->Value() * Unit);
    return HoleRotate->isChecked() ? -depth : depth;
}

// Makes an opening from the page's fields and hands it to the caller, who has to put it into the
// list. Null means an unknown kind or that no model could be made.
std::unique_ptr<CHole2D> TOpeningFrame::MakeOpening(int kind)
{
    if (kind < 0 || kind > 3) return nullptr;
    // A window or door comes with its product's sizes, as a catalogue product would.
    if (kind != 0) {
        // The product's sizes go through the fields and are read back below, so the opening gets
        // the whole millimetres the user sees. A plain opening keeps whatever the fields already
        // held.
        const OpeningModelSizes sizes = StandInSizes(kind);
        WriteSizes(sizes.width / Unit, sizes.height / Unit, sizes.sill / Unit);
    }
    const float w = float(WidthEdit->Value() * Unit), h = float(HeightEdit->Value() * Unit);
    const float f = kind == 2 || kind == 3 ? 0.0f : float(SillEdit->Value() * Unit);
    // Made before the other openings lose their marks, so a failure here leaves the selection as
    // it was.
    const std::unique_ptr<shkaf> model = MakeOpeningModel(kind, w, h);
    if (!model) return nullptr;
    // The old openings are deselected, so that the new one is alone when the page looks for its
    // current opening.
    for (auto &o : FList.openings) o->Color = 0;
    auto o = std::make_unique<CHole2D>();
    o->Owner = &FList;
    o->Kind = int16_t(kind);
    o->FloorHeight = f;
    o->SetModel(model.get());
    // Width and height are written after the model is set, so the sizes asked for stand whatever
    // the model brought with it.
    o->Width = w;
    o->ModelHeight = h;
    FinishNewOpening(*o);
    return o;
}

std::unique_ptr<CHole2D> TOpeningFrame::MakeCatalogueOpening(const CFurnitureTree &tree, CFurnitureNode *node,
                                                             const TOpeningProduct &product)
{
    // A product type with no matching kind ends here, before the fields or the selection are
    // touched.
    int kind = OpeningKindOfCatalogueType(product.CatalogueType);
    if (kind < 0) return nullptr;
    // A door product stays a sliding door when the list asks for one.
    if (kind == 2 && HoleType->currentIndex() == 3) kind = 3;
    const double height = product.Height;
    // Without a height above the floor the top comes 1 mm under the walls' height.
    const double sill = product.HeightAboveFloor >= 0 ? std::round(product.HeightAboveFloor)
                                                      : FList.GetHeight() / Unit - height - 1;
    // With walls of 2800 mm and a product 1400 mm high that names no height above the floor, the
    // sill comes to 2800 - 1400 - 1 = 1399. WriteSizes rounds off the float remainder of the wall
    // height.
    WriteSizes(product.Width, height, sill);
    for (auto &o : FList.openings) o->Color = 0;
    const float w = float(WidthEdit->Value() * Unit), h = float(HeightEdit->Value() * Unit);
    const float f = kind == 2 || kind == 3 ? 0.0f : float(SillEdit->Value() * Unit);
    std::unique_ptr<CHole2D> o = MakeProductOpening(FList, tree, node, product.Name, kind, w, h, f);
    if (!o) return nullptr;
    FinishNewOpening(*o);
    return o;
}

std::vector<HoleInfo> TOpeningFrame::CollectHoleInfo() const
{
    const CFurnitureTree *tree = Tree;
    return ::CollectHoleInfo(FList, [tree](uint32_t key) { return tree && tree->FindNodeByKey(int32_t(key)); });
}

bool TOpeningFrame::IsOpeningModel(CFurnitureNode *node) const { return Tree && ::IsOpeningModel(FList, *Tree, node); }

// The flag is up during the writes, since ApplySizes would otherwise answer each change event and
// resize an existing opening with a half-filled set of sizes.
void TOpeningFrame::WriteSizes(double width, double height, double sill)
{
    FUpdating = true;
    WidthEdit->WriteValue(std::round(width));
    HeightEdit->WriteValue(std::round(height));
    SillEdit->WriteValue(std::round(sill));
    FUpdating = false;
}

// Gives a new opening the page's settings and marks it as waiting for the mouse. It is not in the
// list yet, so the fields are not loaded from it here; TRoomsMode::AddNewOpening does that after
// adding it.
void TOpeningFrame::FinishNewOpening(CHole2D &o)
{
    if (o.Kind == 0) o.Depth = NicheDepth();
    o.MirrorAcross = DoorOpenCheck->isChecked();
    o.MirrorAlong = DoorLeftCheck->isChecked();
    o.Pending = true;
    o.Placing = true;
    SetInsertMode(true);
    SetHoleKind(o.Kind);
}

// The opening the fields describe: one waiting to be placed comes before a selected one, which is
// marked by colour 255. Null when there is neither.
CHole2D *TOpeningFrame::Current() const
{
    for (const auto &o : FList.openings)
        if (o->Pending) return o.get();
    for (const auto &o : FList.openings)
        if (o->Color == 255) return o.get();
    return nullptr;
}

// The selected openings that already have their place. Pending ones are left out because they are
// changed without undo steps. The pointers are borrowed from the list and hold only while it keeps
// these openings.
std::vector<CHole2D *> TOpeningFrame::Marked() const
{
    std::vector<CHole2D *> out;
    for (const auto &o : FList.openings)
        if (o->Color == 255 && !o->Pending) out.push_back(o.get());
    return out;
}

// Fills the fields from the current opening, or leaves them as they are when there is none.
void TOpeningFrame::ShowOpening()
{
    const CHole2D *o = Current();
    if (!o) return;
    FUpdating = true;
    SetHoleKind(o->Kind);
    WidthEdit->WriteValue(Rounded(o->Width / Unit, 0.001));
    HeightEdit->WriteValue(Rounded(o->ModelHeight / Unit, 0.001));
    SillEdit->WriteValue(Rounded(o->FloorHeight / Unit, 0.001));
    offsetHole->WriteValue(Rounded(o->Offset / Unit, 0.001));
    // setChecked does not emit clicked, so the door handler is not run by this.
    DoorOpenCheck->setChecked(o->MirrorAcross);
    DoorLeftCheck->setChecked(o->MirrorAlong);
    UseWallMaterialFrm1->ShowMaterial(o->Material.Name);
    // Remembers the sizes and door angles as shown, for CancelButtonClick to return to. Each call
    // replaces the earlier ones, so cancelling goes back to the last time the page was filled.
    FCancel = {true, o->DoorAngleLeft, o->DoorAngleRight, o->Width, o->GetHeight(), o->FloorHeight};
    FUpdating = false;
}

namespace {
// The opening's model (or, without one, its outline) scaled to w along the wall and h up.
void ResizeOpening(CHole2D &o, float w, float h)
{
    // The scaling is done on a copy, because SetModel replaces the model that is being read.
    if (o.Model) {
        shkaf copy(*o.Model);
        copy.ScaleTo(w, 0, h, -1);
        o.SetModel(&copy);
    } else {
        // With no model the outline is a plain rectangle from the origin: for w = 1 and h = 2 its
        // corners are (0, 0), (0, 2), (1, 2) and (1, 0).
        o.Outline = {{0, 0}, {0, h}, {w, h}, {w, 0}};
        o.ModelHeight = h;
    }
    o.Width = w;
}
}

// No edit group is opened: the opening is not placed yet, and its insertion will be the undo step.
// Doors and sliding doors keep their floor height whatever the sill field says.
void TOpeningFrame::ResizePending()
{
    for (auto &o : FList.openings)
        if (o->Pending) {
            ResizeOpening(*o, float(std::max(20.0, WidthEdit->Value()) * Unit), float(std::max(20.0, HeightEdit->Value()) * Unit));
            if (o->Kind != 2 && o->Kind != 3) o->FloorHeight = float(SillEdit->Value() * Unit);
        }
}

// Answers a change of width, height or sill. A pending opening is just resized; selected ones are
// checked against their walls, placed anew and recorded as one step.
void TOpeningFrame::ApplySizes()
{
    if (FUpdating) return;
    if (FInsertMode) return ResizePending();
    const std::vector<CHole2D *> marked = Marked();
    if (marked.empty()) return;
    const float w = float(std::max(20.0, WidthEdit->Value()) * Unit), h = float(std::max(20.0, HeightEdit->Value()) * Unit);
    const float f = float(SillEdit->Value() * Unit);
    FList.BeginEditGroup(UndoRoomsAndOpenings, TranslateText(QStringLiteral("Изменение проема")));
    for (CHole2D *o : marked) {
        const float wallHeight = FList.Valid(o->WallIndex) ? FList.GetWallHeight(o->WallIndex) : 0;
        // The top has to stay more than 1 mm below the wall's. In a wall of 2.8 m, a sill of 0.9
        // with a height of 1.898 gives 2.799 and passes, while a height of 1.9 gives 2.801 and is
        // refused. An opening without a valid wall has height 0 here and skips the test.
        if (wallHeight > 0 && !(f + h + 0.001f < wallHeight)) {
            // Silently back to the last sizes that fitted.
            FUpdating = true;
            HeightEdit->WriteValue(Rounded(FLastHeight, 0.001));
            SillEdit->WriteValue(Rounded(FLastSill, 0.001));
            FUpdating = false;
            break;
        }
        const float kept = o->Width;
        // The height test has passed, so these become the values a later refusal returns to.
        FLastHeight = HeightEdit->Value();
        FLastSill = SillEdit->Value();
        o->FloorHeight = f;
        ResizeOpening(*o, w, h);
        // Placing can still fail along the wall, for want of width. The old width is then put back
        // with the new height, the opening is placed again and the user is told.
        if (!o->TryPlace(-1)) {
            ResizeOpening(*o, kept, h);
            o->TryPlace(-1);
            if (WallServices *s = FList.GetApp()) s->Message(TranslateText(QStringLiteral("Превышен максимально допустимый размер")));
            // The field goes back to the kept width without setting off this handler again.
            FUpdating = true;
            WidthEdit->WriteValue(Rounded(kept / Unit, 0.001));
            FUpdating = false;
        }
    }
    FList.EndEditGroup();
    FList.RebuildAll();
}

void TOpeningFrame::offsetHoleChange()
{
    if (FUpdating) return;
    // At least 1 mm, so neither a zero nor a negative entry gets through.
    const float typed = std::max(0.001f, float(offsetHole->Value() * Unit));
    // Where each selected opening would go, tried first: a change that moves none makes no step.
    std::vector<std::pair<CHole2D *, float>> moves;
    for (CHole2D *o : Marked()) {
        float lo = 0, hi = 0, v = typed;
        o->GetOffsetRange(lo, hi);
        // An upper end of 0 means there is no range to hold to. Otherwise the value is moved 1 mm
        // inside the end it crossed: with a range of 0.2 to 1.5 m, a typed 2000 mm becomes 1.499.
        if (hi != 0) {
            if (v < lo) v = lo + 0.001f;
            if (v > hi) v = hi - 0.001f;
        }
        // A trial: the new offset is set and placed, then the old one is restored and placed
        // again. The edit group below thus starts from the untouched state, which is what undo has
        // to return to.
        const float old = o->Offset;
        o->Offset = v;
        if (v != old && o->TryPlace(-1)) moves.emplace_back(o, v);
        o->Offset = old;
        o->TryPlace(-1);
    }
    if (moves.empty()) return;
    FList.BeginEditGroup(UndoRoomsAndOpenings, TranslateText(QStringLiteral("Изменение проема")));
    // The same moves are now made for good, inside the group, with the values already limited
    // above.
    for (const auto &[o, v] : moves) {
        o->Offset = v;
        o->TryPlace(-1);
    }
    FList.EndEditGroup();
    FList.RebuildAll();
}

// Serves both check boxes of the plain opening and, through HoleExtendChange, the depth field,
// since all three together decide the depth.
void TOpeningFrame::HoleCheckBoxClick()
{
    const bool niche = !HoleCheckBox->isChecked();
    HoleExtend->setEnabled(niche);
    HoleRotate->setEnabled(niche);
    // The opening being inserted takes the new depth directly, and only if it is a plain one, as
    // windows and doors have no niche.
    if (FInsertMode) {
        for (auto &o : FList.openings)
            if (o->Pending && o->Kind == 0) o->Depth = NicheDepth();
        return;
    }
    const std::vector<CHole2D *> marked = Marked();
    if (marked.empty()) return;
    FList.BeginEditGroup(UndoRoomsAndOpenings, TranslateText(QStringLiteral("Изменение проема")));
    for (CHole2D *o : marked) o->Depth = NicheDepth();
    FList.EndEditGroup();
    FList.RebuildAll();
}

void TOpeningFrame::HoleExtendChange()
{
    // The depth has no meaning for a through opening, so a change of the field is passed over.
    if (HoleCheckBox->isChecked()) return;
    HoleCheckBoxClick();
}

// Serves both door check boxes and writes the two flags together, so either click brings an
// opening fully in line with the page.
void TOpeningFrame::DoorOpenCheckClick()
{
    if (FInsertMode) {
        for (auto &o : FList.openings)
            if (o->Pending) o->MirrorAcross = DoorOpenCheck->isChecked(), o->MirrorAlong = DoorLeftCheck->isChecked();
        return;
    }
    // It is enough that one selected opening differs from the page. When none does, no group is
    // opened and nothing is rebuilt.
    bool changed = false;
    const std::vector<CHole2D *> marked = Marked();
    for (CHole2D *o : marked)
        changed = changed || o->MirrorAcross != DoorOpenCheck->isChecked() || o->MirrorAlong != DoorLeftCheck->isChecked();
    if (!changed) return;
    FList.BeginEditGroup(UndoRoomsAndOpenings, TranslateText(QStringLiteral("Изменение проема")));
    for (CHole2D *o : marked) o->MirrorAcross = DoorOpenCheck->isChecked(), o->MirrorAlong = DoorLeftCheck->isChecked();
    FList.EndEditGroup();
    FList.RebuildAll();
}

void TOpeningFrame::MaterialChosen(Catalogue::TDBRowWallMaterial *row)
{
    // A covering is applied to openings already in place, so a choice made while inserting is
    // ignored.
    if (!row || FInsertMode) return;
    if (CoverOpeningsWithDecor(FList, ToWallMaterial(*row))) FList.RebuildAll();
}

void TOpeningFrame::ShowMaterialButton(bool on) { materialBtn->setVisible(on); }

void TOpeningFrame::materialBtnClick()
{
    // The first selected and placed opening that has a node in the scene is the one shown; without
    // a node there is no model whose materials could be edited.
    for (const auto &o : FList.openings)
        if (o->Color == 255 && !o->Pending && o->NodeKey) {
            if (OnModelMaterials) OnModelMaterials(*o);
            return;
        }
}

// Returns the first selected opening to the values remembered by ShowOpening. This is an ordinary
// edit with an undo step of its own. Nothing happens before the page has been filled once.
void TOpeningFrame::CancelButtonClick()
{
    const std::vector<CHole2D *> marked = Marked();
    if (marked.empty() || !FCancel.valid) return;
    CHole2D &o = *marked.front();
    FList.BeginEditGroup(UndoRoomsAndOpenings, TranslateText(QStringLiteral("Изменение проема")));
    o.DoorAngleLeft = FCancel.doorLeft;
    o.DoorAngleRight = FCancel.doorRight;
    o.FloorHeight = FCancel.sill;
    ResizeOpening(o, FCancel.width, FCancel.height);
    o.TryPlace(-1);
    FList.EndEditGroup();
    FList.RebuildAll();
    // The fields are read again from the opening, which also renews the remembered values.
    ShowOpening();
}

// The fields have already written their changes to the list as they were made, so all that is left
// is to refresh the openings and the view.
void TOpeningFrame::ApplyButtonClick()
{
    FList.RefreshOpenings();
    if (WallServices *s = FList.GetApp()) s->Refresh();
}
