#pragma once
// The folder list and the folder tree pair live with the catalogue's frames; the objects
// catalogue keeps its names for them.
#include "catalogue/ui/FrameABaseFolder.h"

namespace Objects {
using Catalogue::TAFolderBase;
using Catalogue::TDBATableBase;
using Catalogue::TFrameABaseFolder;
using Catalogue::TFrameABaseFolderTree;
}
