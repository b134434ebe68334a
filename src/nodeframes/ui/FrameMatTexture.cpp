/*
 * Lists the textures found under the shown node and edits the placement and the look of the chosen
 * one. SetNode builds the lists, FillGrid copies either the groups or the single slots into FRows
 * and the grid, and sgTexturesClick shows the current row in the controls. An edit runs the other
 * way: the whole set of controls is read, applied to the row's entry with a hook for undo, and the
 * row is shown again. A grid row is an index into FRows, so the two must change together. FLock
 * keeps the page's own writes from being taken for edits. Replacement materials come from a
 * chooser window that calls back into this page.
 */
#include "nodeframes/ui/FrameMatTexture.h"

#include "catalogue/CatalogueDatabases.h"
#include "catalogue/Rows.h"
#include "controls/ui/FloatEdit.h"
#include "framework/Translate.h"
#include "infotree/InfoAnalysis.h"
#include "infotree/InfoNode.h"
#include "walls/ui/DecorChooser.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// 0x00BBGGRR to the widget's colour and back.
QColor ToColour(uint32_t packed) { return QColor(int(packed & 0xff), int((packed >> 8) & 0xff), int((packed >> 16) & 0xff)); }
// Red goes in the lowest byte: red 255, green 128, blue 0 packs to 0x000080ff. Alpha is dropped,
// and ToColour ignores the top byte, so a colour comes back opaque.
uint32_t FromColour(const QColor &c) { return uint32_t(c.red()) | uint32_t(c.green()) << 8 | uint32_t(c.blue()) << 16; }

// Raised while the frame writes its own controls or the slots.
struct TLock {
    // A counter and not a flag, so locks can nest: handlers work again once the outermost lock is
    // gone. The destructor lowers it on each way out of the scope. The lock holds a reference, so
    // the counter must outlive it.
    explicit TLock(int &lock) : FLock(lock) { ++FLock; }
    ~TLock() { --FLock; }
    int &FLock;
};
}

namespace {
// The page that FrameMatTexture() hands out, not owned. The constructor fills it if it is empty
// and that page's destructor clears it, so callers must expect null.
TFrameMatTexture *TheTexturePage = nullptr;
}

TFrameMatTexture *TFrameMatTexture::FrameMatTexture() { return TheTexturePage; }

