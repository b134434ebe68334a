#include "sketcher/ui/SketchEditor.h"

#include "framework/Translate.h"
#include "sketcher/SketchManager.h"
#include "sketcher/ui/OptionsDialog.h"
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

namespace {

TSketchButton ButtonOf(Qt::MouseButton b)
{
    return b == Qt::RightButton ? TSketchButton::Right : b == Qt::MiddleButton ? TSketchButton::Middle : TSketchButton::Left;
}

TSketchShift ShiftOf(Qt::KeyboardModifiers m)
{
    return {bool(m & Qt::ShiftModifier), bool(m & Qt::ControlModifier), bool(m & Qt::AltModifier)};
}

// Menu items by pop-up menu and the manager's command codes.
struct TMenuItem {
    const char *menu;
    const char *item;
    int code;
};
constexpr TMenuItem MenuItems[] = {
    {"SketchNodePopup", "Переместить", 0},
    {"SketchNodePopup", "Соединить", 1},
    {"SketchNodePopup", "Разделить", 2},
    {"SketchNodePopup", "Безье", 3},
    {"SketchNodePopup", "Закруглить", 4},
    {"SketchNodePopup", "Удалить", 5},
    {"SketchCurvePopup", "Преобразовать в отрезок", 6},
    {"SketchCurvePopup", "Преобразовать в кривую", 7},
    {"SketchCurvePopup", "Добавить точку", 8},
    {"SketchCurvePopup", "Удалить", 9},
    {"SketchObjectPopup", "Преобразовать в панель", -1},
    {"SketchObjectPopup", "Преобразовать в декор", -1},
    {"SketchObjectPopup", "Преобразовать в пол", -1},
    {"SketchObjectPopup", "Копировать", 11},
    {"SketchObjectPopup", "Вставить", 12},
    {"SketchObjectPopup", "Удалить", 13},
    {"SketchCurvesJoiningPopup", "Соединить", 14},
    {"SketchCurvesJoiningPopup", "Не соединять", 15},
};

} // namespace

