/*
 * Registers a loader that opens the catalogue databases with the start-up's progress callbacks,
 * then hands the warnings kept by the opened databases to Warn when it is set.
 */
#include "catalogue/CatalogueSetup.h"

#include "catalogue/CatalogueDatabases.h"
#include "startup/StartupSteps.h"

namespace Catalogue {

void InstallCatalogueDatabases(std::optional<TCatalogueSeed> copied)
{
    AddCatalogueLoader(1, [copied = std::move(copied)](const TLoadProgress &progress) {
        OpenCatalogueDatabases(progress.Begin, progress.Step, progress.End, copied, progress.Ask);
        if (progress.Warn && CatalogueDatabases())
            for (const QString &text : CatalogueDatabases()->Warnings) progress.Warn(text);
    });
}

}
