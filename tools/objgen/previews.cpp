// The sample scenes of the material editors: one node "OBJECT" each, stored as a packed model
// stream ("NkM.", the payload's length, one "TINodeMemory" block) with its information tree.
#include "framework/Error.h"
#include "framework/Serialization/InfoMemory.h"
#include "infotree/InfoAnalysis.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoRegistry.h"
#include "infotree/InfoTree.h"
#include "infotree/PanelAnalysis.h"
#include "objects/ProductShapes.h"
#include "regimes/NodeMemory.h"
#include "scene/FurnitureBrush.h"
#include "scene/FurnitureTree.h"

#include <QFile>
#include <QtEndian>

namespace ObjgenPreviews {

namespace {
// A scene of one leaf named "OBJECT", analysed as the scene's insertion does it.
QByteArray PackedScene(const shkaf &object, int32_t type = 0)
{
    CFurnitureTree tree;
    TInfoFurnitureTree *info = InfoFurniture::CreateInfoTree(&tree);
    InfoAnalysis::ConnectPanelAnalysis(*info);
    CDataNode *leaf = tree.AddData(new CFurnitureBrush(shkaf(object)));
    tree.UpdateNodeBounds(leaf);
    leaf->GetAbout()->m_Product.name = QStringLiteral("OBJECT");
    // The analysis would take a block for a panel; a decor says what it is.
    {
        const TForcedNodeType forced(info, type);
        InfoFurniture::AnalyseInfoNode(&tree, leaf->GetKey());
    }
    InfoInstrument::TINodeMemory memory(&tree, leaf);
    QByteArray payload(qsizetype(memory.Memory(nullptr, InfoFurniture::MEMORY_COUNT, 0, 0)), '\0');
    auto cursor = InfoFurniture::TMemoryCursor::ForWrite(payload);
    memory.Memory(&cursor, InfoFurniture::MEMORY_WRITE, 0, 0);
    QByteArray stream("NkM.");
    const quint32 length = qToLittleEndian(quint32(payload.size()));
    stream.append(reinterpret_cast<const char *>(&length), 4);
    return stream + payload;
}

void Write(const QString &file, const QByteArray &bytes)
{
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.flush())
        throw NkError(QStringLiteral("cannot write %1").arg(file));
}

D3DVECTOR V(float x, float y, float z) { return D3DVECTOR{x, y, z}; }
}

void WritePreviewScenes(const QString &folder)
{
    InfoFurniture::EnableInfoTrees();
    const std::shared_ptr<const void> joints = InfoAnalysis::HoldJoints();
    const QString grey = QStringLiteral("Серый");
    // A plate: an 18 mm board lying flat; slot 0 its faces, the edge slots its four sides.
    shkaf plate;
    Objects::AddBox(plate, V(0, 0, 0), V(0.6f, 0.018f, 0.4f), QStringLiteral("OBJECT"), grey);
    Write(folder + QStringLiteral("/PREVIEWPLATE.NkM"), PackedScene(plate));
    // An edge band: seen on the sides of a narrow 22 mm board.
    shkaf edge;
    Objects::AddBox(edge, V(0, 0, 0), V(0.3f, 0.022f, 0.12f), QStringLiteral("OBJECT"), grey);
    Write(folder + QStringLiteral("/PREVIEWEDGE.NkM"), PackedScene(edge));
    // A decor: a block whose every face shows the texture.
    shkaf decor;
    Objects::AddBox(decor, V(0, 0, 0), V(0.4f, 0.4f, 0.4f), QStringLiteral("OBJECT"), grey);
    Write(folder + QStringLiteral("/PREVIEWDECOR.NkM"), PackedScene(decor, TInfoFurnitureNode::TypeDecor));
}

}
