/*
 * Runs the dialog that ties placed products to one another: each showing walks the room's tree,
 * builds one frame per distinct article that passes the filters, and then fills each frame's
 * choice list with the other frames' articles. The frames live between showing and closing, and
 * FreeFrames deletes them at both ends. On saving, the ticked frames with a chosen article become
 * TAnchorLine values and go to SaveAnchorLines with a callback that settles overwriting. The combo
 * boxes keep raw pointers to catalogue rows as item data, so those rows must outlive the frames.
 */
#include "objects/ui/FormSelectAnchors.h"

#include "controls/ui/FloatEdit.h"
#include "controls/ui/MessageBox.h"
#include "framework/Translate.h"
#include "objects/ObjectDatabases.h"
#include "objects/ObjectRows.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureTree.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace Objects {

namespace {

// The label is cleared when there is no product or no picture, so the preview of an earlier choice
// cannot linger. Scaling keeps the proportions and also enlarges: 128x64 and 32x16 both come out
// as 64x32.
void ShowPreview(QLabel *label, TDBRowObjectProduct *product)
{
    QImage picture;
    if (product && product->GetPreview(picture) > 0 && !picture.isNull())
        label->setPixmap(QPixmap::fromImage(picture.scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    else
        label->clear();
}

// Index -1, which an empty combo box reports, gives null. The cast back from void* is valid
// because FormShow stores exactly a TDBRowObjectProduct pointer; a pointer to a base class stored
// there would break it.
TDBRowObjectProduct *ItemProduct(const QComboBox *box, int index)
{
    return index < 0 ? nullptr : static_cast<TDBRowObjectProduct *>(box->itemData(index).value<void *>());
}
}

TFrameAnchors::TFrameAnchors(QWidget *parent) : QGroupBox(parent)
{
    setObjectName(QStringLiteral("grpAnchor"));
    lblName = new QPushButton(this);
    lblName->setObjectName(QStringLiteral("lblName"));
    lblName->setFlat(true);
    IsSave = new QCheckBox(this);
    IsSave->setObjectName(QStringLiteral("IsSave"));
    Article = new QLineEdit(this);
    Article->setObjectName(QStringLiteral("Article"));
    Article->setReadOnly(true);
    imgPreview = new QLabel(this);
    imgPreview->setFixedSize(64, 64);
    AnchorArticle = new QComboBox(this);
    AnchorArticle->setObjectName(QStringLiteral("AnchorArticle"));
    imgAnchorPreview = new QLabel(this);
    imgAnchorPreview->setFixedSize(64, 64);
    edtAnchorName = new QLineEdit(this);
    edtAnchorName->setObjectName(QStringLiteral("edtAnchorName"));
    edtAnchorName->setReadOnly(true);
    lbl1 = new QLabel(Tr("Приоритет"), this);
    Priority = new QLineEdit(this);
    Priority->setObjectName(QStringLiteral("Priority"));
    grpOffset = new QGroupBox(Tr("Смещение"), this);
    auto *offsets = new QGridLayout(grpOffset);
    // Addresses of the member pointers, so that one loop can create the three edits and still
    // leave each in its own member.
    TFloatEdit **edits[3] = {&feOffsX, &feOffsY, &feOffsZ};
    const char *names[3] = {"feOffsX", "feOffsY", "feOffsZ"}, *captions[3] = {"по X", "по Y", "по Z"};
    for (int k = 0; k < 3; ++k) {
        auto *caption = new QLabel(Tr(captions[k]), grpOffset);
        auto *unit = new QLabel(Tr("мм"), grpOffset);
        *edits[k] = new TFloatEdit(grpOffset);
        (*edits[k])->setObjectName(QString::fromLatin1(names[k]));
        (*edits[k])->WriteMin(-100000);
        (*edits[k])->WriteMax(100000);
        (*edits[k])->WriteValue(0);
        offsets->addWidget(caption, k, 0);
        offsets->addWidget(*edits[k], k, 1);
        offsets->addWidget(unit, k, 2);
        // Kept because EnableEditing greys these labels together with the edits.
        OffsetLabels.push_back(caption);
        OffsetLabels.push_back(unit);
    }
    chkAnchorReplace = new QCheckBox(Tr("Замещать"), this);
    chkAnchorReplace->setObjectName(QStringLiteral("chkAnchorReplace"));
    chkAnchorInvisible = new QCheckBox(Tr("Скрывать"), this);
    chkAnchorInvisible->setObjectName(QStringLiteral("chkAnchorInvisible"));
    chkAnchorLeashes = new QCheckBox(Tr("Привязки"), this);
    chkAnchorLeashes->setObjectName(QStringLiteral("chkAnchorLeashes"));

    auto *base = new QVBoxLayout;
    auto *head = new QHBoxLayout;
    head->addWidget(IsSave);
    head->addWidget(lblName, 1);
    base->addLayout(head);
    base->addWidget(Article);
    base->addWidget(imgPreview);
    auto *anchored = new QVBoxLayout;
    anchored->addWidget(AnchorArticle);
    anchored->addWidget(edtAnchorName);
    anchored->addWidget(imgAnchorPreview);
    auto *more = new QVBoxLayout;
    more->addWidget(lbl1);
    more->addWidget(Priority);
    more->addWidget(chkAnchorReplace);
    more->addWidget(chkAnchorInvisible);
    more->addWidget(chkAnchorLeashes);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(base, 1);
    layout->addLayout(anchored, 1);
    layout->addWidget(grpOffset);
    layout->addLayout(more);

    connect(lblName, &QPushButton::clicked, this, [this] { lblNameClick(); });
    // The clicked signal comes from the user only, not from setChecked, which is why lblNameClick
    // has to call EnableEditing itself.
    connect(IsSave, &QCheckBox::clicked, this, [this] { EnableEditing(IsSave->isChecked()); });
    connect(AnchorArticle, &QComboBox::currentIndexChanged, this, [this] { AnchorArticleChange(); });
    EnableEditing(false);
}

// IsSave and lblName are left out on purpose: they are the controls that switch a line on again.
// Disabling keeps the values, so unticking and ticking a line loses nothing that was typed.
void TFrameAnchors::EnableEditing(bool enabled)
{
    for (QWidget *w : std::initializer_list<QWidget *>{Article, AnchorArticle, Priority, feOffsX, feOffsY, feOffsZ, edtAnchorName,
                                                       chkAnchorReplace, chkAnchorInvisible, chkAnchorLeashes, grpOffset, lbl1})
        w->setEnabled(enabled);
    for (QLabel *l : OffsetLabels) l->setEnabled(enabled);
}

// Makes the product's name work like the caption of the tick box.
void TFrameAnchors::lblNameClick()
{
    IsSave->setChecked(!IsSave->isChecked());
    EnableEditing(IsSave->isChecked());
}

void TFrameAnchors::AnchorArticleChange()
{
    // Null when nothing is chosen; the preview and the name then stay as they are.
    TDBRowObjectProduct *product = ItemProduct(AnchorArticle, AnchorArticle->currentIndex());
    if (!product) return;
    ShowPreview(imgAnchorPreview, product);
    edtAnchorName->setText(product->GetName());
    // Flags serve products seated by anchor only.
    const int32_t type = product->GetCatalogueType();
    if (type == 4 || type == 7 || type == 5 || type == 6)
        for (QCheckBox *c : {chkAnchorReplace, chkAnchorInvisible, chkAnchorLeashes}) c->setEnabled(type == 5 || type == 6);
}

// Reads the boxes whether or not the line is ticked; btnSaveClick does the filtering. The priority
// is passed on as the text typed, without being parsed here.
TAnchorLine TFrameAnchors::Line() const
{
    TAnchorLine line;
    line.Article = Article->text();
    line.AnchorArticle = AnchorArticle->currentText();
    line.Priority = Priority->text();
    line.OffsetMm[0] = feOffsX->Value();
    line.OffsetMm[1] = feOffsY->Value();
    line.OffsetMm[2] = feOffsZ->Value();
    line.IsReplace = chkAnchorReplace->isChecked();
    line.IsInvisible = chkAnchorInvisible->isChecked();
    line.IsCanLeashes = chkAnchorLeashes->isChecked();
    return line;
}

TFormSelectAnchors::TFormSelectAnchors(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormSelectAnchors"));
    setWindowTitle(Tr("Привязки"));
    setModal(true);
    resize(900, 520);
    auto *captions = new QHBoxLayout;
    captions->addWidget(new QLabel(Tr("Привязываемый объект"), this), 1);
    captions->addWidget(new QLabel(Tr("Привязывающий объект"), this), 2);
    ScrollBox = new QScrollArea(this);
    ScrollBox->setWidgetResizable(true);
    FLines = new QWidget(ScrollBox);
    FLinesLayout = new QVBoxLayout(FLines);
    // This stretch stays the last layout item and pushes the lines to the top; FormShow inserts
    // its frames in front of it.
    FLinesLayout->addStretch(1);
    ScrollBox->setWidget(FLines);
    btnSave = new QPushButton(Tr("Сохранить"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnClose = new QPushButton(Tr("Закрыть"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnClose);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(captions);
    layout->addWidget(ScrollBox, 1);
    layout->addLayout(buttons);
    connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    // Closing goes through closeEvent, which also frees the frames.
    connect(btnClose, &QPushButton::clicked, this, [this] { close(); });
}

void TFormSelectAnchors::showEvent(QShowEvent *event)
{
    // Filled before the base class handles the event. A direct FormShow call beforehand does no
    // harm, since each fill starts by freeing the old frames.
    FormShow();
    QDialog::showEvent(event);
}

void TFormSelectAnchors::closeEvent(QCloseEvent *event)
{
    FreeFrames();
    QDialog::closeEvent(event);
}

// Deleting a widget also takes it out of its parent and layout, so only the stretch remains. The
// deletion is immediate: calling this from a signal of a frame's own control would destroy the
// sender while it is still running.
void TFormSelectAnchors::FreeFrames()
{
    for (TFrameAnchors *f : FFrames) delete f;
    FFrames.clear();
}

void TFormSelectAnchors::FillFrame(TFrameAnchors *frame, const QString &article, const QString &name)
{
    TDBRowObjectProduct *product = FDb ? FindProduct(*FDb, article, &name) : nullptr;
    // An article that the catalogue does not know leaves the frame's boxes empty; its "article"
    // property, set by FormShow, still holds the text.
    if (!product) return;
    frame->Article->setText(article);
    frame->lblName->setText(name);
    ShowPreview(frame->imgPreview, product);
    frame->Priority->setText(QStringLiteral("0"));
}

void TFormSelectAnchors::FormShow()
{
    FreeFrames();
    if (!FTree) return;
    int index = 0;
    // The index advances for skipped nodes too, so a frame is named after its node's place in the
    // walk: if only the nodes 0 and 2 get lines, they are frm_0 and frm_2.
    for (CFurnitureNode *n = FTree->GetFirst(); n; n = n->GetNext(), ++index) {
        if (!n->HasAbout()) continue;
        const PRODUCTDESCRIPTION &d = n->GetAbout()->m_Product;
        if (d.name.startsWith(QLatin1Char('\n')) || d.name.startsWith(QLatin1Char('\r')) || d.article.isEmpty()) continue;
        // Without the callback no node is left out here.
        if (IsOpeningModel && IsOpeningModel(n)) continue;
        bool seen = false;
        // Compared through the property and not the Article box, because the box stays empty when
        // FillFrame finds no product. Three chairs of one article thus give one line, named after
        // the first of them.
        for (TFrameAnchors *f : FFrames) seen = seen || f->property("article").toString() == d.article;
        if (seen) continue;
        auto *frame = new TFrameAnchors(FLines);
        frame->setObjectName(QStringLiteral("frm_%1").arg(index));
        frame->setProperty("article", d.article);
        frame->setProperty("name", d.name);
        FillFrame(frame, d.article, d.name);
        // The last item is the stretch: with two frames the count is 3, and the new frame goes in
        // at position 2, behind them and before the stretch.
        FLinesLayout->insertWidget(FLinesLayout->count() - 1, frame);
        FFrames.push_back(frame);
    }
    // Each line offers the other lines' long items and products seated by anchor.
    for (TFrameAnchors *f : FFrames)
        for (TFrameAnchors *g : FFrames) {
            // This pass needs every frame to exist already, so it cannot be merged into the loop
            // above. A line does not offer its own article.
            if (g->Article->text() == f->Article->text() || !FDb) continue;
            const QString name = g->property("name").toString();
            TDBRowObjectProduct *p = FindProduct(*FDb, g->Article->text(), &name);
            // A product that is not found counts as type 0 and is therefore not offered.
            const int32_t type = p ? p->GetCatalogueType() : 0;
            if (type == 4 || type == 5 || type == 6) f->AnchorArticle->addItem(g->Article->text(), QVariant::fromValue<void *>(p));
        }
    // Brings the anchor's picture and name in line with the preselected item; for a list left
    // empty the call returns at once.
    for (TFrameAnchors *f : FFrames) f->AnchorArticleChange();
}

void TFormSelectAnchors::btnSaveClick()
{
    if (!FDb) return;
    std::vector<TAnchorLine> lines;
    for (TFrameAnchors *f : FFrames)
        if (f->IsSave->isChecked() && !f->AnchorArticle->currentText().isEmpty()) lines.push_back(f->Line());
    // SaveAnchorLines gets this as its question about a line; true means overwrite.
    const auto ask = [this](const TAnchorLine &line) {
        // Both texts go in through one arg call, so a "%2" inside the first article would not be
        // taken for a placeholder.
        const QString text = Tr("Привязка %1 к %2 уже имеется в базе! Переписать?").arg(line.Article, line.AnchorArticle);
        if (AskOverwrite) return AskOverwrite(text);
        return QMessageBox::question(this, Tr("Предупреждение"), text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    };
    const TAnchorSaveReport report = SaveAnchorLines(*FDb, FTree, lines, ask);
    if (!report.Missing.isEmpty())
        ShowMessage(this, QMessageBox::Warning, Tr("Предупреждение"),
                    Tr("Привязки не записаны: объектов нет в сцене.") + QLatin1Char('\n') + report.Missing.join(QLatin1Char('\n')));
    // The dialog closes even when some lines were reported missing. The frames go with it, while
    // `lines` holds its own copies of their values.
    close();
}

}
