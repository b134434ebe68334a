/*
 * Keeps one cabinet section's shelves editable through a combo box, four number edits and a base
 * picker. The host sets the cabinet first, since Show refuses a cabinet other than FCupboard, then
 * a shelf or a section. Show rebuilds the widgets from FSheet and FSection, while the button and
 * base handlers change the model, call Show and then Render. Numbers typed for an existing shelf
 * are not written here but passed on through FOnChange. A list of living pages lets a destroyed
 * part be dropped from them and lets an undo hook see whether its page still exists.
 */
#include "nodeframes/ui/FrameMatCupboardSheet.h"

#include "controls/ui/FloatEdit.h"
#include "cupboard/Interior/Sections.h"
#include "cupboard/TCupboard.h"
#include "cupboard/ui/FrameBasePanel.h"
#include "framework/Translate.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "nodeframes/ui/SectionPartPage.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {
QString SheetPageTr(const char *text) { return TranslateText(QString::fromUtf8(text)); }

// Holds plain pointers without owning them: the constructor adds a page and the destructor takes
// it out, so an entry is valid for as long as it is listed.
std::vector<TFrameMatCupboardSheet *> &LiveSheetPages()
{
    static std::vector<TFrameMatCupboardSheet *> pages;
    return pages;
}

using SectionPartPage::ShowMetres;
}

