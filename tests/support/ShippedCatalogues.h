#pragma once
// The shipped catalogues in a test's data root, as a first start of the program leaves them:
// the materials catalogue (its databases, textures and light schemes) opened with its look-ups and
// texture index, and the objects catalogue opened. Close them after the window has gone.
#include "TestPaths.h"
#include "catalogue/CatalogueDatabases.h"
#include "catalogue/CatalogueSetup.h"
#include "objects/ObjectDatabases.h"
#include "startup/TextureIndex.h"

#include <QString>

#include <gtest/gtest.h>

inline void OpenShippedCatalogues(const QString &root)
{
    Catalogue::SeedDefaultCatalogue(TestPaths::Built("catalogue"), root);
    Catalogue::OpenCatalogueDatabases(nullptr, nullptr, nullptr);
    TextureIndex().ScanTextures();
    ASSERT_TRUE(Catalogue::CatalogueDatabases());
    Objects::SeedDefaultObjects(Objects::DefaultObjectsFolder(), root);
    Objects::OpenObjectDatabases({}, {}, {});
    ASSERT_TRUE(Objects::ObjectDatabases());
}

inline void CloseShippedCatalogues()
{
    Objects::CloseObjectDatabases();
    Catalogue::CloseCatalogueDatabases();
}
