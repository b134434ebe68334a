#pragma once
// The registry of information trees: at most one per scene tree, a switch that turns the
// mirror on and off and a counter that freezes it during bulk rebuilds, the analysis of one
// scene object under the progress, the guard against objects of unassigned type, and the
// INFTREE image (byte present, int32 size, the tree block) of project files, clipboard and undo.
#include "framework/Serialization/MemoryCursor.h"
#include "infotree/InfoProgress.h"
#include "infotree/InfoTree.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>

class CFurnitureTree;
class CFurnitureNode;

namespace InfoFurniture {

// What the main window lends the registry. Each may stay empty.
struct TInfoTreeWindow {
    // Makes the information-tree page the active tool page.
    std::function<void()> ShowInfoTreePage;
};
TInfoTreeWindow &InfoTreeWindow();

// Turns the mirror on; the main window calls it when it is constructed. The report file "\_InfoReport.ini" is deleted.
// Calls nest: the mirror stays on until each enable has been matched by a disable (the main window
// disables when it goes), so one window closing leaves another's trees on.
void EnableInfoTrees();
void DisableInfoTrees();
bool InfoTreesEnabled();
void SuspendInfoTrees();
void ResumeInfoTrees();
int GetInfoTreesSuspendCount();

// The information tree of a scene tree, made on the first call (none while off or frozen).
// Connects the scene tree's information hooks in any case.
TInfoFurnitureTree *CreateInfoTree(CFurnitureTree *sceneTree);
TInfoFurnitureTree *FindInfoTree(const CFurnitureTree *sceneTree);
// Destroys the information tree of a scene tree (on, off or frozen); the scene tree's destructor calls it.
void DeleteInfoTree(CFurnitureTree *sceneTree);
void ClearInfoTree(CFurnitureTree *sceneTree);
void RemoveInfoNode(CFurnitureTree *sceneTree, int32_t key, bool removeChildren);
void AnalyseInfoNode(CFurnitureTree *sceneTree, int32_t key);
// AnalyseInfoNode for a leaf just inserted from a stored model, `model` naming the model (its
// format and bytes): the first leaf of a model is analysed and its analysis kept by the information tree,
// every later one takes a copy of it (the same result, without analysing the same mesh again).
void AnalyseModelNode(CFurnitureTree *sceneTree, int32_t key, const TModelKey &model);
CFurnitureTree *CurrentInfoSceneTree();

// Triangles of a leaf's parts, or of every leaf below a group.
int32_t CountNodeFaces(CFurnitureNode *node);

// True when no node of the scene tree's information tree is of unassigned type; otherwise
// false, and the information-tree page is shown when asked.
bool CheckInfoTreeAssigned(CFurnitureTree *sceneTree, bool showPage);
// True: the view's press, move or release is swallowed (an unassigned node exists).
bool InfoTreeMouseDownGuard();
bool InfoTreeMouseMoveGuard();
bool InfoTreeMouseUpGuard();

// The INFTREE image: 5 bytes without an information tree. Sizing and writing analyse the nodes
// a write needs first, so the size and the bytes written agree.
int32_t InfoTreeStreamSize(CFurnitureTree *sceneTree, uint32_t options);
void InfoTreeWrite(CFurnitureTree *sceneTree, TMemoryCursor &cursor, uint32_t options);
// Refuses a damaged image with NkDamagedData; the cursor then stands where it was.
void InfoTreeRead(CFurnitureTree *sceneTree, TMemoryCursor &cursor, uint32_t options);

}
