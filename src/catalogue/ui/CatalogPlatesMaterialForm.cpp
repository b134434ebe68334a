#include "catalogue/ui/CatalogPlatesMaterialForm.h"

#include "catalogue/CatalogueDatabases.h"
#include "catalogue/PlateMaterial.h"
#include "catalogue/Tables.h"
#include "catalogue/ui/FrameABaseTree.h"
#include "controls/ui/MessageBox.h"
#include "framework/Error.h"
#include "framework/Paths.h"
#include "framework/Translate.h"
#include "infotree/InfoAnalysis.h"
#include "infotree/InfoMaterials.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoProgress.h"
#include "infotree/InfoRegistry.h"
#include "infotree/InfoTree.h"
#include "startup/Translation.h"
#include "startup/ui/SmallDialogs.h"

#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QPushButton>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

using namespace Catalogue;

namespace {
constexpr double Degrees = 180.0 / M_PI;

QSpinBox *Field(QWidget *parent, const char *name, int maximum, bool wraps)
{
    auto *box = new QSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(0, maximum);
    box->setWrapping(wraps);
    return box;
}

int Rounded(double value) { return int(std::lround(value)); }
}

TDBRowWallMaterialFrame::TDBRowWallMaterialFrame(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DBRowWallMaterialFrame1"));
    auto *layout = new QFormLayout(this);
    MaterialName = new QLineEdit(this);
    MaterialName->setObjectName(QStringLiteral("MaterialName"));
    layout->addRow(NkText("Наименование:"), MaterialName);
    ColorName = new QLabel(this);
    ColorName->setObjectName(QStringLiteral("ColorName"));
    layout->addRow(NkText("Материал"), ColorName);
    feSizeU = Field(this, "feSizeU", 9999, false);
    feSizeV = Field(this, "feSizeV", 9999, false);
    feMoveU = Field(this, "feMoveU", 100, true);
    feMoveV = Field(this, "feMoveV", 100, true);
    feAngle = Field(this, "feAngle", 360, true);
    const auto pair = [this](QSpinBox *a, QSpinBox *b, const QString &unit) {
        auto *row = new QHBoxLayout;
        row->addWidget(a);
        row->addWidget(b);
        row->addWidget(new QLabel(unit, this));
        return row;
    };
    layout->addRow(NkText("размеры:"), pair(feSizeU, feSizeV, NkText("мм")));
    layout->addRow(NkText("смещение:"), pair(feMoveU, feMoveV, QStringLiteral("%")));
    auto *angle = new QHBoxLayout;
    angle->addWidget(feAngle);
    angle->addWidget(new QLabel(NkText("град."), this));
    layout->addRow(NkText("поворот:"), angle);
    isStretchTexture = new QCheckBox(NkText("Растянуть текстуру"), this);
    isStretchTexture->setObjectName(QStringLiteral("isStretchTexture"));
    layout->addRow(isStretchTexture);

    connect(MaterialName, &QLineEdit::editingFinished, this, &TDBRowWallMaterialFrame::MaterialNameExit);
    for (QSpinBox *box : {feSizeU, feSizeV, feMoveU, feMoveV, feAngle})
        connect(box, &QSpinBox::editingFinished, this, &TDBRowWallMaterialFrame::StoreRow);
    connect(isStretchTexture, &QCheckBox::clicked, this, &TDBRowWallMaterialFrame::StoreRow);
    SetRow(nullptr);
}

