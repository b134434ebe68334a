/*
 * Builds the widgets of the system catalogue in three layers: a form holds a frame, the frame puts
 * a tree beside the row editor, and the editor stacks a 3D preview, a strip of tool buttons and a
 * set of tabs. The constructors do all the work, filling the public pointer members as they go.
 * Small local helpers create, name and translate the controls. The settings maker is handed down
 * from the form to the editor, which calls it once, while building the rollers' page. Qt parents
 * own the widgets, so the members are plain pointers and nothing is deleted by hand.
 */
#include "catalogue/ui/SystemCoupeFrames.h"

#include "catalogue/ui/FrameABaseTree.h"
#include "catalogue/ui/PreviewFrame.h"
#include "controls/ui/FloatEdit.h"
#include "framework/Translate.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QRadioButton>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace Catalogue {

namespace {
// Captions are UTF-8 literals, so they are decoded as such before translation; Latin-1 would
// garble the Cyrillic text.
QString CoupeTr(const char *text) { return TranslateText(QString::fromUtf8(text)); }

// Gives back the same pointer with its own type, so a control can be created, named and stored in
// a member in one expression. Names are read as Latin-1 and must stay plain ASCII; they are not
// translated, so they are the same in every language.
template <class W> W *CoupeNamed(W *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QToolButton *CoupeButton(QWidget *parent, const char *name, const char *hint)
{
    auto *b = CoupeNamed(new QToolButton(parent), name);
    b->setToolTip(CoupeTr(hint));
    // Drawn flat until the mouse is over it.
    b->setAutoRaise(true);
    return b;
}

// A group of one part list with its three buttons.
TFrameDBRowSystemCoupe::TPartList CoupePartGroup(QWidget *page, QLayout *into, const char *caption, const char *listName)
{
    auto *group = new QGroupBox(CoupeTr(caption), page);
    auto *layout = new QHBoxLayout(group);
    TFrameDBRowSystemCoupe::TPartList part;
    part.List = CoupeNamed(new QListWidget(group), listName);
    auto *buttons = new QVBoxLayout;
    // Drops the two-letter prefix of the list's name and keeps the rest as the common part of the
    // button names. The list name must therefore begin with exactly two such letters.
    const QString base = QString::fromLatin1(listName).mid(2);  // lbUpGuides: UpGuides
    // Made with empty names, because the real ones are put together from `base` just below:
    // "lbUpGuides" gives "sbAddUpGuides", "sbDelUpGuides" and "btnInsertUpGuides".
    part.Add = CoupeButton(group, "", "Загрузить из файла");
    part.Delete = CoupeButton(group, "", "Удалить");
    part.Insert = CoupeButton(group, "", "Загрузить объект из сцены");
    part.Add->setObjectName(QStringLiteral("sbAdd") + base);
    part.Delete->setObjectName(QStringLiteral("sbDel") + base);
    part.Insert->setObjectName(QStringLiteral("btnInsert") + base);
    part.Add->setText(QStringLiteral("+"));
    part.Delete->setText(QStringLiteral("−"));
    part.Insert->setText(QStringLiteral("↓"));
    for (QToolButton *b : {part.Add, part.Delete, part.Insert}) buttons->addWidget(b);
    // The stretch takes the spare height, keeping the three buttons together at the top beside the
    // list.
    buttons->addStretch(1);
    layout->addWidget(part.List, 1);
    layout->addLayout(buttons);
    into->addWidget(group);
    return part;
}

QWidget *CoupePage(QTabWidget *pages, const char *name, const char *caption)
{
    auto *page = CoupeNamed(new QWidget(pages), name);
    // Tabs appear in the order of these calls, and the tab widget takes the page over.
    pages->addTab(page, CoupeTr(caption));
    return page;
}
} // namespace

QString TFrameDBRowSystemCoupe::PictureFilter()
{
    // Qt splits the filters at the double semicolon; the first one, covering both kinds of
    // picture, is the one a file dialog starts with by default.
    return QStringLiteral("All (*.jpg *.bmp);;JPEG Image File (*.jpg);;Bitmaps (*.bmp)");
}

QString TFrameDBRowSystemCoupe::ModelFilter() { return QStringLiteral("3DS File(*.3ds)"); }

TFrameDBRowSystemCoupe::TFrameDBRowSystemCoupe(QWidget *parent, const TSettingsFrameMaker &makeSettings) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrameDBRowSystemCoupe"));
    auto *layout = new QVBoxLayout(this);
    Panel1 = CoupeNamed(new QWidget(this), "Panel1");
    auto *previewLayout = new QVBoxLayout(Panel1);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    D3DPreviewFrame1 = new TD3DPreviewFrame(Panel1);
    D3DPreviewFrame1->setMinimumHeight(160);
    previewLayout->addWidget(D3DPreviewFrame1);
    layout->addWidget(Panel1, 1);

