/*
 * Joins a palette of tool buttons and parameter edits to a canvas that owns a sketch. The canvas
 * passes mouse events to the sketch's manager, and the palette sends it command, value and menu
 * codes. In the other direction the canvas hands out the palette as an ISketchPalette, whose
 * controls and pages are addressed by the names in the tables below. The palette drives one sketch
 * at a time, chosen by SetSketch, and its handlers do nothing while there is none. A sketch must
 * be detached from the palette before it is destroyed.
 */
#include "sketcher/ui/SketchEditor.h"

#include "framework/NumberFormat.h"
#include "framework/Translate.h"
#include "sketcher/SketchCursor.h"
#include "sketcher/SketchManager.h"
#include "sketcher/ui/OptionsDialog.h"
#include "sketcher/ui/SketchCursors.h"
#include "sketcher/ui/SpeedPanels.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

// The tools' parameter panels: each edit with its label, unit and the value code Enter sends
// (-1: none); a heading stands over the edits from its edit on.
struct TPaletteEdit {
    const char *name;
    const char *label;
    const char *unit;
    // Handed to the manager's ApplyValue. Edits that belong together share a code: x1 and y1 of a
    // segment both send 4, so Enter in either makes the same call.
    int code;
    const char *heading = nullptr;
    bool readOnly = false;  // Enter still sends the code
};
struct TPalettePanel {
    const char *name;
    const char *title;
    std::vector<TPaletteEdit> edits;
    // 0 for none; 1 or 2 selects FFaska1 or FFaska2 of the sketch and is the suffix of the group's
    // control names.
    int faska = 0;  // the chamfer group shown at the panel's top
};