// The controls get their initial values before most signals are connected at the end, so setting
// up does not run the edit handlers on a page that has no rows yet.
TFrameMatTexture::TFrameMatTexture(QWidget *parent) : TNodeFrame(parent)
{
    setObjectName(QStringLiteral("FrameMatTexture1"));
    if (!TheTexturePage) TheTexturePage = this;
    // Kept as a replaceable function, so the colour can be asked for in another way. QColorDialog
    // returns an invalid colour on cancel, which is passed on as an empty optional.
    ChooseColour = [this](const QColor &start) -> std::optional<QColor> {
        const QColor c = QColorDialog::getColor(start, this);
        if (!c.isValid()) return std::nullopt;
        return c;
    };
    auto *layout = new QHBoxLayout(this);
    auto *list = new QVBoxLayout;
    cbIsGroup = new QCheckBox(Tr("Группировать по наименованию"), this);
    cbIsGroup->setObjectName(QStringLiteral("cbIsGroup"));
    cbIsGroup->setChecked(true);
    list->addWidget(cbIsGroup);
    sgTextures = MakeListGrid(this, "sgTextures", {"Наименование текстуры"}, {280});
    list->addWidget(sgTextures, 1);
    layout->addLayout(list, 2);

    // The picture is square above the replacement button.
    ImagePreview = MakePreview(this);
    btnChange = new QPushButton(Tr("Заменить на    ..."), this);
    btnChange->setObjectName(QStringLiteral("btnChange"));
    btnChange->setToolTip(Tr("Заменить выбранную текстуру на другую, выбранную из базы"));
    // The callback reads btnChange's size hint, so the button must exist before the panel is made.
    PanelPreview = MakePreviewPanel(this, ImagePreview, [this] { return btnChange->sizeHint().height(); });
    PanelPreview->layout()->addWidget(btnChange);
    layout->addWidget(PanelPreview);

    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    Pages->setTabPosition(QTabWidget::West);
    layout->addWidget(Pages, 3);
    const auto edit = [](QWidget *parent, const char *name, double max, double step) {
        auto *e = new TFloatEdit(parent);
        e->setObjectName(QString::fromLatin1(name));
        e->WriteMin(0);
        e->WriteMax(max);
        e->SetIncrement(step);
        return e;
    };
    const auto button = [](QWidget *parent, const char *name, const QString &text, const QString &hint = {}) {
        auto *b = new QToolButton(parent);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setToolTip(hint);
        return b;
    };

    auto *sizes = new QWidget(Pages);
    sizes->setObjectName(QStringLiteral("tsSizes"));
    auto *sg = new QGridLayout(sizes);
    cbStateIsNotBase = new QCheckBox(Tr("Индивидуальные ( не из базы )"), sizes);
    cbStateIsNotBase->setObjectName(QStringLiteral("cbStateIsNotBase"));
    cbIsStretch = new QCheckBox(Tr("Растянуть"), sizes);
    cbIsStretch->setObjectName(QStringLiteral("cbIsStretch"));
    sg->addWidget(cbStateIsNotBase, 0, 0, 1, 3);
    sg->addWidget(cbIsStretch, 1, 0, 1, 3);
    feSizeU = edit(sizes, "feSizeU", 1e9, 1);
    feSizeV = edit(sizes, "feSizeV", 1e9, 1);
    for (TFloatEdit *e : {feSizeU, feSizeV}) e->setToolTip(Tr("Размеры текстуры на объекте в миллиметрах"));
    Div2Btn = button(sizes, "Div2Btn", QStringLiteral(":2"), Tr("Уменьшить размеры в два раза"));
    Mul2Btn = button(sizes, "Mul2Btn", Tr("х2"), Tr("Увеличить размеры в два раза"));
    sg->addWidget(new QLabel(Tr("Размеры"), sizes), 2, 0);
    sg->addWidget(feSizeU, 2, 1);
    sg->addWidget(feSizeV, 2, 2);
    sg->addWidget(Div2Btn, 2, 3);
    sg->addWidget(Mul2Btn, 2, 4);
    feMoveU = edit(sizes, "feMoveU", 1e9, 1);
    feMoveV = edit(sizes, "feMoveV", 1e9, 1);
    for (TFloatEdit *e : {feMoveU, feMoveV}) {
        // `edit` sets the minimum to 0, but a shift can go either way, so the lower limit is moved
        // to mirror the upper one.
        e->WriteMin(-1e9);
        e->setToolTip(Tr("Смещение текстуры на объекте в процентах от размера текстуры"));
    }
    sg->addWidget(new QLabel(Tr("Смещение"), sizes), 3, 0);
    sg->addWidget(feMoveU, 3, 1);
    sg->addWidget(feMoveV, 3, 2);
    feAngle = edit(sizes, "feAngle", 360, 1);
    feAngle->setToolTip(Tr("Поворот текстуры"));
    sg->addWidget(new QLabel(Tr("Поворот"), sizes), 4, 0);
    sg->addWidget(feAngle, 4, 1);
    sg->addWidget(new QLabel(Tr("град"), sizes), 4, 2);
    cbbMapping = new QComboBox(sizes);
    cbbMapping->setObjectName(QStringLiteral("cbbMapping"));
    cbbMapping->addItem(Tr("Плоское"));
    cbbMapping->addItem(Tr("Кубическое"));
    sg->addWidget(new QLabel(Tr("Тип текстурирования"), sizes), 5, 0);
    sg->addWidget(cbbMapping, 5, 1, 1, 2);
    sbStateOne = button(sizes, "sbStateOne", Tr("Сделать одинаковыми для всей группы"));
    sg->addWidget(sbStateOne, 6, 0, 1, 5);
    Pages->addTab(sizes, Tr("Размеры текстуры"));

    auto *view = new QWidget(Pages);
    view->setObjectName(QStringLiteral("tsView"));
    auto *vg = new QFormLayout(view);
    cbViewIsNotBase = new QCheckBox(Tr("Индивидуальные ( не из базы )"), view);
    cbViewIsNotBase->setObjectName(QStringLiteral("cbViewIsNotBase"));
    vg->addRow(cbViewIsNotBase);
    feTransparence = edit(view, "feTransparence", 100, 0.1);
    feMirror = edit(view, "feMirror", 100, 0.1);
    feIOR_base = edit(view, "feIOR_base", 180, 1);
    feGlossiness = edit(view, "feGlossiness", 999, 1);
    feSpec_level = edit(view, "feSpec_level", 999, 0.1);
    vg->addRow(Tr("Прозрачность:"), feTransparence);
    vg->addRow(Tr("Зеркальность:"), feMirror);
    {
        // Refraction in whole degrees, marked "o".
        feIOR_base->SetInteger(true);
        auto *ior = new QHBoxLayout;
        ior->addWidget(feIOR_base);
        ior->addWidget(new QLabel(QStringLiteral("o"), view));
        vg->addRow(Tr("Преломление:"), ior);
    }
    vg->addRow(Tr("Глянец:"), feGlossiness);
    vg->addRow(Tr("Амплитуда:"), feSpec_level);
    const char *swatchNames[4] = {"shAbsorption", "shDiffuse", "shSpecular", "shEmissive"};
    const char *swatchTexts[4] = {"Впитывание:", "Рассеянный:", "Отраженный:", "Испускание:"};
    // The index is the swatch's identity throughout the page: 0 absorption, 1 diffuse, 2 specular,
    // 3 emissive, for the buttons, FColours and the enabled flags alike. Reordering these arrays
    // would tie buttons to other colours; to move them on screen, change the list in the loop
    // below.
    for (int i = 0; i < 4; ++i) {
        Swatches[std::size_t(i)] = button(view, swatchNames[i], QString());
        Swatches[std::size_t(i)]->setFixedSize(40, 18);
        connect(Swatches[std::size_t(i)], &QToolButton::clicked, this, [this, i] { shDiffuseMouseDown(i); });
    }
    // Shown as the form lays them out: emissive, diffuse, absorption, specular.
    for (int i : {3, 1, 0, 2}) vg->addRow(Tr(swatchTexts[i]), Swatches[std::size_t(i)]);
    sbViewOne = button(view, "sbViewOne", Tr("Сделать одинаковыми для всей группы"));
    vg->addRow(sbViewOne);
    Pages->addTab(view, Tr("Параметры отображения"));
    Pages->setCurrentIndex(0);

    connect(cbIsGroup, &QCheckBox::toggled, this, [this] { cbIsGroupClick(); });
    connect(sgTextures, &QTableWidget::currentCellChanged, this, [this] { sgTexturesClick(); });
    connect(btnChange, &QPushButton::clicked, this, [this] { btnChangeClick(); });
    for (TFloatEdit *e : {feSizeU, feSizeV, feMoveU, feMoveV, feAngle})
        connect(e, &TFloatEdit::OnChange, this, [this] { feSizeUExit(); });
    // `clicked` fires for the user and not for setChecked, and `activated` below likewise ignores
    // setCurrentIndex, so showing an entry does not look like an edit. For the number fields that
    // is the work of FLock.
    for (QCheckBox *b : {cbStateIsNotBase, cbIsStretch}) connect(b, &QCheckBox::clicked, this, [this] { feSizeUExit(); });
    connect(cbbMapping, &QComboBox::activated, this, [this] { feSizeUExit(); });
    for (TFloatEdit *e : {feTransparence, feMirror, feIOR_base, feGlossiness, feSpec_level})
        connect(e, &TFloatEdit::OnChange, this, [this] { cbViewIsNotBaseClick(); });
    connect(cbViewIsNotBase, &QCheckBox::clicked, this, [this] { cbViewIsNotBaseClick(); });
    connect(Div2Btn, &QToolButton::clicked, this, [this] { Div2BtnClick(); });
    connect(Mul2Btn, &QToolButton::clicked, this, [this] { Mul2BtnClick(); });
    connect(sbStateOne, &QToolButton::clicked, this, [this] { sbStateOneClick(); });
    connect(sbViewOne, &QToolButton::clicked, this, [this] { sbViewOneClick(); });
}