    Panel3 = CoupeNamed(new QWidget(this), "Panel3");
    auto *strip = new QHBoxLayout(Panel3);
    strip->setContentsMargins(0, 0, 0, 0);
    // Each entry holds the address of a member pointer, so the loop below both creates the button
    // and stores it in its member. The entries' order is the order on the strip. A new button
    // needs its member, name, hint and text here and nothing more.
    const struct {
        QToolButton **button;
        const char *name, *hint, *text;
    } tools[] = {{&BtnZoomOut, "BtnZoomOut", "Отодвинуть", "−"},
                 {&BtnZoomIn, "BtnZoomIn", "Приблизить", "+"},
                 {&BtnZoomArea, "BtnZoomArea", "Показать область", "▭"},
                 {&BtnZoom, "BtnZoom", "Масштабирование", "⤢"},
                 {&BtnSlide, "BtnSlide", "Перемещение", "✥"},
                 {&BtnRotate, "BtnRotate", "Вращение", "⟳"},
                 {&BtnAlignAll, "BtnAlignAll", "Показать все", "▣"},
                 {&sbOpenPicture, "sbOpenPicture", "Загрузить изображение из файла", "…"},
                 {&btnSaveImage, "btnSaveImage", "Сохранить изображение в базе", "↧"},
                 {&btnTraceImage, "btnTraceImage", "Скриншот", "◉"}};
    for (const auto &t : tools) {
        *t.button = CoupeButton(Panel3, t.name, t.hint);
        (*t.button)->setText(QString::fromUtf8(t.text));
        strip->addWidget(*t.button);
    }
    strip->addStretch(1);
    layout->addWidget(Panel3);

    pcFurniture = CoupeNamed(new QTabWidget(this), "pcFurniture");
    // With stretch 1 for the preview and 2 for the tabs, height is shared roughly one to two as
    // far as minimum sizes allow; the tool strip has no stretch and keeps its own height.
    layout->addWidget(pcFurniture, 2);

    // "Общее"
    tsGeneral = CoupePage(pcFurniture, "tsGeneral", "Общее");
    auto *general = new QVBoxLayout(tsGeneral);
    auto *fields = new QFormLayout;
    edtArticle = CoupeNamed(new QLineEdit(tsGeneral), "edtArticle");
    edtArticle->setToolTip(CoupeTr("Артикул системы"));
    edtName = CoupeNamed(new QLineEdit(tsGeneral), "edtName");
    edtName->setToolTip(CoupeTr("Наименование системы"));
    feCost = CoupeNamed(new TFloatEdit(tsGeneral), "feCost");
    feCost->setToolTip(CoupeTr("Цена"));
    chkFixedCost = CoupeNamed(new QCheckBox(CoupeTr("Фиксированная цена"), tsGeneral), "chkFixedCost");
    fields->addRow(CoupeTr("Артикул"), edtArticle);
    fields->addRow(CoupeTr("Наименование"), edtName);
    // The price edit itself stands in the label column, with the fixed price box in the field
    // column, so this row has no caption beyond the tooltip.
    fields->addRow(feCost, chkFixedCost);
    general->addLayout(fields);
    imgPreview = CoupeNamed(new QLabel(tsGeneral), "imgPreview");
    imgPreview->setFixedSize(96, 96);
    general->addWidget(imgPreview);
    auto *pattern = new QGroupBox(CoupeTr("Шаблон"), tsGeneral);
    auto *grid = new QGridLayout(pattern);
    imgTemplate = CoupeNamed(new QLabel(pattern), "imgTemplate");
    imgTemplate->setFixedSize(64, 64);
    // The picture spans rows 0 to 2, next to the three radio buttons in column 1.
    grid->addWidget(imgTemplate, 0, 0, 3, 1);
    // The three buttons share one parent, which is enough for Qt to make them exclusive without a
    // button group. None is checked at the start.
    rbI = CoupeNamed(new QRadioButton(QStringLiteral("I"), pattern), "rbI");
    rbII = CoupeNamed(new QRadioButton(QStringLiteral("II"), pattern), "rbII");
    rbIII = CoupeNamed(new QRadioButton(QStringLiteral("III"), pattern), "rbIII");
    grid->addWidget(rbI, 0, 1);
    grid->addWidget(rbII, 1, 1);
    grid->addWidget(rbIII, 2, 1);
    // The same scheme as the tool buttons: the address of the member to fill, and a name that
    // serves both as object name and as visible label.
    const struct {
        TFloatEdit **edit;
        const char *name;
    } sizes[] = {{&X1, "X1"}, {&X2, "X2"}, {&Y1, "Y1"}, {&Y2, "Y2"}};
    int row = 0;
    for (const auto &s : sizes) {
        *s.edit = CoupeNamed(new TFloatEdit(pattern), s.name);
        grid->addWidget(new QLabel(QString::fromLatin1(s.name), pattern), row, 2);
        grid->addWidget(*s.edit, row, 3);
        grid->addWidget(new QLabel(CoupeTr("мм"), pattern), row, 4);
        ++row;
    }
    chkIsFrame = CoupeNamed(new QCheckBox(CoupeTr("Рамочная"), pattern), "chkIsFrame");
    // `row` is 4 after the four sizes, so the box goes on the line below them and covers columns 1
    // to 4. Adding a size moves it down by itself.
    grid->addWidget(chkIsFrame, row, 1, 1, 4);
    general->addWidget(pattern);
    auto *filling = new QGroupBox(CoupeTr("Заполнение"), tsGeneral);
    auto *fillingLayout = new QHBoxLayout(filling);
    cgComplete = CoupeNamed(new QProgressBar(filling), "cgComplete");
    cgComplete->setToolTip(CoupeTr("Индикатор заполнения"));
    // A new progress bar has no value yet; setting 0 makes it a real zero per cent.
    cgComplete->setValue(0);
    chkIsIgnoreIndicator = CoupeNamed(new QCheckBox(CoupeTr("Игнорировать"), filling), "chkIsIgnoreIndicator");
    chkIsIgnoreIndicator->setToolTip(CoupeTr("Отображать систему в списке выбора независимо от индикатора"));
    fillingLayout->addWidget(cgComplete, 1);
    fillingLayout->addWidget(chkIsIgnoreIndicator);
    general->addWidget(filling);
    general->addStretch(1);

