/*
 * Holds one shared factory slot, empty until a caller assigns it.
 */
#include "scene/SceneBinds.h"

std::function<std::unique_ptr<ISceneBinds>(CFurnitureTree *, int)> &SceneBindsFactory()
{
    static std::function<std::unique_ptr<ISceneBinds>(CFurnitureTree *, int)> factory;
    return factory;
}