// StateFromControls records which controls are enabled along with their values. Enabling them all
// first makes the edit that follows hand over the full set as active, including fields that
// ShowState had switched off. The showing at the end of that edit sets the enabled states anew.
void TFrameMatTexture::sbStateOneClick()
{
    for (QWidget *w : std::initializer_list<QWidget *>{cbStateIsNotBase, cbIsStretch, feSizeU, feSizeV, feMoveU, feMoveV, feAngle, cbbMapping})
        w->setEnabled(true);
    feSizeUExit();
}

// Does the same for the look. The swatches are enabled too, because ViewFromControls takes
// ColoursOn from them.
void TFrameMatTexture::sbViewOneClick()
{
    for (QWidget *w : std::initializer_list<QWidget *>{cbViewIsNotBase, feTransparence, feMirror, feIOR_base, feGlossiness, feSpec_level})
        w->setEnabled(true);
    for (QToolButton *s : Swatches) s->setEnabled(true);
    cbViewIsNotBaseClick();
}

// The chooser can outlive the page, so a callback still registered by this page is withdrawn.
// Existing() is asked so that no chooser is made just for this, and the owner test leaves another
// page's callback in place.
TFrameMatTexture::~TFrameMatTexture()
{
    if (TheTexturePage == this) TheTexturePage = nullptr;
    if (TFormDBSelWallMaterial *chooser = TFormDBSelWallMaterial::Existing(); chooser && chooser->CallbackOwner() == this)
        chooser->SetCallback({}, nullptr);
}

