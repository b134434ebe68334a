/*
 * Builds the modal start dialog out of tables of rows, then turns its state into a project through
 * the callbacks in FHost. The pressed template button and the three size fields are the state
 * itself: Template() and Sizes() read the widgets afresh, so no copy has to be kept in step.
 * "Создать" checks the sizes, runs the pending replace callback, builds the walls, fits the views,
 * places the camera and only then closes. "Без стен" takes the same path with the template lifted
 * for its duration. The callbacks in FHost are tested before use, so a host may leave out the ones
 * it does not need.
 */
#include "mainwindow/ui/NewProjectDlg.h"

#include "mainwindow/ui/ClickLabel.h"

#include "controls/ui/FloatEdit.h"
#include "controls/ui/MessageBox.h"
#include "catalogue/CatalogueDatabases.h"
#include "framework/IniFile.h"
#include "mainwindow/DefaultMaterials.h"
#include "walls/RoomSizes.h"
#include "walls/ui/DecorChooser.h"
#include "mainwindow/ui/MainToolBar.h"
#include "startup/Translation.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// A checkable button with a glyph of `size` pixels and a hint.
QToolButton *GlyphButton(QWidget *parent, const char *name, const char *icon, const char *hint, int size)
{
    // The object name and the icon name are plain Latin-1 identifiers; only the hint goes through
    // NkText, because it is the text the user reads.
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setCheckable(true);
    b->setIcon(TMainToolBar::Icon(QString::fromLatin1(icon)));
    b->setIconSize(QSize(size, size));
    b->setToolTip(NkText(hint));
    return b;
}

// Folds the template group when its caption line is clicked.
class TFoldingGroup : public QGroupBox {
public:
    using QGroupBox::QGroupBox;
    // May stay empty; the press then behaves as in a plain QGroupBox.
    std::function<void()> OnCaptionClick;

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        // Only the top 16 pixels count as the caption: a press at y = 10 folds, one at y = 20 does
        // not. The folded box is 20 pixels high, so this strip is still there to unfold it.
        if (event->position().y() < 16 && OnCaptionClick) OnCaptionClick();
        QGroupBox::mousePressEvent(event);
    }
};
}

