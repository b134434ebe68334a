#pragma once
// Shared set-up of the catalogue tests: an application object for Qt Sql and a fresh folder.
#include "catalogue/CatalogueDatabases.h"
#include "catalogue/FolderBase.h"
#include "catalogue/Tables.h"
#include "catalogue/TreeExchange.h"

#include "framework/Cp1251.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>

// A table shaped like the objects catalogue's products: an article and a price of their own.
class TProductRow : public Catalogue::TAFolderBase {
public:
    using Catalogue::TAFolderBase::TAFolderBase;
    void Describe(Catalogue::TColumnIo &io) override
    {
        io.Text("Article", Article);
        io.Float("Price", Price);
    }
    QString Article;
    double Price = 0;
};

class TCatalogueTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "test_catalogue";
            static char *argv[] = {name, nullptr};
            new QCoreApplication(argc, argv);
        }
    }
    QString Folder() const { return FDir.path(); }
    QString File(const QString &name) const { return FDir.path() + QLatin1Char('/') + name; }
    QTemporaryDir FDir;
};

// Whole catalogues in subfolders of the test's folder, and the plate tables' exchange files.
class TCatalogueSetTest : public TCatalogueTest {
protected:
    std::unique_ptr<Catalogue::TCatalogueDatabases> Open(const QString &sub)
    {
        auto set = std::make_unique<Catalogue::TCatalogueDatabases>(File(sub));
        set->Open();
        return set;
    }
    // A top folder "Target" to read into; the set's exchanger works on the plate tables.
    Catalogue::TDBRowPlateMaterialDir *Target(Catalogue::TCatalogueDatabases &set)
    {
        auto *target = set.TablePlateDirectory->NewRow(nullptr);
        target->SetName(QStringLiteral("Target"));
        target->Post();
        set.TablePlateDirectory->TreeExchange->SetTables(set.TablePlateDirectory, set.TablePlateMaterials);
        return target;
    }
    // The folder's subtree file, or its patch file, as the plate tables write them.
    QByteArray FolderImage(Catalogue::TCatalogueDatabases &set, Catalogue::TAFolderBase *folder, bool patch = false)
    {
        Catalogue::TDBTreeImportExport &x = *set.TablePlateDirectory->TreeExchange;
        x.SetTables(set.TablePlateDirectory, set.TablePlateMaterials);
        x.Select(folder);
        return patch ? x.PatchImage(QStringLiteral("pmaterialspatch")) : x.SubtreeImage(QStringLiteral("pmaterials"));
    }
};

// Builds expected images independently of the code under test.
struct TBytes {
    QByteArray B;
    TBytes &I32(int32_t v)
    {
        B.append(reinterpret_cast<const char *>(&v), 4);
        return *this;
    }
    TBytes &U8(uint8_t v)
    {
        B.append(static_cast<char>(v));
        return *this;
    }
    TBytes &F32(float v)
    {
        B.append(reinterpret_cast<const char *>(&v), 4);
        return *this;
    }
    TBytes &Text(const QString &t)
    {
        const QByteArray c = Cp1251::FromString(t);
        I32(static_cast<int32_t>(c.size()) + 1);
        B.append(c);
        B.append('\0');
        return *this;
    }
    // A block: header, version, options and the body.
    static QByteArray Block(const char *name, uint32_t version, const QByteArray &body)
    {
        TBytes h;
        const int32_t n = static_cast<int32_t>(std::strlen(name)) + 3;
        h.I32(n);
        h.B.append('\n');
        h.B.append(name);
        h.B.append('\n');
        h.B.append('\0');
        const int32_t size = static_cast<int32_t>(h.B.size()) + 12 + static_cast<int32_t>(body.size());
        h.I32(size).I32(static_cast<int32_t>(version)).I32(0);
        return h.B + body;
    }
};