TFrameMatCupboardSheet::TFrameMatCupboardSheet(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrameMatCupboardSheet"));
    // Kept as a replaceable function, so the question can be answered without the box. An answer
    // other than Yes counts as no.
    AskYesNo = [this](const QString &text) {
        return QMessageBox::warning(this, QString(), text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    };
    auto *layout = new QVBoxLayout(this);
    const auto group = [&](const char *name, const char *caption) {
        auto *g = new QGroupBox(SheetPageTr(caption), this);
        g->setObjectName(QString::fromLatin1(name));
        layout->addWidget(g);
        return g;
    };
    QGroupBox *shelves = group("GroupBox2", "Полка");
    auto *shelfRow = new QHBoxLayout(shelves);
    cbSheets = new QComboBox(shelves);
    cbSheets->setObjectName(QStringLiteral("cbSheets"));
    shelfRow->addWidget(cbSheets, 1);
    btnAddSheet = new QPushButton(SheetPageTr("Добавить"), shelves);
    btnAddSheet->setObjectName(QStringLiteral("btnAddSheet"));
    btnDelSheet = new QPushButton(SheetPageTr("Удалить"), shelves);
    btnDelSheet->setObjectName(QStringLiteral("btnDelSheet"));
    shelfRow->addWidget(btnAddSheet);
    shelfRow->addWidget(btnDelSheet);
    const auto edit = [this](QGroupBox *into, QFormLayout *rows, const char *name, const char *caption) {
        auto *e = new TFloatEdit(into);
        e->setObjectName(QString::fromLatin1(name));
        e->WriteMin(-100000);
        e->WriteMax(100000);
        rows->addRow(SheetPageTr(caption), e);
        // The edit passes itself as the sender, which tells the host which number changed.
        // FOnChange is read at the time of the call, so it may be set after construction.
        SectionPartPage::WatchEdit(e, [this, e] {
            if (FOnChange) FOnChange(e);
        });
        return e;
    };
    QGroupBox *place = group("GroupBox4", "");
    fePos = edit(place, new QFormLayout(place), "fePos", "Положение");
    QGroupBox *base = group("GroupBox3", "База");
    FrameBasePanel1 = new TFrameBasePanel(base);
    FrameBasePanel1->setObjectName(QStringLiteral("FrameBasePanel1"));
    (new QVBoxLayout(base))->addWidget(FrameBasePanel1);
    QGroupBox *indents = group("GroupBox1", " Отступы");
    auto *indentRows = new QFormLayout(indents);
    feRubric = edit(indents, indentRows, "feRubric", "Спереди");
    feRubricRight = edit(indents, indentRows, "feRubricRight", "Справа");
    feRubricLeft = edit(indents, indentRows, "feRubricLeft", "Слева");
    layout->addStretch(1);

    // QComboBox::activated fires on the user's choice only. Show can therefore clear and refill
    // the list without re-entering cbSheetsSelect.
    connect(cbSheets, &QComboBox::activated, this, [this] { cbSheetsSelect(); });
    connect(btnAddSheet, &QPushButton::clicked, this, [this] { btnAddSheetClick(); });
    connect(btnDelSheet, &QPushButton::clicked, this, [this] { btnDelSheetClick(); });
    FrameBasePanel1->FOnSideChange = [this](TFrameBasePanel *) { BasePanelChanged(); };

    // A shelf or section that goes (an undo, another page's deletion) is forgotten.
    static bool listed = false;
    // Registered once for the whole class. The callback captures no page and walks the living list
    // instead, so it outlives any single page.
    if (!listed) {
        TDependPanel::BeforeChangeList().push_back([](TDependPanel *part, int32_t kind) {
            if (!(kind & TDependPanel::ChangeDestroyed)) return;
            for (TFrameMatCupboardSheet *f : LiveSheetPages()) {
                // Addresses are compared and nothing is read through them, which matters for a
                // part that is being destroyed.
                if (part == f->FSheet) f->FSheet = nullptr;
                if (part == f->FSection) f->FSection = nullptr;
            }
        });
        listed = true;
    }
    LiveSheetPages().push_back(this);
}

TFrameMatCupboardSheet::~TFrameMatCupboardSheet() { std::erase(LiveSheetPages(), this); }

bool TFrameMatCupboardSheet::HasShelves() const { return FSection && !FSection->FSheets.empty(); }

// Another cabinet makes the current shelf and section meaningless, so both are dropped; the same
// cabinet keeps them. The widgets are not refreshed here.
void TFrameMatCupboardSheet::SetCupboard(TCupboard *cupboard)
{
    if (cupboard != FCupboard) {
        FSheet = nullptr;
        FSection = nullptr;
    }
    FCupboard = cupboard;
}

// The fields are stored before the guard is tested. If OnPartSelected leads back here, the nested
// call finds FSetting at 1, records its shelf and returns, and the outer call then shows whatever
// is current. A null shelf clears the section too.
void TFrameMatCupboardSheet::SetSheet(TSheetSection *sheet)
{
    FSheet = sheet;
    FSection = sheet ? sheet->FSection : nullptr;
    if (FSetting) return;
    ++FSetting;
    if (OnPartSelected) OnPartSelected(sheet);
    --FSetting;
    Show(FCupboard, sheet ? sheet->GetNode() : nullptr);
}

// The section already current is left alone, which also keeps its chosen shelf.
void TFrameMatCupboardSheet::SetSection(TSectionCupboard *section)
{
    if (section == FSection) return;
    FSheet = nullptr;
    FSection = section;
    Show(FCupboard, nullptr);
}

void TFrameMatCupboardSheet::Show(TCupboard *cupboard, TInfoFurnitureNode *)
{
    if (!cupboard || cupboard != FCupboard || !HasShelves()) return;
    cbSheets->clear();
    // With three shelves and the second one current, chosen becomes 1 and the closing entry gets
    // index 3. If FSheet is not among the section's shelves, chosen stays -1, turns into 3, and
    // FSheet is cleared to match the list.
    int chosen = -1;
    for (TSheetSection *s : FSection->FSheets) {
        if (s == FSheet) chosen = cbSheets->count();
        cbSheets->addItem(s->FName);
    }
    cbSheets->addItem(SheetPageTr("Новая полка..."));
    if (chosen < 0) {
        chosen = cbSheets->count() - 1;
        FSheet = nullptr;
    }
    cbSheets->setCurrentIndex(chosen);
    // Without a current shelf the edits keep their last numbers, which btnAddSheetClick then uses
    // for the new shelf.
    if (FSheet) {
        ShowMetres(fePos, FSheet->GetPosition()->Value());
        ShowMetres(feRubric, FSheet->FRubric ? FSheet->FRubric->Value() : 0);
        ShowMetres(feRubricRight, FSheet->FRubricRight ? FSheet->FRubricRight->Value() : 0);
        ShowMetres(feRubricLeft, FSheet->FRubricLeft ? FSheet->FRubricLeft->Value() : 0);
        FrameBasePanel1->SetTree(cupboard->FTree, cupboard);
        FrameBasePanel1->SetBasePanel(FSheet->FBase);
        FrameBasePanel1->FAlongX = FSheet->IsVertical();
    }
    btnAddSheet->setEnabled(!FSheet);
    btnDelSheet->setEnabled(FSheet != nullptr);
}

void TFrameMatCupboardSheet::Paint(QPainter &canvas)
{
    if (FSection && FSheet && FSheet->IsPresent()) FrameBasePanel1->Draw(canvas);
}

void TFrameMatCupboardSheet::cbSheetsSelect()
{
    if (!HasShelves()) return;
    const int index = cbSheets->currentIndex();
    // The closing entry's index equals the number of shelves, so it falls outside the range and
    // means no shelf.
    FSheet = index >= 0 && index < int(FSection->FSheets.size()) ? FSection->FSheets[std::size_t(index)] : nullptr;
    Show(FCupboard, FCupboard ? FCupboard->GetNode() : nullptr);
    Render();
}

void TFrameMatCupboardSheet::btnAddSheetClick()
{
    if (!HasShelves()) return;
    // The edits hold thousandths of the model's unit: 350 typed is passed as 0.35. A null result
    // leaves the page as it was.
    TSheetSection *made = FSection->AddSheet(fePos->Value() * 0.001);
    if (!made) return;
    FSheet = made;
    made->GetPosition()->SetAbsValue(fePos->Value() * 0.001);
    made->FRubric->SetAbsValue(feRubric->Value() * 0.001);
    made->FRubricRight->SetAbsValue(feRubricRight->Value() * 0.001);
    made->FRubricLeft->SetAbsValue(feRubricLeft->Value() * 0.001);
    Show(FCupboard, FCupboard ? FCupboard->GetNode() : nullptr);
    Render();
}

void TFrameMatCupboardSheet::btnDelSheetClick()
{
    if (!HasShelves() || !FSheet || !FCupboard) return;
    // Copies are taken first because the host's callback below may call back into this page and
    // change its fields.
    TSectionCupboard *section = FSection;
    TSheetSection *sheet = FSheet;
    TCupboard *cupboard = FCupboard;
    // The host makes the section current, which lets the shelf go from this page.
    if (OnPartSelected) OnPartSelected(section);
    // The page lets go of the shelf before it is deleted, so no later Show or Paint can reach it.
    FSheet = nullptr;
    FSection = section;
    // One undo step brings the shelf back.
    UndoRedo::BeginAdd(TSectionCupboard::UndoSheetDeleted, SheetPageTr("Удаление полки шкафа"));
    // The deletion has to stay between BeginAdd and EndAddWithHooks to belong to the undo step.
    section->DeleteSheet(sheet);
    const uint64_t id = cupboard->ID();
    // The hook may run long after this call, so it keeps the cabinet's identifier rather than its
    // pointer and looks it up again, giving up if it is gone.
    UndoRedo::EndAddWithHooks({}, [this, id](UndoRedo::TCAUndoRedo *) {
        TCupboard *c = TCupboard::FindById(id);
        if (!c) return;
        const auto &live = LiveSheetPages();
        // The page may have been destroyed by then, so its address is looked for in the living
        // list before any member is touched. The cabinet is refreshed and rendered either way.
        if (std::find(live.begin(), live.end(), this) != live.end() && c == FCupboard) Show(c, nullptr);
        c->Refresh();
        SectionPartPage::Render(c);
    });
    cupboard->Refresh();
    Show(cupboard, nullptr);
    // The last shelf gone leaves an empty section: the host offers its filling again.
    if (section->IsEmpty() && OnPartSelected) OnPartSelected(section);
    Render();
}

bool TFrameMatCupboardSheet::QueryDelete()
{
    // The question is asked only when a shelf is current; with no AskYesNo set, nothing is
    // deleted.
    if (HasShelves() && FSheet && AskYesNo && AskYesNo(SheetPageTr("Вы уверены, что хотите удалить полку?"))) btnDelSheetClick();
    return true;
}

void TFrameMatCupboardSheet::BasePanelChanged()
{
    // When TakeNewBase returns false nothing is redrawn; otherwise Show reloads the position, now
    // measured from the new base.
    if (!FCupboard || !FSheet || !SectionPartPage::TakeNewBase(FSheet, FrameBasePanel1)) return;
    Show(FCupboard, nullptr);
    Render();
}

void TFrameMatCupboardSheet::feRubricKeyPress(QObject *sender, int key)
{
    // Qt reports the main Return key and the keypad's Enter as different keys, so both are tested.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && FOnChange) FOnChange(sender);
}

void TFrameMatCupboardSheet::Render() { SectionPartPage::Render(FCupboard); }
