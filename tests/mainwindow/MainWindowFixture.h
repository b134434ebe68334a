#pragma once
// The main window's own tests: the shared window fixture with its file dialogs answered by the
// test (`chosen`), and a saved document of a few objects opened in the window.
#include "DocumentFixture.h"
#include "MainWindowTest.h"
#include "editing/LightShkaf.h"
#include "framework/Paths.h"

#include <QString>

class MainWindow : public TMainWindowTest {
protected:
    void SetUp() override
    {
        TMainWindowTest::SetUp();
        form->ChooseFileHook = [this](bool) { return chosen; };
    }
    // Objects "Шкаф 1", "Шкаф 2" ... saved as "objects.3di" in the test's folder, then opened.
    void OpenSavedObjects(int count = 2)
    {
        const QString folder = Paths::ProgramFolder();
        Paths::SetProgramFolder(dir.path());
        {
            TDocumentScene scene;
            scene.AddObjects(count);
            ASSERT_TRUE(scene.Doc->Save(dir.filePath(QStringLiteral("objects.3di"))));
        }
        ASSERT_TRUE(form->OpenProject(dir.filePath(QStringLiteral("objects.3di"))));
        Paths::SetProgramFolder(folder);
    }
    // A spot lamp on markers of its own, as the lamp tool leaves it.
    LightShkaf *AddSpotLamp()
    {
        TLamps &lamps = form->Document()->Lamps;
        auto *lamp = lamps.Add(std::make_unique<LightShkaf>(lamps));
        lamp->SetEngine(form->D3DApp(), form->FurnitureTree());
        lamp->SetType(D3DLIGHT_SPOT);
        lamp->CreateNodes();
        lamp->Apply();
        return lamp;
    }
    QString chosen;
};
