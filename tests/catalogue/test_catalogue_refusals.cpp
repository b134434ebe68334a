// Refused catalogue input leaves the catalogue exactly as it was: patch files and the plate row
// blocks of the update folder's row files.
#include "CatalogueFixture.h"

#include "catalogue/DBUpdate.h"
#include "catalogue/PlateMaterial.h"
#include "framework/Serialization/InfoMemory.h"

#include <QStringList>
#include <algorithm>
#include <iterator>
#include <string>

using namespace Catalogue;
using namespace InfoFurniture;

namespace test_catalogue_refusals {

// Every row of every table, a line each: table, key, parent, name and the record as the file
// holds it.
using TSnapshot = std::vector<std::string>;

TSnapshot Snapshot(TCatalogueDatabases &set)
{
    TSnapshot out;
    for (TDBATableBase *table : set.CatalogueTables)
        for (unsigned i = 0; i < table->Count(); ++i) {
            TAFolderBase *row = table->AtBase(int(i));
            QStringList record;
            for (const QVariant &v : row->RecordValues()) record << v.toString();
            out.push_back(QStringLiteral("%1 #%2 in %3 \"%4\": %5")
                              .arg(table->TableName)
                              .arg(row->Index)
                              .arg(row->ParentIndex)
                              .arg(row->GetName(), record.join(QLatin1Char('|')))
                              .toStdString());
        }
    std::sort(out.begin(), out.end());
    return out;
}

class Refusals : public TCatalogueSetTest {
protected:
    // A folder "F" of plates on a vendor, a class and a unit of their own.
    TDBRowPlateMaterialDir *Supply(TCatalogueDatabases &set, const std::vector<QString> &plates)
    {
        auto *folder = set.TablePlateDirectory->NewRow(nullptr);
        folder->SetName(QStringLiteral("F"));
        folder->Post();
        TDBRowVendor *vendor = set.TableVendors->NewRow(nullptr);
        vendor->SetName(QStringLiteral("Завод"));
        vendor->SetAbout(QStringLiteral("about"));
        vendor->Post();
        TDBRowClass *cls = set.TableClasses->NewRow(nullptr);
        cls->SetName(QStringLiteral("КлассZ"));
        cls->SetType(3);
        cls->Post();
        TDBRowUnit *unit = set.TableUnits->NewRow(nullptr);
        unit->SetName(QStringLiteral("ЕдиницаZ"));
        unit->Post();
        set.TablePlateMaterials->UniqueNames = false;
        for (const QString &name : plates) {
            TDBRowPlateMaterial *p = set.TablePlateMaterials->NewRow(folder);
            p->SetName(name);
            p->Vendor = vendor->Index;
            p->SetClass(cls->Index);
            p->Unit = unit->Index;
            p->IsModified = true;
            p->Post();
        }
        set.TablePlateMaterials->UniqueNames = true;
        return folder;
    }
};

// The image with the "RowProperties" column that follows `text` (cp1251) renamed: the block
// holding it is refused there, as naming a column no table has.
QByteArray BrokenAfter(QByteArray image, const QString &text, qsizetype from = 0)
{
    const qsizetype at = image.indexOf(Cp1251::FromString(text), from);
    const qsizetype column = image.indexOf("RowProperties", at);
    EXPECT_TRUE(at >= 0 && column >= 0) << qPrintable(text);
    image[column + 12] = 'z';
    return image;
}

// A patch may match one row again (a folder of plates of one name): each read made a render
// material, and a patch refused after that left the one made before the last read (or, with
// three reads of the row, the one before that), since only a row's last read was taken back.
TEST_F(Refusals, APatchThatReadsARowAgainLeavesNothingOfItselfWhenRefused)
{
    auto a = Open(QStringLiteral("a"));
    const QByteArray patch = FolderImage(*a, Supply(*a, {QStringLiteral("x"), QStringLiteral("x"), QStringLiteral("x")}), true);
    const qsizetype lastRow = patch.lastIndexOf(Cp1251::FromString(QStringLiteral("КлассZ")));
    const struct {
        const char *what;
        bool folderThere;
    } cases[] = {{"into a folder it makes", false}, {"over a folder and a plate already there", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        auto b = Open(QString::fromLatin1(c.what).replace(QLatin1Char(' '), QLatin1Char('-')));
        auto *target = Target(*b);
        if (c.folderThere) {
            auto *folder = b->TablePlateDirectory->NewRow(target);
            folder->SetName(QStringLiteral("F"));
            folder->Post();
            b->TablePlateMaterials->NewRow(folder)->SetName(QStringLiteral("x"));
            b->SaveCatalogueDatabases(nullptr);
        }
        const TSnapshot before = Snapshot(*b);
        EXPECT_THROW(b->TablePlateDirectory->TreeExchange->ReadPatchImage(BrokenAfter(patch, QStringLiteral("КлассZ"), lastRow), target,
                                                                          QStringLiteral("pmaterialspatch"),
                                                                          TDBATableBase::SameNameInFolder, TDBATableBase::SameNameInFolder),
                     NkDamagedData);
        EXPECT_EQ(Snapshot(*b), before);
        EXPECT_EQ(b->ChangeCount(), 0);
    }
}

// A plate block brings its vendor, class and unit; refused in one of them, it left the rows it
// had added before that, and the one it was reading.
TEST_F(Refusals, ARefusedPlateBlockLeavesNoVendorClassOrUnit)
{
    auto a = Open(QStringLiteral("a"));
    Supply(*a, {QStringLiteral("x")});
    TDBRowPlateMaterial *plate = a->TablePlateMaterials->FindByName(QStringLiteral("x"));
    a->TablePlateMaterials->FormatName = QStringLiteral("pmaterials");
    const QByteArray rowFile = TDBUpdate(a->TablePlateMaterials).RowImage(plate);
    const QString parts[] = {QStringLiteral("Завод"), QStringLiteral("КлассZ"), QStringLiteral("ЕдиницаZ")};
    auto b = Open(QStringLiteral("b"));
    b->TablePlateMaterials->FormatName = QStringLiteral("pmaterials");
    for (const QString &part : parts) {
        SCOPED_TRACE(qPrintable(part));
        const TSnapshot before = Snapshot(*b);
        EXPECT_THROW(TDBUpdate(b->TablePlateMaterials).ImportRowImage(BrokenAfter(rowFile, part)), NkDamagedData);
        EXPECT_EQ(Snapshot(*b), before);
        EXPECT_EQ(b->ChangeCount(), 0);
    }
    // Whole, the file brings all three.
    const unsigned vendors = b->TableVendors->Count(), classes = b->TableClasses->Count(), units = b->TableUnits->Count();
    ASSERT_NE(TDBUpdate(b->TablePlateMaterials).ImportRowImage(rowFile), nullptr);
    EXPECT_EQ(b->TableVendors->Count(), vendors + 1);
    EXPECT_EQ(b->TableClasses->Count(), classes + 1);
    EXPECT_EQ(b->TableUnits->Count(), units + 1);
}

// An import reaches the files as one change: refused in its last row, the files read again hold
// what they held before it, though its earlier rows had been written and taken back; read whole,
// the files hold just what the catalogue in memory holds: the plates numbered apart, each on a
// render material of its own, the vendor, class and unit brought once.
TEST_F(Refusals, AnImportReachesTheFilesWholeOrLeavesThemAsTheyWere)
{
    auto a = Open(QStringLiteral("a"));
    const QByteArray image = FolderImage(*a, Supply(*a, {QStringLiteral("x"), QStringLiteral("x"), QStringLiteral("y")}));
    const qsizetype lastRow = image.lastIndexOf(Cp1251::FromString(QStringLiteral("КлассZ")));
    Target(*Open(QStringLiteral("b")));
    const auto fromFiles = [&] { return Snapshot(*Open(QStringLiteral("b"))); };
    // Reads into "Target" of a freshly opened catalogue; what memory holds after the read.
    const auto readInto = [&](const QByteArray &bytes) {
        auto set = Open(QStringLiteral("b"));
        TDBTreeImportExport &x = *set->TablePlateDirectory->TreeExchange;
        x.SetTables(set->TablePlateDirectory, set->TablePlateMaterials);
        x.ReadSubtreeImage(bytes, set->TablePlateDirectory->FindByName(QStringLiteral("Target")), QStringLiteral("pmaterials"));
        EXPECT_EQ(set->ChangeCount(), 0);
        return Snapshot(*set);
    };
    const TSnapshot before = fromFiles();
    EXPECT_THROW(readInto(BrokenAfter(image, QStringLiteral("КлассZ"), lastRow)), NkDamagedData);
    EXPECT_EQ(fromFiles(), before);

    const TSnapshot read = readInto(image);
    EXPECT_EQ(fromFiles(), read);
    auto set = Open(QStringLiteral("b"));
    TDBRowPlateMaterialDir *folder = set->TablePlateDirectory->FindByName(QStringLiteral("F"));
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->ParentIndex, set->TablePlateDirectory->FindByName(QStringLiteral("Target"))->Index);
    QStringList plates, fronts;
    for (unsigned i = 0; i < set->TablePlateMaterials->Count(); ++i) {
        TDBRowPlateMaterial *p = set->TablePlateMaterials->At(int(i));
        if (p->ParentIndex != folder->Index) continue;
        plates << p->GetName();
        fronts << p->FrontColor;
        EXPECT_NE(set->TableMaterials->FindByName(p->FrontColor), nullptr) << qPrintable(p->GetName());
        TDBRowVendor *vendor = set->TableVendors->FindByKey(p->Vendor);
        ASSERT_NE(vendor, nullptr) << qPrintable(p->GetName());
        EXPECT_EQ(vendor->GetName(), QStringLiteral("Завод"));
    }
    plates.sort();
    EXPECT_EQ(plates, (QStringList{QStringLiteral("x"), QStringLiteral("x_1"), QStringLiteral("y")}));
    fronts.removeDuplicates();
    EXPECT_EQ(fronts.size(), 3);
    const TSnapshot after = Snapshot(*set);
    std::vector<std::string> added;
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(added));
    // The folder, three plates, their render materials, and one vendor, class and unit.
    EXPECT_EQ(added.size(), 1u + 3 + 3 + 3);
}

}