    // The part lists, two groups a page.
    const auto twoGroups = [this](const char *name, const char *caption, const char *first, const char *firstList,
                                  TPartList &a, const char *second, const char *secondList, TPartList &b) {
        // `a` and `b` refer to the editor's own members, which are filled here, while the page is
        // returned for its tab member. Running this helper also adds the tab, so the calls below
        // fix the order of the pages after the general one.
        QWidget *page = CoupePage(pcFurniture, name, caption);
        auto *pageLayout = new QVBoxLayout(page);
        a = CoupePartGroup(page, pageLayout, first, firstList);
        b = CoupePartGroup(page, pageLayout, second, secondList);
        return page;
    };
    tsGuide = twoGroups("tsGuide", "Направляющие", "Верхние", "lbUpGuides", UpGuides, "Нижние", "lbDownGuides", DownGuides);
    tsRollers = twoGroups("tsRollers", "Ролики", "Верхние", "lbUpRollers", UpRollers, "Нижние", "lbDownRollers", DownRollers);
    // Without a maker the member keeps its null, and users of the settings frame must allow for
    // that. A maker has to return a widget, because its name is set straight away. This must come
    // after the rollers' page is made, since the page is the parent.
    if (makeSettings) {
        FrameDBRowFurnitureSettings1 = makeSettings(tsRollers);
        FrameDBRowFurnitureSettings1->setObjectName(QStringLiteral("FrameDBRowFurnitureSettings1"));
        // The page's layout is the vertical one set by twoGroups, so the settings land below the
        // two roller groups.
        tsRollers->layout()->addWidget(FrameDBRowFurnitureSettings1);
    }
    tsFrame = twoGroups("tsFrame", "Рама", "Горизонтали", "lbHorzFrame", HorzFrame, "Вертикали", "lbVertFrame", VertFrame);
    tsInside = twoGroups("tsInside", "Наполнение", "Траверза", "lbTravers", Travers, "Уплотнители", "lbSealant", Sealant);

    pmTree = CoupeNamed(new QMenu(this), "pmTree");
    pmTree->addAction(QStringLiteral("фывфыв"));
}

TFrameDBSystemCoupe::TFrameDBSystemCoupe(QWidget *parent, const TSettingsFrameMaker &makeSettings) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrameDBSystemCoupe"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Splitter1 = CoupeNamed(new QSplitter(this), "Splitter1");
    // Created before Panel1, so the tree is the splitter's left part, index 0, and the panel the
    // right part, index 1.
    frmABaseTree = CoupeNamed(new TFrameABaseTree(Splitter1), "frmABaseTree");
    Panel1 = CoupeNamed(new QWidget(Splitter1), "Panel1");
    auto *panel = new QVBoxLayout(Panel1);
    panel->setContentsMargins(0, 0, 0, 0);
    FrameDBRowSystemCoupe1 = new TFrameDBRowSystemCoupe(Panel1, makeSettings);
    FrameDBRowSystemCoupe1->setObjectName(QStringLiteral("FrameDBRowSystemCoupe1"));
    panel->addWidget(FrameDBRowSystemCoupe1);
    // Index 1 is Panel1: when the window widens, the editor takes the extra width and the tree,
    // with factor 0, keeps its own.
    Splitter1->setStretchFactor(1, 1);
    layout->addWidget(Splitter1);
}

TFormDBSystemCoupe::TFormDBSystemCoupe(QWidget *parent, const TSettingsFrameMaker &makeSettings) : TNkForm(parent)
{
    setObjectName(QStringLiteral("FormDBSystemCoupe"));
    setWindowTitle(CoupeTr("Каталог систем купе"));
    resize(900, 700);
    auto *layout = new QVBoxLayout(this);
    // The maker is used only during this construction; no layer stores it.
    FrameDBSystemCoupe1 = new TFrameDBSystemCoupe(this, makeSettings);
    layout->addWidget(FrameDBSystemCoupe1);
    // Called last, when the whole tree of child widgets already exists.
    FinishCreate();
}

} // namespace Catalogue
