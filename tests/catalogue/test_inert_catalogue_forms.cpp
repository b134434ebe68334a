// The profile, cabinet-template, panel and sliding-door forms that no command opens: their
// frames, captions and hints, the few handlers that act, and controls that change nothing.
#include "WidgetTestApplication.h"
#include "catalogue/CatalogueDatabases.h"
#include "catalogue/ui/FrameABaseFolder.h"
#include "catalogue/ui/FrameMoldFrames.h"
#include "catalogue/ui/FrontChooser.h"
#include "catalogue/ui/MaterialPreviewFrame.h"
#include "catalogue/ui/SystemCoupeChooser.h"
#include "catalogue/ui/SystemCoupeFrames.h"
#include "catalogue/ui/TemplateChoosers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

using namespace Catalogue;

namespace inert_forms_test {

QApplication &InertFormsApp()
{
    return WidgetTestApplication("test_inert_catalogue_forms");
}

struct InertForms : ::testing::Test {
    void SetUp() override { InertFormsApp(); }
    static QStringList Tabs(const QTabWidget *pages)
    {
        QStringList texts;
        for (int i = 0; i < pages->count(); ++i) texts << pages->tabText(i);
        return texts;
    }
};

TEST_F(InertForms, CaptionsAndTheFramesTheyHold)
{
    TFormDBFrameMold mouldCatalogue;
    TFormDBSelFrameMold mouldChooser;
    TFormDBSelCupboards cupboards;
    TFormDBSelPanels panels;
    TFormDBSystemCoupe coupeCatalogue;
    const struct {
        QWidget *form;
        const char *title;
    } cases[] = {{&mouldCatalogue, "Каталог профилей"},
                 {&mouldChooser, "Выбор профиля"},
                 {&cupboards, "Выбор шаблона шкафа"},
                 {&panels, "Выбор панели"},
                 {&coupeCatalogue, "Каталог систем купе"}};
    for (const auto &c : cases) EXPECT_EQ(c.form->windowTitle(), QString::fromUtf8(c.title));
    EXPECT_TRUE(mouldChooser.windowFlags() & Qt::WindowStaysOnTopHint);
    for (TFormDBSelTemplate *form : {static_cast<TFormDBSelTemplate *>(&cupboards), static_cast<TFormDBSelTemplate *>(&panels)}) {
        EXPECT_EQ(form->SpeedButton2->text(), QStringLiteral("ОК"));
        EXPECT_EQ(form->SpeedButton1->text(), QStringLiteral("Отмена"));
        EXPECT_TRUE(form->FrameABaseFolderTree1);
    }

    // The profile row editor: the general page, then the material page with its preview frame.
    TFrameDBRowFrameMold *row = mouldCatalogue.FrameDBFrameMold1->frmRowFrameMold;
    EXPECT_EQ(Tabs(row->Pages), (QStringList{QStringLiteral("Общие настройки"), QStringLiteral("Материал")}));
    EXPECT_EQ(row->DBMaterialPreviewFrame1->parentWidget(), row->tsColor);
    EXPECT_TRUE(mouldCatalogue.FrameDBFrameMold1->frmABaseTree);

    // The profile chooser: 128-pixel pictures sorted by name; its selection reaches the form's own.
    TFrameABaseFolder *list = mouldChooser.FrameDBSelFrameMold1->FrameABaseFolder1;
    EXPECT_EQ(list->IconSize(), 128);
    EXPECT_TRUE(list->SortByName);
    std::vector<int32_t> heard;
    mouldChooser.OnFrameMoldSelect = [&](int32_t v) { heard.push_back(v); };
    mouldChooser.FrameDBSelFrameMold1->OnSelect(7);
    EXPECT_EQ(heard, std::vector<int32_t>{7});

    // The front chooser holds the profile chooser on its hidden page.
    TFormDBSelFront front;
    EXPECT_EQ(front.FrameDBSelFrameMold1->parentWidget(), front.tsFrameMold);
    EXPECT_EQ(front.FrameDBSelSystemCoupe1->FrameABaseFolder1->parentWidget(), front.FrameDBSelSystemCoupe1->Panel2);
}

// The template chooser ends with OK on a double click in its list; the panel chooser's buttons
// answer OK and Cancel.
TEST_F(InertForms, TheTemplateAndPanelChoosersEndAsTheirButtonsSay)
{
    TFormDBSelCupboards cupboards;
    QTimer::singleShot(0, [&] {
        QWidget *viewport = cupboards.FrameABaseFolderTree1->List->ListView->viewport();
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, viewport->rect().center());
    });
    EXPECT_EQ(cupboards.exec(), QDialog::Accepted);
    TFormDBSelPanels panels;
    const struct {
        QAbstractButton *button;
        int result;
    } cases[] = {{panels.SpeedButton2, QDialog::Accepted}, {panels.SpeedButton1, QDialog::Rejected}};
    for (const auto &c : cases) {
        QTimer::singleShot(0, [&] { QTest::mouseClick(c.button, Qt::LeftButton); });
        EXPECT_EQ(panels.exec(), c.result);
    }
}

