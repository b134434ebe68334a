// Windows, doors and plain openings of the objects catalogue go into walls: a product of an
// opening folder, pressed in the browser or chosen by a room tool button, becomes an opening
// that waits in the plan for its wall, with the product's model, sizes and looks.
#include "mainwindow/ui/SDIAppForm.h"

#include "controls/ui/MessageBox.h"
#include "engine/MyD3DApp.h"
#include "framework/Error.h"
#include "framework/IniFile.h"
#include "framework/Paths.h"
#include "startup/ui/StartupSequence.h"
#include "objects/ObjectDatabases.h"
#include "objects/ObjectRows.h"
#include "objects/ObjectTables.h"
#include "objects/ProductModel.h"
#include "objects/ui/ObjectsBrowser.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureTree.h"
#include "walls/OpeningProducts.h"
#include "walls/ui/RoomsMode.h"

#include <QAction>
#include <QDockWidget>
#include <QMessageBox>

namespace {
const char *BookmarkOf(int kind) { return kind == 1 ? "Окна" : kind == 2 ? "Двери" : "Проемы"; }

bool IsUnder(Objects::TObjectDatabases *db, int32_t folderKey, int32_t rootKey)
{
    // A guard against loops in damaged folder rows.
    for (int steps = 0; steps < 256 && folderKey > 0; ++steps) {
        if (folderKey == rootKey) return true;
        const Objects::TDBRowObjectCatalogue *f = db->DBTableObjectCatalogue->FindByKey(folderKey);
        folderKey = f ? f->ParentIndex : 0;
    }
    return rootKey <= 0;
}
}

void TSDIAppForm::WireOpeningCatalogue()
{
    using TBeforeInsert = Events::TPEvent<CFurnitureTree *, Objects::TDBRowObjectProduct *&, Objects::TDBRowObjectCatalogue *>;
    FObjectsBrowser->OnBeforeInsert.Connect(new TBeforeInsert::TPrEventFunctor(
        FRooms.get(), 1,
        [this](CFurnitureTree *tree, Objects::TDBRowObjectProduct *&product, Objects::TDBRowObjectCatalogue *folder) {
            if (tree != FFurnitureTree || !folder || !product) return false;
            if (OpeningKindOfCatalogueType(folder->GetCatalogueType()) < 0) return false;
            InsertOpeningProduct(product);
            product = nullptr;
            return true;
        }));
}

bool TSDIAppForm::InsertOpeningProduct(Objects::TDBRowObjectProduct *product)
{
    const int type = product ? product->GetCatalogueType() : -1;
    if (!FRooms || OpeningKindOfCatalogueType(type) < 0) return false;
    // Openings are placed in the rooms mode.
    if (QAction *room = Command("BtnRoom"); room && !room->isChecked()) room->setChecked(true);
    // The product is read into a scene of its own, without engine, only to take its model:
    // the document's scene and its undo are not touched, and the model keeps the catalogue's
    // material names (an engine's meshes would rename their groups).
    CFurnitureTree scratch;
    int index = -1;
    try {
        index = Objects::InsertToScene(*product, &scratch, 1);
    } catch (const NkError &e) {
        ShowMessage(this, QMessageBox::Warning, ApplicationTitle(), e.Message());
        return false;
    }
    CFurnitureNode *node = Objects::TopLevelNode(&scratch, index);
    bool made = false;
    if (node) {
        TOpeningProduct info;
        info.Name = node->GetAbout()->m_Product.name;
        info.CatalogueType = type;
        int32_t width = 0, height = 0, depth = 0;
        product->GetSizes(width, height, depth);
        info.Width = width, info.Height = height;
        info.HeightAboveFloor = product->HeightAboveFloor;
        made = FRooms->InsertFromCatalogue(scratch, node, info);
    }
    FD3DApp->Render();
    return made;
}

void TSDIAppForm::InsertOpeningFromButton(int kind)
{
    // The catalogue's product of the kind, from the folder its bookmark names first; our own
    // models when the catalogue has none or is not open.
    Objects::TObjectDatabases *db = Objects::ObjectDatabases();
    if (db && FObjectsBrowser && FObjectsDock) {
        const QString bookmark = QString::fromUtf8(BookmarkOf(kind));
        FObjectsBrowser->RestoreBookmark(bookmark);
        FObjectsDock->show();
        const int32_t root = TIniFile(Paths::Join(QStringLiteral("\\catalogue.ini")))
                                 .ReadInteger(QStringLiteral("object_bookmarks"), bookmark, -1);
        Objects::TDBRowObjectProduct *chosen = nullptr;
        for (Objects::TDBRowObjectProduct *p : db->DBTableObjectProducts->Rows) {
            if (OpeningKindOfCatalogueType(p->GetCatalogueType()) != kind) continue;
            if (IsUnder(db, p->ParentIndex, root)) {
                chosen = p;
                break;
            }
            if (!chosen) chosen = p;
        }
        if (chosen && InsertOpeningProduct(chosen)) return;
    }
    FRooms->InsertOpening(kind);
}
