/*
 * Keeps the catalogue loaders in one process-wide list, sorted as they are added, and runs them
 * from front to back.
 */
#include "startup/StartupSteps.h"

#include <algorithm>

namespace {
struct TLoaderEntry {
    int order;
    TCatalogueLoader loader;
};
std::vector<TLoaderEntry> &Loaders()
{
    // Created on first use, so registering works even during static initialisation.
    static std::vector<TLoaderEntry> list;
    return list;
}
}

void AddCatalogueLoader(int order, TCatalogueLoader loader)
{
    auto &list = Loaders();
    // Finds the place behind equal orders: adding 1 to 1, 2 gives 1, 1, 2.
    const auto at = std::upper_bound(list.begin(), list.end(), order,
                                     [](int o, const TLoaderEntry &e) { return o < e.order; });
    list.insert(at, {order, std::move(loader)});
}

void RunCatalogueLoaders(const TLoadProgress &progress)
{
    // An exception from a loader ends the loop, and the loaders behind it do not run.
    for (const TLoaderEntry &e : Loaders()) e.loader(progress);
}

void ClearCatalogueLoaders() { Loaders().clear(); }