namespace {

// Any button other than right and middle counts as the left one.
TSketchButton ButtonOf(Qt::MouseButton b)
{
    return b == Qt::RightButton ? TSketchButton::Right : b == Qt::MiddleButton ? TSketchButton::Middle : TSketchButton::Left;
}

TSketchShift ShiftOf(Qt::KeyboardModifiers m)
{
    // The values fill TSketchShift by position, so their order here must follow the struct.
    return {bool(m & Qt::ShiftModifier), bool(m & Qt::ControlModifier), bool(m & Qt::AltModifier)};
}

// Menu items by pop-up menu and the manager's command codes ("-" a separator; -1 the palette's
// conversions; -2 an item that does nothing, -3 one that is hidden as well: the profile and the
// long item are not made by this program).
struct TMenuItem {
    const char *menu;
    const char *name;
    // Untranslated on purpose: ShowPopupMenu looks this text up among the enabled items and hands
    // it to ObjectCommand, so it works as an identifier. Changing the wording means changing those
    // callers too.
    const char *item;
    int code;
};
// A menu shows its rows in table order. The code of a separator is not used.
constexpr TMenuItem MenuItems[] = {
    {"SketchNodePopup", "miNodeMoving", "Переместить", 0},
    {"SketchNodePopup", "miNodeSeparator1", "-", 0},
    {"SketchNodePopup", "miNodeJoin", "Соединить", 1},
    {"SketchNodePopup", "miNodeBreak", "Разделить", 2},
    {"SketchNodePopup", "miNodeSeparator2", "-", 0},
    {"SketchNodePopup", "miNodeBezier", "Безье", 3},
    {"SketchNodePopup", "miNodeSmooth", "Закруглить", 4},
    {"SketchNodePopup", "miNodeSeparator3", "-", 0},
    {"SketchNodePopup", "miNodeDelete", "Удалить", 5},
    {"SketchCurvePopup", "miCurveToSegment", "Преобразовать в отрезок", 6},
    {"SketchCurvePopup", "miCurveToBezierCurve", "Преобразовать в кривую", 7},
    {"SketchCurvePopup", "miCurveSeparator1", "-", 0},
    {"SketchCurvePopup", "miCurveAddNode", "Добавить точку", 8},
    {"SketchCurvePopup", "miCurveSeparator2", "-", 0},
    {"SketchCurvePopup", "miCurveDelete", "Удалить", 9},
    {"SketchObjectPopup", "miObjectMake3DPanel", "Преобразовать в панель", -1},
    {"SketchObjectPopup", "miObjectMake3D", "Преобразовать в декор", -1},
    {"SketchObjectPopup", "miObjectMakeFloor", "Преобразовать в пол", -1},
    {"SketchObjectPopup", "makeProfile", "Преобразовать в профиль", -2},
    {"SketchObjectPopup", "makeVarLength", "Преобразовать в длинномер", -3},
    {"SketchObjectPopup", "miObjectSeparator1", "-", 0},
    {"SketchObjectPopup", "miObjectCopy", "Копировать", 11},
    {"SketchObjectPopup", "miObjectPaste", "Вставить", 12},
    {"SketchObjectPopup", "miObjectSeparator2", "-", 0},
    {"SketchObjectPopup", "miObjectDelete", "Удалить", 13},
    {"SketchCurvesJoiningPopup", "miJoinCurves", "Соединить", 14},
    {"SketchCurvesJoiningPopup", "miBreakCurves", "Не соединять", 15},
};

const char *const Mm = "мм";
const char *const Deg = "°";

// Describes the parameter pages in the order they are stacked. Edit names become FEdits keys and
// page names FPanelPages keys, so both must be unique and agree with the names callers use.
// Members left out at the end of a row keep the defaults of the structs above.
std::vector<TPalettePanel> PanelDefs()
{
    return {
        {"ipSelection", "Работа с объектами",
         {{"eSelWidth", "ширина", Mm, 0}, {"eSelHeight", "высота", Mm, 0}, {"eSelAngle", "угол поворота", Deg, 1},
          {"eSeldx", "dx", Mm, 2, "Перенос"}, {"eSeldy", "dy", Mm, 2},
          {"eSelCx", "x", Mm, 3, "Центр вращения"}, {"eSelCy", "y", Mm, 3}}},
        {"ipNodeMoving", "Перемещение точек",
         {{"eNodeMoving_x", "x", Mm, 35}, {"eNodeMoving_y", "y", Mm, 35}, {"eNodeMoving_dx", "dx", Mm, 36}, {"eNodeMoving_dy", "dy", Mm, 36}}},
        {"ipNodeBezier", "Безье",
         {{"eNodeBezier_xt", "xt", Mm, -1}, {"eNodeBezier_yt", "yt", Mm, -1}, {"eNodeBezier_x", "x", Mm, -1},
          {"eNodeBezier_y", "y", Mm, -1}, {"eNodeBezier_dx", "dx", Mm, -1}, {"eNodeBezier_dy", "dy", Mm, -1}}},
        {"ipCurveAddNode", "Добавление точек", {{"eCurveAddNode_x", "x", Mm, -1}, {"eCurveAddNode_y", "y", Mm, -1}}},
        {"ipCurveSizing", "",
         {{"eCurveSizing_Local", "Размер одного участка", Mm, -1}, {"eCurveSizing_Global", "Размер всей кривой", Mm, -1}}},
        {"ipSegmentCreation", "Создание отрезка",
         {{"eSegmentCreation_x1", "x1", Mm, 4}, {"eSegmentCreation_y1", "y1", Mm, 4}, {"eSegmentCreation_x2", "x2", Mm, 5},
          {"eSegmentCreation_y2", "y2", Mm, 5}, {"eSegmentCreation_dx", "dx", Mm, 6}, {"eSegmentCreation_dy", "dy", Mm, 6}}},
        {"ipBezierCurveCreation", "Создание кривой",
         {{"eBezierCurveCreation_x1", "x1", Mm, 7}, {"eBezierCurveCreation_y1", "y1", Mm, 7},
          {"eBezierCurveCreation_x2", "x2", Mm, 8}, {"eBezierCurveCreation_y2", "y2", Mm, 8},
          {"eBezierCurveCreation_dx", "dx", Mm, 9}, {"eBezierCurveCreation_dy", "dy", Mm, 9},
          {"eBezierCurveCreation_xt1", "xt1", Mm, 10, "Искривление"}, {"eBezierCurveCreation_yt1", "yt1", Mm, 10},
          {"eBezierCurveCreation_xt2", "xt2", Mm, 11}, {"eBezierCurveCreation_yt2", "yt2", Mm, 11}}},
        {"ipArcCreation", "Создание дуги",
         {{"eArcCreation_x1", "x1", Mm, 12}, {"eArcCreation_y1", "y1", Mm, 12}, {"eArcCreation_x2", "x2", Mm, 13},
          {"eArcCreation_y2", "y2", Mm, 13}, {"eArcCreation_dx", "dx", Mm, 14}, {"eArcCreation_dy", "dy", Mm, 14},
          {"eArcCreationRadius", "радиус", Mm, 15}, {"eArcCreation_Angle", "угол ", Deg, 16}}},
        {"ipEllipseCreation", "Создание эллипса",
         {{"eEllipseCreation_x0", "x", Mm, 17}, {"eEllipseCreation_y0", "y", Mm, 17}, {"eEllipseCreation_a", "a", Mm, 19},
          {"eEllipseCreation_b", "b", Mm, 18}, {"eEllipseCreation_alpha", "угол наклона", Deg, 19},
          {"eEllipseCreation_x1", "x1", Mm, 20}, {"eEllipseCreation_y1", "y1", Mm, 20},
          {"eEllipseCreation_x2", "x2", Mm, 21}, {"eEllipseCreation_y2", "y2", Mm, 21},
          {"eEllipseCreation_x3", "x3", Mm, 17, nullptr, true}, {"eEllipseCreation_y3", "y3", Mm, 17, nullptr, true}}},
        {"ipCircleCreation", "Создание окружности",
         {{"eCircleCreation_x", "x", Mm, 22}, {"eCircleCreation_y", "y", Mm, 22}, {"eCircleCreation_R", "R", Mm, 23},
          {"eCircleCreation_x1", "x1", Mm, 24}, {"eCircleCreation_y1", "y1", Mm, 24},
          {"eCircleCreation_x2", "x2", Mm, 25}, {"eCircleCreation_y2", "y2", Mm, 25},
          {"eCircleCreation_x3", "x3", Mm, 26}, {"eCircleCreation_y3", "y3", Mm, 26}}},
        {"ipRectangleCreation", "Прямоугольник",
         {{"eRectangleCreation_x0", "x0", Mm, 27}, {"eRectangleCreation_y0", "y0", Mm, 27},
          {"eRectangleCreationWidth", "ширина", Mm, 28}, {"eRectangleCreationHeight", "высота", Mm, 28}}},
        {"ipRectFaskaCreation", "Прямоугольник с фаской",
         {{"eRectFaskaCreation_x0", "x0", Mm, 33}, {"eRectFaskaCreation_y0", "y0", Mm, 33},
          {"eRectFaskaCreationWidth", "ширина", Mm, 34}, {"eRectFaskaCreationHeight", "высота", Mm, 34}},
         2},
        {"ipPolygonCreation", "Многоугольник",
         {{"ePolygonCreation_x", "x", Mm, 29}, {"ePolygonCreation_y", "y", Mm, 29}, {"ePolygonCreation_Angle", "угол наклона", Deg, 30},
          {"ePolygonCreation_Radius", "радиус", Mm, 31}, {"ePolygonCreation_Count", "Количество вершин", "", 32}}},
        {"ipFaskaCreation", "Фаска", {{"eFaska_x", "x", Mm, -1}, {"eFaska_y", "y", Mm, -1}}, 1},
        {"ipPointCreation", "Создание точки",
         {{"ePointCreation_Count", "Кол-во точек", "", 32}, {"ePointCreation_x", "x", Mm, -1}, {"ePointCreation_y", "y", Mm, -1},
          {"ePointCreation_Shift", "Смещение", "", -1}}},
    };
}

// The chamfer kinds in the order of their numbers.
constexpr struct {
    // The position in this table is the kind stored in the sketch, and the group number is
    // appended to the name: kind 1 of group 2 is the button sbFaskaCornerInner2.
    const char *name;
    const char *caption;
} FaskaKinds[] = {{"sbFaskaSimple", "Срез"}, {"sbFaskaCornerInner", "Уступ"}, {"sbFaskaArcOuter", "Дуга наружу"}, {"sbFaskaArcInner", "Дуга внутрь"}};

// The snap toggles: name, hint, down at start, and the cursor's flag each writes.
struct TSnapToggle {
    const char *name;
    const char *hint;
    bool down;
    // Points at the member, not at a cursor, so the same row serves whichever sketch is active.
    bool TSketchCursor::*flag;
};
const TSnapToggle SnapToggles[] = {
    {"BindCurve", "Привязка: точка на кривой", true, &TSketchCursor::FBindCurve},
    {"BindCross", "ПРивязка: Пересечение кривых", false, &TSketchCursor::FBindCross},
    {"BindMiddle", "Привязка:Середина кривой", true, &TSketchCursor::FBindMiddle},
    {"BindNode", "Привязка: конечные точки кривой", true, &TSketchCursor::FBindNode},
    {"BindHor", "Привязка:Выравнивание по горизонтали и вертикали", true, &TSketchCursor::FBindHorVert},
};

// The buttons that ShowToolPanel turns on with the selection panel and off with the others.
const char *const SelectionButtons[] = {"sbSelectionResize", "sbSelectionRotate", "sbSelectionHorMirror", "sbSelectionVertMirror",
                                        "sbMaking3D", "sbMaking3DPanel", "sbMakingFloor"};
// The opposite set, on while drawing and off with the selection panel. Undo, clear, options, the
// two modes and the snap toggles are in neither list, so a change of panel does not enable or
// disable them.
const char *const CreationButtons[] = {"sbPointCreation", "sbSegmentCreation", "sbBezierCurveCreation", "sbPolygonCreation",
                                       "sbArcCreation", "sbCircleCreation", "sbEllipseCreation", "sbRectFaskaCreation",
                                       "sbFaskaCreation", "sbNodeMoving", "sbNodeBezier", "sbCurveAddNode",
                                       "sbCurveAddSizing", "sbContCurvesEnter"};

} // namespace

