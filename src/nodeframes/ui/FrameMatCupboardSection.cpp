/*
 * Builds the page that edits one cabinet section: a stack of sub-pages for partitions, shelves and
 * drawers, a creation form and a hint page, with mode buttons above it. SetCupboard and
 * PartSelected are the two ways in; both settle the current cabinet and section first and then
 * pick the sub-page from what the section holds. A mode click goes through ModeClick back into
 * SetCupboard, so the creation form is prepared in one place. sbCreaterClick turns the typed
 * values into a fill request inside one undo step, then tells the host. Cabinet, section and node
 * are plain pointers, so the page listens for parts and cabinets going and clears them, while undo
 * steps remember the cabinet by identifier.
 */
#include "nodeframes/ui/FrameMatCupboardSection.h"
#include "cupboard/PartDefaults.h"

#include "catalogue/CatalogueDatabases.h"
#include "catalogue/PlateMaterial.h"
#include "catalogue/Tables.h"
#include "controls/ui/FloatEdit.h"
#include "cupboard/CupboardServices.h"
#include "cupboard/Interior/BoxPanel.h"
#include "cupboard/Interior/Sections.h"
#include "cupboard/TCupboard.h"
#include "cupboard/ui/FrameBasePanel.h"
#include "engine/MyD3DApp.h"
#include "framework/Translate.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "infotree/InfoTree.h"
#include "nodeframes/SectionFilling.h"
#include "nodeframes/ui/FormSelBorderMaterial.h"
#include "nodeframes/ui/FrameMatCupboardBorder.h"
#include "nodeframes/ui/FrameMatCupboardDrawers.h"
#include "nodeframes/ui/FrameMatCupboardSheet.h"
#include "nodeframes/ui/PartWatch.h"
#include "nodeframes/ui/SectionPartPage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {
QString SecTr(const char *text) { return TranslateText(QString::fromUtf8(text)); }

// Holds the address of every page between the end of its construction and its destruction. An undo
// hook can outlive the page it captured, so it looks its pointer up here before using it. The list
// is a function-local static, so it exists from the first call on.
std::vector<TFrameMatCupboardSection *> &LiveSectionPages()
{
    static std::vector<TFrameMatCupboardSection *> pages;
    return pages;
}