// The widgets are made from local tables that hold the address of each member pointer, so a new
// field or button needs a row in its table and a member. The handlers connected here use those
// members, so they have to be filled before the dialog is shown.
TNewProjectDlg::TNewProjectDlg(TNewProjectHost host, QWidget *parent)
    : TNkForm(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint),
      FHost(std::move(host))
{
    setObjectName(QStringLiteral("NewProjectDlg"));
    setWindowTitle(NkText("Новый проект"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    // Two pages without tabs: the room, and the tool to start with.
    pcPages = new QStackedWidget(this);
    pcPages->setObjectName(QStringLiteral("pcPages"));
    tsWalls = new QWidget(pcPages);
    tsWalls->setObjectName(QStringLiteral("tsWalls"));
    auto *walls = new QVBoxLayout(tsWalls);
    walls->setContentsMargins(0, 0, 0, 0);
    pcPages->addWidget(tsWalls);

    auto *sizes = new QGridLayout;
    // The values are in millimetres, as the unit label beside each field says: the room starts as
    // 5 m by 5 m and 2.7 m high.
    const struct {
        TFloatEdit **edit;
        const char *name, *label;
        double value;
    } rows[] = {{&RoomWidth, "RoomWidth", "Длина:", 5000},
                {&RoomLength, "RoomLength", "Ширина:", 5000},
                {&RoomHeight, "RoomHeight", "Высота:", 2700}};
    int row = 0;
    for (const auto &r : rows) {
        auto *edit = new TFloatEdit(this);
        edit->setObjectName(QString::fromLatin1(r.name));
        edit->SetSpinWidth(0);
        // Zero can be typed here; it is SizesAccepted that turns it away when the project is
        // created.
        edit->WriteMin(0);
        edit->WriteMax(10000000);
        edit->SetIncrement(1);
        edit->WriteValue(r.value);
        // Esc cancels the dialog before the field's own Esc (back to the value it was made
        // with, 0) would change the size.
        edit->installEventFilter(this);
        *r.edit = edit;
        sizes->addWidget(new QLabel(NkText(r.label), this), row, 0);
        sizes->addWidget(edit, row, 1);
        sizes->addWidget(new QLabel(NkText("мм"), this), row, 2);
        ++row;
    }
    walls->addLayout(sizes);

    // The title is also the fold state: GroupBox1Click compares it with this exact text, so the
    // two places must change together.
    auto *group = new TFoldingGroup(QStringLiteral("[ - ]"), tsWalls);
    GroupBox1 = group;
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    group->OnCaptionClick = [this] { GroupBox1Click(); };
    auto *templates = new QHBoxLayout(GroupBox1);
    FTemplates = new QButtonGroup(this);
    FTemplates->setExclusive(false);
    const struct {
        QToolButton **button;
        const char *name, *icon, *hint;
    } kinds[] = {{&Templ1, "Templ1", "nk-room", "Замкнутое помещение"},
                 {&Templ2, "Templ2", "nk-bind-lines", "Угол"},
                 {&Templ3, "Templ3", "nk-opening", "Три стены"}};
    for (const auto &k : kinds) {
        QToolButton *b = GlyphButton(GroupBox1, k.name, k.icon, k.hint, 40);
        templates->addWidget(b);
        *k.button = b;
        // At most one down. The program releases them all (no walls); a user's click on the
        // shape that is down keeps it, so "Создать" never makes a room without walls by surprise.
        connect(b, &QToolButton::toggled, this, [this, b](bool down) {
            // Releasing the other buttons sends toggled(false) from each of them, which ends here
            // at once. Without this test a release would go on to lift the shape just pressed.
            if (!down) return;
            for (QToolButton *other : {Templ1, Templ2, Templ3})
                if (other && other != b) other->setChecked(false);
        });
        // Qt sends clicked for a user's press but not for setChecked. That is why
        // SetTemplate(None) can lift all three buttons while a second click on the lowered one
        // puts it back.
        connect(b, &QToolButton::clicked, this, [b](bool down) {
            if (!down) b->setChecked(true);
        });
    }
    Templ3->setChecked(true);
    walls->addWidget(GroupBox1);

    // The coverings of new walls, floors and ceilings.
    auto *pictures = new QHBoxLayout;
    // The member function pointer lets one loop wire three different click methods.
    const struct {
        QLabel **picture;
        const char *name, *hint;
        void (TNewProjectDlg::*click)();
    } materials[] = {{&WallTextr, "WallTextr", "Стены", &TNewProjectDlg::WallTextrClick},
                     {&FloorTextr, "FloorTextr", "Пол", &TNewProjectDlg::FloorTextrClick},
                     {&CeilTextr, "CeilTextr", "Потолок", &TNewProjectDlg::CeilTextrClick}};
    for (const auto &m : materials) {
        auto *picture = new TClickLabel(tsWalls);
        picture->setObjectName(QString::fromLatin1(m.name));
        picture->setToolTip(NkText(m.hint));
        picture->setFixedSize(48, 48);
        picture->setFrameShape(QFrame::Box);
        picture->setCursor(Qt::PointingHandCursor);
        // The pointer is copied into the lambda because the table it comes from is gone once the
        // constructor returns.
        picture->OnClick = [this, click = m.click] { (this->*click)(); };
        *m.picture = picture;
        pictures->addWidget(picture);
    }
    pictures->addStretch(1);
    walls->addLayout(pictures);
    BuildCreatorPage();
    pcPages->setCurrentWidget(tsWalls);
    layout->addWidget(pcPages);

    // The regime choice: only the 3D planner is offered, so the panel stays hidden.
    auto *regimes = new QWidget(this);
    regimes->setObjectName(QStringLiteral("plRegimes"));
    auto *regimeRow = new QHBoxLayout(regimes);
    auto *regimeGroup = new QButtonGroup(this);
    const struct {
        QToolButton **button;
        const char *name, *icon, *hint;
    } kindsOfRegime[] = {{&sb2DPlaner, "sb2DPlaner", "nk-planner2d", "2D Планировщик"},
                         {&sb3DPlaner, "sb3DPlaner", "nk-planner3d", "3D Планировщик"},
                         {&sb3DProduct, "sb3DProduct", "nk-constructor3d", "3D Конструктор"}};
    for (const auto &k : kindsOfRegime) {
        QToolButton *b = GlyphButton(regimes, k.name, k.icon, k.hint, 32);
        b->hide();
        regimeGroup->addButton(b);
        regimeRow->addWidget(b);
        *k.button = b;
        // The group is exclusive by default, so the press has already released the other two when
        // DialogRegime() reads the buttons. It gives 2 for the 3D planner and 0 for either of the
        // others.
        connect(b, &QToolButton::clicked, this, [this] {
            if (FHost.SetRegime) FHost.SetRegime(DialogRegime());
        });
    }
    // The loop hid all three buttons one by one; this one is shown again and pressed, so
    // DialogRegime() gives 2 from the start even though the panel itself is hidden.
    sb3DPlaner->show();
    sb3DPlaner->setChecked(true);
    regimes->setVisible(false);
    layout->addWidget(regimes);

    auto *buttons = new QHBoxLayout;
    CreateBtn = new QPushButton(NkText("Создать"), this);
    CreateBtn->setObjectName(QStringLiteral("CreateBtn"));
    CreateBtn->setToolTip(NkText("Создать проект с заданными параметрами"));
    CreateBtn->setDefault(true);
    LoadBtn = new QPushButton(NkText("Открыть"), this);
    LoadBtn->setObjectName(QStringLiteral("LoadBtn"));
    LoadBtn->setToolTip(NkText("Загрузить файл проекта"));
    CloseBtn = new QPushButton(NkText("Без стен"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    for (QPushButton *b : {CreateBtn, LoadBtn, CloseBtn}) buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(CreateBtn, &QPushButton::clicked, this, &TNewProjectDlg::CreateBtnClick);
    connect(LoadBtn, &QPushButton::clicked, this, &TNewProjectDlg::LoadBtnClick);
    connect(CloseBtn, &QPushButton::clicked, this, &TNewProjectDlg::CloseBtnClick);
    // Ties the window to the layout's size hint, so the dialog shrinks and grows by itself when
    // the template group folds and unfolds.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Has to be measured while the group is unfolded with its buttons in place; GroupBox1Click
    // restores exactly this height.
    FGroupHeight = GroupBox1->sizeHint().height();
    FinishCreate();
}

// At most one button is down, so the order of the tests does not matter. With none down the answer
// is None, the project without walls.
TRoomTemplate TNewProjectDlg::Template() const
{
    if (Templ1->isChecked()) return TRoomTemplate::Closed;
    if (Templ2->isChecked()) return TRoomTemplate::Corner;
    if (Templ3->isChecked()) return TRoomTemplate::ThreeWalls;
    return TRoomTemplate::None;
}

// Going from ThreeWalls to Corner, the second line presses Templ2, whose toggled handler already
// lifts Templ3, and the third line then changes nothing. For None all three lines lift.
void TNewProjectDlg::SetTemplate(TRoomTemplate kind)
{
    Templ1->setChecked(kind == TRoomTemplate::Closed);
    Templ2->setChecked(kind == TRoomTemplate::Corner);
    Templ3->setChecked(kind == TRoomTemplate::ThreeWalls);
}

TNewRoomSizes TNewProjectDlg::Sizes() const
{
    // The arguments follow the field names, which differ from the captions: RoomWidth is shown as
    // "Длина:" and RoomLength as "Ширина:".
    return NewRoomSizes(RoomWidth->Value(), RoomLength->Value(), RoomHeight->Value());
}

// The template and the sizes are read once at the top, so walls and camera are worked out from the
// same values. It neither checks the sizes nor closes the dialog; CreateBtnClick does both around
// it.
void TNewProjectDlg::BuildNewProject()
{
    const TRoomTemplate kind = Template();
    const TNewRoomSizes sizes = Sizes();
    if (CWallList *list = FHost.WallList ? FHost.WallList() : nullptr) {
        // The build stands first in the condition so that it also runs for None. The 3D rebuild is
        // skipped only when no template is down and the build returns 0 or less.
        if (BuildNewProjectRoom(*list, kind, sizes) > 0 || kind != TRoomTemplate::None) {
            if (FHost.Rebuild3D) FHost.Rebuild3D();
        }
    }
    if (FHost.FitViews) FHost.FitViews();
    // Comes after FitViews, so the placement worked out for this template is the last one made
    // here.
    if (FHost.PlaceCamera) FHost.PlaceCamera(NewProjectCamera(kind, sizes.L, sizes.W));
    // The chosen coverings are written out under their names together with the build; with an
    // empty settings path this step is left out.
    if (!FHost.Settings.isEmpty()) WriteDefaultMaterialNames(FHost.Settings);
}

uint32_t TNewProjectDlg::DialogRegime() const { return sb3DPlaner->isChecked() ? 2 : 0; }

Catalogue::TCatalogueTables *TNewProjectDlg::Tables() const
{
    return FHost.Tables ? FHost.Tables : Catalogue::CatalogueDatabases();
}

void TNewProjectDlg::LoadDefaultMaterials()
{
    // The :: is needed: inside the class the plain name finds this method, which takes no
    // arguments.
    if (!FHost.Settings.isEmpty()) ::LoadDefaultMaterials(FHost.Settings, Tables());
}

void TNewProjectDlg::RefreshMaterialPreviews()
{
    // All three pictures are redrawn from the current default names, whichever covering changed,
    // each at its label's own fixed size of 48 by 48.
    const std::pair<QLabel *, TDefaultCovering> pictures[] = {
        {WallTextr, TDefaultCovering::Wall}, {FloorTextr, TDefaultCovering::Floor}, {CeilTextr, TDefaultCovering::Ceil}};
    for (const auto &[picture, kind] : pictures)
        picture->setPixmap(QPixmap::fromImage(DecorPicture(Tables(), DefaultMaterialName(kind), picture->size())));
}

// The choice is stored before the pictures are refreshed, because the refresh asks for the default
// names again. The floor and ceiling versions below differ only in the covering they pass.
void TNewProjectDlg::ApplyWallChoice(Catalogue::TDBRowWallMaterial *row)
{
    if (!row) return;
    ApplyDefaultChoice(TDefaultCovering::Wall, row, Tables());
    RefreshMaterialPreviews();
}

void TNewProjectDlg::ApplyFloorChoice(Catalogue::TDBRowWallMaterial *row)
{
    if (!row) return;
    ApplyDefaultChoice(TDefaultCovering::Floor, row, Tables());
    RefreshMaterialPreviews();
}

void TNewProjectDlg::ApplyCeilChoice(Catalogue::TDBRowWallMaterial *row)
{
    if (!row) return;
    ApplyDefaultChoice(TDefaultCovering::Ceil, row, Tables());
    RefreshMaterialPreviews();
}

// `kind` is both the index into `apply` and the value cast to TDefaultCovering, so the enum has to
// number walls, floors and ceilings 0, 1 and 2 in the table's order. It is not range-checked; the
// three click methods below pass the constants.
void TNewProjectDlg::ChooseDecor(int kind)
{
    TFormDBSelWallMaterial &chooser = TFormDBSelWallMaterial::Instance(this);
    void (TNewProjectDlg::*apply[])(Catalogue::TDBRowWallMaterial *) = {
        &TNewProjectDlg::ApplyWallChoice, &TNewProjectDlg::ApplyFloorChoice, &TNewProjectDlg::ApplyCeilChoice};
    // The callback is registered with this dialog as its owner, which is what hideEvent hands to
    // Detach. `f` is captured by value because the table is local, while the chooser stays open
    // after this method returns.
    chooser.SetCallback([this, f = apply[kind]](Catalogue::TDBRowWallMaterial *row) { (this->*f)(row); }, this);
    chooser.SelectMaterial(DefaultMaterialName(TDefaultCovering(kind)));
    chooser.show();
    chooser.raise();
}

void TNewProjectDlg::WallTextrClick() { ChooseDecor(0); }
void TNewProjectDlg::FloorTextrClick() { ChooseDecor(1); }
void TNewProjectDlg::CeilTextrClick() { ChooseDecor(2); }

// May be called more than once: the enabling and the clearing can be repeated, and done() runs
// only while the dialog is visible. Dropping FReplace here is what keeps "Открыть" from emptying
// the current project.
void TNewProjectDlg::Leave()
{
    if (FHost.EnableMainWindow) FHost.EnableMainWindow(true);
    FReplace = nullptr;
    if (isVisible()) done(QDialog::Accepted);
}

void TNewProjectDlg::OpenToReplace(std::function<void()> replace)
{
    FReplace = std::move(replace);
    // open() returns at once, so the callback has to wait in FReplace until CreateBtnClick takes
    // it or Leave or reject drops it.
    open();
}

// Stops at the first size refused, so the user gets one message at a time. With 5000, 0 and 2700
// it names "Ширина:" and selects that field's text, ready to be typed over.
bool TNewProjectDlg::SizesAccepted()
{
    const std::pair<TFloatEdit *, const char *> sizes[] = {
        {RoomWidth, "Длина:"}, {RoomLength, "Ширина:"}, {RoomHeight, "Высота:"}};
    for (const auto &[edit, label] : sizes) {
        if (RoomSizes::Accepted(edit->Value())) continue;
        ShowMessage(this, QMessageBox::Warning, windowTitle(), RoomSizes::Message(NkText(label), edit->Value()));
        edit->setFocus();
        edit->selectAll();
        return false;
    }
    return true;
}

void TNewProjectDlg::CreateBtnClick()
{
    const bool creator = pcPages->currentWidget() == tsCreator;
    // The size fields are not on the tools' page, so they are not checked there. A refusal returns
    // before FReplace is taken, and the next press can still use it.
    if (!creator && !SizesAccepted()) return;
    {
        // The main window comes back however the build ends.
        struct TLeave {
            TNewProjectDlg *dialog;
            // The destructor runs on an exception as well as at the end of the block, so both
            // endings go through Leave().
            ~TLeave() { dialog->Leave(); }
        } leave{this};
        // The exchange empties FReplace before the call, so the callback runs at most once. It has
        // to come before BuildNewProject, or it would empty the project just built.
        if (const std::function<void()> replace = std::exchange(FReplace, nullptr)) replace();
        // Started from the tools' page: a project without walls.
        if (pcPages->currentWidget() != tsWalls) SetTemplate(TRoomTemplate::None);
        BuildNewProject();
        if (FHost.SelectDefaultScheme) FHost.SelectDefaultScheme();
        if (FHost.SetRegime) FHost.SetRegime(DialogRegime());
    }
    // The block above has ended, so Leave() has already closed the dialog and enabled the main
    // window before a tool starts.
    if (!creator) return;
    // The first tool that is down; those the program does not have yet are never down.
    if (sbSketcher->isChecked() && FHost.StartCurveEditor) FHost.StartCurveEditor();
}

// Tools with `shown` false are created and stored all the same, so their pointers are valid; being
// hidden, they cannot be pressed.
void TNewProjectDlg::BuildCreatorPage()
{
    tsCreator = new QWidget(pcPages);
    tsCreator->setObjectName(QStringLiteral("tsCreator"));
    auto *row = new QHBoxLayout(tsCreator);
    auto *group = new QButtonGroup(this);
    group->setExclusive(true);
    const struct {
        QToolButton **button;
        const char *name, *icon, *hint;
        bool shown;
    } tools[] = {{&SpeedButton1, "btnNoAction", "nk-room", "Не выполнять никаких действий", true},
                 {&sbCreateCupboard, "sbCreateCupboard", "nk-cupboard", "Создать новый шкаф", false},
                 {&sbSketcher, "sbSketcher", "nk-curve", "Перейти к редактору кривых", true},
                 {&sbCreateFrameMold, "sbCreateFrameMold", "nk-constructor3d", "Создать рамочный фасад", false},
                 {&sbCreateShape, "sbCreateShape", "nk-solid", "Создать примитив", false}};
    for (const auto &t : tools) {
        QToolButton *b = GlyphButton(tsCreator, t.name, t.icon, t.hint, 40);
        // Cabinets, frame fronts and primitives come with their editors.
        b->setVisible(t.shown);
        group->addButton(b);
        row->addWidget(b);
        *t.button = b;
    }
    row->addStretch(1);
    // An exclusive group keeps one button down only after one has been pressed, so the first press
    // is made here.
    SpeedButton1->setChecked(true);
    pcPages->addWidget(tsCreator);
}

void TNewProjectDlg::ShowPage(QWidget *page)
{
    // Any other widget, null included, is ignored. The page shown here later decides in
    // CreateBtnClick whether walls are built.
    if (page == tsWalls || page == tsCreator) pcPages->setCurrentWidget(page);
}

void TNewProjectDlg::CloseBtnClick()
{
    // The template is only borrowed: it is lifted so that CreateBtnClick builds no walls, and put
    // back at the end, so the dialog opens with the user's shape next time.
    const TRoomTemplate kept = Template();
    SetTemplate(TRoomTemplate::None);
    CreateBtnClick();
    const TNewRoomSizes sizes = Sizes();
    // BuildNewProject has placed the camera for None; this second call replaces that view with the
    // one for a closed room.
    if (FHost.PlaceCamera) FHost.PlaceCamera(NewProjectCamera(TRoomTemplate::Closed, sizes.L, sizes.W));
    SetTemplate(kept);
}

void TNewProjectDlg::LoadBtnClick()
{
    // Comes first, so the main window is enabled and the pending replace callback dropped before
    // the open command runs.
    Leave();
    if (FHost.OpenProject) FHost.OpenProject();
}

// Each call flips the state held in the title. Folding hides the buttons and fixes the height at
// 20 pixels; unfolding shows them and restores FGroupHeight.
void TNewProjectDlg::GroupBox1Click()
{
    const bool folding = GroupBox1->title() == QLatin1String("[ - ]");
    GroupBox1->setTitle(folding ? QStringLiteral("[+]") : QStringLiteral("[ - ]"));
    for (QToolButton *b : {Templ1, Templ2, Templ3}) b->setVisible(!folding);
    GroupBox1->setFixedHeight(folding ? 12 + 8 : FGroupHeight);
}

bool TNewProjectDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        // The calculator's pop-up takes its own Esc.
        auto *edit = qobject_cast<TFloatEdit *>(watched);
        // With the pop-up open the key goes on to the base class and closes only the calculator.
        // In the other cases the dialog is cancelled, and returning true keeps the key from the
        // field.
        if (!edit || !edit->CalculatorPopup() || !edit->CalculatorPopup()->isVisible()) {
            reject();
            return true;
        }
    }
    return TNkForm::eventFilter(watched, event);
}

void TNewProjectDlg::hideEvent(QHideEvent *event)
{
    // Hiding is the point that both done() and reject() pass through, so the shared chooser cannot
    // call back into a closed dialog whichever way it was left.
    TFormDBSelWallMaterial::Detach(this);
    TNkForm::hideEvent(event);
}

// Esc in a size field arrives here through eventFilter, and Qt sends the window's close button
// here too. It enables the main window itself because this path does not go through Leave().
void TNewProjectDlg::reject()
{
    // Cancelled: nothing is built and the current project stays as it was.
    FReplace = nullptr;
    if (FHost.EnableMainWindow) FHost.EnableMainWindow(true);
    TNkForm::reject();
}