TSketchPaletteWidget::TSketchPaletteWidget(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    // Makes the click handler for a manager command. FSketch is read at the time of the click, so
    // the handlers follow SetSketch without being reconnected.
    auto command = [this](int code) {
        return [this, code] {
            if (FSketch)
                FSketch->Manager()->Command(code);
        };
    };
    // The two modes, one of them down.
    auto *modes = new QHBoxLayout;
    layout->addLayout(modes);
    // A button group is exclusive by default, so checking one mode, by click or by SetDown, raises
    // the other.
    auto *modeGroup = new QButtonGroup(this);
    for (const auto &[name, caption, code] : {std::tuple{"sbDrawMode", "Режим рисования", 1}, std::tuple{"sbObjectMode", "Режим работы с объектами", 2}}) {
        QToolButton *b = AddButton(QString::fromLatin1(name), TranslateText(QString::fromUtf8(caption)), command(code), true);
        modeGroup->addButton(b);
        modes->addWidget(b);
    }
    auto *actions = new QHBoxLayout;
    layout->addLayout(actions);
    // The edit menu's word: the bare "Отменить" is a dialog's Cancel.
    actions->addWidget(AddButton(QStringLiteral("sbUndo"), TranslateText(QStringLiteral("&Отменить")).remove(QLatin1Char('&')), [this] {
        if (FSketch)
            FSketch->Undo();
    }));
    actions->addWidget(AddButton(QStringLiteral("sbCloseSketch"), TranslateText(QStringLiteral("Очистить")), [this] {
        if (FSketch)
            FSketch->Clear();
    }));
    FOptionsDialog = new TSketchOptionsDialog(this);
    FOptionsDialog->OnApply = [this](const TSketchOptions &block) {
        if (!FSketch)
            return;
        FSketch->ApplyOptions(block);
        // Brings the button in line with the option just applied. SetDown emits no click, so
        // command 3 is not sent in return.
        SetDown(QStringLiteral("sbContCurvesEnter"), block.FContinuous != 0);
    };
    actions->addWidget(AddButton(QStringLiteral("sbOptions"), TranslateText(QStringLiteral("Настройки")), [this] {
        if (!FSketch)
            return;
        FSketch->Manager()->Command(0);
        FOptionsDialog->ShowOptions();
    }));
    layout->addWidget(AddButton(QStringLiteral("sbContCurvesEnter"), TranslateText(QStringLiteral("Непрерывный ввод линий")), command(3), true));

    auto *tools = new QGridLayout;
    layout->addLayout(tools);
    struct Tool {
        const char *name;
        const char *caption;
        int command;
        int group;  // pop-up group of a button with variants, else -1
    };
    const Tool list[] = {
        {"sbNodeMoving", "Перемещение точек", 4, -1},
        {"sbNodeBezier", "Безье из точки", 5, -1},
        {"sbCurveAddNode", "Добавление точек", 6, -1},
        {"sbCurveAddSizing", "Опрделение размера линии", 7, -1},
        {"sbPointCreation", "Точка", 9, TSpeedPanels::Point},
        {"sbSegmentCreation", "Отрезок", 8, TSpeedPanels::Segment},
        {"sbBezierCurveCreation", "Кривая", 10, TSpeedPanels::Bezier},
        {"sbPolygonCreation", "Прямоугольник", 14, TSpeedPanels::Polygon},
        {"sbArcCreation", "Дуга", 11, TSpeedPanels::Arc},
        {"sbCircleCreation", "Окружность", 13, TSpeedPanels::Circle},
        {"sbEllipseCreation", "Эллипс", 12, TSpeedPanels::Ellipse},
        {"sbRectFaskaCreation", "Прямоугольник c фасками", 16, -1},
        {"sbFaskaCreation", "Фаска", 17, -1},
        {"sbSelectionResize", "Изменить размер", 18, -1},
        {"sbSelectionRotate", "Повернуть", 19, -1},
        {"sbSelectionHorMirror", "Отразить по вертикали", 20, -1},
        {"sbSelectionVertMirror", "Отразить по горизонтали", 21, -1},
    };
    FSpeedPanels = new TSpeedPanels(this);
    // The pop-up panels report the tool's command together with the chosen variant, which is how a
    // button with variants reaches the manager.
    FSpeedPanels->OnVariant = [this](int code, int variant) { ApplyVariant(code, variant); };
    int row = 0, column = 0;
    // Only the resize and rotate buttons, commands 18 and 19, stay down after a click; the other
    // tools get plain buttons.
    for (const Tool &t : list) {
        // Buttons with variants start their tool through the pop-up panels on press and release.
        QToolButton *b = AddButton(QString::fromLatin1(t.name), TranslateText(QString::fromUtf8(t.caption)),
                                   t.group >= 0 ? std::function<void()>() : command(t.command), t.command == 18 || t.command == 19);
        if (t.group >= 0) {
            FGroupButtons.insert(b, t.group);
            // The filter sees a press and a release separately, which clicked could not tell
            // apart. AddButton shows text only, so the style is changed to let an icon appear as
            // well.
            b->installEventFilter(this);
            b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            TSpeedPanels::DrawVariantMark(b);
        }
        tools->addWidget(b, row, column);
        // Two buttons to a row: the sixth entry, the segment, lands in row 2, column 1.
        if (++column == 2) {
            column = 0;
            ++row;
        }
    }

    // The snap toggles, each on its own.
    layout->addWidget(new QLabel(TranslateText(QStringLiteral("Привязки")), this));
    auto *snaps = new QGridLayout;
    layout->addLayout(snaps);
    int snap = 0;
    for (const TSnapToggle &t : SnapToggles) {
        const QString hint = TranslateText(QString::fromUtf8(t.hint));
        bool TSketchCursor::*flag = t.flag;
        // The caption is the part of the hint after its first colon, so "Привязка: точка на
        // кривой" gives "точка на кривой". A translation has to keep the colon, or the caption
        // comes out empty.
        QToolButton *b = AddButton(QString::fromLatin1(t.name), hint.section(u':', 1).trimmed(), {}, true);
        // clicked is not emitted by setChecked, so neither the starting state below nor SetDown
        // writes to the cursor. SetSketch copies the toggles when a sketch comes in.
        connect(b, &QToolButton::clicked, this, [this, b, flag](bool) {
            if (FSketch)
                FSketch->Cursor()->*flag = b->isChecked();
        });
        b->setToolTip(hint);
        b->setChecked(t.down);
        snaps->addWidget(b, snap++, 0);
    }

    // The conversions of the selected contours; the profile, long item and template are not
    // made by this program.
    for (const auto &[name, caption, visible] : {std::tuple{"sbMaking3D", "Преобразовать в декор", true},
                                                 std::tuple{"sbMaking3DPanel", "Преобразовать в панель", true},
                                                 std::tuple{"sbMakingFloor", "Преобразовать в пол", true},
                                                 std::tuple{"btnMakingFrame", "Преобразовать в профиль", false},
                                                 std::tuple{"btnMakingVarLength", "Преобразовать в длинномер", false},
                                                 std::tuple{"btnSaveSketch", "Сохранить шаблон", false}}) {
        // ObjectCommand gets the untranslated text, the same one the object menu sends for these
        // conversions, so one handler can serve both.
        const QString item = QString::fromUtf8(caption);
        QToolButton *b = AddButton(QString::fromLatin1(name), TranslateText(item), visible ? std::function<void()>([this, item] {
            if (ObjectCommand)
                ObjectCommand(item);
        }) : std::function<void()>());
        // A hidden button still stands in FButtons, so finding it by name works as for the others.
        b->setVisible(visible);
        layout->addWidget(b);
    }

    FPanels = new QStackedWidget(this);
    layout->addWidget(FPanels);
    // Takes index 0 of the stack and is not entered in FPanelPages, which makes it the page for a
    // name that is not known.
    auto *empty = new QWidget(FPanels);
    empty->setObjectName(QStringLiteral("ipDefault"));
    FPanels->addWidget(empty);
    for (const TPalettePanel &panel : PanelDefs())
        AddPanel(panel);
    // The sizing tool's lengths read 0 until it measures.
    for (const char *name : {"eCurveSizing_Local", "eCurveSizing_Global"})
        FEdits.value(QString::fromLatin1(name))->setText(QStringLiteral("0"));
    FStatus = new QLabel(this);
    layout->addWidget(FStatus);
    layout->addStretch();
    // Has to come after the buttons are made, since it walks FButtons and looks up
    // sbContCurvesEnter there. No sketch is set yet, so the palette starts switched off.
    EnablePalette(false);
}