// Answers whether the node has textures to show. The old rows are dropped before any test, so a
// null node or one without candidates leaves an empty list and not the previous node's entries.
bool TFrameMatTexture::SetNode(TInfoFurnitureNode *node)
{
    FLists = {};
    FRows.clear();
    {
        // Removing rows can move the current cell, which would call sgTexturesClick in the middle
        // of the reset.
        const QSignalBlocker quiet(sgTextures);
        sgTextures->setRowCount(0);
    }
    FNode = node;
    if (!node) return false;
    const std::vector<TInfoFurnitureNode *> candidates = NodeFrames::TextureCandidates(node);
    if (candidates.empty()) return false;
    // While the page is not shown, the answer is given without building the lists. The grid stays
    // empty until a call made with FShown set.
    if (!FShown) return true;
    FLists = NodeFrames::BuildTextureLists(candidates);
    FillGrid();
    update();
    return true;
}

// Works from the lists already built, so changing the grouping needs no new search of the node.
// The first row becomes current, whatever was chosen before.
void TFrameMatTexture::FillGrid()
{
    FRows = cbIsGroup->isChecked() ? FLists.Groups : FLists.Slots;
    {
        // Signals are blocked so that filling the grid and choosing row 0 do not show an entry
        // several times over. The one call after the block does it once; with no rows it finds no
        // entry and leaves the controls as they were.
        const QSignalBlocker quiet(sgTextures);
        sgTextures->setRowCount(int(FRows.size()));
        for (int r = 0; r < int(FRows.size()); ++r) sgTextures->setItem(r, 0, new QTableWidgetItem(FRows[std::size_t(r)].Name));
        if (!FRows.empty()) sgTextures->setCurrentCell(0, 0);
    }
    sgTexturesClick();
}

// Null when no row is current (currentRow is -1) or the row lies past FRows. The pointer leads
// into FRows, so it is good only until SetNode or FillGrid replaces the rows; code that goes on to
// do that must copy the entry first.
const NodeFrames::TTextureEntry *TFrameMatTexture::CurrentEntry() const
{
    const int r = sgTextures->currentRow();
    return r >= 0 && r < int(FRows.size()) ? &FRows[std::size_t(r)] : nullptr;
}

