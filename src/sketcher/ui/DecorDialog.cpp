/*
 * Builds a modal dialog that collects a name, a depth in millimetres and a front and back material
 * for a decor object. The constructor creates the widgets. ShowDialog then loads the stored texts
 * over them, refreshes the pictures and runs the dialog. Choosing a material goes through the
 * ChooseMaterial callback, and pictures come from MaterialPicture, so the owner sets these hooks
 * before showing it. OK, cancel and the close box all end in done, which checks the depth and
 * closes the chooser.
 */
#include "sketcher/ui/DecorDialog.h"

#include "framework/IniFile.h"
#include "framework/Translate.h"
#include "framework/NumberFormat.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QIcon>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString Section = QStringLiteral("Make3DDecor");
}

TMake3DParam::TMake3DParam(QString settingsFile, QWidget *parent) : QDialog(parent), FSettings(std::move(settingsFile))
{
    setObjectName(QStringLiteral("Make3DParam"));
    setWindowTitle(TranslateText(QStringLiteral("Создание декора")));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    layout->addLayout(form);
    // The object name is plain ASCII, hence fromLatin1; the captions further down hold Cyrillic
    // and need fromUtf8.
    auto edit = [this](const char *name, const QString &text) {
        auto *e = new QLineEdit(text, this);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    eName = edit("eName", TranslateText(QStringLiteral("Декор")));
    eH = edit("eH", QStringLiteral("16"));
    lbMaterial1 = edit("lbMaterial1", TranslateText(QStringLiteral("Бук")));
    lbMaterial2 = edit("lbMaterial2", TranslateText(QStringLiteral("Бук")));
    form->addRow(TranslateText(QStringLiteral("Название объекта")), eName);
    form->addRow(TranslateText(QStringLiteral("Глубина объекта, мм")), eH);
    // Each side: its material's name, its picture and "Заменить"; the picture answers a click
    // as the button does.
    auto side = [&](int n, const char *caption, QLineEdit *label, QToolButton *&picture, QPushButton *&replace) {
        auto *row = new QHBoxLayout;
        picture = new QToolButton(this);
        picture->setObjectName(QStringLiteral("im%1").arg(n));
        picture->setAutoRaise(true);
        picture->setIconSize(QSize(32, 32));
        replace = new QPushButton(TranslateText(QStringLiteral("Заменить")), this);
        replace->setObjectName(QStringLiteral("btMaterial%1").arg(n));
        row->addWidget(label, 1);
        row->addWidget(picture);
        row->addWidget(replace);
        form->addRow(TranslateText(QString::fromUtf8(caption)), row);
        connect(picture, &QToolButton::clicked, this, [this, n] { Replace(n); });
        connect(replace, &QPushButton::clicked, this, [this, n] { Replace(n); });
    };
    side(1, "Материал лицевой стороны", lbMaterial1, im1, btMaterial1);
    side(2, "Материал тыльной стороны", lbMaterial2, im2, btMaterial2);
    cbDeleteObjects = new QCheckBox(TranslateText(QStringLiteral("Удалять объекты после преобразования")), this);
    cbDeleteObjects->setObjectName(QStringLiteral("cbDeleteObjects"));
    // clicked fires only on user action, so a setChecked call from code would leave FDeleteObjects
    // unchanged.
    connect(cbDeleteObjects, &QCheckBox::clicked, this, [this](bool on) { FDeleteObjects = on; });
    layout->addWidget(cbDeleteObjects);
    auto *buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    auto button = [&](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(b);
        return b;
    };
    QPushButton *ok = button("bnOK", QStringLiteral("OK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(button("bnCancel", TranslateText(QStringLiteral("Отмена"))), &QPushButton::clicked, this, &QDialog::reject);
    connect(button("btDefault", TranslateText(QStringLiteral("По умолч."))), &QPushButton::clicked, this,
            &TMake3DParam::SaveDefaults);
}

QString TMake3DParam::Name() const { return eName->text(); }
QString TMake3DParam::FaceMaterial() const { return lbMaterial1->text(); }
QString TMake3DParam::BackMaterial() const { return lbMaterial2->text(); }

// Returns true only when done let an accepted result through.
bool TMake3DParam::ShowDialog()
{
    const TIniFile ini(FSettings);
    // The first pair is spelled out to fix the element type; the braced ones after it convert to
    // that type. The edit's current text is passed as the fallback value.
    for (auto [key, e] : {std::pair{"Name", eName}, {"Height", eH}, {"Material1", lbMaterial1}, {"Material2", lbMaterial2}})
        e->setText(ini.ReadString(Section, QString::fromLatin1(key), e->text()));
    // Changing a label's text does not redraw its picture, so this must follow the loading loop.
    ShowPictures();
    return exec() == QDialog::Accepted;
}

// Any side other than 1 means the back. Without a chooser the click does nothing.
void TMake3DParam::Replace(int side)
{
    if (!ChooseMaterial) return;
    QLineEdit *label = side == 1 ? lbMaterial1 : lbMaterial2;
    // The callback holds this and a label pointer, so it must not run after the dialog is
    // destroyed.
    ChooseMaterial(label->text(), [this, label](const QString &name) {
        label->setText(name);
        ShowPictures();
    });
}

void TMake3DParam::ShowPictures()
{
    // With no MaterialPicture hook both buttons get an empty icon.
    for (auto [picture, label] : {std::pair{im1, lbMaterial1}, {im2, lbMaterial2}})
        picture->setIcon(MaterialPicture ? QIcon(QPixmap::fromImage(MaterialPicture(label->text()))) : QIcon());
}

// Writes the same four keys ShowDialog reads and leaves the dialog open. The depth goes out as
// typed text, since its check belongs to OK.
void TMake3DParam::SaveDefaults()
{
    TIniFile ini(FSettings);
    ini.WriteString(Section, QStringLiteral("Name"), eName->text());
    ini.WriteString(Section, QStringLiteral("Height"), eH->text());
    ini.WriteString(Section, QStringLiteral("Material1"), lbMaterial1->text());
    ini.WriteString(Section, QStringLiteral("Material2"), lbMaterial2->text());
}

void TMake3DParam::done(int result)
{
    // Only OK asks for a usable depth; "Отмена" and the close box always close.
    if (result == QDialog::Accepted) {
        bool ok = false;
        double depth = 0;
        ok = NumberFormat::TryParseFloat(eH->text(), depth);
        // Written as a negated comparison so that NaN is refused along with zero and negatives:
        // "16" passes, "0" and "abc" do not.
        if (!ok || !(depth > 0)) {
            eH->setFocus();
            eH->selectAll();
            // Returning before QDialog::done keeps the dialog open, with the depth selected for
            // retyping and FDepth unchanged.
            return;
        }
        FDepth = depth;
    }
    QDialog::done(result);
    if (CloseChooser) CloseChooser();
}
