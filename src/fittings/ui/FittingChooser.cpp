/*
 * Lets the user pick one fitting row from the catalogue's folder tree, in one of two modes that
 * share a single dialog. A press in the list arrives at FittingPicked, which records the row and,
 * outside a modal run, hands it to OnFittingSelect. Execute is the modal mode: it raises FRunning
 * to silence that callback and shows the button panel that is otherwise hidden. OpenTypeChooser is
 * the other mode, where the window stays open and the callback does the reporting. Size and
 * position are kept between showings through the settings.
 */
#include "fittings/ui/FittingChooser.h"

#include "catalogue/Tables.h"
#include "catalogue/ui/FrameABaseTree.h"
#include "fittings/FittingCatalogue.h"
#include "framework/Settings.h"
#include "framework/Translate.h"
#include "objects/ui/FrameABaseFolder.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace Fittings {

TFormDBSelFurniture::TFormDBSelFurniture(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormDBSelFurniture"));
    setWindowTitle(TranslateText(QStringLiteral("Замена фурнитуры")));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    resize(560, 520);
    auto *layout = new QVBoxLayout(this);
    FrameABaseFolderTree1 = new Objects::TFrameABaseFolderTree(this);
    FrameABaseFolderTree1->Tree->SetMenuMask(10);
    FrameABaseFolderTree1->List->SetIconSize(0);
    FrameABaseFolderTree1->OnSelect = [this](Catalogue::TAFolderBase *row) { FittingPicked(row); };
    layout->addWidget(FrameABaseFolderTree1, 1);
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *buttons = new QHBoxLayout(Panel1);
    BitBtn1 = new QPushButton(TranslateText(QStringLiteral("Отмена")), Panel1);
    BitBtn1->setObjectName(QStringLiteral("btnCancel"));
    BitBtn2 = new QPushButton(TranslateText(QStringLiteral("ОК")), Panel1);
    BitBtn2->setObjectName(QStringLiteral("btnOk"));
    buttons->addWidget(BitBtn1);
    buttons->addStretch(1);
    buttons->addWidget(BitBtn2);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(Panel1);
    Panel1->hide();
}

void TFormDBSelFurniture::SetTables(Catalogue::TCatalogueTables *tables)
{
    if (tables) FrameABaseFolderTree1->SetTables(tables->TableFoldersFurniture, tables->TableFurnitures, 0);
}

void TFormDBSelFurniture::SelectRow(Catalogue::TAFolderBase *row) { FrameABaseFolderTree1->SelectRow(row); }

// The list is filled again for the current folder, so a new filter shows at once. With no folder
// current there is nothing to refill.
void TFormDBSelFurniture::SetFilter(uint8_t mask, std::function<bool(Catalogue::TAFolderBase *)> filter)
{
    FrameABaseFolderTree1->List->SetFilter(mask, std::move(filter));
    if (Catalogue::TAFolderBase *folder = FrameABaseFolderTree1->Tree->Current()) FrameABaseFolderTree1->List->ShowFolder(folder);
}

bool TFormDBSelFurniture::Execute()
{
    // An OK without a press gives none, not a fitting of an earlier run; the picks of this run
    // are no business of a window that stayed open before.
    SelectedFitting = nullptr;
    FRunning = true;
    Panel1->show();
    const bool ok = exec() == QDialog::Accepted;
    Panel1->hide();
    FRunning = false;
    return ok;
}

// The cast yields null for a folder row or a null row, and the earlier pick then stays as it was.
void TFormDBSelFurniture::FittingPicked(Catalogue::TAFolderBase *row)
{
    auto *fitting = dynamic_cast<Catalogue::TDBRowFurniture *>(row);
    if (!fitting) return;
    SelectedFitting = fitting;
    if (OnFittingSelect && !FRunning) OnFittingSelect(fitting);
}

void TFormDBSelFurniture::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Size and height on the screen come from the saved placement, but the left edge is computed
    // afresh. On a screen whose available area spans 0 to 1919, a window 560 wide starts at 1919 -
    // 560 = 1359.
    QRect placement = Settings::RestoreFormPlacement(geometry());
    // Against the right edge of the screen.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        placement.moveLeft(screen->availableGeometry().right() - placement.width());
    setGeometry(placement);
}

void TFormDBSelFurniture::hideEvent(QHideEvent *event)
{
    Settings::SaveFormPlacement(geometry());
    QDialog::hideEvent(event);
}

bool IsFacialRow(const Catalogue::TAFolderBase *row)
{
    const auto *fitting = dynamic_cast<const Catalogue::TDBRowFurniture *>(row);
    return fitting && fitting->Type == 1;
}

void OpenTypeChooser(TFormDBSelFurniture *&chooser, QWidget *owner, const TInfoFurnitureTree *tree, int32_t type,
                     const QString &current,
                     std::function<void(Catalogue::TDBRowFurniture *)> chosen)
{
    // The caller keeps the pointer, so later calls reuse the window and the tables it got on first
    // use. Filter and callback are replaced on each call.
    if (!chooser) {
        chooser = new TFormDBSelFurniture(owner);
        chooser->SetTables(FittingTables(tree));
    }
    // The type is captured by value because the list keeps the filter after this call has
    // returned.
    chooser->SetFilter(1, [type](Catalogue::TAFolderBase *row) {
        if (type == 1) return IsFacialRow(row);
        const auto *fitting = dynamic_cast<Catalogue::TDBRowFurniture *>(row);
        return fitting && fitting->Type == type;
    });
    chooser->OnFittingSelect = std::move(chosen);
    if (Catalogue::TDBRowFurniture *row = FindFurnitureRow(tree, current)) chooser->SelectRow(row);
    chooser->show();
}

}