// Makes a checkable button that joins the exclusive group, so checking one mode releases the
// previous one. The name is the Qt object name and stays untranslated; only the caption passes
// through SecTr.
QPushButton *ModeButton(QWidget *parent, QLayout *into, QButtonGroup *group, const char *name, const char *caption)
{
    auto *b = new QPushButton(SecTr(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setCheckable(true);
    group->addButton(b);
    into->addWidget(b);
    return b;
}

// Adds a captioned number field to the form. The limit is written before the value, so the
// starting value meets this field's own range and not the edit's initial one.
TFloatEdit *SectionEdit(QFormLayout *into, QWidget *parent, const char *name, const char *caption, double value, double max)
{
    auto *e = new TFloatEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->WriteMax(max);
    e->WriteValue(value);
    into->addRow(SecTr(caption), e);
    return e;
}
}

TFrameMatCupboardSection::TFrameMatCupboardSection(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrameMatCupboardSection"));
    auto *layout = new QVBoxLayout(this);
    gbCreater = new QGroupBox(SecTr("Заполнить"), this);
    gbCreater->setObjectName(QStringLiteral("gbCreater"));
    auto *modes = new QHBoxLayout(gbCreater);
    auto *group = new QButtonGroup(this);
    group->setExclusive(true);
    sbVertical = ModeButton(gbCreater, modes, group, "sbVertical", "Вертикали");
    sbGorizontal = ModeButton(gbCreater, modes, group, "sbGorizontal", "Горизонтали");
    sbSheet = ModeButton(gbCreater, modes, group, "sbSheet", "Полки");
    sbBox = ModeButton(gbCreater, modes, group, "sbBox", "Ящики");
    SpeedButton1 = ModeButton(gbCreater, modes, group, "sbFronts", "Фасады");
    SpeedButton1->hide();
    sbVertical->setChecked(true);
    layout->addWidget(gbCreater);

    Pages = new QStackedWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    // Makes an empty named page in the stack. Elsewhere the pages are compared by pointer and not
    // by index, so their order here carries no meaning.
    const auto page = [this](const char *name) {
        auto *p = new QWidget(Pages);
        p->setObjectName(QString::fromLatin1(name));
        Pages->addWidget(p);
        return p;
    };
    TabInfo = page("TabInfo");
    (new QVBoxLayout(TabInfo))->addWidget(new QLabel(SecTr("Выберите секцию или элемент на виде спереди"), TabInfo));
    TabBorder = page("TabBorder");
    FrameMatCupboardBorder1 = new TFrameMatCupboardBorder(TabBorder);
    (new QVBoxLayout(TabBorder))->addWidget(FrameMatCupboardBorder1);
    // A part picked inside a sub-page comes back through this page's PartSelected, which brings
    // the section, the tab and the mode button into line before or while the host hears of it. The
    // shelf and drawers pages are wired the same way.
    FrameMatCupboardBorder1->OnPartSelected = [this](TDependPanel *part) { PartSelected(part); };
    TabSheet = page("TabSheet");
    FrameMatCupboardSheet1 = new TFrameMatCupboardSheet(TabSheet);
    (new QVBoxLayout(TabSheet))->addWidget(FrameMatCupboardSheet1);
    FrameMatCupboardSheet1->OnPartSelected = [this](TDependPanel *part) { PartSelected(part); };
    TabBox = page("TabBox");
    FrameMatCupboardBoxs1 = new TFrameMatCupboardBoxs(TabBox);
    (new QVBoxLayout(TabBox))->addWidget(FrameMatCupboardBoxs1);
    FrameMatCupboardBoxs1->OnPartSelected = [this](TDependPanel *part) { PartSelected(part); };
    TabCreateBorders = page("TabCreateBorders");
    auto *create = new QVBoxLayout(TabCreateBorders);
    // The panel and face the new partitions are measured from, with a picture of the direction.
    auto *base = new QGroupBox(SecTr("База"), TabCreateBorders);
    auto *baseRow = new QHBoxLayout(base);
    FrameBasePanel1 = new TFrameBasePanel(base);
    FrameBasePanel1->setObjectName(QStringLiteral("FrameBasePanel1"));
    baseRow->addWidget(FrameBasePanel1);
    imBaseV = new QLabel(QStringLiteral("↔"), base);
    imBaseV->setObjectName(QStringLiteral("imBaseV"));
    imBaseG = new QLabel(QStringLiteral("↕"), base);
    imBaseG->setObjectName(QStringLiteral("imBaseG"));
    baseRow->addWidget(imBaseV);
    baseRow->addWidget(imBaseG);
    baseRow->addStretch(1);
    create->addWidget(base);
    auto *indents = new QGroupBox(SecTr("Отступ"), TabCreateBorders);
    auto *indentRows = new QFormLayout(indents);
    // The indents and the step are typed in thousandths of the model's length unit; sbCreaterClick
    // multiplies them by 0.001, so a typed 50 becomes 0.05.
    feRubric = SectionEdit(indentRows, indents, "feRubric", "Спереди", 0, 100000);
    feRubricLeft = SectionEdit(indentRows, indents, "feRubricLeft", "Слева", 0, 100000);
    feRubricRight = SectionEdit(indentRows, indents, "feRubricRight", "Справа", 0, 100000);
    create->addWidget(indents);
    auto *making = new QGroupBox(SecTr("Создание"), TabCreateBorders);
    auto *makingRows = new QFormLayout(making);
    feCount = SectionEdit(makingRows, making, "feCount", "Количество", 0, 11);
    feCount->SetInteger(true);
    feStep = SectionEdit(makingRows, making, "feStep", "С шагом", 10, 100000);
    IsEven = new QCheckBox(SecTr("Неравномерно"), making);
    IsEven->setObjectName(QStringLiteral("IsEven"));
    makingRows->addRow(IsEven);
    sbCreater = new QPushButton(SecTr("Создать"), making);
    sbCreater->setObjectName(QStringLiteral("sbCreater"));
    makingRows->addRow(sbCreater);
    create->addWidget(making);
    layout->addWidget(Pages, 1);
    Pages->setCurrentWidget(TabInfo);

    // The signal is clicked, not toggled: setChecked called from code does not emit it.
    // SetCupboard and PartSelected rely on this when they move the mode themselves, as otherwise
    // each would run ModeClick in the middle of its own work.
    connect(sbVertical, &QPushButton::clicked, this, [this] { sbVerticalClick(); });
    connect(sbGorizontal, &QPushButton::clicked, this, [this] { sbGorizontalClick(); });
    connect(sbSheet, &QPushButton::clicked, this, [this] { sbSheetClick(); });
    connect(sbBox, &QPushButton::clicked, this, [this] { sbBoxClick(); });
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { sbBoxClick(); });
    connect(sbCreater, &QPushButton::clicked, this, [this] { sbCreaterClick(); });
    connect(IsEven, &QCheckBox::clicked, this, [this] { IsEvenClick(); });
    // Brings the step field into line with the box, which starts unchecked, so the step starts
    // disabled.
    IsEvenClick();

    // The plate and band of the new parts come from "Материал панели", preset with the class's.
    ChooseMaterial = [this](const QString &plate, const QString &edge, unsigned kind) -> std::optional<TChosen> {
        Catalogue::TCatalogueTables *tables = Catalogue::CatalogueDatabases();
        // Without the plate and band tables there is nothing to choose from; the empty answer
        // counts as a cancel and nothing is created.
        if (!tables || !tables->TablePlateMaterials || !tables->TableEdgeMaterials) return std::nullopt;
        // The dialog is made at the first request and kept for later ones, so window() is taken
        // when the page is in use and not while it is being constructed.
        if (!FMaterials) FMaterials = std::make_unique<TFormSelBorderMaterial>(window(), tables);
        // Plate and band are looked up by name at each run, so the preset replaces whatever the
        // kept dialog held from its previous run.
        FMaterials->FPlate = tables->TablePlateMaterials->FindByName(plate);
        FMaterials->FEdge = tables->TableEdgeMaterials->FindByName(edge);
        if (!FMaterials->Execute({kind}, 255)) return std::nullopt;
        // A band is optional and gives an empty name when none is chosen. The thickness comes from
        // the plate's own size and is passed on unscaled, unlike the typed lengths.
        return TChosen{FMaterials->FPlate->GetName(), FMaterials->FEdge ? FMaterials->FEdge->GetName() : QString(),
                       FMaterials->FPlate->SizeZ};
    };

    LiveSectionPages().push_back(this);
    // The current section going is forgotten; commands wait for another.
    PartWatch::Add(this, [this](TDependPanel *part) {
        // Only the section is dropped; the cabinet stays current. The next SetCupboard for the
        // same cabinet finds no section and falls back to the root one.
        if (part == FSection) FSection = nullptr;
    });
}