// Shows the current row in all controls. Under FLock it returns at once, so callers that want a
// refresh must release their own lock first.
void TFrameMatTexture::sgTexturesClick()
{
    const NodeFrames::TTextureEntry *entry = FLock ? nullptr : CurrentEntry();
    if (!entry) return;
    {
        // Held while the controls are written: an edit handler called back from here would
        // otherwise apply a half-filled set of controls to the entry. btnChangeClick does not test
        // the lock, so the chooser can still be updated inside it.
        TLock lock(FLock);
        ShowState(*entry);
        ShowView(*entry);
        ImagePreview->setPixmap(QPixmap::fromImage(DecorPicture(Catalogue::CatalogueDatabases(), entry->Name, QSize(96, 96))));
        // An open chooser follows the chosen entry.
        if (TFormDBSelWallMaterial *chooser = TFormDBSelWallMaterial::Existing();
            chooser && chooser->isVisible() && chooser->CallbackOwner() == this)
            btnChangeClick();
    }
    RenderNodeViews();
}

// Copies values and enabled flags worked out by NodeFrames::ShowState, and relies on the caller
// holding FLock. StateFromControls is its counterpart, so a field added here must be read back
// there.
void TFrameMatTexture::ShowState(const NodeFrames::TTextureEntry &entry)
{
    const NodeFrames::TStateControls s = NodeFrames::ShowState(NodeFrames::EntryStates(entry), cbbMapping->currentIndex());
    cbStateIsNotBase->setChecked(s.NotBase);
    cbIsStretch->setChecked(s.Stretch);
    const std::pair<TFloatEdit *, double> values[] = {{feSizeU, s.SizeU}, {feSizeV, s.SizeV}, {feMoveU, s.MoveU}, {feMoveV, s.MoveV}, {feAngle, s.Angle}};
    for (const auto &[e, v] : values) e->WriteValue(v);
    // A negative mapping leaves the combo box at its present choice.
    if (s.Mapping >= 0) cbbMapping->setCurrentIndex(s.Mapping);
    cbStateIsNotBase->setEnabled(s.NotBaseOn);
    cbIsStretch->setEnabled(s.StretchOn);
    cbbMapping->setEnabled(s.MappingOn);
    feSizeU->setEnabled(s.SizeUOn);
    feSizeV->setEnabled(s.SizeVOn);
    feMoveU->setEnabled(s.MoveUOn);
    feMoveV->setEnabled(s.MoveVOn);
    feAngle->setEnabled(s.AngleOn);
    Div2Btn->setEnabled(s.ScaleOn);
    Mul2Btn->setEnabled(s.ScaleOn);
    sbStateOne->setVisible(s.SameForGroup);
}

void TFrameMatTexture::ShowView(const NodeFrames::TTextureEntry &entry)
{
    const NodeFrames::TViewControls v = NodeFrames::ShowView(NodeFrames::EntryViews(entry));
    cbViewIsNotBase->setChecked(v.NotBase);
    // The swatches carry their colours only as style sheets, so the packed values are kept here
    // for ViewFromControls and for the colour dialog.
    FColours = v.Colours;
    for (std::size_t i = 0; i < 4; ++i) {
        // QColor::name() gives "#rrggbb", so the packed 0x000080ff is shown as #ff8000.
        Swatches[i]->setStyleSheet(QStringLiteral("background-color: %1").arg(ToColour(v.Colours[i]).name()));
        Swatches[i]->setEnabled(v.ColoursOn[i]);
    }
    feGlossiness->WriteValue(v.Glossiness);
    feSpec_level->WriteValue(v.SpecLevel);
    feIOR_base->WriteValue(v.IorBase);
    feMirror->WriteValue(v.Mirror);
    feTransparence->WriteValue(v.Transparence);
    cbViewIsNotBase->setEnabled(v.NotBaseOn);
    feGlossiness->setEnabled(v.GlossinessOn);
    feSpec_level->setEnabled(v.SpecLevelOn);
    feIOR_base->setEnabled(v.IorBaseOn);
    feMirror->setEnabled(v.MirrorOn);
    feTransparence->setEnabled(v.TransparenceOn);
    sbViewOne->setVisible(v.SameForGroup);
}

