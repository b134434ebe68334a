// Saves the catalogue over and over until it is killed, the way a user's edits would: each save
// renames a render material together with the plate that names it (two files), and replaces a
// plate folder by a new one. Arguments: the folder of the database files. Writes one byte to
// standard output after its first save.
#include "catalogue/CatalogueDatabases.h"

#include <QCoreApplication>
#include <unistd.h>

using namespace Catalogue;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) return 2;
    TCatalogueDatabases set(QString::fromLocal8Bit(argv[1]));
    set.Open();
    TDBRowMaterial *material = nullptr;
    for (TDBRowMaterial *m : set.TableMaterials->Rows)
        if (m->Name.startsWith(QLatin1String("Gen"))) material = m;
    TDBRowPlateMaterial *plate = set.TablePlateMaterials->FindByName(QStringLiteral("Plate"));
    TAFolderBase *folder = nullptr;
    for (unsigned i = 0; i < set.TablePlateDirectory->Count(); ++i)
        if (set.TablePlateDirectory->AtBase(int(i))->Name.startsWith(QLatin1Char('F'))) folder = set.TablePlateDirectory->AtBase(int(i));
    if (!material || !plate || !folder) return 3;
    long long generation = material->Name.mid(3).toLongLong();
    bool told = false;
    for (;;) {
        ++generation;
        const QString g = QString::number(generation);
        material->Name = QStringLiteral("Gen") + g;
        material->IsModified = true;
        plate->FrontColor = material->Name;
        plate->IsModified = true;
        set.TablePlateDirectory->Delete(folder);
        folder = set.TablePlateDirectory->NewRow(nullptr);
        folder->Name = QStringLiteral("F") + g;
        folder->IsModified = true;
        set.SaveCatalogueDatabases(nullptr);
        if (!told) {
            told = ::write(1, "r", 1) == 1;
            if (!told) return 4;
        }
    }
}