// Creates a button and registers it under its name, leaving its place to the caller. A second
// button of the same name would replace the first in FButtons. With an empty action clicked stays
// unconnected here.
QToolButton *TSketchPaletteWidget::AddButton(const QString &name, const QString &caption, std::function<void()> action, bool checkable)
{
    auto *b = new QToolButton(this);
    b->setObjectName(name);
    b->setText(caption);
    b->setCheckable(checkable);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (action)
        connect(b, &QToolButton::clicked, this, [action] { action(); });
    FButtons.insert(name, b);
    return b;
}

// Builds the kind buttons and the size edit of one chamfer group. A click on a kind and Enter in
// the edit both run ReadFaska, so either one passes on the kind and the size together.
QWidget *TSketchPaletteWidget::AddFaskaGroup(int group, QWidget *page)
{
    auto *box = new QWidget(page);
    auto *row = new QGridLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    auto *kinds = new QButtonGroup(box);
    const QString suffix = QString::number(group);
    int column = 0;
    for (const auto &kind : FaskaKinds) {
        QToolButton *b = AddButton(QString::fromLatin1(kind.name) + suffix, TranslateText(QString::fromUtf8(kind.caption)),
                                   [this, group] { ReadFaska(group); }, true);
        // AddButton made it a child of the palette; under the box it is shown and hidden with its
        // page.
        b->setParent(box);
        kinds->addButton(b);
        // Kinds 0 to 3 land at (0,0), (0,1), (1,0) and (1,1), which leaves row 2 for the size.
        row->addWidget(b, column / 2, column % 2);
        ++column;
    }
    auto *size = new QWidget(box);
    auto *line = new QHBoxLayout(size);
    line->setContentsMargins(0, 0, 0, 0);
    auto *radius = new QLineEdit(size);
    radius->setObjectName(QStringLiteral("eFaskaParameter") + suffix);
    connect(radius, &QLineEdit::returnPressed, this, [this, group] { ReadFaska(group); });
    FEdits.insert(radius->objectName(), radius);
    auto *label = new QLabel(QStringLiteral("R = "), size);
    label->setBuddy(radius);
    line->addWidget(label);
    line->addWidget(radius);
    line->addWidget(new QLabel(TranslateText(QString::fromUtf8(Mm)), size));
    row->addWidget(size, 2, 0, 1, 2);
    return box;
}

