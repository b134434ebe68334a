/*
 * Turns a branch of the catalogue tree into folders on disk. ExportBranch makes one TExporter,
 * whose Branch walks folders and products recursively and extends the path on the way down. A
 * product is placed in the exporter's own scene, gathered into one object, taken out again, given
 * short Latin names and saved; its textures are then copied beside the model. Folders, models and
 * copies that fail are noted in the shared Report, and the walk goes on with the next sibling.
 */
#include "objects/ModelExport.h"

#include "files3ds/Writer3DS.h"
#include "framework/Translate.h"
#include "objects/ProductModel.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureBrush.h"
#include "scene/FurnitureTree.h"
#include "scene/HierarchyTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Objects {

namespace {

// The table is indexed by the distance from the first letter of the alphabet: U+0416 is entry 6,
// "zh", and as a capital gives "ZH". U+0401 and U+0451 lie outside both runs and need their own
// lines. Other characters pass unchanged.
QString Latin(QChar c)
{
    static const char *table[] = {"a", "b", "v", "g", "d", "e", "zh", "z", "i", "y", "k", "l", "m", "n", "o", "p",
                                  "r", "s", "t", "u", "f", "h", "c", "ch", "sh", "sch", "", "y", "", "e", "yu", "ya"};
    const char16_t u = c.unicode();
    if (u >= 0x0410 && u <= 0x042F) return QString::fromLatin1(table[u - 0x0410]).toUpper();
    if (u >= 0x0430 && u <= 0x044F) return QString::fromLatin1(table[u - 0x0430]);
    if (u == 0x0401) return QStringLiteral("E");
    if (u == 0x0451) return QStringLiteral("e");
    return QString(c);
}

QString Extension(const QString &file)
{
    const int dot = file.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : file.mid(dot);
}

// Every leaf of the node with its vertices carried into the node's world frame, as one object.
shkaf Gather(CFurnitureNode *node)
{
    shkaf all;
    for (CFurnitureIterator it(node); !it.Done(); it.Next()) {
        CFurnitureBrush *brush = it.GetBrush();
        if (!brush) continue;
        const D3DMATRIX world = it.GetNode()->GetAbout()->m_mWorld;
        for (const Obj &source : brush->pData->parts) {
            // The transform is applied to a copy, so the brush keeps its parts in their local
            // coordinates.
            Obj part = source;
            part.TransformVertices(world);
            all.parts.push_back(std::move(part));
        }
    }
    all.ApplyMaterialNames();
    return all;
}

// Db and FindTexture are references, so an exporter must not outlive the call that supplied them.
struct TExporter {
    TObjectDatabases &Db;
    const std::function<QString(const QString &)> &FindTexture;
    TExportReport Report = {};
    CFurnitureTree Scene{nullptr}; // products are placed here, never in the user's scene

    bool MakeFolder(const QString &path)
    {
        if (QDir().mkpath(path)) return true;
        Report.Failures << path;
        return false;
    }

    void Product(TDBRowObjectProduct *p, const QString &path)
    {
        int index = -1;
        // An exception and a negative index mean the same here: the product is listed as skipped
        // and leaves no folder behind.
        try {
            index = InsertToScene(*p, &Scene, 0);
        } catch (const NkError &) {
            index = -1;
        }
        if (index < 0) {
            Report.Skipped << p->GetCaption();
            return;
        }
        CFurnitureNode *node = TopLevelNode(&Scene, index);
        shkaf object = Gather(node);
        // Gather must run first, because it reads the brushes of the node removed here. Removal
        // leaves the scene ready for the next product.
        Scene.RemoveWithInfoAndMeshes(node->GetKey());
        QStringList materialNames, partNames;
        std::vector<std::pair<QString, QString>> textures;
        for (MaterialStruct &m : object.materials) {
            const QString shortName = TransliterateShortName(m.name, materialNames);
            materialNames << shortName;
            const QString copy = shortName + Extension(m.textureName);
            // The original texture name is kept for the lookup below, before the material is given
            // the new one. With the short name "Dub", "oak.jpg" is paired with "Dub.jpg".
            if (!m.textureName.isEmpty()) textures.emplace_back(m.textureName, copy);
            m.name = shortName;
            m.textureName = m.textureName.isEmpty() ? QString() : copy;
        }
        for (Obj &part : object.parts) {
            for (fmat &g : part.materials) {
                g.name = TransliterateShortName(g.name, {});
                g.textureName = g.textureName.isEmpty() ? QString() : g.name + Extension(g.textureName);
            }
            part.name = TransliterateShortName(part.name, partNames);
            partNames << part.name;
        }
        if (!MakeFolder(path)) return;
        // The model takes the name of its folder: "out/Shelf(12)" gives
        // "out/Shelf(12)/Shelf(12).3ds".
        const QString file = path + QLatin1Char('/') + QFileInfo(path).fileName() + QStringLiteral(".3ds");
        try {
            Save3DS(object, file);
            ++Report.Written;
        } catch (const NkError &e) {
            Report.Failures << file + QStringLiteral(": ") + e.Message();
            return;
        }
        if (!FindTexture) return;
        for (const auto &[name, copy] : textures) {
            // A texture is looked up by its bare name only.
            const QString found = FindTexture(QFileInfo(name).fileName());
            // A texture that cannot be found is passed over without an entry in Failures.
            if (found.isEmpty() || !QFileInfo(found).isFile()) continue;
            const QString target = path + QLatin1Char('/') + CleanFolderName(copy);
            // QFile::copy refuses to overwrite, so a copy left by an earlier export has to go
            // first.
            QFile::remove(target);
            if (!QFile::copy(found, target)) Report.Failures << target;
        }
    }

