#pragma once
// Every subsystem that needs a texture's file by its name (the engine's texture manager, the
// scene's material look-ups through the main window) asks the program's one texture index.
// Installing it replaces the engine's own look-up in the data root's "Textures" folder.
void InstallTextureIndex();