// Copies the group's controls into the active sketch. With no kind button down the old kind stays.
// False means no sketch, which is silent, or a refused size, which is reported and leaves the old
// size.
bool TSketchPaletteWidget::ReadFaska(int group)
{
    if (!FSketch)
        return false;
    TSketchFaska &faska = group == 1 ? FSketch->FFaska1 : FSketch->FFaska2;
    const QString suffix = QString::number(group);
    for (int kind = 0; kind < 4; ++kind)
        if (IsDown(QString::fromLatin1(FaskaKinds[kind].name) + suffix))
            faska.kind = uint8_t(kind);
    // The kind stays even when the size is refused.
    double size = 0.0;
    // The negated comparison also refuses NaN, which a test for size <= 0 would let through.
    if (!NumberFormat::TryParseFloat(EditText(QStringLiteral("eFaskaParameter") + suffix), size) || !(size > 0)) {
        ShowMessage(TranslateText(QStringLiteral("Неправильный параметр")));
        return false;
    }
    faska.size = size;
    return true;
}

// Turns one table entry into a page with an optional title, an optional chamfer group and a grid
// of label, edit and unit, then records the page's index under its name.
void TSketchPaletteWidget::AddPanel(const TPalettePanel &panel)
{
    auto *page = new QWidget(FPanels);
    page->setObjectName(QString::fromLatin1(panel.name));
    auto *box = new QVBoxLayout(page);
    if (*panel.title) {
        auto *title = new QLabel(TranslateText(QString::fromUtf8(panel.title)), page);
        title->setObjectName(QStringLiteral("title"));
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        box->addWidget(title);
    }
    if (panel.faska)
        box->addWidget(AddFaskaGroup(panel.faska, page));
    auto *grid = new QGridLayout;
    box->addLayout(grid);
    int row = 0;
    for (const TPaletteEdit &e : panel.edits) {
        // A heading uses up a row of its own: on ipSelection the first three edits take rows 0 to
        // 2, the heading "Перенос" row 3 and eSeldx row 4.
        if (e.heading)
            grid->addWidget(new QLabel(TranslateText(QString::fromUtf8(e.heading)), page), row++, 0, 1, 3);
        const QString name = QString::fromLatin1(e.name);
        auto *edit = new QLineEdit(page);
        edit->setObjectName(name);
        // Only the starting state; SetEnabled can lock or unlock the edit later.
        edit->setReadOnly(e.code < 0 || e.readOnly);
        // The handler outlives the table PanelDefs returned, so it captures the number and not a
        // reference to the row.
        const int code = e.code;
        if (code >= 0)
            connect(edit, &QLineEdit::returnPressed, this, [this, code] {
                if (FSketch)
                    FSketch->Manager()->ApplyValue(code);
            });
        auto *label = new QLabel(TranslateText(QString::fromUtf8(e.label)), page);
        label->setObjectName(name + QStringLiteral("_label"));
        label->setBuddy(edit);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(new QLabel(TranslateText(QString::fromUtf8(e.unit)), page), row, 2);
        FEdits.insert(name, edit);
        ++row;
    }
    box->addStretch();
    // addWidget returns the index in the stack. The empty page took 0, so ipSelection becomes 1
    // and ipNodeMoving 2.
    FPanelPages.insert(QString::fromLatin1(panel.name), FPanels->addWidget(page));
}

