// The draft window's sheet and its commands: the sheet's share and orientation, the title block
// under the panes, the drawing-scale inputs and their patterns, the wheel, the picture of the
// active pane, the clearing commands and the help.
#include "drafts/ui/DraftWindowForm.h"

#include "drafts/ui/DraftButtons.h"

#include "dimensions/SizeAuto.h"
#include "dimensions/DimensionBase.h"

#include "dimensions/ui/FrameMechanic.h"
#include "drafts/DraftViews.h"
#include "drafts/SheetGeometry.h"
#include "engine/Camera.h"
#include "engine/MyD3DApp.h"
#include "engine/ui/Screenshots.h"
#include "engine/ui/ViewHost.h"
#include "framework/Paths.h"
#include "framework/Translate.h"
#include "scene/HierarchyTree.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSaveFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <tuple>
#include <cmath>

namespace Drafts {

namespace {
// Accepts a comma or a point, so both "2,5" and "2.5" give 2.5. Empty text or text that is no
// number gives 0, which FixZeroScaleInputs replaces.
double EditValue(const QLineEdit *edit)
{
    return edit->text().replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
}
}

// Creates the widgets that the rest of the sheet code uses without checking, among them both scale
// inputs and the sheet choice, so it must run before any command here.
void TDraftWindowDlg::BuildSheetControls(QHBoxLayout *sheet, QVBoxLayout *left)
{
    // The sheet: its size choice, orientation and share, on the tool bar.
    SelectScaleSheet = new QComboBox(this);
    SelectScaleSheet->setObjectName(QStringLiteral("SelectScaleSheet"));
    for (const char *item : {"Реальный размер", "По высоте листа", "По ширине листа", "Произвольный"})
        SelectScaleSheet->addItem(TranslateText(QString::fromUtf8(item)));
    // Item 3 is the free share, the one StepSheet also selects.
    SelectScaleSheet->setCurrentIndex(3);
    sheet->addWidget(SelectScaleSheet);
    // The activated signal comes only from a choice by the user. Setting the index in code, as
    // StepSheet does, therefore does not recompute the share.
    connect(SelectScaleSheet, &QComboBox::activated, this, [this] { SelectScaleSheetChange(true); });
    SpeedButton11 = DraftToolButton(this, "btnSheetLandscape", "Ориентация листа: Альбомная", "▭");
    SpeedButton12 = DraftToolButton(this, "btnSheetPortrait", "Ориентация листа: Книжная", "▯");
    for (QToolButton *b : {SpeedButton11, SpeedButton12}) {
        b->setCheckable(true);
        // The two buttons share a parent, so Qt lets only one of them stay pressed.
        b->setAutoExclusive(true);
        sheet->addWidget(b);
    }
    // Bound to clicked and not to toggled: ScrollDrawResize sets the checked states itself, and
    // that must not turn the sheet again.
    connect(SpeedButton11, &QToolButton::clicked, this, &TDraftWindowDlg::SpeedButton11Click);
    connect(SpeedButton12, &QToolButton::clicked, this, &TDraftWindowDlg::SpeedButton12Click);
    auto *bigger = DraftToolButton(this, "btnSheetBigger", "Ориентация листа: Книжная", "+");
    auto *smaller = DraftToolButton(this, "btnSheetSmaller", "Ориентация листа: Книжная", "−");
    sheet->addWidget(bigger);
    sheet->addWidget(smaller);
    connect(bigger, &QToolButton::clicked, this, [this] { StepSheet(true); });
    connect(smaller, &QToolButton::clicked, this, [this] { StepSheet(false); });

    // The drawing scale: the two inputs, their patterns and the command for every flat pane.
    auto *group = new QGroupBox(TranslateText(QStringLiteral("Масштаб")), this);
    group->setObjectName(QStringLiteral("ScaleGroup"));
    auto *scale = new QGridLayout(group);
    scale->setContentsMargins(4, 2, 4, 2);
    Mtb1 = new QLineEdit(QStringLiteral("1"), this);
    Mtb1->setObjectName(QStringLiteral("Mtb1"));
    Mtb2 = new QLineEdit(QStringLiteral("1"), this);
    Mtb2->setObjectName(QStringLiteral("Mtb2"));
    scale->addWidget(Mtb1, 0, 0);
    scale->addWidget(new QLabel(QStringLiteral(":"), this), 0, 1);
    scale->addWidget(Mtb2, 0, 2);
    for (QLineEdit *edit : {Mtb1, Mtb2}) {
        edit->installEventFilter(this);
        // This signal comes for typed text and for texts set in code alike. Code that sets them
        // must block the signals or raise FScaleEditLock.
        connect(edit, &QLineEdit::textChanged, this, [this] { Mtb2Change(); });
    }
    auto *patterns = DraftToolButton(this, "btnScalePattern", "", ">>");
    ScalePatternPopup = new QMenu(this);
    ScalePatternPopup->setObjectName(QStringLiteral("ScalePatternPopup"));
    struct TPattern {
        const char *Caption;
        int Left, Right;
    } const items[] = {{"1 : 2", 1, 2},  {"1 :5 ", 1, 5},    {"1 : 10", 1, 10}, {"1 : 20", 1, 20}, {"1 : 50", 1, 50},
                       {"1 : 100", 1, 100}, {"1 : 1", 1, 1}, {"2 : 1", 2, 1},   {"5 : 1", 5, 1}};
    for (const TPattern &p : items) {
        // Copied by value into the action below, since the pattern table is gone by the time the
        // menu is used.
        const int l = p.Left, r = p.Right;
        connect(ScalePatternPopup->addAction(QString::fromUtf8(p.Caption)), &QAction::triggered, this, [this, l, r] {
            // Both numbers first: the scale is applied once.
            ++FScaleEditLock;
            // Without the lock, going from 1 : 10 to 5 : 1 would first zoom to 5 : 10. Both texts
            // change silently, and the call after the lock applies the pair.
            Mtb1->setText(QString::number(l));
            Mtb2->setText(QString::number(r));
            --FScaleEditLock;
            Mtb2Change();
        });
    }
    connect(patterns, &QToolButton::clicked, this, [this] { ScalePatternPopup->popup(QCursor::pos()); });
    scale->addWidget(patterns, 0, 3);
    auto *all = DraftToolButton(this, "btnScaleAllViews", "Применить ко всем 2D видам для каждой индивидуальной панели",
                            "Применить ко всем 2D");
    // This button's face is a phrase and not a symbol, so it is translated as well as its hint.
    all->setText(TranslateText(all->text()));
    connect(all, &QToolButton::clicked, this, [this] { SpeedButton10Click(); });
    scale->addWidget(all, 1, 0, 1, 4);
    left->addWidget(group);

    // Three layouts at one press: one pane, four panes, and layout 8's.
    for (const auto &[name, layout, text] : {std::tuple{"btnLayoutOnePane", 0, "▣"}, std::tuple{"btnLayoutFourPanes", 3, "⊞"},
                                              std::tuple{"btnLayoutThreeAndOne", 8, "◫"}}) {
        auto *b = DraftToolButton(this, name, "Шаблон отображения", text);
        b->setCheckable(true);
        // The table counts layouts from 0 and SetLayoutType from 1, hence the added one. The panel
        // is hidden during the change so that the rearranging is not seen.
        connect(b, &QToolButton::clicked, this, [this, layout = layout] {
            HideDrawPanel(true);
            SetLayoutType(layout + 1);
            HideDrawPanel(false);
            SetCurrentView(0);
            FollowTemplateButtons();
        });
        sheet->addWidget(b);
        // Kept with the layout's number from 0, the index FollowTemplateButtons uses in
        // FLayoutButtons.
        FTemplateButtons.push_back({b, layout});
    }
    auto *bounds = DraftToolButton(this, "btIsPrintRect", "Показывать границы чертежа", "▢");
    bounds->setCheckable(true);
    connect(bounds, &QToolButton::toggled, this, [this](bool on) {
        FShowPrintBounds = on;
        // The boundary is part of what PaintViewInfo paints over the panes, so a new rendering is
        // enough to show or remove it.
        Render();
    });
    sheet->addWidget(bounds);
}

// Presses the buttons that the current document marks in FLayoutButtons. TemplatesButton is
// pressed when none of them is, showing that the layout comes from the larger choice; without a
// document it keeps its state.
void TDraftWindowDlg::FollowTemplateButtons()
{
    const TViewPanel *d = Current();
    bool any = false;
    for (const auto &[button, layout] : FTemplateButtons) {
        button->setChecked(d && d->FLayoutButtons[size_t(layout)] != 0);
        any = any || button->isChecked();
    }
    if (d && TemplatesButton) TemplatesButton->setChecked(!any);
}

// Builds the file and size menus and the help entry; BuildCommandMenus then adds its own commands
// to the same bar and file menu.
void TDraftWindowDlg::BuildMenus(QMenuBar *bar)
{
    QMenu *file = bar->addMenu(TranslateText(QStringLiteral("Файл")));
    QAction *bmp = file->addAction(TranslateText(QStringLiteral("Сохранить в BMP")));
    bmp->setObjectName(QStringLiteral("BMP1"));
    connect(bmp, &QAction::triggered, this, [this] { BMP1Click(); });
    QAction *exit = file->addAction(TranslateText(QStringLiteral("Выход")));
    exit->setObjectName(QStringLiteral("mnuExit"));
    connect(exit, &QAction::triggered, this, &QDialog::close);

    QMenu *sizes = bar->addMenu(TranslateText(QStringLiteral("Размеры")));
    // Scope is passed on to ClearSizes: 0 clears everything, 1 the current object's sizes in all
    // panes, 2 those of the current pane only.
    struct TItem {
        const char *Name, *Caption;
        int Scope;
    } const items[] = {{"mnuClearAll", "Очистить все", 0}, {"mnuClearWindow", "Очистить окно", 1}, {"mnuClearPane", "Очистить панель", 2}};
    for (const TItem &item : items) {
        QAction *a = sizes->addAction(TranslateText(QString::fromUtf8(item.Caption)));
        a->setObjectName(QString::fromLatin1(item.Name));
        // The action outlives the loop, so it takes a copy of the number and no reference to the
        // item.
        const int scope = item.Scope;
        connect(a, &QAction::triggered, this, [this, scope] { ClearSizes(scope); });
    }
    QAction *overall = sizes->addAction(TranslateText(QStringLiteral("Габаритные размеры")));
    overall->setObjectName(QStringLiteral("AutoSize"));
    connect(overall, &QAction::triggered, this, [this] { AutoSizeClick(); });
    QAction *radii = sizes->addAction(TranslateText(QStringLiteral("Авторадиус")));
    radii->setObjectName(QStringLiteral("AutoRadial"));
    connect(radii, &QAction::triggered, this, [this] {
        // The analysis receives only the size base, so the view to work on has to be set there
        // first.
        FSizeBaze.View = CurrentView();
        Dimensions::AnalizingTreeOfSizeRadius(&FSizeBaze);
        if (!FUpdateLock) Render();
    });
    QAction *settings = sizes->addAction(TranslateText(QStringLiteral("Общие настройки")));
    settings->setObjectName(QStringLiteral("mnuSettings"));
    connect(settings, &QAction::triggered, this, [this] { FrameMechanic1->ShowSettings(); });

    QAction *help = bar->addAction(TranslateText(QStringLiteral("Справка")));
    help->setObjectName(QStringLiteral("mnuHelp"));
    connect(help, &QAction::triggered, this, [this] { N18Click(); });
    BuildCommandMenus(bar, file);
}

// Creates the title block's cells without placing them: TablePanelResize does that, finding each
// place by object name. A renamed cell would therefore lose its place.
void TDraftWindowDlg::BuildTitleBlock()
{
    struct TCell {
        const char *Name, *Caption;
        QLineEdit **Edit;
    } const cells[] = {
        {"Cell_1_1", "    Заказ №", nullptr}, {"Cell_2_1", "                   Наименование", nullptr},
        {"Cell_3_1", "   Кол-во", nullptr},   {"Cell_4_1", "  Дата приема", nullptr},
        {"Cell_5_1", "   Дата сдачи", nullptr}, {"Cell_6_1", "         Заказчик(ФИО)", nullptr},
        {"Cell_1_2", nullptr, &Cell_1_2},     {"Cell_2_2", nullptr, &Cell_2_2},
        {"Cell_3_2", nullptr, &Cell_3_2},     {"Cell_4_2", nullptr, &Cell_4_2},
        {"Cell_5_2", nullptr, &Cell_5_2},     {"Cell_6_2", nullptr, &Cell_6_2},
        {"Cell_s_1", "  Разработчик чертежа(ФИО)", nullptr}, {"Cell_s_2", nullptr, &Cell_s_2},
        {"Cell_s_3", "Подпись", nullptr},     {"Cell_s_4", "", nullptr},
    };
    // Created before the cells, so it lies beneath them in the panel.
    ClearSpaceTable = new QWidget(TablePanel);
    ClearSpaceTable->setObjectName(QStringLiteral("ClearSpaceTable"));
    ClearSpace = new QWidget(ClearSpaceTable);
    ClearSpace->setObjectName(QStringLiteral("ClearSpace"));
    for (const TCell &c : cells) {
        QWidget *w;
        // A row with an Edit pointer becomes an input stored in that member, which TitleLines
        // reads when printing. The other rows become framed labels.
        if (c.Edit) {
            *c.Edit = new QLineEdit(TablePanel);
            w = *c.Edit;
        } else {
            // The padding that places a caption in its cell stays around the translation.
            const QString caption = QString::fromUtf8(c.Caption);
            // The captions have spaces only in front, so the difference in length is the number of
            // leading ones: 4 for the first cell. The translation is looked up without them.
            const qsizetype lead = caption.size() - caption.trimmed().size();
            auto *label = new QLabel(caption.left(lead) + TranslateText(caption.trimmed()), TablePanel);
            label->setFrameShape(QFrame::Box);
            w = label;
        }
        w->setObjectName(QString::fromLatin1(c.Name));
        FTitleCells.push_back(w);
    }
}

// Sets the title block's height from the sheet, then places the cells. Callers that need the room
// left for the panes must activate the sheet's layout afterwards, as AddPrintPage does.
void TDraftWindowDlg::TablePanelResize()
{
    // A resize can arrive while the window is still being built.
    if (!TablePanel || !PanelSheet) return;
    const TTitleLayout t = LayoutTitle(TablePanel->width(), std::min(PanelSheet->width(), PanelSheet->height()));
    if (TablePanel->height() != t.Height) TablePanel->setFixedHeight(t.Height);
    QFont font = TablePanel->font();
    // Qt accepts only pixel sizes above zero, so a very small sheet still gets 1.
    font.setPixelSize(std::max(1, t.FontSize));
    for (QWidget *w : FTitleCells)
        if (const TTitleCell *c = t.Cell(w->objectName())) {
            w->setFont(font);
            w->setGeometry(c->Left, c->Top, std::max(0, c->Width), c->Height);
        }
    ClearSpaceTable->setGeometry(0, 0, std::max(0, t.ClearSpaceWidth), t.Height);
    // Two pixels less each way than its parent, and not below zero when the parent is tiny.
    ClearSpace->setGeometry(0, 0, std::max(0, ClearSpaceTable->width() - 2), std::max(0, ClearSpaceTable->height() - 2));
}

// The common end of changes to the sheet: it applies FState.RatioSheet and FState.ScaleSheet to
// the widgets. Change those values first and then call it.
void TDraftWindowDlg::ScrollDrawResize()
{
    // The sheet takes its share of the box; the box scrolls over the sheet and its margins.
    const QSize box = ScrollDraw->viewport()->size();
    // A scroll bar takes room only while it is visible, so a hidden one is passed as 0.
    const TSheetPlace p = PlaceSheet(FState.RatioSheet, FState.ScaleSheet, box.width(), box.height(),
                                     ScrollDraw->horizontalScrollBar()->isVisible() ? ScrollDraw->horizontalScrollBar()->height() : 0,
                                     ScrollDraw->verticalScrollBar()->isVisible() ? ScrollDraw->verticalScrollBar()->width() : 0);
    SheetBox->resize(std::max(p.RangeX, 1), std::max(p.RangeY, 1));
    // The sheet is kept at 200 by 150 or more, so the panes and title block have room even at the
    // smallest share.
    PanelSheet->setGeometry(p.Left, p.Top, std::max(p.Width, 200), std::max(p.Height, 150));
    // A ratio above 1 is landscape; a square sheet counts as portrait. The buttons follow the
    // state here, so a press that changed nothing is corrected too.
    SpeedButton11->setChecked(FState.RatioSheet > 1);
    SpeedButton12->setChecked(FState.RatioSheet <= 1);
    // The title block goes first, because its height decides what is left for the panes.
    TablePanelResize();
    DrawPanelResize();
    TellViewsWhereTheyAre(false);
}

// The box is scrolled back to its corner, since the old position means nothing for the new size.
// With resize false only the share is stored, and the caller lays out the sheet later.
void TDraftWindowDlg::SelectScaleSheetChange(bool resize)
{
    ScrollDraw->horizontalScrollBar()->setValue(0);
    ScrollDraw->verticalScrollBar()->setValue(0);
    FState.ScaleSheet = ScaleSheetFor(SelectScaleSheet->currentIndex(), FState.ScaleSheet, FState.RatioSheet, SheetFactor());
    if (resize) ScrollDrawResize();
}

// Stepping makes the share a free one, so the choice is moved to item 3 before the share changes.
void TDraftWindowDlg::StepSheet(bool bigger)
{
    SelectScaleSheet->setCurrentIndex(3);
    FState.ScaleSheet = bigger ? EnlargeSheet(FState.ScaleSheet) : ShrinkSheet(FState.ScaleSheet);
    ScrollDrawResize();
}

// Turns the sheet by inverting its ratio and arranges the panes anew.
void TDraftWindowDlg::TurnSheet(bool landscape)
{
    // With no turn to make, the layout still runs, because it sets the pressed state of both
    // buttons from the real orientation.
    if (landscape ? !TurnsLandscape(FState.RatioSheet) : !TurnsPortrait(FState.RatioSheet)) {
        ScrollDrawResize();
        return;
    }
    ScrollDraw->horizontalScrollBar()->setValue(0);
    ScrollDraw->verticalScrollBar()->setValue(0);
    if (landscape)
        if (TViewPanel *d = Current(); d && d->FLayout >= 0 && d->FLayout < LayoutCount) d->FFresh[size_t(d->FLayout)] = 1;
    // A ratio of 1.5 becomes about 0.667, and the next turn brings 1.5 back.
    FState.RatioSheet = 1 / FState.RatioSheet;
    // Holds back drawing while the sheet and panes pass through sizes in between; the single
    // Render after the lock shows the result. The lock is a counter, so it also works inside a
    // caller's lock.
    ++FUpdateLock;
    ScrollDrawResize();
    AlignPanes();
    --FUpdateLock;
    Render();
}

// Gives 0 while there is no engine, so callers need no check of their own.
double TDraftWindowDlg::ScreenMillimetre()
{
    return FApp ? FApp->GetScreenScale(nullptr) : 0;
}

void TDraftWindowDlg::ZoomPaneToScale(int view)
{
    ForViewCamera(view, [&](CCamera &c) {
        // Camera zoom is relative, so the factor is worked out from the present screen scale and
        // the wanted ratio. It is computed inside the callback, when ForViewCamera is already
        // working on this view.
        const double f = ScaleZoomFactor(SheetFactor(), EditValue(Mtb1), EditValue(Mtb2), ScreenMillimetre());
        // A factor of zero or less means that no usable scale came out, and the camera stays where
        // it is.
        if (f > 0) c.Zoom(float(f));
    });
}

// An input that is empty, zero or no number becomes 1, so neither side of the ratio is zero. The
// lock keeps the new text from entering Mtb2Change again in the middle of the caller's work.
void TDraftWindowDlg::FixZeroScaleInputs()
{
    ++FScaleEditLock;
    for (QLineEdit *edit : {Mtb1, Mtb2})
        if (EditValue(edit) == 0) edit->setText(QStringLiteral("1"));
    --FScaleEditLock;
}

// Runs on each change of the inputs, so typing applies the scale at once. The zoom comes before
// the store, so the document keeps the new camera, and the rendering comes last.
void TDraftWindowDlg::Mtb2Change()
{
    if (FScaleEditLock > 0 || !FApp) return;
    FixZeroScaleInputs();
    ZoomPaneToScale(CurrentView());
    StoreCurrentDocument();
    Render();
}

// Without control the scale goes to the current pane, and only that pane is drawn. With control it
// goes to all flat panes too, and everything is drawn.
void TDraftWindowDlg::Mtb2KeyDown(bool control)
{
    if (!FApp) return;
    FixZeroScaleInputs();
    if (!control) {
        ZoomPaneToScale(CurrentView());
        StoreCurrentDocument();
        RenderActiveView();
        return;
    } else {
        // Every pane that looks along an axis, and the active one.
        for (int i = 0; i < 4; ++i) {
            // A pane without a camera has nothing to zoom.
            const CCamera *c = FCameras[size_t(i)].get();
            if (!c) continue;
            D3DVECTOR d{c->m_vEye.x - c->m_vTarget.x, c->m_vEye.y - c->m_vTarget.y, c->m_vEye.z - c->m_vTarget.z};
            const float l = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            // Looking along an axis means that one part of the unit direction is 0.99 or more. A
            // direction of (0.1, 0, 1) has about 0.995 and passes; an even slant has about 0.577
            // on each axis and fails. The length is tested first to avoid dividing by zero.
            const bool axis = l > 0 && (std::fabs(d.x / l) >= 0.99f || std::fabs(d.y / l) >= 0.99f || std::fabs(d.z / l) >= 0.99f);
            if (axis || i == CurrentView()) ZoomPaneToScale(i);
        }
    }
    StoreCurrentDocument();
    Render();
}

// Gives the scale to the flat views of all documents that have a node. It is only noted as pending
// in each document, and the panes on the screen are then zoomed at once by Mtb2KeyDown.
void TDraftWindowDlg::SpeedButton10Click()
{
    FixZeroScaleInputs();
    // The inputs were repaired just before, so the divisor is not zero.
    const double d = EditValue(Mtb1) / EditValue(Mtb2);
    for (TViewPanel &doc : FState.FDocuments) {
        const int layout = doc.FLayout;
        // The layout is an index into the stored cells, so a document whose layout is out of range
        // is passed over.
        if (layout < 0 || layout >= LayoutCount || !doc.FNode) continue;
        // The pending value includes the sheet factor: 1 : 10 on a factor of 0.5 is stored as
        // 0.05. Axonometric views are left out because they have no flat scale.
        for (int p = 0; p < PaneCount; ++p)
            if (doc.FViewKind[size_t(Cell(p, layout))] != ViewAxonometric) doc.FPendingScale[size_t(Cell(p, layout))] = SheetFactor() * d;
    }
    Mtb2KeyDown(true);
}

// Zooms the current pane only, so only that one is drawn again.
void TDraftWindowDlg::FormMouseWheel(int delta)
{
    if (!FApp || delta == 0) return;
    const double s = ScreenMillimetre() * MillimetreScale;
    const double f = WheelZoomFactor(s, delta);
    const int steps = WheelZoomSteps(delta);
    ForViewCamera(CurrentView(), [&](CCamera &c) {
        // The steps multiply: two steps with a factor of 0.9 make 0.81.
        for (int i = 0; i < steps; ++i) c.Zoom(float(f));
    });
    StoreCurrentDocument();
    RenderActiveView();
}

// The name comes from the argument, else from AskFileName, else from the file dialog, so the
// command can also run without dialogs. False means no name, no engine, a refused replacement or a
// failed write.
bool TDraftWindowDlg::BMP1Click(const QString &chosen)
{
    const QString name = !chosen.isEmpty() ? chosen
                         : AskFileName        ? AskFileName()
                                              : QFileDialog::getSaveFileName(this, TranslateText(QStringLiteral("Сохранить в BMP")), QString(),
                                                                             QStringLiteral("*.bmp"));
    if (name.isEmpty() || !FApp) return false;
    if (QFile::exists(name)) {
        const QString text = TranslateText(QStringLiteral("Файл с таким именем существует.Заменить файл?"));
        // AskReplace, when set, answers in place of the message box.
        const bool yes = AskReplace ? AskReplace(text)
                                    : QMessageBox::question(this, windowTitle(), text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
        if (!yes) return false;
    }
    // The pane drawn now, without its captions.
    FPrinting = true;
    Render();
    // Rendering is forced to finish before the grab, otherwise the picture would still show the
    // panes with their captions.
    FlushRender();
    const RECT r = FApp->ActiveRect();
    const QImage panel = GrabWithViews(DrawPanel);
    // The whole panel is grabbed and the active pane cut out by its rectangle.
    const QImage pane = panel.copy(r.left, r.top, r.right - r.left, r.bottom - r.top);
    // The size is counted in thousandths of the panel, separately for width and height: a pane 400
    // wide in a panel of 800 becomes 500 wide. An empty panel would divide by zero, so the pane's
    // own size is used then.
    const int w = DrawPanel->width() > 0 ? int(pane.width() * 1000 / DrawPanel->width()) : pane.width();
    const int h = DrawPanel->height() > 0 ? int(pane.height() * 1000 / DrawPanel->height()) : pane.height();
    // A failed write leaves the old picture in place; the extension chooses the format.
    const QString ext = QFileInfo(name).suffix().toLower();
    // Only jpg and jpeg choose JPG; another extension, or none, is written as BMP.
    const char *format = ext == QLatin1String("jpg") || ext == QLatin1String("jpeg") ? "JPG" : "BMP";
    QSaveFile out(name);
    // The tests run in order and stop at the first failure. Only commit replaces the target file,
    // so it comes last.
    const bool saved = !pane.isNull() && out.open(QIODevice::WriteOnly) &&
                       pane.scaled(std::max(w, 1), std::max(h, 1), Qt::IgnoreAspectRatio, Qt::SmoothTransformation).save(&out, format) &&
                       out.commit();
    FPrinting = false;
    // Brings the captions back on the screen once printing mode is off.
    if (!FUpdateLock) Render();
    return saved;
}

void TDraftWindowDlg::ClearSizes(int scope)
{
    Dimensions::TSizeBaze &base = FSizeBaze;
    if (scope == 0) {
        FrameMechanic1->ClearAll();
    } else if (const TViewPanel *d = Current()) {
        // The current object's items: in the current pane, or in all four.
        std::vector<Dimensions::TSizeMinimum *> gone;
        // The items are gathered first and deleted afterwards, because deleting changes the list
        // being walked. The pointers are only borrowed: the size base owns the items.
        for (const auto &item : base.Items())
            if (item->NodeKey == d->FNodeKey && (scope == 2 || item->View == CurrentView())) gone.push_back(item.get());
        for (Dimensions::TSizeMinimum *item : gone) base.DeleteSize(item);
    }
    Render();
}

// Looks for an item of style 1 that belongs to the current object and shows in the given view.
// Without a current document the answer is false.
bool TDraftWindowDlg::HoldsOverallSizes(int view)
{
    const TViewPanel *d = Current();
    if (!d) return false;
    const auto &items = FSizeBaze.Items();
    return std::any_of(items.begin(), items.end(), [&](const auto &item) {
        return item->Style == 1 && item->NodeKey == d->FNodeKey && item->IsInView(view);
    });
}

// Places the overall sizes of the current view and then the hole notes, using the holes found by
// CollectFittingHoles.
void TDraftWindowDlg::AutoSizeClick()
{
    Dimensions::TSizeBaze &base = FSizeBaze;
    // FLayoutType counts from 1 and the flags from 0. The clamp keeps the index valid, so a type
    // of 0 also gives 0.
    const int view = CurrentView(), layout = std::clamp(FLayoutType - 1, 0, LayoutCount - 1);
    TViewPanel *d = Current();
    const bool placed = std::any_of(base.Items().begin(), base.Items().end(),
                                    [&](const auto &item) { return item->Style == 1 && item->IsInView(view); });
    // Stops only when both hold: the view has such sizes and this layout was already sized. After
    // the sizes are deleted, a new press places them again although the flag is still set.
    if (placed && d && d->FAutoSized[size_t(layout)]) return;
    if (d) d->FAutoSized[size_t(layout)] = 1;
    base.View = view;
    std::vector<Dimensions::TAutoHole> holes;
    for (const THoleFurniture &h : FHoles) {
        Dimensions::TAutoHole hole{h.Start, h.Direction, h.Depth};
        // These are the flags PaintHoles left for the four views, so the sizes and notes can tell
        // which holes a pane shows.
        for (int v = 0; v < 4; ++v) hole.Visible[v] = h.Visible[size_t(v)] != 0;
        hole.Diameter = h.Diameter;
        holes.push_back(hole);
    }
    Dimensions::TIStateGabarite overall(&base);
    overall.Holes = holes;
    // The three bits together ask for the sizes along X, Y and Z in one run.
    overall.Run(0, Dimensions::TIStateGabarite::BitX | Dimensions::TIStateGabarite::BitY | Dimensions::TIStateGabarite::BitZ);
    // Then a note on each group of equal holes.
    Dimensions::TIStateNoteHoles notes(&base);
    notes.Holes = holes;
    notes.Run(0);
    Render();
}

void TDraftWindowDlg::N18Click()
{
    // The help of the program folder; our own page of the data folder where no compiled help can open.
    const QDir folder(QCoreApplication::applicationDirPath());
    QString file = folder.filePath(QStringLiteral("Help/Plotter.chm"));
    // The page of the data folder is tried only when the program folder has no help file.
    if (!QFile::exists(file)) file = Paths::Join(QStringLiteral("HELP/Plotter.html"));
    // The message appears if neither file exists or if the system cannot open the one found.
    if (!QFile::exists(file) || !QDesktopServices::openUrl(QUrl::fromLocalFile(file)))
        QMessageBox::information(this, windowTitle(), TranslateText(QStringLiteral(" Справка не найдена ")));
}

}
