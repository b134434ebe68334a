/*
 * Builds the sketch settings window from two tables, one of check boxes and one of number ranges,
 * and moves an options block between them and the controls. Fill copies a block into the controls
 * and the working copy; Ok reads the controls back, and only when all numbers pass does the result
 * become the current block and go to OnApply. Controls are found by their table names, so the
 * constructor must create them all before its closing Fill.
 */
#include "sketcher/ui/OptionsDialog.h"

#include "framework/Translate.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Ties a check box to one byte of the options block through a member pointer, so the constructor,
// Fill and Ok can share one loop over the table.
struct TCheck {
    // Serves as both the object name and the key in FChecks; it must be unique, or a later box
    // would replace an earlier one in the hash.
    const char *name;
    const char *caption;
    uint8_t TSketchOptions::*field;
    bool moving;  // under "Перемещение линий", else under "Создание линий"
};

// The order here is the order on screen within each column.
constexpr TCheck Checks[] = {
    {"cbSegmentCreationSticking", "отрезок", &TSketchOptions::FSegmentCreationSticking, false},
    {"cbBezierCurveCreationSticking", "кривая", &TSketchOptions::FBezierCurveCreationSticking, false},
    {"cbArcCreationTailsSticking", "концы дуги", &TSketchOptions::FArcCreationTailsSticking, false},
    {"cbArcCreationRadiusSticking", "радиус дуги", &TSketchOptions::FArcCreationRadiusSticking, false},
    {"cbEllipseCreationCenterSticking", "центр эллипса", &TSketchOptions::FEllipseCreationCenterSticking, false},
    {"cbEllipseCreationSizeSticking", "размеры эллипса", &TSketchOptions::FEllipseCreationSizeSticking, false},
    {"cbRectangleCreationSticking", "прямоугольник", &TSketchOptions::FRectangleCreationSticking, false},
    {"cbRectFaskaCreationSticking", "прямоугольник с фасками", &TSketchOptions::FRectFaskaCreationSticking, false},
    {"cbSegmentsMovingSticking", "отрезки", &TSketchOptions::FSegmentsMovingSticking, true},
    {"cbBezierCurvesMovingSticking", "кривые", &TSketchOptions::FBezierCurvesMovingSticking, true},
    {"cbArcsMovingSticking", "дуги", &TSketchOptions::FArcsMovingSticking, true},
    {"cbEllipseMovingSticking", "эллипсы", &TSketchOptions::FEllipseMovingSticking, true},
};


} // namespace