// The enabled flags travel with the values, so ApplyState gets both what a control holds and
// whether it was active. sbStateOneClick depends on this.
NodeFrames::TStateControls TFrameMatTexture::StateFromControls() const
{
    NodeFrames::TStateControls c;
    c.NotBase = cbStateIsNotBase->isChecked();
    c.Stretch = cbIsStretch->isChecked();
    c.SizeU = feSizeU->Value();
    c.SizeV = feSizeV->Value();
    c.MoveU = feMoveU->Value();
    c.MoveV = feMoveV->Value();
    c.Angle = feAngle->Value();
    c.Mapping = cbbMapping->currentIndex();
    c.NotBaseOn = cbStateIsNotBase->isEnabled();
    c.StretchOn = cbIsStretch->isEnabled();
    c.MappingOn = cbbMapping->isEnabled();
    c.SizeUOn = feSizeU->isEnabled();
    c.SizeVOn = feSizeV->isEnabled();
    c.MoveUOn = feMoveU->isEnabled();
    c.MoveVOn = feMoveV->isEnabled();
    c.AngleOn = feAngle->isEnabled();
    return c;
}

// Colours come from FColours and not from the buttons, so a newly chosen colour must be stored
// there before this is called.
NodeFrames::TViewControls TFrameMatTexture::ViewFromControls() const
{
    NodeFrames::TViewControls c;
    c.NotBase = cbViewIsNotBase->isChecked();
    c.Colours = FColours;
    for (std::size_t i = 0; i < 4; ++i) c.ColoursOn[i] = Swatches[i]->isEnabled();
    c.Glossiness = feGlossiness->Value();
    c.SpecLevel = feSpec_level->Value();
    c.IorBase = feIOR_base->Value();
    c.Mirror = feMirror->Value();
    c.Transparence = feTransparence->Value();
    c.NotBaseOn = cbViewIsNotBase->isEnabled();
    c.GlossinessOn = feGlossiness->isEnabled();
    c.SpecLevelOn = feSpec_level->isEnabled();
    c.IorBaseOn = feIOR_base->isEnabled();
    c.MirrorOn = feMirror->isEnabled();
    c.TransparenceOn = feTransparence->isEnabled();
    return c;
}

// Undo and redo can change the slots behind the lists, so a visible page rebuilds them through
// SetNode, which also returns the choice to the first row. The views are drawn again even when the
// page is hidden.
void TFrameMatTexture::AfterUndoRedo()
{
    if (isVisible()) SetNode(FNode);
    RenderNodeViews();
}

namespace {
// The hook is handed over to the undo machinery and may be run after the page is gone. The
// QPointer turns null when the page is destroyed, and the hook then does nothing. `run` is
// captured by value, so the temporary passed in may end.
UndoRedo::TUndoHook Refresher(TFrameMatTexture *frame, const std::function<void(TFrameMatTexture *)> &run)
{
    QPointer<TFrameMatTexture> alive(frame);
    return [alive, run](UndoRedo::TCAUndoRedo *) {
        if (alive) run(alive.data());
    };
}
}

// Serves all the placement controls: whichever one changed, the full set is read and applied to
// the entry.
void TFrameMatTexture::feSizeUExit()
{
    const NodeFrames::TTextureEntry *entry = FLock ? nullptr : CurrentEntry();
    if (!entry) return;
    {
        // The lock covers just the applying. It must be released before sgTexturesClick, which
        // would otherwise return without showing what the entry now holds.
        TLock lock(FLock);
        NodeFrames::ApplyState(*entry, StateFromControls(), Refresher(this, [](TFrameMatTexture *f) { f->AfterUndoRedo(); }));
    }
    RenderNodeViews();
    sgTexturesClick();
}

// The look's counterpart of feSizeUExit, also used by shDiffuseMouseDown once it has stored a
// colour. The views are drawn here with the lock still held, and the entry is shown again after it
// is released.
void TFrameMatTexture::cbViewIsNotBaseClick()
{
    const NodeFrames::TTextureEntry *entry = FLock ? nullptr : CurrentEntry();
    if (!entry) return;
    {
        TLock lock(FLock);
        NodeFrames::ApplyView(*entry, ViewFromControls(), Refresher(this, [](TFrameMatTexture *f) { f->AfterUndoRedo(); }));
        RenderNodeViews();
    }
    sgTexturesClick();
}