void TDBRowWallMaterialFrame::SetRow(TAFolderBase *row)
{
    FMaterial = dynamic_cast<TDBRowWallMaterial *>(row);
    FBusy = true;
    setEnabled(FMaterial != nullptr);
    MaterialName->setText(FMaterial ? FMaterial->GetName() : QString());
    ColorName->setText(FMaterial ? FMaterial->Color : QString());
    feSizeU->setValue(FMaterial ? Rounded(FMaterial->Width * 1000) : 0);
    feSizeV->setValue(FMaterial ? Rounded(FMaterial->Height * 1000) : 0);
    feMoveU->setValue(FMaterial ? Rounded(FMaterial->OffsetX * 100) : 0);
    feMoveV->setValue(FMaterial ? Rounded(FMaterial->OffsetY * 100) : 0);
    feAngle->setValue(FMaterial ? Rounded(FMaterial->Angle * Degrees) : 0);
    isStretchTexture->setChecked(FMaterial && FMaterial->IsStretch);
    FBusy = false;
}

void TDBRowWallMaterialFrame::StoreRow()
{
    if (FBusy || !FMaterial) return;
    const double width = feSizeU->value() / 1000.0, height = feSizeV->value() / 1000.0,
                 offsetX = feMoveU->value() / 100.0, offsetY = feMoveV->value() / 100.0,
                 angle = feAngle->value() / Degrees;
    const bool stretch = isStretchTexture->isChecked();
    // Values that only round to what is stored leave the row as it was.
    if (Rounded(FMaterial->Width * 1000) == feSizeU->value() && Rounded(FMaterial->Height * 1000) == feSizeV->value() &&
        Rounded(FMaterial->OffsetX * 100) == feMoveU->value() && Rounded(FMaterial->OffsetY * 100) == feMoveV->value() &&
        Rounded(FMaterial->Angle * Degrees) == feAngle->value() && FMaterial->IsStretch == stretch)
        return;
    FMaterial->Width = width, FMaterial->Height = height;
    FMaterial->OffsetX = offsetX, FMaterial->OffsetY = offsetY;
    FMaterial->Angle = angle, FMaterial->IsStretch = stretch;
    FMaterial->IsModified = true;
    FMaterial->Post();
    FChanged = true;
}

void TDBRowWallMaterialFrame::MaterialNameExit()
{
    if (FBusy || !FMaterial) return;
    const QString text = MaterialName->text().trimmed();
    if (text == FMaterial->GetName()) return;
    if (text.isEmpty()) {
        FBusy = true;
        MaterialName->setText(FMaterial->GetName());
        FBusy = false;
        ShowMessage(this, QMessageBox::Warning, TranslateText(QStringLiteral("Материалы декора")),
                    TranslateText(QStringLiteral("Наименование материала не может быть пустым.")));
        return;
    }
    FMaterial->SetName(text);
    FMaterial->Post();
    // A name already taken came back with a number.
    FBusy = true;
    MaterialName->setText(FMaterial->GetName());
    FBusy = false;
    FChanged = true;
}

TDBWallMaterialFrame::TDBWallMaterialFrame(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DBWallMaterialFrame1"));
    auto *layout = new QHBoxLayout(this);
    auto *splitter = new QSplitter(this);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    FrameABaseTree1 = new TFrameABaseTree(splitter);
    auto *panel = new QWidget(splitter);
    auto *column = new QVBoxLayout(panel);
    DBRowWallMaterialFrame1 = new TDBRowWallMaterialFrame(panel);
    column->addWidget(DBRowWallMaterialFrame1);
    auto *add = new QPushButton(NkText("Добавить текстуры..."), panel);
    add->setObjectName(QStringLiteral("BtnAddTextures"));
    column->addWidget(add, 0, Qt::AlignLeft);
    column->addStretch();
    splitter->addWidget(FrameABaseTree1);
    splitter->addWidget(panel);
    layout->addWidget(splitter);
    MaterialAddProgress = new TMaterialAddProgressDlg(this);
    connect(add, &QPushButton::clicked, this, &TDBWallMaterialFrame::AddTexturesClick);
    ChoosePictures = [this] {
        return QFileDialog::getOpenFileNames(this, NkText("Добавить текстуры..."), QString(),
                                             QStringLiteral("*.jpg *.jpeg *.bmp *.gif"));
    };
    FrameABaseTree1->FOnRowSelected = [this](TAFolderBase *row) { DBRowWallMaterialFrame1->SetRow(row); };
    // The editor never keeps a row the tree deletes.
    FrameABaseTree1->FOnBeforeDelete = [this](TAFolderBase *) { DBRowWallMaterialFrame1->SetRow(nullptr); };
    // New, renamed and deleted rows change the catalogue as the editor's fields do.
    FrameABaseTree1->FOnNewObject = FrameABaseTree1->FOnAfterRename = [this](TAFolderBase *) {
        DBRowWallMaterialFrame1->FChanged = true;
    };
    FrameABaseTree1->FOnAfterDelete = [this] { DBRowWallMaterialFrame1->FChanged = true; };
}

