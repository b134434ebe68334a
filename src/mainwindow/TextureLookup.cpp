#include "mainwindow/TextureLookup.h"

#include "engine/TextureManager.h"
#include "scene/SceneServices.h"
#include "startup/TextureIndex.h"

void InstallTextureIndex(TSceneServices &scene)
{
    const auto find = [](const QString &name) { return TextureIndex().FindTexturePath(name); };
    TextureManager::SetPathResolver(find);
    scene.FindTexturePath = find;
}