// Changes the entry directly from its arguments and not from the controls, so the controls are
// refreshed from the entry afterwards.
void TFrameMatTexture::ScaleState(double angle, double sizeU, double sizeV, double moveU, double moveV)
{
    const NodeFrames::TTextureEntry *entry = CurrentEntry();
    if (!entry) return;
    NodeFrames::ScaleState(*entry, angle, sizeU, sizeV, moveU, moveV);
    RenderNodeViews();
    sgTexturesClick();
}

// `swatch` indexes FColours and must be 0 to 3. The row is tested first, so no dialog opens when
// there is nothing to edit. For example, swatch 1 at 0x0000ff00 opens the dialog on green;
// choosing pure blue stores 0x00ff0000, and the ordinary look edit then applies it.
void TFrameMatTexture::shDiffuseMouseDown(int swatch)
{
    if (!ChooseColour || !CurrentEntry()) return;
    const std::optional<QColor> chosen = ChooseColour(ToColour(FColours[std::size_t(swatch)]));
    if (!chosen) return;  // cancelled: nothing changes
    FColours[std::size_t(swatch)] = FromColour(*chosen);
    cbViewIsNotBaseClick();
}

// Registers this page as the callback's owner. The destructor and sgTexturesClick compare that
// owner with `this` to tell whether the chooser is still serving this page.
void TFrameMatTexture::btnChangeClick()
{
    const NodeFrames::TTextureEntry *entry = CurrentEntry();
    if (!entry) return;
    TFormDBSelWallMaterial &chooser = TFormDBSelWallMaterial::Instance(window());
    // The chooser may call back after the page is destroyed, so the callback holds a QPointer and
    // not a bare `this`.
    QPointer<TFrameMatTexture> alive(this);
    chooser.SetCallback([alive](Catalogue::TDBRowWallMaterial *row) {
        if (alive) alive->ReplaceMaterial(row);
    }, this);
    chooser.SelectMaterial(entry->Name);
    chooser.show();
    chooser.raise();
    RenderNodeViews();
}

void TFrameMatTexture::ReplaceMaterial(Catalogue::TDBRowWallMaterial *row)
{
    if (row) ReplaceMaterialNamed(row->GetName());
}

void TFrameMatTexture::ReplaceMaterialNamed(const QString &name)
{
    const NodeFrames::TTextureEntry *current = CurrentEntry();
    if (!current) return;
    const NodeFrames::TTextureEntry entry = *current;  // the lists are made again below
    NodeFrames::ReplaceMaterial(entry, name, Refresher(this, [](TFrameMatTexture *f) { f->AfterUndoRedo(); }));
    RenderNodeViews();
    // Rebuilds the rows, since names and groups may have changed, and puts the choice on row 0.
    // The search below then moves it to the new material.
    SetNode(FNode);
    int found = -1;
    // There is no break, so the last match wins: with rows A, B, A and the name A, row 2 is
    // chosen. With no match, or no rows because the page is not shown, the choice is left alone.
    for (int r = 0; r < int(FRows.size()); ++r)
        if (FRows[std::size_t(r)].Name == name) found = r;
    // Moving to another row raises currentCellChanged, which shows that entry. If the match is row
    // 0 no signal comes, but FillGrid has already shown it.
    if (found >= 0) sgTextures->setCurrentCell(found, 0);
}

// Draws nothing unless the page is shown, has a node and has a current row. A grouped row holds
// several slots, so the edges of all its members are drawn, not just those of one object.
void TFrameMatTexture::Paint(TInfoCanvas &canvas)
{
    const NodeFrames::TTextureEntry *entry = FShown && FNode ? CurrentEntry() : nullptr;
    if (!entry) return;
    for (const NodeFrames::TTextureSlot &slot : entry->Slots) slot.Record->PaintMaterialEdges(canvas, slot.Slot);
}