// Turns a left press on a button with variants into a panel request and the release into the end
// of that request. The event is then passed on unchanged, so the button still reacts to it as
// usual.
bool TSketchPaletteWidget::eventFilter(QObject *watched, QEvent *event)
{
    auto *button = qobject_cast<QToolButton *>(watched);
    // The event type is tested before the cast, because only a mouse event may be read as a
    // QMouseEvent.
    if (button && FGroupButtons.contains(button) && button->isEnabled()
        && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (event->type() == QEvent::MouseButtonPress)
            FSpeedPanels->RequestPanel(button, FGroupButtons.value(button));
        else
            FSpeedPanels->ReleaseRequest();
    }
    return QWidget::eventFilter(watched, event);
}

void TSketchPaletteWidget::ApplyVariant(int command, int variant)
{
    if (!FSketch)
        return;
    // The command that picks the tool is sent ahead of the variant.
    FSketch->Manager()->Command(command);
    FSketch->Manager()->SetVariant(variant);
}

// Makes the given sketch the one the palette drives; null detaches the present one. Setting the
// same sketch again does nothing, so a canvas can call this on each press without restarting the
// sketch.
void TSketchPaletteWidget::SetSketch(TSketch *sketch)
{
    if (FSketch == sketch)
        return;
    // Runs before the pointer changes, so palette calls made while the old sketch leaves still
    // concern that sketch. It must therefore still exist here.
    if (FSketch)
        FSketch->Leave();
    FSketch = sketch;
    if (!FSketch) {
        EnablePalette(false);
        return;
    }
    // The sketch snaps as the toggles show; its tools then set the snaps they work with.
    for (const TSnapToggle &t : SnapToggles)
        FSketch->Cursor()->*t.flag = IsDown(QString::fromLatin1(t.name));
    // FSketch is already the new sketch, so what the palette is asked to do during Enter applies
    // to it.
    FSketch->Enter();
}

