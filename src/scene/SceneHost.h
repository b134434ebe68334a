#pragma once
// What a scene tree asks of the window that shows it (`CFurnitureTree::SetSceneHost`). A tree
// without a host says nothing, finds no texture file and reports no progress; a host that shows no
// messages or progress (a print, a preview) leaves those two as they are.
#include <QString>
#include <cstddef>

class ISceneHost {
public:
    virtual ~ISceneHost() = default;
    // A message for the user (a model that cannot be read, a group that cannot be undone).
    virtual void ShowSceneMessage(const QString & /*text*/) {}
    // The full path of a texture file by its bare name, or "-1".
    virtual QString FindSceneTexture(const QString &name) = 0;
    // Whether the mouse belongs to the mesh editor (its tool page is the current one): the
    // selection's mouse handling then leaves the views alone.
    virtual bool MeshEditingActive() = 0;
    // A read of an image into the tree got so far (bytes from the image's start).
    virtual void ReadProgress(std::size_t /*bytesRead*/) {}
};