TSketchOptionsDialog::TSketchOptionsDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Options"));
    setWindowTitle(Tr("Настройки"));
    auto *layout = new QVBoxLayout(this);

    auto *snaps = new QGroupBox(Tr(" Привязки "), this);
    auto *snapLayout = new QGridLayout(snaps);
    snapLayout->addWidget(new QLabel(Tr("Включать привязки к горизонталям и вертикалям     в следующих режимах:"), snaps), 0, 0, 1, 2);
    snapLayout->addWidget(new QLabel(Tr("Создание линий"), snaps), 1, 0);
    snapLayout->addWidget(new QLabel(Tr("Перемещение линий"), snaps), 1, 1);
    // Next free grid row per column, indexed by the moving flag; rows 0 and 1 hold the headings.
    // The ninth entry, cbSegmentsMovingSticking, is the first moving one and so lands in row 2 of
    // column 1.
    int rows[2] = {2, 2};
    for (const TCheck &c : Checks) {
        auto *box = new QCheckBox(Tr(c.caption), snaps);
        box->setObjectName(QString::fromLatin1(c.name));
        snapLayout->addWidget(box, rows[c.moving]++, c.moving ? 1 : 0);
        FChecks.insert(box->objectName(), box);
    }
    layout->addWidget(snaps);

    // Registers each edit under its range's control name. Fill dereferences the lookup for every
    // entry of SketchOptionRanges, so a range without an edit here would give a null pointer.
    auto numberEdit = [this](QWidget *owner, const TSketchOptionRange &r) {
        auto *e = new QLineEdit(owner);
        e->setObjectName(QString::fromLatin1(r.control));
        e->setMaximumWidth(60);
        FEdits.insert(e->objectName(), e);
        return e;
    };
    auto range = [](const TSketchOptionRange &r) { return QStringLiteral("%1..%2").arg(r.minimum).arg(r.maximum); };
    const auto &R = SketchOptionRanges;

    auto *curves = new QGroupBox(Tr(" Обработка кривых "), this);
    auto *curveLayout = new QGridLayout(curves);
    curveLayout->addWidget(new QLabel(Tr("Количество отрезков, на которые разбиваются кривые:"), curves), 0, 0, 1, 4);
    curveLayout->addWidget(new QLabel(Tr("Рисование"), curves), 1, 1);
    curveLayout->addWidget(new QLabel(Tr("Преобразование в 3D"), curves), 1, 2);
    const char *rowNames[] = {"Кривая", "Дуга", "Эллипс"};
    // Entries 4 to 6 are the drawing counts and 7 to 9 the 3D ones, in the order of rowNames: for
    // i = 1 the arc row takes R[5] and R[8]. Reordering SketchOptionRanges would put numbers under
    // the wrong captions.
    for (int i = 0; i < 3; ++i) {
        curveLayout->addWidget(new QLabel(Tr(rowNames[i]), curves), i + 2, 0);
        curveLayout->addWidget(numberEdit(curves, R[4 + i]), i + 2, 1);
        curveLayout->addWidget(numberEdit(curves, R[7 + i]), i + 2, 2);
        curveLayout->addWidget(new QLabel(range(R[4 + i]), curves), i + 2, 3);
    }
    layout->addWidget(curves);

    auto *sizes = new QGroupBox(Tr(" Размеры "), this);
    auto *sizeLayout = new QGridLayout(sizes);
    auto *radii = new QGroupBox(Tr(" Радиусы привязок "), this);
    auto *radiusLayout = new QGridLayout(radii);
    radiusLayout->addWidget(new QLabel(Tr("Укажите радиусы привязок в пикселах:"), radii), 0, 0, 1, 3);
    const struct {
        QGroupBox *box;
        QGridLayout *grid;
        // index is the position in SketchOptionRanges, row the grid line in its own box; the radii
        // start at 1 because their heading fills row 0.
        int index, row;
        const char *caption;
    } numbers[] = {{sizes, sizeLayout, 2, 0, "Вершина"}, {sizes, sizeLayout, 3, 1, "Головка безье"},
                   {radii, radiusLayout, 0, 1, "Вершины"}, {radii, radiusLayout, 1, 2, "Линии"}};
    for (const auto &n : numbers) {
        n.grid->addWidget(new QLabel(Tr(n.caption), n.box), n.row, 0);
        n.grid->addWidget(numberEdit(n.box, R[n.index]), n.row, 1);
        n.grid->addWidget(new QLabel(range(R[n.index]), n.box), n.row, 2);
    }
    auto *row = new QHBoxLayout;
    row->addWidget(sizes);
    row->addWidget(radii);
    layout->addLayout(row);

    auto *buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    auto button = [&](const char *name, const char *caption) {
        auto *b = new QPushButton(Tr(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        // Push buttons in a dialog are auto-default, so Enter would press whichever has the focus;
        // turning this off leaves Enter to OK.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    connect(button("bnStandard", "Стандарт"), &QPushButton::clicked, this, [this] { Standard(); });
    button("bnSave", "Сохранить")->setEnabled(false);
    connect(button("bnCancel", "Отмена"), &QPushButton::clicked, this, &QDialog::reject);
    QPushButton *ok = button("bnOK", "OK");
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { Ok(); });
    Fill(FCurrent);
}

// Null when no button has that name.
QPushButton *TSketchOptionsDialog::Button(const QString &name) const { return findChild<QPushButton *>(name); }

void TSketchOptionsDialog::Fill(const TSketchOptions &block)
{
    // The working copy also carries the fields that have no control, so Ok can start from it.
    // FCurrent stays as it was, which is why the standard values can still be cancelled.
    FWorking = block;
    for (const TCheck &c : Checks)
        FChecks.value(QString::fromLatin1(c.name))->setChecked(block.*c.field != 0);
    for (const TSketchOptionRange &r : SketchOptionRanges)
        FEdits.value(QString::fromLatin1(r.control))->setText(QString::number(block.*r.field));
}

void TSketchOptionsDialog::ShowOptions()
{
    // Refilling drops edits left from an earlier cancelled showing.
    Fill(FCurrent);
    open();
}

void TSketchOptionsDialog::Ok()
{
    // The first number that is not whole or out of range takes the focus; nothing is applied.
    TSketchOptions block = FWorking;
    // The texts go into a local block, so a failure leaves both stored blocks unchanged. An empty
    // result means that every number was accepted.
    const QString failed = ApplyOptionTexts([this](const char *control) { return FEdits.value(QString::fromLatin1(control))->text(); }, block);
    if (!failed.isEmpty()) {
        QLineEdit *e = FEdits.value(failed);
        e->setFocus();
        e->selectAll();
        return;
    }
    for (const TCheck &c : Checks)
        block.*c.field = FChecks.value(QString::fromLatin1(c.name))->isChecked() ? 1 : 0;
    // Stored before the callback, so CurrentBlock already returns the new values inside OnApply.
    FWorking = FCurrent = block;
    accept();
    if (OnApply)
        OnApply(FCurrent);
}
