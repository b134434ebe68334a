/*
 * Asks for the type, plate and edge of a panel and keeps the answer for the accessors. Execute
 * fills the lists, lets ReadSettings put the remembered choice on them, and after OK has
 * TakeCurrent copy the choice into the fields. The order matters, because a remembered name or
 * type index can only be matched against filled lists. Once SetMaterialChooser has supplied a
 * frame, ReadSettings and TakeCurrent use its Load and Read instead of the plain lists.
 * SaveDefaults writes the current choice while the dialog stays open.
 */
#include "sketcher/ui/PanelDialog.h"

#include "framework/IniFile.h"
#include "framework/Translate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString Section = QStringLiteral("Make3DPanel");

QString CurrentText(const QListWidget *list) { return list->currentItem() ? list->currentItem()->text() : QString(); }

// An empty or unknown name leaves no current row, so CurrentText then gives an empty string. Among
// equal names the first row wins.
void Select(QListWidget *list, const QString &name)
{
    const QList<QListWidgetItem *> found = name.isEmpty() ? QList<QListWidgetItem *>() : list->findItems(name, Qt::MatchExactly);
    list->setCurrentItem(found.isEmpty() ? nullptr : found.first());
    // The current row and the highlighted rows are separate in Qt. CurrentText reads the former
    // and the user sees the latter, so both are reset.
    if (found.isEmpty())
        list->clearSelection();
}
} // namespace

