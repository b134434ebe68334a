#pragma once
// The real main window for the modelling tools: a saved document of given objects opened in it,
// and the buttons of the mode column and its pages pressed by mouse.
#include "MainWindowFixture.h"
#include "scene/FurnitureBrush.h"
#include "scene/FurnitureTree.h"

#include <QStackedWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <vector>

class TModellingWindow : public MainWindow {
protected:
    // The objects saved as a document in the test's folder and opened; the file's path.
    QString OpenObjects(const std::vector<shkaf> &objects, const QString &name)
    {
        const QString file = dir.filePath(name);
        {
            TDocumentScene scene;
            CFurnitureTree source;
            for (const shkaf &o : objects) source.AddData(new CFurnitureBrush(o));
            const QByteArray image = WriteImage([&] { return source.MemorySize(1); },
                                                [&](InfoFurniture::TMemoryCursor &c) { source.WriteObjects(c, 1); });
            auto cursor = InfoFurniture::TMemoryCursor::ForRead(image);
            scene.Tree->ReadObjects(cursor, 0, 6);
            EXPECT_TRUE(scene.Doc->Save(file));
        }
        EXPECT_TRUE(form->OpenProject(file));
        return file;
    }
    QToolButton *ColumnButton(const char *name)
    {
        auto *column = form->findChild<QToolBar *>(QStringLiteral("plToolbars"));
        QAction *a = form->findChild<QAction *>(QString::fromLatin1(name));
        if (column && a && column->widgetForAction(a)) return qobject_cast<QToolButton *>(column->widgetForAction(a));
        return form->ModePages->findChild<QToolButton *>(QString::fromLatin1(name));
    }
    void ClickColumn(const char *name)
    {
        QToolButton *b = ColumnButton(name);
        ASSERT_TRUE(b && b->isVisible()) << name;
        QTest::mouseClick(b, Qt::LeftButton);
        QApplication::processEvents();
    }
};
