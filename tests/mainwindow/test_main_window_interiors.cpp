// A project carrying a cabinet with its interior, opened in the real main window: the cabinet
// is read and dissolved into plain panels that save and open again.
#include "DisplayTestMain.h"
#include "MainWindowTest.h"

#include "controls/ui/MessageBox.h"
#include "cupboard/CupboardBuilder.h"
#include "cupboard/CupboardServices.h"
#include "cupboard/TCupboard.h"
#include "cupboard/Interior/Fronts.h"
#include "cupboard/Interior/Sections.h"
#include "engine/MyD3DApp.h"
#include "engine/ui/ViewHost.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoRegistry.h"
#include "infotree/InfoTree.h"
#include "mainwindow/ProjectDocument.h"
#include "pricing/ReportMaster.h"
#include "scene/FurnitureTree.h"
#include "TestShots.h"

#include <QFile>
#include <QImage>

namespace test_main_window_interiors {

class MainWindowInteriors : public TMainWindowTest {
protected:
    // A carcass with a partition and two doors, of the one plate the test's root answers for.
    TCupboard *BuildCabinet()
    {
        const QString plate = QStringLiteral("Дуб сонома 16 мм");
        form->Document()->CabinetServices.PlateThickness = [plate](const QString &name) -> std::optional<double> {
            if (name == plate) return 0.016;
            return std::nullopt;
        };
        return TCupboardBuilder(Info()).Build([&](TCupboard *c) {
            c->FSizes.X.SetValue(1.0);
            c->FSizes.Y.SetValue(2.0);
            c->FSizes.Z.SetValue(0.6);
            for (int i = 0; i < TCupboard::dCountStaticPanel; ++i) c->FPanels[i]->SetPlateMaterial(plate);
            c->Defaults().Border.PlateMaterial = plate;
            c->Defaults().Sheet.PlateMaterial = plate;
            c->Defaults().Front.PlateMaterial = plate;
            TSectionCupboard *root = Interior::RootSection(c);
            root->AddBorder(true, 0.484);
            auto *fronts = static_cast<TFrontPanels *>(c->FPanels[TCupboard::Fronts]);
            fronts->AddFront(root->FChilds[0])->RubricRight->SetAbsValue(0.001);
            fronts->AddFront(root->FChilds[1])->RubricLeft->SetAbsValue(0.001);
        });
    }
    static QByteArray FileBytes(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void PutFile(const QString &file, const QByteArray &bytes)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    TInfoFurnitureTree *Info() { return InfoFurniture::FindInfoTree(form->FurnitureTree()); }
    std::vector<QString> Names()
    {
        std::vector<QString> names;
        for (TInfoFurnitureNode *n : Info()->GetNodes()) names.push_back(n->GetName());
        return names;
    }
    int Count(const char *name)
    {
        const std::vector<QString> names = Names();
        return static_cast<int>(std::count(names.begin(), names.end(), QString::fromUtf8(name)));
    }
};

TEST_F(MainWindowInteriors, ACabinetProjectOpensAsPanelsAndSavesAgain)
{
    const QString plate = QStringLiteral("Дуб сонома 16 мм");
    // The test's data root has no materials catalogue: its one plate answers here.
    form->Document()->CabinetServices.PlateThickness = [plate](const QString &name) -> std::optional<double> {
        if (name == plate) return 0.016;
        return std::nullopt;
    };
    TCupboard *c = TCupboardBuilder(Info()).Build([&](TCupboard *c) {
        c->FSizes.X.SetValue(1.0);
        c->FSizes.Y.SetValue(2.0);
        c->FSizes.Z.SetValue(0.6);
        TSectionCupboard *root = Interior::RootSection(c);
        for (int i = 0; i < TCupboard::dCountStaticPanel; ++i) c->FPanels[i]->SetPlateMaterial(plate);
        c->Defaults().Border.PlateMaterial = plate;
        c->Defaults().Sheet.PlateMaterial = plate;
        c->Defaults().Front.PlateMaterial = plate;
        root->AddBorder(true, 0.484);
        root->FChilds[0]->AddSheet(0.8);
        root->FChilds[0]->AddSheet(1.3);
        auto *fronts = static_cast<TFrontPanels *>(c->FPanels[TCupboard::Fronts]);
        fronts->AddFront(root->FChilds[0])->RubricRight->SetAbsValue(0.001);
        fronts->AddFront(root->FChilds[1])->RubricLeft->SetAbsValue(0.001);
    });
    ASSERT_NE(c, nullptr);
    const QString first = dir.filePath(QStringLiteral("cabinet.3di"));
    ASSERT_TRUE(form->SaveProjectFile(first));
    // Opened: the cabinet is read with its interior and dissolved at once.
    ASSERT_TRUE(form->OpenProject(first));
    QApplication::processEvents();
    EXPECT_TRUE(TCupboard::Cupboards().empty());
    for (const QString &p : Info()->ReadProblems()) ADD_FAILURE() << p.toStdString();
    EXPECT_EQ(Count("Полка"), 2);
    EXPECT_EQ(Count("Вертикаль"), 1);
    EXPECT_EQ(Count("Фасад"), 2);
    EXPECT_EQ(Count("Крышка"), 1);
    EXPECT_EQ(Count("Элемент для секций"), 0);
    EXPECT_EQ(Count("Элемент для фасадов"), 0);
    // The four views as they show the panels (kept for a look by eye).
    CMyD3DApp *app = form->D3DApp();
    app->RenderAllViews = true;
    app->Render();
    QApplication::processEvents();
    for (int v = 0; v < 4; ++v) {
        const QImage view = form->DrawPanel()->Device().ViewImage(v);
        EXPECT_FALSE(view.isNull()) << v;
        view.save(dir.filePath(QStringLiteral("view%1.png").arg(v)));
        TestShots::Save(view, QStringLiteral("interiors_view%1.png").arg(v));
    }
    // Saved and opened again: the same panels.
    const std::vector<QString> before = Names();
    const QString second = dir.filePath(QStringLiteral("again.3di"));
    ASSERT_TRUE(form->SaveProjectFile(second));
    ASSERT_TRUE(form->OpenProject(second));
    std::vector<QString> after = Names(), kept = before;
    std::sort(after.begin(), after.end());
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(after, kept);
}

// A sub-block its owner refuses costs that sub-block only: the node reads on as a plain
// object, the loss is named once with the tree's other problems, and the next save writes no
// such block, so the saved project opens clean.
TEST_F(MainWindowInteriors, ARefusedSubBlockLeavesAPlainObjectAndIsNotSavedAgain)
{
    const struct {
        const char *block;   // the block whose version is raised past what this build reads
        const char *wrapper; // the sub-block's outer block, gone from the next save
        const char *told;    // what the message names
    } cases[] = {
        {"TCupboard", "TCupboard::TBlockMemoryCupboard", "Шкаф узла с ключом"},
        {"TMasterReport", "TMasterReport::TBlockMemoryReport", "Мастер отчета не прочитан"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.block);
        form->ClearProject();
        TCupboard *cabinet = BuildCabinet();
        ASSERT_NE(cabinet, nullptr);
        TInfoFurnitureNode *group = cabinet->GetNode();
        ASSERT_NE(group, nullptr);
        auto *master = new Pricing::TMasterReport(Info(), group);
        master->Counts = {2.5, 4};
        master->Names = {QStringLiteral("Шкант")};
        const QString file = dir.filePath(QStringLiteral("refused.3di"));
        ASSERT_TRUE(form->SaveProjectFile(file));
        QByteArray bytes = FileBytes(file);
        const QByteArray name = QByteArray("\n") + c.block + "\n";
        const qsizetype at = bytes.indexOf(name);
        ASSERT_GT(at, 0);
        bytes[at + name.size() + 1 + 4] = 9; // the version word after the name and the block's size
        PutFile(file, bytes);
        messages.clear();
        ASSERT_TRUE(form->OpenProject(file));
        QApplication::processEvents();
        ASSERT_EQ(messages.size(), 1) << messages.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(messages[0].contains(QString::fromUtf8(c.told))) << messages[0].toStdString();
        // The read went on: every board is there, the cabinet's group among them.
        EXPECT_EQ(Count("Фасад"), 2);
        EXPECT_EQ(Count("Вертикаль"), 1);
        EXPECT_TRUE(TCupboard::Cupboards().empty());

        const QString again = dir.filePath(QStringLiteral("again.3di"));
        ASSERT_TRUE(form->SaveProjectFile(again));
        EXPECT_LT(FileBytes(again).indexOf(QByteArray(c.wrapper)), 0);
        messages.clear();
        ASSERT_TRUE(form->OpenProject(again));
        QApplication::processEvents();
        EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(Count("Фасад"), 2);
    }
}

TEST_F(MainWindowInteriors, CabinetPartsSpeakThroughTheWindowsBoxes)
{
    // A runner's "not editable" message is the window's warning box.
    const TCupboardServices &services = CupboardServices(Info());
    ASSERT_TRUE(services.Tell);
    ASSERT_TRUE(services.AskYesCancel);
    ASSERT_TRUE(services.AskYesNoCancel);
    QString caption, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    const TMessageHook previous = SetMessageHook([&](QMessageBox::Icon i, const QString &c, const QString &t) {
        icon = i, caption = c, text = t;
        return int(QMessageBox::Ok);
    });
    services.Tell(QStringLiteral("Данная фурнитура принадлежит шкафу. Редактирование невозможно"));
    SetMessageHook(previous);
    EXPECT_EQ(icon, QMessageBox::Warning);
    EXPECT_EQ(caption, QStringLiteral("Предупреждение"));
    EXPECT_EQ(text, QStringLiteral("Данная фурнитура принадлежит шкафу. Редактирование невозможно"));
}

}

int main(int argc, char **argv) { return RunDisplayTests(argc, argv, PrepareOpenGLViews); }