void TDBWallMaterialFrame::SetTables(TCatalogueDatabases *db)
{
    FDb = db;
    DBRowWallMaterialFrame1->SetRow(nullptr);
    FrameABaseTree1->SetTables(db ? db->TableWallDirectory : nullptr, db ? db->TableWallMaterials : nullptr, 0);
}

void TDBWallMaterialFrame::AddTexturesClick()
{
    if (!FDb || !FDb->TableWallMaterials || !FDb->TableMaterials) return;
    TAFolderBase *current = FrameABaseTree1->Current();
    TAFolderBase *folder = current;
    if (current && !FrameABaseTree1->IsFolder())
        folder = FDb->TableWallDirectory ? FDb->TableWallDirectory->FindByKeyBase(current->ParentIndex) : nullptr;
    if (!folder) {
        ShowMessage(this, QMessageBox::Information, TranslateText(QStringLiteral("Материалы декора")),
                    TranslateText(QStringLiteral("Выберите папку каталога.")));
        return;
    }
    const QStringList files = ChoosePictures ? ChoosePictures() : QStringList();
    if (files.isEmpty()) return;
    MaterialAddProgress->Start(TranslateText(QStringLiteral("Добавить текстуры...")).remove(QStringLiteral("...")),
                               int(files.size()));
    QStringList failed;
    TDBRowWallMaterial *last = nullptr;
    for (const QString &file : files) {
        QFile f;
        QByteArray bytes;
        if (Paths::OpenRegularFile(f, file)) bytes = f.readAll();
        const QFileInfo info(file);
        QString stored;
        if (!bytes.isEmpty() && !QImage::fromData(bytes).isNull()) {
            try {
                stored = StoreTextureFile(info.fileName(), bytes);
            } catch (const NkError &) {
                stored.clear();
            }
        }
        if (stored.isEmpty()) {
            failed << info.fileName();
            MaterialAddProgress->Step();
            continue;
        }
        TDBRowWallMaterial *row = FDb->TableWallMaterials->NewRow(folder);
        row->SetName(info.completeBaseName());
        row->IsModified = true;
        row->Post();
        if (TDBRowMaterial *render = FDb->TableMaterials->FindByName(row->Color)) {
            render->IsTexture = true;
            render->SetTexture(stored);
            render->IsModified = true;
            render->Post();
        }
        last = row;
        DBRowWallMaterialFrame1->FChanged = true;
        MaterialAddProgress->Step();
    }
    MaterialAddProgress->Finish();
    if (last) FrameABaseTree1->SelectRow(last);
    if (!failed.isEmpty())
        ShowMessage(this, QMessageBox::Warning, TranslateText(QStringLiteral("Материалы декора")),
                    TranslateText(QStringLiteral("Не удалось прочитать картинки:")) + QLatin1Char('\n') +
                        failed.join(QLatin1Char('\n')));
}