// Switches the registered buttons together, so turning the palette on enables the selection and
// the creation buttons alike until ShowParameterPanel separates them. The edits are not touched.
void TSketchPaletteWidget::EnablePalette(bool on)
{
    FEnabled = on;
    for (QToolButton *b : FButtons)
        b->setEnabled(on);
    // Continuous input is raised with the palette, without a click and so without a command to the
    // manager.
    if (!on)
        FButtons.value(QStringLiteral("sbContCurvesEnter"))->setChecked(false);
}

// Finds a button or an edit by name; a name found in neither hash is ignored.
void TSketchPaletteWidget::SetEnabled(const QString &control, bool on)
{
    if (QToolButton *b = FButtons.value(control))
        b->setEnabled(on);
    // An edit is locked: read-only on the button face's colour.
    if (QLineEdit *e = FEdits.value(control)) {
        // Read-only and not disabled, so the text can still be selected and copied and Enter still
        // reaches the edit's handler.
        e->setReadOnly(!on);
        e->setBackgroundRole(on ? QPalette::Base : QPalette::Button);
        e->setAutoFillBackground(!on);
    }
}

// Changes only the look of the button: setChecked emits no clicked, so the button's action does
// not run. This lets the sketch side show its state without getting a command back.
void TSketchPaletteWidget::SetDown(const QString &control, bool down)
{
    if (QToolButton *b = FButtons.value(control))
        b->setChecked(down);
}

bool TSketchPaletteWidget::IsDown(const QString &control) const
{
    // An unknown name reads as a button that is up.
    QToolButton *b = FButtons.value(control);
    return b && b->isChecked();
}

// The reverse of ReadFaska, showing a stored chamfer in its group's controls. A kind outside 0 to
// 3 leaves the buttons as they are, yet the size is still written.
void TSketchPaletteWidget::ShowFaska(int group, int kind, double size)
{
    if (group != 1 && group != 2)
        return;
    const QString suffix = QString::number(group);
    if (kind >= 0 && kind < 4)
        SetDown(QString::fromLatin1(FaskaKinds[kind].name) + suffix, true);
    SetEditText(QStringLiteral("eFaskaParameter") + suffix, QString::number(size));
}

// Panel 1 is X and any other number Y. Both texts are kept because one label shows them: a new X
// of 10 beside a stored Y of 5 gives "X: 10  Y: 5".
void TSketchPaletteWidget::SetStatus(int panel, const QString &text)
{
    (panel == 1 ? FStatusX : FStatusY) = text;
    // The call with two arguments fills both places in one pass, so a percent sign and digit
    // inside the X text is not mistaken for a place.
    FStatus->setText(QStringLiteral("X: %1  Y: %2").arg(FStatusX, FStatusY));
}

QString TSketchPaletteWidget::EditText(const QString &control) const
{
    QLineEdit *e = FEdits.value(control);
    // An unknown name gives the same empty string as an empty edit, so callers cannot tell the two
    // apart.
    return e ? e->text() : QString();
}

void TSketchPaletteWidget::SetEditText(const QString &control, const QString &text)
{
    // An edit being typed into keeps what the user typed.
    if (QLineEdit *e = FEdits.value(control); e && !e->hasFocus())
        e->setText(text);
}

// Shows the page of that name, or the empty page 0 for an unknown one. The page changes even while
// the palette is off, but the buttons are then left alone, since setting them would switch part of
// the palette on again.
void TSketchPaletteWidget::ShowParameterPanel(const QString &panel)
{
    FPanel = panel;
    FPanels->setCurrentIndex(FPanelPages.value(panel, 0));
    if (!FEnabled)
        return;
    // The selection panel goes with the object mode and its buttons, every other with drawing.
    const bool selection = panel == QLatin1String("ipSelection");
    // The modes exclude each other, so this also raises the other one. It sends no mode command,
    // so the manager is not called back.
    SetDown(selection ? QStringLiteral("sbObjectMode") : QStringLiteral("sbDrawMode"), true);
    for (const char *name : SelectionButtons)
        SetEnabled(QString::fromLatin1(name), selection);
    for (const char *name : CreationButtons)
        SetEnabled(QString::fromLatin1(name), !selection);
}

void TSketchPaletteWidget::ShowMessage(const QString &text)
{
    // A handler replaces the message box entirely. The box itself is modal and holds the caller
    // until it is closed.
    if (MessageHandler)
        MessageHandler(text);
    else
        QMessageBox::warning(this, TranslateText(QStringLiteral("Ошибка")), text);
}

