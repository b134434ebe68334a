#include "mainwindow/TextureLookup.h"

#include "engine/TextureManager.h"
#include "scene/SceneServices.h"
#include "startup/TextureIndex.h"

void InstallTextureIndex()
{
    const auto find = [](const QString &name) { return TextureIndex().FindTexturePath(name); };
    TextureManager::SetPathResolver(find);
    SceneServices().FindTexturePath = find;
}