    void Branch(TAFolderBase *row, const QString &path)
    {
        if (!row) return;
        // Membership in a table decides what the row is, and it is what permits the static_cast to
        // a product below. A row found in neither table is ignored.
        if (Db.DBTableObjectCatalogue->IndexOf(row) >= 0) {
            if (!MakeFolder(path)) return;
            // The index in brackets keeps siblings of equal name in separate folders. The test
            // against row stops a folder that is its own parent from recursing into itself.
            for (TDBRowObjectCatalogue *f : Db.DBTableObjectCatalogue->Rows)
                if (f->ParentIndex == row->Index && f != row)
                    Branch(f, path + QLatin1Char('/') + CleanFolderName(f->Name + QStringLiteral("(%1)").arg(f->Index)));
            for (TDBRowObjectProduct *p : Db.DBTableObjectProducts->Rows)
                if (p->ParentIndex == row->Index)
                    Branch(p, path + QLatin1Char('/') +
                                  CleanFolderName(p->Article + QLatin1Char(' ') + p->Name + QStringLiteral("(%1)").arg(p->Index)));
        } else if (Db.DBTableObjectProducts->IndexOf(row) >= 0) {
            Product(static_cast<TDBRowObjectProduct *>(row), path);
        }
    }
};

}

QString TransliterateShortName(const QString &name, const QStringList &given)
{
    QString latin;
    // Only the first 8 source characters count, and dropped ones are not replaced by later ones.
    // Letters may grow into several, hence the second cut below: "Шкаф угловой" is cut to "Шкаф
    // угл" and becomes "SHkafugl".
    for (QChar c : name.left(8)) {
        if (c == QLatin1Char(' ') || c == QChar(0x042A) || c == QChar(0x044A) || c == QChar(0x042C) || c == QChar(0x044C)) continue;
        latin += Latin(c);
    }
    latin = latin.left(8);
    auto taken = [&](const QString &candidate) {
        for (const QString &g : given)
            if (g.toUpper() == candidate.toUpper()) return true;
        return false;
    };
    // Each collision appends its suffix to the name as it stands, so a short name that collides
    // twice carries both ("AB~1~2").
    QString candidate = latin;
    // The name is shortened to make room for the suffix: "SHkafugl" becomes "SHkafu~1", and if
    // that is taken too, "SHkafu~2".
    for (int n = 1; taken(candidate); ++n) {
        const QString suffix = QStringLiteral("~%1").arg(n);
        candidate = candidate.left(8 - suffix.size()) + suffix;
    }
    return candidate;
}

QString CleanFolderName(const QString &name)
{
    QString out;
    for (QChar c : name) {
        // Replacement comes before the dots are stripped: "..\x" becomes ".._x" and then "_x",
        // while ".." ends up empty and becomes "_".
        const bool reserved = QStringLiteral("\\/:*?\"<>|").contains(c) || c.unicode() < 0x20 || c.unicode() == 0x7F;
        out += reserved ? QLatin1Char('_') : c;
    }
    while (out.startsWith(QLatin1Char('.'))) out.remove(0, 1);
    return out.isEmpty() ? QStringLiteral("_") : out;
}

TExportReport ExportBranch(TObjectDatabases &db, TAFolderBase *row, const QString &path,
                           const std::function<QString(const QString &)> &findTexture)
{
    TExporter exporter{db, findTexture};
    exporter.Branch(row, path);
    return exporter.Report;
}

}