TFrameMatCupboardSection::~TFrameMatCupboardSection()
{
    // The registered callback captures this page, so it has to go with it. Leaving the list of
    // live pages then sends the undo hooks still on the stack down their branch without a page.
    PartWatch::Remove(this);
    std::erase(LiveSectionPages(), this);
}

// The same callback serves this page and its three sub-pages. It is copied until the last call,
// which may move it because nobody needs it afterwards.
void TFrameMatCupboardSection::SetOnChange(std::function<void(QObject *)> change)
{
    FOnChange = change;
    FrameMatCupboardBorder1->SetOnChange(change);
    FrameMatCupboardSheet1->SetOnChange(change);
    FrameMatCupboardBoxs1->SetOnChange(std::move(change));
}

// Passes the request to the sub-page shown. On the hint and creation pages there is no part to
// delete, so true is returned with nothing done.
bool TFrameMatCupboardSection::QueryDelete()
{
    if (Pages->currentWidget() == TabBorder) return FrameMatCupboardBorder1->QueryDelete();
    if (Pages->currentWidget() == TabSheet) return FrameMatCupboardSheet1->QueryDelete();
    if (Pages->currentWidget() == TabBox) return FrameMatCupboardBoxs1->QueryDelete();
    return true;
}

void TFrameMatCupboardSection::Paint(QPainter &canvas)
{
    // No marks are drawn without a current section. Below, a sub-page paints only if it is the one
    // shown and the section really holds its kind of part, so the drawers page over an empty
    // section draws nothing.
    if (!FSection) return;
    if (Pages->currentWidget() == TabCreateBorders) FrameBasePanel1->Draw(canvas);
    if (!FSection->FBorders.empty() && Pages->currentWidget() == TabBorder) FrameMatCupboardBorder1->Paint(canvas);
    else if (!FSection->FSheets.empty() && Pages->currentWidget() == TabSheet) FrameMatCupboardSheet1->Paint(canvas);
    else if (!FSection->FBoxs.empty() && Pages->currentWidget() == TabBox) FrameMatCupboardBoxs1->Paint(canvas);
}

