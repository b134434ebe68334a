/*
 * Edits one partition of a cabinet section: its position, its front indent and the panel its
 * position is measured from. The host gives the cabinet with SetCupboard and the partition with
 * SetBorder, which fills the edits through Show; typed values are not stored here but reported to
 * the host through FOnChange. A new base panel and a deletion are carried out by the page itself
 * and followed by a redraw. Pointers to the partition and its section are dropped when PartWatch
 * reports those parts gone, and a list of living pages lets an undo hook outlast the page that
 * made it.
 */
#include "nodeframes/ui/FrameMatCupboardBorder.h"

#include "controls/ui/FloatEdit.h"
#include "cupboard/Interior/Fronts.h"
#include "cupboard/Interior/Sections.h"
#include "cupboard/TCupboard.h"
#include "cupboard/ui/FrameBasePanel.h"
#include "framework/Translate.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "infotree/InfoTree.h"
#include "nodeframes/PartitionNumbers.h"
#include "nodeframes/ui/PartWatch.h"
#include "nodeframes/ui/SectionPartPage.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QVBoxLayout>
#include <algorithm>

namespace {
QString BorderPageTr(const char *text) { return TranslateText(QString::fromUtf8(text)); }

// Filled by the constructor and emptied by the destructor. An undo step can outlive its page, so
// the step's hook looks here before it touches the page.
std::vector<TFrameMatCupboardBorder *> &LiveBorderPages()
{
    static std::vector<TFrameMatCupboardBorder *> pages;
    return pages;
}

// Compares addresses and never follows `page`, so a pointer to a destroyed page may be passed.
bool BorderPageLive(const TFrameMatCupboardBorder *page)
{
    const auto &live = LiveBorderPages();
    return std::find(live.begin(), live.end(), page) != live.end();
}

using SectionPartPage::ShowMetres;
}