TFMake3DPanel::TFMake3DPanel(QString settingsFile, QWidget *parent) : QDialog(parent), FSettings(std::move(settingsFile))
{
    setObjectName(QStringLiteral("FMake3DPanel"));
    setWindowTitle(TranslateText(QStringLiteral("Создание панели")));
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    // Kept so that SetMaterialChooser can insert its frame between the grid at position 0 and the
    // buttons.
    FMaterials = layout;
    layout->addLayout(grid);
    cbTypesPanel = new QComboBox(this);
    cbTypesPanel->setObjectName(QStringLiteral("cbTypesPanel"));
    grid->addWidget(new QLabel(TranslateText(QStringLiteral("Тип панели")), this), 0, 0);
    grid->addWidget(cbTypesPanel, 0, 1);
    lbPlates = new QListWidget(this);
    lbPlates->setObjectName(QStringLiteral("lbPlates"));
    lbEdges = new QListWidget(this);
    lbEdges->setObjectName(QStringLiteral("lbEdges"));
    cbIsEdge = new QCheckBox(TranslateText(QStringLiteral("Кромка")), this);
    cbIsEdge->setObjectName(QStringLiteral("cbIsEdge"));
    cbIsEdge->setChecked(true);
    // Unticking greys the edge list but keeps its row, so ticking again restores the choice.
    // TakeCurrent is what drops the edge name meanwhile.
    connect(cbIsEdge, &QCheckBox::toggled, lbEdges, &QWidget::setEnabled);
    FMaterialLabel = new QLabel(TranslateText(QStringLiteral("Материал")), this);
    grid->addWidget(FMaterialLabel, 1, 0);
    grid->addWidget(cbIsEdge, 1, 1);
    grid->addWidget(lbPlates, 2, 0);
    grid->addWidget(lbEdges, 2, 1);
    auto *buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    auto button = [&](const char *name, const char *text) {
        auto *b = new QPushButton(TranslateText(QString::fromUtf8(text)), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    QPushButton *ok = button("bnOK", "ОК");
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(button("bnCancel", "Отмена"), &QPushButton::clicked, this, &QDialog::reject);
    connect(button("btDefault", "По умолч."), &QPushButton::clicked, this, [this] { SaveDefaults(); });
}

QPushButton *TFMake3DPanel::Button(const QString &name) const { return findChild<QPushButton *>(name); }

void TFMake3DPanel::Fill()
{
    // FChoices outlives the filling because Thickness later looks the chosen plate up in it.
    // Without a Choices callback the lists are empty.
    FChoices = Choices ? Choices() : TPanelChoices();
    cbTypesPanel->clear();
    cbTypesPanel->addItems(FChoices.types);
    if (cbTypesPanel->currentIndex() < 0 && cbTypesPanel->count() > 0)
        cbTypesPanel->setCurrentIndex(0);
    lbPlates->clear();
    for (const TPanelChoices::TPlate &p : FChoices.plates)
        lbPlates->addItem(p.name);
    lbEdges->clear();
    lbEdges->addItems(FChoices.edges);
}

void TFMake3DPanel::SetMaterialChooser(TPanelMaterialChooser chooser)
{
    // The dialog owns the frame it was given, so the old one is deleted before its pointer is
    // overwritten, and the new chooser must bring a different frame. A chooser with a null Frame
    // brings the plain lists back.
    if (FChooser.Frame) delete FChooser.Frame;
    FChooser = std::move(chooser);
    const bool plain = !FChooser.Frame;
    for (QWidget *w : {static_cast<QWidget *>(lbPlates), static_cast<QWidget *>(lbEdges), static_cast<QWidget *>(cbIsEdge), FMaterialLabel})
        w->setVisible(plain);
    if (FChooser.Frame) {
        FChooser.Frame->setParent(this);
        // The cast holds because the constructor stored its QVBoxLayout here. Stretch 1 gives the
        // frame the spare height.
        static_cast<QVBoxLayout *>(FMaterials)->insertWidget(1, FChooser.Frame, 1);
        // The dialog only grows: one of 500 by 300 becomes 500 by 640.
        resize(qMax(width(), 420), qMax(height(), 640));
    }
}

void TFMake3DPanel::ReadSettings()
{
    const TIniFile ini(FSettings);
    const int type = ini.ReadInteger(Section, QStringLiteral("TypePanel"), 0);
    // The type is remembered as an index, so one the list no longer has is ignored: with three
    // types a stored 5 keeps the row Fill selected.
    if (type >= 0 && type < cbTypesPanel->count())
        cbTypesPanel->setCurrentIndex(type);
    // Names no longer in the catalogue leave nothing chosen.
    const QString plate = ini.ReadString(Section, QStringLiteral("Panel"), QString());
    const QString edge = ini.ReadString(Section, QStringLiteral("Edge"), QString());
    if (FChooser.Frame) {
        if (FChooser.Load) FChooser.Load(plate, edge, ini.ReadBool(Section, QStringLiteral("IsEdge"), true));
        // Reads the choice back at once, so the fields hold what the chooser made of the names and
        // not the names from the settings.
        TakeCurrent();
        return;
    }
    Select(lbPlates, plate);
    Select(lbEdges, edge);
    FPlate = CurrentText(lbPlates);
    FEdge = CurrentText(lbEdges);
    cbIsEdge->setChecked(ini.ReadBool(Section, QStringLiteral("IsEdge"), true));
}

// Without an edge FEdge is emptied, and FEdgeUsed keeps the flag on its own for SaveDefaults. A
// frame without Read counts as no plate and no edge.
void TFMake3DPanel::TakeCurrent()
{
    if (FChooser.Frame) {
        const TPanelMaterialChooser::TChoice c = FChooser.Read ? FChooser.Read() : TPanelMaterialChooser::TChoice();
        FPlate = c.plate;
        FThickness = c.thickness;
        FEdge = c.isEdge ? c.edge : QString();
        FEdgeUsed = c.isEdge;
        return;
    }
    FEdgeUsed = cbIsEdge->isChecked();
    FPlate = CurrentText(lbPlates);
    FEdge = cbIsEdge->isChecked() ? CurrentText(lbEdges) : QString();
}

bool TFMake3DPanel::Execute()
{
    Fill();
    ReadSettings();
    // After Cancel the fields still hold the remembered or last saved choice, so callers must test
    // the result before using them.
    if (exec() != QDialog::Accepted)
        return false;
    TakeCurrent();
    return true;
}

QString TFMake3DPanel::PanelName() const
{
    return cbTypesPanel->currentIndex() >= 0 ? cbTypesPanel->currentText() : TranslateText(QStringLiteral("Панель"));
}

double TFMake3DPanel::Thickness() const
{
    // A thickness of zero or less counts as unknown: a chosen plate of 18 gives 18, one of 0 gives
    // 16.
    if (FChooser.Frame) return FPlate.isEmpty() || FThickness <= 0 ? 16 : FThickness;
    for (const TPanelChoices::TPlate &p : FChoices.plates)
        if (p.name == FPlate && p.thickness > 0)
            return p.thickness;
    return 16;
}

void TFMake3DPanel::SaveDefaults()
{
    // The dialog is still open here, so the fields are refreshed from what the user sees before
    // anything is written.
    TakeCurrent();
    // Without a plate nothing is remembered.
    if (FPlate.isEmpty())
        return;
    TIniFile ini(FSettings);
    ini.WriteString(Section, QStringLiteral("Panel"), FPlate);
    ini.WriteBool(Section, QStringLiteral("IsEdge"), FEdgeUsed);
    // Leaves the stored edge name alone when no edge is in use, so it is there again when the edge
    // is turned back on. IsEdge records that it is off.
    if (!FEdge.isEmpty())
        ini.WriteString(Section, QStringLiteral("Edge"), FEdge);
    ini.WriteInteger(Section, QStringLiteral("TypePanel"), cbTypesPanel->currentIndex());
}
