/*
 * Builds two property forms: a dialog that edits one object's description and a page that only
 * lays out its controls. SetNode copies the object's texts into the dialog's edits and remembers
 * the tree and key, so it has to run before BtnOkClick, which passes both to
 * ObjectProperties::Apply with the edited texts. The node pointer is not kept between the two
 * calls.
 */
#include "mainwindow/ui/ObjectPropertiesDlg.h"

#include "controls/ui/MessageBox.h"
#include "mainwindow/ObjectProperties.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureTree.h"
#include "startup/Translation.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

TDlgObjectProperties::TDlgObjectProperties(QWidget *parent) : TNkForm(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("DlgObjectProperties"));
    setWindowTitle(NkText("Свойства"));
    auto *layout = new QFormLayout(this);
    EditName = new QLineEdit(this);
    EditArticle = new QLineEdit(this);
    EditSize = new QLineEdit(this);
    EditPrice = new QLineEdit(this);
    EditName->setObjectName(QStringLiteral("EditName"));
    EditArticle->setObjectName(QStringLiteral("EditArticle"));
    EditSize->setObjectName(QStringLiteral("EditSize"));
    EditPrice->setObjectName(QStringLiteral("EditPrice"));
    layout->addRow(NkText("Наименование"), EditName);
    layout->addRow(NkText("Артикул"), EditArticle);
    layout->addRow(NkText("Габариты"), EditSize);
    layout->addRow(NkText("Цена"), EditPrice);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(NkText("Принять"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("BtnOk"));
    // Enter in one of the edits therefore presses this button.
    ok->setDefault(true);
    QPushButton *cancel = buttons->addButton(NkText("Отмена"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("BtnCancel"));
    // The button runs BtnOkClick rather than accept, so a refused text can keep the dialog open.
    // Cancel goes straight to reject and writes nothing.
    connect(ok, &QPushButton::clicked, this, &TDlgObjectProperties::BtnOkClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    layout->addRow(buttons);
    FinishCreate();
}

void TDlgObjectProperties::SetNode(CFurnitureTree *tree, CFurnitureNode *node)
{
    FTree = tree;
    // The key -1 stands for no object.
    FKey = node ? node->GetKey() : -1;
    CFurnitureAbout *about = node ? node->GetAbout() : nullptr;
    // Without a node or a description the texts are empty, which also clears what an earlier
    // object left in the edits.
    const ObjectProperties::TTexts texts = about ? ObjectProperties::Texts(about->m_Product) : ObjectProperties::TTexts{};
    EditName->setText(texts.Name);
    EditArticle->setText(texts.Article);
    EditSize->setText(texts.Size);
    EditPrice->setText(texts.Price);
}

void TDlgObjectProperties::BtnOkClick()
{
    QString error;
    // The texts go by position: name, article, size, price. Swapping two would still compile but
    // put them into the wrong fields.
    if (!ObjectProperties::Apply(FTree, FKey,
                                 {EditName->text(), EditArticle->text(), EditSize->text(), EditPrice->text()}, error)) {
        ShowMessage(this, QMessageBox::Warning, windowTitle(), error);
        // Returning before accept keeps the typed texts, so the user can correct them and try
        // again.
        return;
    }
    accept();
}

TFrmObjectProperties::TFrmObjectProperties(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrmObjectProperties1"));
    setWindowTitle(NkText("Свойства"));
    auto *layout = new QFormLayout(this);
    // One row per edit, pairing the member to fill with its object name and caption. The order
    // here is the order on screen, with height (edY) before width (edX).
    const struct {
        QLineEdit *TFrmObjectProperties::*edit;
        const char *name;
        QString caption;
    } rows[] = {{&TFrmObjectProperties::edArticle, "edArticle", NkText("Артикул")},
                {&TFrmObjectProperties::edTitle, "edTitle", NkText("Наименование")},
                {&TFrmObjectProperties::edY, "edY", NkText("Высота")},
                {&TFrmObjectProperties::edX, "edX", NkText("Ширина")},
                {&TFrmObjectProperties::edZ, "edZ", NkText("Глубина")},
                {&TFrmObjectProperties::edRotate, "edRotate", NkText("Поворот")},
                {&TFrmObjectProperties::edByFloor, "edByFloor", NkText("Над полом")}};
    for (const auto &row : rows) {
        // The member access binds before the assignment, so the new edit is stored in the member
        // named by the row and in the local pointer alike.
        QLineEdit *edit = this->*row.edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(row.name));
        layout->addRow(row.caption, edit);
    }
    Button1 = new QPushButton(NkText("Материал"), this);
    // The object names of these two buttons differ from their members, so a search by name must
    // use "btnMaterial" or "btnBrowse".
    Button1->setObjectName(QStringLiteral("btnMaterial"));
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("btnBrowse"));
    SpeedButton1->setText(QStringLiteral("..."));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Button1);
    buttons->addWidget(SpeedButton1);
    // The stretch takes up the spare width and keeps both buttons together at the start of the
    // row.
    buttons->addStretch();
    layout->addRow(buttons);
}