// Builds the named menu from its rows in MenuItems and greys the items whose untranslated text is
// not in enabledItems. It returns while the menu is still open; the choice arrives later through
// the triggered handlers, and the menu deletes itself on closing.
void TSketchPaletteWidget::ShowPopupMenu(const QString &menu, const QStringList &enabledItems)
{
    auto *popup = new QMenu(this);
    popup->setObjectName(menu);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    for (const TMenuItem &item : MenuItems) {
        if (menu != QLatin1String(item.menu))
            continue;
        const QString text = QString::fromUtf8(item.item);
        QAction *a = text == QLatin1String("-") ? popup->addSeparator() : popup->addAction(TranslateText(text));
        a->setObjectName(QString::fromLatin1(item.name));
        a->setVisible(item.code != -3);
        // A separator has its name by now but needs neither a state nor a handler.
        if (a->isSeparator())
            continue;
        a->setEnabled(enabledItems.contains(text));
        const int code = item.code;
        // Runs after this method has returned, so the code and text are captured by value, and
        // FSketch is tested again because the sketch may have been detached while the menu was
        // open.
        connect(a, &QAction::triggered, this, [this, code, text] {
            if (!FSketch || code <= -2)
                return;
            // The conversions belong to the sketcher that owns the sketches; for the manager
            // the menu is done (code 10 changes nothing).
            FSketch->Manager()->MenuCommand(code < 0 ? 10 : code);
            // Comes after MenuCommand, so the manager has finished with the menu when the
            // conversion starts.
            if (code < 0 && ObjectCommand)
                ObjectCommand(text);
        });
    }
    popup->popup(QCursor::pos());
}

TSketchCanvas::TSketchCanvas(TSketchPaletteWidget *palette, QWidget *parent) : QWidget(parent), FPalette(palette)
{
    // Without tracking Qt reports moves only while a button is held, and the manager would not see
    // the pointer hovering over the sketch.
    setMouseTracking(true);
    setMinimumSize(400, 300);
    // Starts from the palette's option block of this moment, so the palette must exist already.
    // Blocks accepted later reach a sketch only while it is the active one.
    FSketch = std::make_unique<TSketch>(this, 1.0, 0.0, 0.0, 1.0, palette->OptionsDialog()->CurrentBlock());
}

// Detaches the sketch only if it is the one the palette is driving; another canvas's sketch stays
// active. The member still exists in the destructor body, which SetSketch needs to call Leave on
// it. A palette destroyed earlier reads as null.
TSketchCanvas::~TSketchCanvas()
{
    if (FPalette && FPalette->Sketch() == FSketch.get())
        FPalette->SetSketch(nullptr);
}

ISketchPalette *TSketchCanvas::Palette()
{
    // A canvas outliving its palette draws on without one.
    static TNullSketchPalette none;
    // The cast gives both branches the one type that the conditional expression needs.
    return FPalette ? static_cast<ISketchPalette *>(FPalette.data()) : &none;
}

void TSketchCanvas::SetControlCursor(int id)
{
    // Saves rendering the same picture again on repeated calls. The attribute tells whether a
    // cursor was ever set here: at the first call FCursorId may already equal the id although the
    // widget has none of its own.
    if (id == FCursorId && testAttribute(Qt::WA_SetCursor))
        return;
    FCursorId = id;
    setCursor(SketchCursorShape(id));
}

void TSketchCanvas::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    FSketch->Paint(p);
}

void TSketchCanvas::mousePressEvent(QMouseEvent *e)
{
    // Comes before MouseDown, so a press on another canvas first moves the palette over to that
    // canvas's sketch. For the sketch already active it does nothing.
    FPalette->SetSketch(FSketch.get());
    FSketch->Manager()->MouseDown(ButtonOf(e->button()), ShiftOf(e->modifiers()), e->position().toPoint());
}

void TSketchCanvas::mouseMoveEvent(QMouseEvent *e)
{
    // Unlike a press, a move does not take over the palette, so passing over another canvas leaves
    // the active sketch in charge.
    FSketch->Manager()->MouseMove(ShiftOf(e->modifiers()), e->position().toPoint());
}

void TSketchCanvas::mouseReleaseEvent(QMouseEvent *e)
{
    FSketch->Manager()->MouseUp(ButtonOf(e->button()), ShiftOf(e->modifiers()));
}

TSketchEditor::TSketchEditor(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    FPalette = new TSketchPaletteWidget(this);
    // Made after the palette, because the canvas takes its option block from it.
    FCanvas = new TSketchCanvas(FPalette, this);
    layout->addWidget(FPalette);
    layout->addWidget(FCanvas, 1);
    // Puts the sketch on the palette at once, so the tools can be used before the first click on
    // the canvas.
    FPalette->SetSketch(FCanvas->Sketch());
    setWindowTitle(TranslateText(QStringLiteral("Редактор кривых")));
}

// The children are deleted only later, by the QWidget destructor. Detaching here lets the sketch
// leave while both the canvas and the palette are still whole.
TSketchEditor::~TSketchEditor() { FPalette->SetSketch(nullptr); }