TSketchPaletteWidget::TSketchPaletteWidget(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    auto *tools = new QGridLayout;
    layout->addLayout(tools);
    struct Tool {
        const char *name;
        QString caption;
        int command;
        int group;  // pop-up group of a button with variants, else -1
    };
    const Tool list[] = {
        {"sbObjectMode", TranslateText(QStringLiteral("Режим работы с объектами")), 2, -1},
        {"sbSegmentCreation", TranslateText(QStringLiteral("Отрезок")), 8, 5},
        {"sbPointCreation", TranslateText(QStringLiteral("Точка")), 9, 6},
        {"sbBezierCreation", TranslateText(QStringLiteral("Кривая")), 10, 4},
        {"sbArcCreation", TranslateText(QStringLiteral("Дуга")), 11, 3},
        {"sbEllipseCreation", TranslateText(QStringLiteral("Эллипс")), 12, 1},
        {"sbCircleCreation", TranslateText(QStringLiteral("Окружность")), 13, 0},
        {"sbRectangleCreation", TranslateText(QStringLiteral("Прямоугольник")), 14, 2},
        {"sbPolygonCreation", TranslateText(QStringLiteral("Многоугольник")), 15, -1},
        {"sbRectFaskaCreation", TranslateText(QStringLiteral("Прямоугольник c фасками")), 16, -1},
        {"sbFaskaCreation", TranslateText(QStringLiteral("Фаска")), 17, -1},
        {"sbNodeMoving", TranslateText(QStringLiteral("Перемещение точек")), 4, -1},
        {"sbNodeBezier", TranslateText(QStringLiteral("Безье из точки")), 5, -1},
        {"sbCurveAddNode", TranslateText(QStringLiteral("Добавление точек")), 6, -1},
        {"sbCurveAddSizing", TranslateText(QStringLiteral("Опрделение размера линии")), 7, -1},
    };
    FSpeedPanels = new TSpeedPanels(this);
    FSpeedPanels->OnVariant = [this](int command, int variant) { ApplyVariant(command, variant); };
    int row = 0, column = 0;
    for (const Tool &t : list) {
        const int command = t.command;
        // Buttons with variants start their tool through the pop-up panels on press and release.
        QToolButton *b = AddButton(QString::fromLatin1(t.name), t.caption, t.group >= 0 ? std::function<void()>() : [this, command] {
            if (FSketch)
                FSketch->Manager()->Command(command);
        });
        if (t.group >= 0) {
            FGroupButtons.insert(b, t.group);
            b->installEventFilter(this);
            b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            TSpeedPanels::DrawVariantMark(b);
        }
        tools->addWidget(b, row, column);
        if (++column == 2) {
            column = 0;
            ++row;
        }
    }
    // The selection frame's modes and mirrors.
    for (const auto &[name, caption, command] : {std::tuple{"sbSelectionResize", "Изменить размер", 18},
                                                 std::tuple{"sbSelectionRotate", "Повернуть", 19},
                                                 std::tuple{"sbSelectionHorMirror", "Отразить по вертикали", 20},
                                                 std::tuple{"sbSelectionVertMirror", "Отразить по горизонтали", 21}}) {
        const int code = command;
        tools->addWidget(AddButton(QString::fromLatin1(name), TranslateText(QString::fromUtf8(caption)), [this, code] {
            if (FSketch)
                FSketch->Manager()->Command(code);
        }, code < 20), row, column);
        if (++column == 2) {
            column = 0;
            ++row;
        }
    }
    auto *actions = new QHBoxLayout;
    layout->addLayout(actions);
    // The edit menu's word: the bare "Отменить" is a dialog's Cancel.
    actions->addWidget(AddButton(QStringLiteral("sbUndo"), TranslateText(QStringLiteral("&Отменить")).remove(QLatin1Char('&')), [this] {
        if (FSketch)
            FSketch->Undo();
    }));
    FOptionsDialog = new TSketchOptionsDialog(this);
    FOptionsDialog->OnApply = [this](const TSketchOptions &block) {
        if (!FSketch)
            return;
        FSketch->ApplyOptions(block);
        SetDown(QStringLiteral("sbContCurvesEnter"), block.FContinuous != 0);
    };
    actions->addWidget(AddButton(QStringLiteral("sbOptions"), TranslateText(QStringLiteral("Настройки")), [this] {
        if (!FSketch)
            return;
        FSketch->Manager()->Command(0);
        FOptionsDialog->ShowOptions();
    }));
    actions->addWidget(AddButton(QStringLiteral("sbClear"), TranslateText(QStringLiteral("Очистить")), [this] {
        if (FSketch)
            FSketch->Clear();
    }));
    layout->addWidget(AddButton(QStringLiteral("sbContCurvesEnter"), TranslateText(QStringLiteral("Непрерывный ввод линий")), [this] {
        if (FSketch)
            FSketch->Manager()->Command(3);
    }, true));
    // Chamfer parameters of the chamfer tool (1) and the chamfered rectangle (2): the kind
    // buttons and "R = ".
    for (const char *group : {"1", "2"}) {
        auto *faska = new QHBoxLayout;
        layout->addLayout(faska);
        auto *kinds = new QButtonGroup(this);
        for (const char *name : {"sbFaskaSimple", "sbFaskaCornerInner", "sbFaskaArcOuter", "sbFaskaArcInner"}) {
            QToolButton *b = AddButton(QString::fromLatin1(name) + QLatin1String(group), QString::number(faska->count()), {}, true);
            kinds->addButton(b);
            faska->addWidget(b);
        }
        auto *radius = new QLineEdit(this);
        radius->setObjectName(QStringLiteral("eFaskaParameter") + QLatin1String(group));
        FEdits.insert(radius->objectName(), radius);
        faska->addWidget(new QLabel(QStringLiteral("R = "), this));
        faska->addWidget(radius);
    }

    FPanels = new QStackedWidget(this);
    layout->addWidget(FPanels);
    FPanels->addWidget(new QWidget(FPanels));
    AddPanel(QStringLiteral("ipSegmentCreation"), {{"eSegmentCreation_x1", 4}, {"eSegmentCreation_y1", 4}, {"eSegmentCreation_x2", 5},
                                                   {"eSegmentCreation_y2", 5}, {"eSegmentCreation_dx", 6}, {"eSegmentCreation_dy", 6}});
    AddPanel(QStringLiteral("ipPointCreation"), {{"ePointCreation_x", -1}, {"ePointCreation_y", -1}, {"ePointCreation_Count", 32}});
    AddPanel(QStringLiteral("ipBezierCreation"), {{"eBezierCreation_x1", 7}, {"eBezierCreation_y1", 7}, {"eBezierCreation_x2", 8},
                                                  {"eBezierCreation_y2", 8}, {"eBezierCreation_dx", 9}, {"eBezierCreation_dy", 9},
                                                  {"eBezierCreation_xt1", 10}, {"eBezierCreation_yt1", 10},
                                                  {"eBezierCreation_xt2", 11}, {"eBezierCreation_yt2", 11}});
    AddPanel(QStringLiteral("ipArcCreation"), {{"eArcCreation_x1", 12}, {"eArcCreation_y1", 12}, {"eArcCreation_x2", 13},
                                               {"eArcCreation_y2", 13}, {"eArcCreation_dx", 14}, {"eArcCreation_dy", 14},
                                               {"eArcCreation_R", 15}, {"eArcCreation_Angle", 16}});
    AddPanel(QStringLiteral("ipEllipseCreation"), {{"eEllipseCreation_x0", 17}, {"eEllipseCreation_y0", 17}, {"eEllipseCreation_a", 19},
                                                   {"eEllipseCreation_b", 18}, {"eEllipseCreation_alpha", 19},
                                                   {"eEllipseCreation_x1", 20}, {"eEllipseCreation_y1", 20},
                                                   {"eEllipseCreation_x2", 21}, {"eEllipseCreation_y2", 21}});
    AddPanel(QStringLiteral("ipNodeMoving"), {{"eNodeMoving_x", -1}, {"eNodeMoving_y", -1}, {"eNodeMoving_dx", -1}, {"eNodeMoving_dy", -1}});
    AddPanel(QStringLiteral("ipNodeBezier"), {{"eNodeBezier_x", -1}, {"eNodeBezier_y", -1}, {"eNodeBezier_dx", -1}, {"eNodeBezier_dy", -1}});
    AddPanel(QStringLiteral("ipCircleCreation"), {{"eCircleCreation_x0", 22}, {"eCircleCreation_y0", 22}, {"eCircleCreation_R", 23}});
    AddPanel(QStringLiteral("ipRectangleCreation"), {{"eRectangleCreation_x0", 27}, {"eRectangleCreation_y0", 27},
                                                     {"eRectangleCreation_w", 28}, {"eRectangleCreation_h", 28}});
    AddPanel(QStringLiteral("ipPolygonCreation"), {{"ePolygonCreation_x", 29}, {"ePolygonCreation_y", 29}, {"ePolygonCreation_Angle", 30},
                                                   {"ePolygonCreation_R", 31}, {"ePolygonCreation_Count", 32}});
    AddPanel(QStringLiteral("ipSelection"), {{"eSelWidth", 0}, {"eSelHeight", 0}, {"eSelAngle", 1},
                                             {"eSeldx", 2}, {"eSeldy", 2}, {"eSelCx", 3}, {"eSelCy", 3}});
    AddPanel(QStringLiteral("ipCurveSizing"), {{"eCurveSizing_Local", -1}, {"eCurveSizing_Global", -1}});
    AddPanel(QStringLiteral("ipCurveAddNode"), {{"eCurveAddNode_x", -1}, {"eCurveAddNode_y", -1}});
    AddPanel(QStringLiteral("ipFaskaCreation"), {{"eFaska_x", -1}, {"eFaska_y", -1}});
    FStatus = new QLabel(this);
    layout->addWidget(FStatus);
    layout->addStretch();
    EnablePalette(false);
}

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