// The panel chooser's popup menu opens on a right click in its list (it has no commands); its
// file dialogs are made on first use, once, as an open and a save dialog; its image lists start
// empty.
TEST_F(InertForms, ThePanelChoosersPopupMenuFileDialogsAndImageLists)
{
    TFormDBSelPanels panels;
    EXPECT_FALSE(panels.findChild<QFileDialog *>());
    EXPECT_TRUE(panels.ImageList1.isEmpty() && panels.ImageList2.isEmpty());
    panels.show();
    QWidget *viewport = panels.FrameABaseFolderTree1->List->ListView->viewport();
    int shown = 0;
    QObject::connect(panels.PopupMenu1, &QMenu::aboutToShow, [&] { ++shown; });
    QContextMenuEvent press(QContextMenuEvent::Mouse, viewport->rect().center(), viewport->mapToGlobal(viewport->rect().center()));
    QApplication::sendEvent(viewport, &press);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(panels.PopupMenu1->actions().isEmpty());
    panels.PopupMenu1->hide();

    QFileDialog *open = panels.OpenDialog1();
    QFileDialog *save = panels.SaveDialog1();
    EXPECT_EQ(open, panels.OpenDialog1());
    EXPECT_EQ(save, panels.SaveDialog1());
    EXPECT_NE(open, save);
    EXPECT_EQ(open->acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(open->fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(save->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_FALSE(open->isVisible() || save->isVisible());
}

// The sliding-door row editor is laid out whole: its tool strip's hints, its five pages, the
// eight part lists with their buttons, the settings frame on the rollers' page; pressing any
// of its buttons changes nothing.
TEST_F(InertForms, TheSlidingDoorEditorIsLaidOutAndItsButtonsDoNothing)
{
    QWidget *settings = nullptr;
    TFormDBSystemCoupe form(nullptr, [&](QWidget *parent) { return settings = new QWidget(parent); });
    TFrameDBRowSystemCoupe *row = form.FrameDBSystemCoupe1->FrameDBRowSystemCoupe1;
    EXPECT_EQ(Tabs(row->pcFurniture), (QStringList{QStringLiteral("Общее"), QStringLiteral("Направляющие"), QStringLiteral("Ролики"),
                                                   QStringLiteral("Рама"), QStringLiteral("Наполнение")}));
    const struct {
        QToolButton *button;
        const char *hint;
    } tools[] = {{row->BtnZoomOut, "Отодвинуть"},       {row->BtnZoomIn, "Приблизить"},
                 {row->BtnZoomArea, "Показать область"}, {row->BtnZoom, "Масштабирование"},
                 {row->BtnSlide, "Перемещение"},         {row->BtnRotate, "Вращение"},
                 {row->BtnAlignAll, "Показать все"},     {row->sbOpenPicture, "Загрузить изображение из файла"},
                 {row->btnSaveImage, "Сохранить изображение в базе"}, {row->btnTraceImage, "Скриншот"}};
    for (const auto &t : tools) EXPECT_EQ(t.button->toolTip(), QString::fromUtf8(t.hint));
    ASSERT_TRUE(settings);
    EXPECT_EQ(row->FrameDBRowFurnitureSettings1, settings);
    EXPECT_EQ(settings->parentWidget(), row->tsRollers);
    EXPECT_EQ(row->pmTree->actions().value(0)->text(), QStringLiteral("фывфыв"));
    EXPECT_EQ(row->edtName->toolTip(), QStringLiteral("Наименование системы"));
    EXPECT_EQ(row->chkIsIgnoreIndicator->toolTip(), QStringLiteral("Отображать систему в списке выбора независимо от индикатора"));

    const TFrameDBRowSystemCoupe::TPartList lists[] = {row->UpGuides,  row->DownGuides, row->UpRollers, row->DownRollers,
                                                       row->HorzFrame, row->VertFrame,  row->Travers,   row->Sealant};
    form.resize(900, 700);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    for (const auto &l : lists) {
        EXPECT_EQ(l.Add->toolTip(), QStringLiteral("Загрузить из файла"));
        EXPECT_EQ(l.Delete->toolTip(), QStringLiteral("Удалить"));
        EXPECT_EQ(l.Insert->toolTip(), QStringLiteral("Загрузить объект из сцены"));
        for (QToolButton *b : {l.Add, l.Delete, l.Insert}) b->click();
        EXPECT_EQ(l.List->count(), 0);
    }
    for (const auto &t : tools) t.button->click();
    EXPECT_TRUE(row->edtName->text().isEmpty());
    EXPECT_EQ(row->pcFurniture->currentIndex(), 0);
    form.hide();

    TFormDBSystemCoupe plain;  // without a maker: no settings frame
    EXPECT_EQ(plain.FrameDBSystemCoupe1->FrameDBRowSystemCoupe1->FrameDBRowFurnitureSettings1, nullptr);
}

// The editor holds a system row's data block of seven text lists and eight lists of parts, all
// empty when it is made; nothing on the editor fills them, and the parts go with the editor.
TEST_F(InertForms, TheSlidingDoorEditorHoldsAnEmptyDataBlockAndEightPartLists)
{
    auto row = std::make_unique<TFrameDBRowSystemCoupe>();
    EXPECT_EQ(row->Data.Texts.size(), 7u);
    for (const QStringList &texts : row->Data.Texts) EXPECT_TRUE(texts.isEmpty());
    EXPECT_EQ(row->Parts.size(), 8u);
    for (const auto &parts : row->Parts) EXPECT_TRUE(parts.empty());

    for (QToolButton *b : {row->UpGuides.Add, row->Sealant.Insert, row->btnSaveImage}) b->click();
    for (const auto &parts : row->Parts) EXPECT_TRUE(parts.empty());

    // A part a list holds goes with the editor (the sanitizer build sees a leak otherwise).
    row->Parts[7].push_back(std::make_unique<TDBRowCoupeSystem::TPart>(TDBRowCoupeSystem::TPart{QStringLiteral("seal"), {}}));
    row.reset();
}

} // namespace inert_forms_test
