/*
 * Hands the texture manager a resolver that calls TextureIndex() at each look-up.
 */
#include "mainwindow/TextureLookup.h"

#include "engine/TextureManager.h"
#include "startup/TextureIndex.h"

void InstallTextureIndex()
{
    TextureManager::SetPathResolver([](const QString &name) { return TextureIndex().FindTexturePath(name); });
}