void TSketchPaletteWidget::AddPanel(const QString &panel, const QList<QPair<QString, int>> &edits)
{
    auto *page = new QWidget(FPanels);
    auto *grid = new QGridLayout(page);
    int i = 0;
    for (const auto &[name, code] : edits) {
        auto *edit = new QLineEdit(page);
        edit->setObjectName(name);
        edit->setReadOnly(code < 0);
        const int c = code;
        if (c >= 0)
            connect(edit, &QLineEdit::returnPressed, this, [this, c] {
                if (FSketch)
                    FSketch->Manager()->ApplyValue(c);
            });
        grid->addWidget(new QLabel(name.section(u'_', 1), page), i / 2, (i % 2) * 2);
        grid->addWidget(edit, i / 2, (i % 2) * 2 + 1);
        FEdits.insert(name, edit);
        ++i;
    }
    FPanelPages.insert(panel, FPanels->addWidget(page));
}

bool TSketchPaletteWidget::eventFilter(QObject *watched, QEvent *event)
{
    auto *button = qobject_cast<QToolButton *>(watched);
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
    FSketch->Manager()->Command(command);
    FSketch->Manager()->SetVariant(variant);
}

void TSketchPaletteWidget::SetSketch(TSketch *sketch)
{
    if (FSketch == sketch)
        return;
    if (FSketch)
        FSketch->Leave();
    FSketch = sketch;
    if (FSketch)
        FSketch->Enter();
    else
        EnablePalette(false);
}

void TSketchPaletteWidget::EnablePalette(bool on)
{
    for (QToolButton *b : FButtons)
        b->setEnabled(on);
    if (!on)
        FButtons.value(QStringLiteral("sbContCurvesEnter"))->setChecked(false);
}

void TSketchPaletteWidget::SetEnabled(const QString &control, bool on)
{
    if (QToolButton *b = FButtons.value(control))
        b->setEnabled(on);
}