void TFrameMatCupboardSection::IsEvenClick() { feStep->setEnabled(IsEven->isChecked()); }

void TFrameMatCupboardSection::Follow(TCupboard *cupboard)
{
    FCupboard = cupboard;
    // The page forgets its cabinet when it goes, told by the cabinets of that cabinet's scene.
    TCupboardNotices *notices = cupboard ? CupboardNotices(cupboard->FTree) : nullptr;
    if (!notices) return;
    FCabinetGoing = notices->Destroying.Subscribe([this](TCupboard *c) {
        // The notice comes for any cabinet of the scene, so the others are let through. For the
        // page's own, the section and node go too, since they belong with it.
        if (c != FCupboard) return;
        FCupboard = nullptr;
        FSection = nullptr;
        FNode = nullptr;
    });
}

void TFrameMatCupboardSection::SetCupboard(TCupboard *cupboard, TInfoFurnitureNode *node)
{
    // This must come before Follow, which overwrites FCupboard and would make the comparison
    // always equal. The same cabinet keeps its current section; another cabinet, or no section
    // yet, starts at the root section.
    if (cupboard != FCupboard || !FSection) FSection = cupboard ? Interior::RootSection(cupboard) : nullptr;
    Follow(cupboard);
    const bool corner = cupboard && cupboard->FIsAngle;
    sbVertical->setEnabled(!corner);
    sbBox->setEnabled(!corner);
    // A corner cabinet offers neither verticals nor drawers, so a mode that is no longer allowed
    // moves to horizontals. This happens before the mode is read below, so the base and the
    // indents are already prepared for the new mode.
    if (corner && !sbGorizontal->isChecked() && !sbSheet->isChecked()) sbGorizontal->setChecked(true);
    FNode = node;
    FrameMatCupboardBorder1->SetCupboard(cupboard);
    FrameMatCupboardSheet1->SetCupboard(cupboard);
    FrameMatCupboardBoxs1->SetCupboard(cupboard);
    if (cupboard) FrameBasePanel1->SetTree(cupboard->FTree, cupboard);
    // With no section this is false, as it is for a filled one, and the chain below ends at the
    // hint page.
    const bool empty = FSection && FSection->IsEmpty();
    gbCreater->setVisible(empty);
    if (empty) {
        if (!sbBox->isChecked()) {
            Pages->setCurrentWidget(TabCreateBorders);
            // The base: the section's left bound, or its bottom one, by its far face.
            const bool vertical = sbVertical->isChecked();
            TBasePanel preset;
            preset.Number = -1;
            // With verticals chosen the base is the left bound, FAlongX is true and ↔ is shown.
            // With horizontals or shelves it is the bottom bound, FAlongX is false and ↕ is shown.
            preset.Panel = vertical ? FSection->GetLeft() : FSection->GetBottom();
            preset.Side = true;
            FrameBasePanel1->SetBasePanel(preset);
            FrameBasePanel1->FAlongX = vertical;
            imBaseV->setVisible(vertical);
            imBaseG->setVisible(!vertical);
        }
        const bool shelves = sbSheet->isChecked();
        // Side indents apply to shelves alone; the front indent stays open in the partition modes
        // as well.
        feRubricLeft->setEnabled(shelves);
        feRubricRight->setEnabled(shelves);
        if (sbBox->isChecked()) {
            FrameMatCupboardBoxs1->SetSection(FSection);
            FrameMatCupboardBoxs1->Show(cupboard, node);
        }
    } else if (FSection && !FSection->FBorders.empty() && FrameMatCupboardBorder1->Border()) {
        // Reached only while the partition page has a current partition. A section that has
        // partitions but none current goes on to the tests below, and to the hint page if it holds
        // no shelves or drawers.
        Pages->setCurrentWidget(TabBorder);
        FrameMatCupboardBorder1->Show(cupboard, node);
    } else if (FSection && !FSection->FSheets.empty()) {
        Pages->setCurrentWidget(TabSheet);
        FrameMatCupboardSheet1->SetSection(FSection);
        FrameMatCupboardSheet1->Show(cupboard, node);
    } else if (FSection && !FSection->FBoxs.empty()) {
        Pages->setCurrentWidget(TabBox);
        FrameMatCupboardBoxs1->SetSection(FSection);
        FrameMatCupboardBoxs1->Show(cupboard, node);
    } else {
        Pages->setCurrentWidget(TabInfo);
    }
    IsEvenClick();
}