TDBCatalogPlatesMaterialForm::TDBCatalogPlatesMaterialForm(QWidget *parent) : TNkForm(parent)
{
    setObjectName(QStringLiteral("DBCatalogPlatesMaterialForm"));
    setWindowTitle(NkText("Редактирование каталога материалов"));
    resize(760, 520);
    auto *layout = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto *plates = new QWidget(PageControl1), *edges = new QWidget(PageControl1);
    plates->setObjectName(QStringLiteral("TabSheet1"));
    edges->setObjectName(QStringLiteral("TabSheet2"));
    DBWallMaterialFrame1 = new TDBWallMaterialFrame(PageControl1);
    PageControl1->addTab(plates, NkText("Материалы мебели"));
    PageControl1->addTab(edges, NkText("Материалы кромки"));
    PageControl1->addTab(DBWallMaterialFrame1, NkText("Материалы декора"));
    // The decor catalogue alone.
    PageControl1->setTabVisible(0, false);
    PageControl1->setTabVisible(1, false);
    PageControl1->setCurrentIndex(2);
    layout->addWidget(PageControl1);
    FinishCreate();
}

void TDBCatalogPlatesMaterialForm::SetDatabases(TCatalogueDatabases *db) { FDb = db; }

void TDBCatalogPlatesMaterialForm::showEvent(QShowEvent *event)
{
    TNkForm::showEvent(event);
    // Bound only while shown: the catalogue may be closed and opened again meanwhile.
    DBWallMaterialFrame1->SetTables(FDb);
    DBWallMaterialFrame1->DBRowWallMaterialFrame1->FChanged = false;
}

void TDBCatalogPlatesMaterialForm::done(int result)
{
    TDBRowWallMaterialFrame *editor = DBWallMaterialFrame1->DBRowWallMaterialFrame1;
    // A field still being typed in counts as left.
    editor->MaterialNameExit();
    editor->StoreRow();
    TNkForm::done(result);
    DBWallMaterialFrame1->SetTables(nullptr);
    if (!editor->FChanged) return;
    editor->FChanged = false;
    InfoFurniture::IInfoProgress *progress = InfoFurniture::GetInfoProgress();
    try {
        if (FDb) FDb->SaveCatalogueDatabases(progress);
    } catch (const NkError &e) {
        // The edits stay in the tables for the next save (at the latest when the program ends).
        ShowMessage(parentWidget(), QMessageBox::Warning, TranslateText(QStringLiteral("Ошибка")),
                    e.Message() + QLatin1Char('\n') + TranslateText(QStringLiteral("Изменения каталога сохранятся позже.")));
    }
    TInfoFurnitureTree *infoTree = FSceneTree ? InfoFurniture::FindInfoTree(FSceneTree) : nullptr;
    if (!infoTree) return;
    try {
        ReapplyCatalogueMaterials(infoTree, progress);
    } catch (const NkError &) {
        // Cancelled: the slotList done so far keep their new state; the catalogue is saved.
    }
}

int ReapplyCatalogueMaterials(TInfoFurnitureTree *tree, InfoFurniture::IInfoProgress *progress)
{
    std::vector<TInfoMaterial *> slotList;
    for (TInfoFurnitureNode *node : tree->GetNodes())
        if (!node->GetParent()) node->CollectSlots(slotList, false);
    bool shown = false;
    if (progress) {
        progress->Caption = TranslateText(QStringLiteral("Переналожение материалов"));
        progress->ObjectLabel = TranslateText(QStringLiteral("Каталог материалов"));
        progress->ObjectName.clear();
        progress->ObjectCount = uint32_t(slotList.size());
        progress->ObjectPos = progress->ElementCount = progress->ElementPos = 0;
        shown = progress->Begin(InfoFurniture::IInfoProgress::ShowObjectPanel | InfoFurniture::IInfoProgress::ShowCancel);
    }
    int done = 0;
    try {
        for (TInfoMaterial *slot : slotList) {
            slot->ReapplyMaterial();
            ++done;
            if (shown) {
                progress->ObjectPos = uint32_t(done);
                progress->Step();
            }
        }
    } catch (...) {
        if (shown) progress->End();
        throw;
    }
    if (shown) progress->End();
    return done;
}