void TSketchPaletteWidget::SetDown(const QString &control, bool down)
{
    if (QToolButton *b = FButtons.value(control))
        b->setChecked(down);
}

bool TSketchPaletteWidget::IsDown(const QString &control) const
{
    QToolButton *b = FButtons.value(control);
    return b && b->isChecked();
}

void TSketchPaletteWidget::ShowFaska(int group, int kind, double size)
{
    if (group != 1 && group != 2)
        return;
    static const char *names[] = {"sbFaskaSimple", "sbFaskaCornerInner", "sbFaskaArcOuter", "sbFaskaArcInner"};
    const QString suffix = QString::number(group);
    if (kind >= 0 && kind < 4)
        SetDown(QString::fromLatin1(names[kind]) + suffix, true);
    SetEditText(QStringLiteral("eFaskaParameter") + suffix, QString::number(size));
}

void TSketchPaletteWidget::SetStatus(int panel, const QString &text)
{
    (panel == 1 ? FStatusX : FStatusY) = text;
    FStatus->setText(QStringLiteral("X: %1  Y: %2").arg(FStatusX, FStatusY));
}

QString TSketchPaletteWidget::EditText(const QString &control) const
{
    QLineEdit *e = FEdits.value(control);
    return e ? e->text() : QString();
}

void TSketchPaletteWidget::SetEditText(const QString &control, const QString &text)
{
    // An edit being typed into keeps what the user typed.
    if (QLineEdit *e = FEdits.value(control); e && !e->hasFocus())
        e->setText(text);
}

void TSketchPaletteWidget::ShowParameterPanel(const QString &panel)
{
    FPanel = panel;
    FPanels->setCurrentIndex(FPanelPages.value(panel, 0));
}

void TSketchPaletteWidget::ShowMessage(const QString &text)
{
    if (MessageHandler)
        MessageHandler(text);
    else
        QMessageBox::warning(this, TranslateText(QStringLiteral("Ошибка")), text);
}

void TSketchPaletteWidget::ShowPopupMenu(const QString &menu, const QStringList &enabledItems)
{
    auto *popup = new QMenu(this);
    popup->setObjectName(menu);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    for (const TMenuItem &item : MenuItems) {
        if (menu != QLatin1String(item.menu))
            continue;
        const QString text = QString::fromUtf8(item.item);
        QAction *a = popup->addAction(TranslateText(text));
        a->setEnabled(enabledItems.contains(text));
        const int code = item.code;
        connect(a, &QAction::triggered, this, [this, code, text] {
            if (!FSketch)
                return;
            // The conversions belong to the sketcher that owns the sketches; for the manager
            // the menu is done (code 10 changes nothing).
            FSketch->Manager()->MenuCommand(code < 0 ? 10 : code);
            if (code < 0 && ObjectCommand)
                ObjectCommand(text);
        });
    }
    popup->popup(QCursor::pos());
}

TSketchCanvas::TSketchCanvas(TSketchPaletteWidget *palette, QWidget *parent) : QWidget(parent), FPalette(palette)
{
    setMouseTracking(true);
    setMinimumSize(400, 300);
    FSketch = std::make_unique<TSketch>(this, 1.0, 0.0, 0.0, 1.0, palette->OptionsDialog()->CurrentBlock());
}

TSketchCanvas::~TSketchCanvas()
{
    if (FPalette && FPalette->Sketch() == FSketch.get())
        FPalette->SetSketch(nullptr);
}

ISketchPalette *TSketchCanvas::Palette()
{
    // A canvas outliving its palette draws on without one.
    static TNullSketchPalette none;
    return FPalette ? static_cast<ISketchPalette *>(FPalette.data()) : &none;
}

void TSketchCanvas::SetControlCursor(int id)
{
    FCursorId = id;
    setCursor(id == 0 ? Qt::ArrowCursor : Qt::CrossCursor);
}

void TSketchCanvas::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    FSketch->Paint(p);
}

void TSketchCanvas::mousePressEvent(QMouseEvent *e)
{
    FPalette->SetSketch(FSketch.get());
    FSketch->Manager()->MouseDown(ButtonOf(e->button()), ShiftOf(e->modifiers()), e->position().toPoint());
}

void TSketchCanvas::mouseMoveEvent(QMouseEvent *e)
{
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
    FCanvas = new TSketchCanvas(FPalette, this);
    layout->addWidget(FPalette);
    layout->addWidget(FCanvas, 1);
    FPalette->SetSketch(FCanvas->Sketch());
    setWindowTitle(TranslateText(QStringLiteral("Редактор кривых")));
}

TSketchEditor::~TSketchEditor() { FPalette->SetSketch(nullptr); }