TFrameMatCupboardBorder::TFrameMatCupboardBorder(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrameMatCupboardBorder"));
    AskYesNo = [this](const QString &text) {
        return QMessageBox::warning(this, QString(), text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    };
    auto *layout = new QVBoxLayout(this);
    auto *base = new QGroupBox(BorderPageTr("База"), this);
    base->setObjectName(QStringLiteral("GroupBox1"));
    auto *baseLayout = new QVBoxLayout(base);
    FrameBasePanel1 = new TFrameBasePanel(base);
    FrameBasePanel1->setObjectName(QStringLiteral("FrameBasePanel1"));
    imBaseV = new QLabel(base);
    imBaseV->setObjectName(QStringLiteral("imBaseV"));
    imBaseG = new QLabel(base);
    imBaseG->setObjectName(QStringLiteral("imBaseG"));
    baseLayout->addWidget(FrameBasePanel1);
    baseLayout->addWidget(imBaseV);
    baseLayout->addWidget(imBaseG);
    layout->addWidget(base);
    auto *sizes = new QGroupBox(this);
    sizes->setObjectName(QStringLiteral("GroupBox2"));
    auto *rows = new QFormLayout(sizes);
    const auto edit = [&](const char *name, const char *caption) {
        auto *e = new TFloatEdit(sizes);
        e->setObjectName(QString::fromLatin1(name));
        e->WriteMin(-100000);
        e->WriteMax(100000);
        rows->addRow(BorderPageTr(caption), e);
        // Leaving tells the host; so does Enter.
        SectionPartPage::WatchEdit(e, [this, e] {
            if (FOnChange) FOnChange(e);
        });
        return e;
    };
    edPosBorder = edit("edPosBorder", "Положение");
    edRubricBorder = edit("edRubricBorder", "Отступ спереди");
    layout->addWidget(sizes);
    layout->addStretch(1);
    FrameBasePanel1->FOnSideChange = [this](TFrameBasePanel *) { BasePanelChanged(); };

    // Without this watch, Show or DeleteBorder could follow a pointer to a part that has already
    // been destroyed.
    PartWatch::Add(this, [this](TDependPanel *part) {
        if (part == FBorder) FBorder = nullptr;
        if (part == FSection) FSection = nullptr;
    });
    LiveBorderPages().push_back(this);
}

TFrameMatCupboardBorder::~TFrameMatCupboardBorder()
{
    PartWatch::Remove(this);
    std::erase(LiveBorderPages(), this);
}

void TFrameMatCupboardBorder::Paint(QPainter &canvas)
{
    if (FSection && FBorder && FBorder->IsPresent()) FrameBasePanel1->Draw(canvas);
}

// Another cabinet drops the selection, because the partition and section belong to the old one.
// Setting the same cabinet again keeps it.
void TFrameMatCupboardBorder::SetCupboard(TCupboard *cupboard)
{
    if (cupboard != FCupboard) {
        FBorder = nullptr;
        FSection = nullptr;
    }
    FCupboard = cupboard;
}

void TFrameMatCupboardBorder::SetBorder(TBorderSection *border)
{
    // Both fields are stored before the guard is tested. If the host answers OnPartSelected with
    // another SetBorder, that nested call changes the selection without telling the host again,
    // and the outer Show then displays whatever was stored last.
    FBorder = border;
    FSection = border ? border->FSection : nullptr;
    if (FSetting) return;
    ++FSetting;
    if (OnPartSelected) OnPartSelected(border);
    --FSetting;
    Show(FCupboard, border ? border->GetNode() : nullptr);
}

void TFrameMatCupboardBorder::Show(TCupboard *cupboard, TInfoFurnitureNode *)
{
    // With no partition chosen the edits keep their former text, and FCupboard is left as it was.
    if (!FBorder || !FSection) return;
    FCupboard = cupboard;
    TDependPanel *base = FBorder->FBase.GetPanel();
    // Without a base panel there is nothing to measure a negative position from: it shows as is.
    const std::optional<double> thickness =
        base && base->FThickness ? std::optional<double>(base->FThickness->Value()) : std::nullopt;
    ShowMetres(edPosBorder, NodeFrames::ShownPartitionPosition(FBorder->GetPosition()->Value(), thickness));
    // A partition that has no indent value shows 0.
    ShowMetres(edRubricBorder, FBorder->FRubric ? FBorder->FRubric->Value() : 0);
    if (cupboard) FrameBasePanel1->SetTree(cupboard->FTree, cupboard);
    FrameBasePanel1->SetBasePanel(FBorder->FBase);
    FrameBasePanel1->FAlongX = FBorder->IsVertical();
    imBaseV->setVisible(FBorder->IsVertical());
    imBaseG->setVisible(!FBorder->IsVertical());
}

bool TFrameMatCupboardBorder::QueryDelete()
{
    if (FCupboard && FSection && FBorder) {
        // One question for both kinds of partition.
        if (AskYesNo && AskYesNo(BorderPageTr("Вы уверены, что хотите удалить горизонталь/вертикаль?"))) DeleteBorder();
    }
    return true;
}

// Selects the section first, asks a second question if other parts are based on the partition,
// then deletes inside one undo step. An unset AskYesNo counts as a no.
void TFrameMatCupboardBorder::DeleteBorder()
{
    if (!FCupboard || !FSection || !FBorder) return;
    // Local copies, because selecting the section calls the host, which may change this page's
    // fields before the deletion is done.
    TSectionCupboard *section = FSection;
    TBorderSection *border = FBorder;
    TCupboard *cupboard = FCupboard;
    if (OnPartSelected) OnPartSelected(section);
    // Must stay ahead of BeginAdd: a refusal returns here while no undo step is open.
    if (cupboard->IsBasedOn(border) &&
        !(AskYesNo && AskYesNo(BorderPageTr("Удаляемый объект или его часть,является базовым для других объктов шкафа. Его "
                                            "удаление повлечет за собой удаление связанных объектов. Продолжить? "))))
        return;
    // Read while the partition still exists; the step's title depends on it.
    const bool vertical = border->IsVertical();
    UndoRedo::BeginAdd(TSectionCupboard::UndoBorderDeleted,
                       vertical ? BorderPageTr("Удаление вертикали шкафа") : BorderPageTr("Удаление горизонтали шкафа"));
    // Deleting a partition can take sheets and drawers along; these kinds are enabled before
    // DeleteBorder so that their removal is recorded in the same step.
    UndoRedo::EnableKind(TSectionCupboard::UndoSheetDeleted);
    UndoRedo::EnableKind(TSectionCupboard::UndoBoxDeleted);
    // Fronts hung on the partition go with it and come back with it.
    UndoRedo::EnableKind(TFrontPanels::UndoFrontDeleted);
    section->DeleteBorder(border);
    // The hook keeps the identifier rather than the pointer, since the cabinet may be gone when
    // the step is undone. FindById is then tested for null, and a cabinet without its page is just
    // redrawn.
    const uint64_t id = cupboard->ID();
    UndoRedo::EndAddWithHooks({}, [this, id](UndoRedo::TCAUndoRedo *) {
        if (BorderPageLive(this)) AfterUndoRedo(id);
        else if (TCupboard *c = TCupboard::FindById(id)) SectionPartPage::Render(c);
    });
    cupboard->Refresh();
    Render();
}

void TFrameMatCupboardBorder::AfterUndoRedo(uint64_t cupboardId)
{
    SectionPartPage::ShowAfterUndo(cupboardId, FCupboard, [this](TCupboard *c) { Show(c, nullptr); });
}

void TFrameMatCupboardBorder::edRubricBorderKeyPress(QObject *sender, int key)
{
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && FOnChange) FOnChange(sender);
}

void TFrameMatCupboardBorder::BasePanelChanged()
{
    // TakeNewBase comes last in the test, so it runs with a cabinet and partition present. If it
    // reports no new base nothing is redrawn; otherwise Show refills the position, now measured
    // from the new panel.
    if (!FCupboard || !FBorder || !SectionPartPage::TakeNewBase(FBorder, FrameBasePanel1)) return;
    Show(FCupboard, nullptr);
    Render();
}

void TFrameMatCupboardBorder::Render() { SectionPartPage::Render(FCupboard); }