// Makes the picked part current: its section becomes the page's section, its sub-page is shown and
// its mode button is checked. A null part changes nothing, and a part of a kind not tested here
// changes only the cabinet followed and the visibility of the mode box.
void TFrameMatCupboardSection::PartSelected(TDependPanel *part)
{
    if (!part) return;
    // The part's cabinet becomes current first, so the later SetCupboard call sees the same
    // cabinet and keeps the section chosen here.
    Follow(part->FCupboard);
    if (auto *sheet = dynamic_cast<TSheetSection *>(part)) {
        FSection = sheet->FSection;
        Pages->setCurrentWidget(TabSheet);
        if (OnPartSelected) OnPartSelected(sheet);
        FrameMatCupboardSheet1->SetSheet(sheet);
        sbSheet->setChecked(true);
    } else if (auto *border = dynamic_cast<TBorderSection *>(part)) {
        FSection = border->FSection;
        Pages->setCurrentWidget(TabBorder);
        if (OnPartSelected) OnPartSelected(border);
        FrameMatCupboardBorder1->SetBorder(border);
        (border->IsVertical() ? sbVertical : sbGorizontal)->setChecked(true);
    } else if (auto *box = dynamic_cast<TBoxPanel *>(part)) {
        FSection = box->FSection;
        Pages->setCurrentWidget(TabBox);
        if (OnPartSelected) OnPartSelected(box);
        FrameMatCupboardBoxs1->SetBox(box);
        sbBox->setChecked(true);
    } else if (auto *section = dynamic_cast<TSectionCupboard *>(part)) {
        // Picking a section means that no single part is current, so all three sub-pages let go of
        // theirs before the new section is set.
        FrameMatCupboardBorder1->SetBorder(nullptr);
        FrameMatCupboardBoxs1->SetBox(nullptr);
        FrameMatCupboardSheet1->SetSheet(nullptr);
        // Has to be read before FSection is overwritten on the next line; it decides whether the
        // whole page is prepared again.
        const bool other = section != FSection;
        FSection = section;
        if (section->IsEmpty()) {
            gbCreater->show();
            if (sbBox->isChecked()) {
                Pages->setCurrentWidget(TabBox);
            } else {
                Pages->setCurrentWidget(TabCreateBorders);
                // For partitions the uneven step is switched off again with each empty section
                // picked; in shelf mode the user's setting stays.
                if (!sbSheet->isChecked()) {
                    IsEven->setChecked(false);
                    IsEvenClick();
                }
            }
            // FSection is already set and the cabinet already followed, so SetCupboard does not
            // fall back to the root section here. It presets the base from the new section's
            // bounds.
            if (other) SetCupboard(FCupboard, FNode);
        } else {
            // Shelves come before drawers. A section divided only by partitions shows the hint,
            // because its current partition was dropped above.
            Pages->setCurrentWidget(!section->FSheets.empty() ? TabSheet : !section->FBoxs.empty() ? TabBox : TabInfo);
        }
        FrameMatCupboardSheet1->SetSection(section);
        FrameMatCupboardBoxs1->SetSection(section);
        if (Pages->currentWidget() == TabBox) FrameMatCupboardBoxs1->Show(FCupboard, nullptr);
        if (OnPartSelected) OnPartSelected(section);
    }
    // The filling is offered for an empty section only.
    gbCreater->setVisible(FSection && FSection->IsEmpty());
}

void TFrameMatCupboardSection::ModeClick()
{
    if (!FSection) return;
    // The drawers page is chosen here because SetCupboard does not switch the stack for an empty
    // section in drawers mode; it only fills that page.
    if (FSection->IsEmpty()) Pages->setCurrentWidget(sbBox->isChecked() ? TabBox : TabCreateBorders);
    const bool partitions = sbVertical->isChecked() || sbGorizontal->isChecked();
    SetCupboard(FCupboard, partitions ? FNode : nullptr);
    Render();
}

void TFrameMatCupboardSection::sbVerticalClick() { ModeClick(); }
void TFrameMatCupboardSection::sbGorizontalClick() { ModeClick(); }
void TFrameMatCupboardSection::sbSheetClick() { ModeClick(); }
void TFrameMatCupboardSection::sbBoxClick() { ModeClick(); }

void TFrameMatCupboardSection::Render()
{
    // Does nothing when the cabinet has no scene or the scene's application is of another class.
    if (FCupboard && FCupboard->FTree)
        if (auto *app = dynamic_cast<CMyD3DApp *>(FCupboard->FTree->GetD3DApp())) app->Render();
}

void TFrameMatCupboardSection::sbCreaterClick()
{
    if (!FSection || !FCupboard) return;
    using NodeFrames::TFillKind;
    // Shelves are tested first, then horizontals; vertical is what remains.
    const TFillKind kind = sbSheet->isChecked() ? TFillKind::Shelves : sbGorizontal->isChecked() ? TFillKind::Horizontal : TFillKind::Vertical;
    const bool drawers = sbBox->isChecked() || SpeedButton1->isChecked();
    TCabinetDefaults &defaults = FCupboard->Defaults();
    // The cast gives both branches one common type, so the reference binds to the cabinet's own
    // defaults. Shelves take their plate and band names from the shelf settings, partitions from
    // the partition settings.
    const TDependPanel::TSettings &settings = kind == TFillKind::Shelves
                                                  ? static_cast<const TDependPanel::TSettings &>(defaults.Sheet)
                                                  : defaults.Border;
    const std::optional<TChosen> chosen =
        ChooseMaterial ? ChooseMaterial(settings.PlateMaterial, settings.EdgeMaterial, NodeFrames::FillPanelKind(kind)) : std::nullopt;
    // The material is asked for before the undo step is opened, so a cancelled dialog leaves no
    // empty step behind.
    if (!chosen) return;
    UndoRedo::BeginAdd(TSectionCupboard::UndoBorderCreated, SecTr("Наполнение секции"));
    // The step is opened for created partitions; enabling the shelf kind as well lets the same
    // step take either filling.
    UndoRedo::EnableKind(TSectionCupboard::UndoSheetCreated);
    if (!drawers) {
        NodeFrames::TSectionFill fill;
        fill.Kind = kind;
        fill.Count = int(feCount->Value());
        fill.Thickness = chosen->Thickness;
        // The step is passed only when the box is checked, for example 250 typed gives 0.25;
        // otherwise the request keeps its default step.
        if (IsEven->isChecked()) fill.Step = feStep->Value() * 0.001;
        fill.RubricFront = feRubric->Value() * 0.001;
        fill.RubricLeft = feRubricLeft->Value() * 0.001;
        fill.RubricRight = feRubricRight->Value() * 0.001;
        fill.Plate = chosen->Plate;
        fill.Edge = chosen->Edge;
        TBasePanel base;
        // The base is read back from the chooser and not taken from the preset, so a panel or face
        // the user has changed there counts.
        FrameBasePanel1->GetBasePanel(base);
        fill.Base = base.GetPanel();
        fill.BaseFarFace = base.Side;
        NodeFrames::FillSection(FSection, fill);
    }
    // The hook keeps the identifier and not the pointer, because the cabinet may be gone by the
    // time the step is undone or redone.
    const uint64_t id = FCupboard->ID();
    const UndoRedo::TUndoHook after = [this, id](UndoRedo::TCAUndoRedo *) {
        // The page may be gone while its step stays on the stack.
        const auto &live = LiveSectionPages();
        if (std::find(live.begin(), live.end(), this) != live.end()) AfterUndoRedo(id);
        else if (TCupboard *c = TCupboard::FindById(id)) SectionPartPage::Render(c);
    };
    UndoRedo::EndAddWithHooks({}, after);
    // The host is told after the step is closed, so whatever it does in answer is not recorded as
    // part of the filling.
    if (FOnChange) FOnChange(this);
}

// Going through SetCupboard makes the page look at the section's contents again: a section emptied
// by the undo offers the creation form, one filled by the redo does not.
void TFrameMatCupboardSection::AfterUndoRedo(uint64_t cupboardId)
{
    // The step undone or redone shows its cabinet again, if it is still there.
    SectionPartPage::ShowAfterUndo(cupboardId, FCupboard, [this](TCupboard *c) { SetCupboard(c, nullptr); });
}
