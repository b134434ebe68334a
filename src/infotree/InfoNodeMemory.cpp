// The node block "TInfoFurnitureNode" (version 15), its named sub-blocks and the masked change
// serializer of the node's undo records.
#include "framework/Translate.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoAnalysis.h"
#include "infotree/InfoTree.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "scene/FurnitureTree.h"

#include <algorithm>
#include <unordered_set>

using namespace InfoFurniture;

namespace {
std::vector<TInfoNodeSubBlock *> &SubBlockList()
{
    static std::vector<TInfoNodeSubBlock *> blocks;
    return blocks;
}
TInfoNodeSubBlock *FindSubBlock(const QString &name)
{
    for (TInfoNodeSubBlock *b : SubBlockList())
        if (b->Name == name) return b;
    return nullptr;
}

// Locks an event for a scope.
template <class E> struct TEventLock {
    explicit TEventLock(E &event) : Event(event) { Event.Lock(); }
    ~TEventLock() { Event.Unlock(); }
    E &Event;
};
}

void TInfoNodeSubBlock::NameRefusal(const QString &text) const
{
    if (Tree && Tree->ReadingNodes()) Tree->AddReadProblem(text);
    else if (Tree) Tree->Notices.Telling.Fire(text);
}

void TInfoFurnitureNode::RegisterSubBlock(TInfoNodeSubBlock *block)
{
    TInfoNodeSubBlock *same = FindSubBlock(block->Name);
    if (same == block) return;
    NK_CHECK_TEXT(same == nullptr, "bBlock == Block");
    SubBlockList().push_back(block);
}

void TInfoFurnitureNode::UnregisterSubBlock(TInfoNodeSubBlock *block)
{
    auto &blocks = SubBlockList();
    blocks.erase(std::remove(blocks.begin(), blocks.end(), block), blocks.end());
}

int32_t TInfoFurnitureNode::PartCount() const
{
    CFurnitureBrush *data = FNode && FNode->IsChild() ? FNode->GetData() : nullptr;
    return data ? data->pData->NumFurn() + 1 : 0;
}

uint32_t TInfoFurnitureNode::Memory(TMemoryCursor *cursor, int mode, uint32_t options)
{
    if (FTree && mode != MEMORY_COUNT) FTree->Notices.BeforeNodeMemory.Fire(this, static_cast<uint32_t>(mode));
    for (TInfoNodeSubBlock *block : SubBlockList()) {
        block->Node = this;
        block->Tree = FTree;
        block->Key = FKey;
    }
    const uint32_t result = MemoryBlock(cursor, mode, options, "TInfoFurnitureNode", BlockVersion,
                                        [&](TInfoMemory &m) { MemoryFields(m); });
    // Planes the read did not make over are not kept.
    if (mode & MEMORY_READ) SparePlanes.clear();
    if (FTree && mode != MEMORY_COUNT) FTree->Notices.AfterNodeMemory.Fire(this, static_cast<uint32_t>(mode));
    return result;
}

void TInfoFurnitureNode::MemoryFields(TInfoMemory &m)
{
    const bool reading = m.Reading();
    const uint32_t v = m.Version();
    const uint32_t options = m.Options();
    TMemoryCursor *cursor = m.Cursor();
    if (!reading) NK_CHECK_TEXT(FNode != nullptr, "(SAVE & IF_LOAD) || (pNode != NULL)");

    // A node outside every tree is written as a full copy.
    TNodeMemoryContext outside;
    TNodeMemoryContext &context = FTree ? FTree->MemoryContext : outside;
    if (v >= 11) m.Field(context.Kind);
    else if (reading) context.Kind = 2;
    // A full copy replaces the analysis; a regime's copy reads into the records the node has.
    if (reading && context.Restoring != 1 && !(context.Kind == 1 && context.Restoring == 0)) ClearData(false);

    int32_t key = FKey, type = FType;
    uint8_t analysed = FIsAnalysed ? 1 : 0, group = FIsGroup ? 1 : 0;
    m.Field(key);
    m.Field(type);
    m.Field(analysed);
    m.Field(group);
    if (reading) {
        FType = type;
        FIsAnalysed = analysed != 0;
        FIsGroup = group != 0;
        CFurnitureTree *scene = FTree ? FTree->SceneTree() : nullptr;
        SetKey(scene ? static_cast<int32_t>(scene->TranslateKey(static_cast<uint32_t>(key))) : key);
        CFurnitureNode *engineNode = scene ? FTree->FindSceneNode(FKey) : nullptr;
        if (!engineNode)
            throw TInfoNodeSkipped(QStringLiteral("Узел информационного дерева с ключом %1 пропущен: в сцене нет такого объекта.").arg(key));
        if (engineNode->GetInfoNode() && engineNode->GetInfoNode() != this)
            throw TInfoNodeSkipped(QStringLiteral("Узел информационного дерева с ключом %1 пропущен: объект уже связан с другим узлом.").arg(key));
        LinkEngineNode(engineNode);
    }

    bool putOff = false;
    if (FIsAnalysed && !FIsGroup) {
        int32_t count = static_cast<int32_t>(InfoObjs.size());
        m.Field(count);
        // Records that do not match the object's parts end the block here; the node is
        // analysed again by whoever needs it.
        if (count != PartCount()) return;
        putOff = reading && PutOffRecords(cursor, count, v, options);
        for (int32_t i = 0; i < count && !putOff; ++i) {
            if (reading && InfoObjs.size() < static_cast<std::size_t>(i) + 1) InfoObjs.emplace_back(NewRecordForRead(i));
            m.Add(InfoObjs[static_cast<std::size_t>(i)]->Memory(cursor, m.Mode(), options));
        }
        if (v < 9) {  // texts of old blocks, read and dropped
            int32_t texts = 0;
            m.Field(texts);
            for (int32_t i = 0; i < texts; ++i) {
                QString dropped;
                m.String(dropped);
            }
        }
        if (reading && !putOff) SizePlateMaterials();
    }

    m.Field(FReserved);
    if (v >= 1) {
        int32_t lines = static_cast<int32_t>(InfoFurns.size());
        m.Field(lines);
        if (reading) {
            if (lines < 0) throw NkDamagedData(TranslateText(QStringLiteral("Данные повреждены: неверное число строк фурнитуры.")));
            InfoFurns.clear();
        }
        for (int32_t i = 0; i < lines; ++i) {
            InfoFurn line = reading ? InfoFurn{} : InfoFurns[static_cast<std::size_t>(i)];
            if (v >= 2) m.String(line.Article);
            m.String(line.Name);
            m.Field(line.Count);
            m.String(line.Unit);
            m.Field(line.Cost);
            if (reading) InfoFurns.push_back(line);
        }
        // The price dialog keeps its own lines; a count pass leaves them for the write.
        if (m.Mode() != MEMORY_COUNT) InfoFurns.clear();
    }
    if (v >= 4) m.Field(FKind);
    if (v >= 5 && !FIsGroup) {
        uint8_t visible = IsVisible() ? 1 : 0;
        m.Field(visible);
        if (reading && FTree) {
            TEventLock lock(FTree->OnVisible);
            SetVisible(visible != 0, false);
        }
    }
    if (v >= 14) {
        uint8_t reverse = FReverseChildren ? 1 : 0;
        m.Field(reverse);
        // This scene keeps a group's chain order when it reads (the older reader reversed it and
        // stored the negation), so the byte is taken as it stands.
        if (reading) FReverseChildren = reverse != 0;
    }
    if (v >= 7) {
        uint64_t id = ID();
        if (m.Identity(id)) SetID(id);
    }
    if (v >= 8)
        m.Add(MemoryBlock(cursor, m.Mode(), options, "TInfoFurnitureNode::TSettingsNode", 0,
                          [&](auto &s) { s.Field(Settings.Flags); }));
    if (v >= 10) {
        m.Field(FAxisX);
        m.Field(FAxisY);
        m.Field(FAxisZ);
    }
    if (v >= 3) m.Add(MemorySubBlocks(cursor, m.Mode(), options));
    // An unanalysed node is analysed, not retyped: a stored type leads the analysis.
    if (reading && !FIsGroup && InfoObjs.empty() && !putOff && TreeParts().Analysis)
        AnalyseAs(FType != TypeUnassigned ? FType : ForcedType());
    if (v >= 12) MemoryMaster(m);
    if (v >= 13) m.Field(FHeightAboveFloor);
    if (reading && v < 6) {
        const int32_t stored = FType;
        FType = TypeUnassigned;
        SetType(stored);
        if (FType == TypeUnassigned) SetType(TypeDecor);
        FUpdateGeometry = true;
        Update();
        InfoTreeChanged = 1;
    }
    if (v >= 15) m.Field(FUpAxis);
    if (reading && !putOff) FinishReadRecords();
    if (m.Mode() != MEMORY_COUNT && FOrigin == 0) FOrigin = FIsGroup ? 2 : 1;
}

TInfoObj *TInfoFurnitureNode::NewRecordForRead(int32_t part)
{
    IInfoAnalysis *analysis = TreeParts().Analysis;
    TInfoObj *record = analysis ? analysis->MakeRecord(*this, part) : nullptr;
    return record ? record : new TKeptInfoObj(this, part);
}

void TInfoFurnitureNode::SizePlateMaterials()
{
    PlateMaterials.clear();
    if (FType == TypePanel) {
        if (InfoObjs.size() != 1) throw NkDamagedData(TranslateText(QStringLiteral("Данные повреждены: InfoObjs.size() == 1")));
        const Obj &part = FNode->GetData()->pData->parts.front();
        PlateMaterials.resize(static_cast<std::size_t>(part.MaterialCount()));
    }
}

void TInfoFurnitureNode::FinishReadRecords()
{
    // The record checked its planes as it read; a sub-block, master or older block's step read
    // since may have changed the mesh or its placement, and then they are checked again.
    if (InfoObjs.size() == 1 && !(FTree && FTree->CheckedPlanesStillHold(InfoObjs.front().get())) &&
        !InfoObjs.front()->CheckPlanes()) {
        if (FTree) FTree->Notices.Telling.Fire(TranslateText(QStringLiteral("Объект неисправен.Будет предпринята попытка восстановления.")));
        Analyse(false);
        InfoTreeChanged = 1;
    }
    if (FTree) FTree->ForgetCheckedPlanes(nullptr);
    Classify();
    // A panel's edge bands are mapped along its axes, known only now.
    if (FType == TypePanel) ApplyMaterialMapping(-1, false);
}

namespace {
// Moves past a framed block (name, size, version ...) by its stored size; false when the header
// does not frame one within the bounds.
bool SkipFramedBlock(TMemoryCursor &cursor)
{
    TMemoryCursor probe = cursor;
    const int32_t n = probe.Take<int32_t>();
    if (n < 3 || static_cast<std::size_t>(n) + 4 > probe.Remaining()) return false;
    probe.Skip(static_cast<std::size_t>(n));
    const uint32_t size = probe.Take<uint32_t>();
    if (size < 4u + static_cast<uint64_t>(n) + 8u || size > cursor.Remaining()) return false;
    cursor.Skip(size);
    return true;
}
void SkipText(TMemoryCursor &cursor)
{
    const int32_t n = cursor.Take<int32_t>();
    if (n < 1) cursor.ThrowPastEnd(0);
    cursor.Skip(static_cast<std::size_t>(n));
}

// What follows a leaf's records in a current node block (MemoryFields' order): whether the leaf
// is hidden and carries no sub-block and no master, so that nothing else read with the node can
// look at its records. Any doubt answers false: the records are then read in place.
bool HiddenAndBare(TMemoryCursor cursor)
{
    try {
        cursor.Skip(sizeof(uint64_t));  // reserved
        const int32_t lines = cursor.Take<int32_t>();
        if (lines < 0) return false;
        for (int32_t i = 0; i < lines; ++i) {
            SkipText(cursor);  // article
            SkipText(cursor);  // name
            cursor.Skip(sizeof(int32_t));
            SkipText(cursor);  // unit
            cursor.Skip(sizeof(double));
        }
        cursor.Skip(sizeof(int32_t));  // kind
        if (cursor.Take<uint8_t>() != 0) return false;  // shown
        cursor.Skip(1);  // children's order
        const uint8_t identity = cursor.Take<uint8_t>();
        if (identity > 1) return false;
        if (identity) cursor.Skip(sizeof(uint64_t));
        if (!SkipFramedBlock(cursor)) return false;  // settings
        cursor.Skip(3 * sizeof(D3DVECTOR));  // axes
        // The sub-blocks' container: header, options, then the number of sub-blocks.
        TMemoryCursor container = cursor;
        if (!SkipFramedBlock(cursor)) return false;
        const int32_t n = container.Take<int32_t>();
        container.Skip(static_cast<std::size_t>(n) + 3 * sizeof(uint32_t));
        if (container.Take<uint32_t>() != 0) return false;
        return cursor.Take<int32_t>() == 0;  // the master's kind
    } catch (const NkError &) {
        return false;
    }
}
}

bool TInfoFurnitureNode::PutOffRecords(TMemoryCursor *cursor, int32_t count, uint32_t version, uint32_t options)
{
    if (!FTree || !FTree->TakesPutOffRecords() || version != BlockVersion || count <= 0 || !InfoObjs.empty() ||
        FTree->MemoryContext.Restoring != 0 || !TreeParts().Analysis || (FType == TypePanel && count != 1))
        return false;
    TMemoryCursor past = *cursor;
    for (int32_t i = 0; i < count; ++i)
        if (!TInfoObj::SkipStored(past)) return false;
    if (!HiddenAndBare(past)) return false;
    FTree->FPutOff.push_back({this, *cursor, count, options});
    cursor->SetPos(past.Pos());
    return true;
}

void TInfoFurnitureNode::ReadPutOffRecords(TMemoryCursor at, int32_t count, uint32_t options)
{
    for (int32_t i = 0; i < count; ++i) {
        InfoObjs.emplace_back(NewRecordForRead(i));
        InfoObjs.back()->Memory(&at, MEMORY_READ, options);
    }
    SizePlateMaterials();
    FinishReadRecords();
}

void TInfoFurnitureNode::MemoryMaster(TInfoMemory &m)
{
    const bool reading = m.Reading();
    int32_t kind = (FMaster && !FMaster->IsStoredElsewhere()) ? FMaster->Kind() : 0;
    m.Field(kind);
    if (reading) {
        if (kind == 0 || kind == TMaster::KindCupboard) return;  // the cabinet's own sub-block holds it
        if (kind != TMaster::KindShape && kind != TMaster::KindVarLength)
            throw TInfoNodeSkipped(
                QStringLiteral("Узел информационного дерева с ключом %1 пропущен: неизвестный вид мастера %2.").arg(FKey).arg(kind));
        const IInfoMasters *masters = TreeParts().Masters;
        TMaster *master = masters ? masters->MakeMaster(FTree, this, kind) : nullptr;
        // Without the master's class its block is kept as it stands.
        FMaster.reset(master ? master : new TKeptMaster(kind, QByteArray()));
        MarkWork();
    }
    if (kind == 0 || !FMaster) return;
    try {
        m.Add(FMaster->Memory(m.Cursor(), m.Mode(), m.Options()));
    } catch (const TInfoNodeSkipped &) {
        throw;
    } catch (const NkDamagedData &error) {
        if (!reading) throw;
        FMaster.reset();
        throw TInfoNodeSkipped(QStringLiteral("Узел информационного дерева с ключом %1 пропущен: %2").arg(FKey).arg(error.Message()));
    }
}

uint32_t TInfoFurnitureNode::MemorySubBlocks(TMemoryCursor *cursor, int mode, uint32_t options)
{
    // The registered owners' blocks, then the kept blocks of owners this build lacks.
    const auto &list = SubBlockList();
    const std::vector<TBlockInfoMemory *> blocks(list.begin(), list.end());
    return MemorySubBlockContainer(cursor, mode, options, blocks, &FKeptSubBlocks);
}

// ---------------------------------------------------------------- masked change serializer

namespace {
// The nodes whose mesh snapshot the group being recorded holds, and the stack of that group.
struct TMeshUndoSet {
    std::unordered_set<uint64_t> Ids;
    const UndoRedo::TCStackUndoRedo *Stack = nullptr;
};
TMeshUndoSet &MeshUndoSet()
{
    static TMeshUndoSet set;
    return set;
}
void ClearMeshUndoSet(UndoRedo::TCStackUndoRedo *, UndoRedo::TSUREvents &) { MeshUndoSet().Ids.clear(); }
// Also when a group begins: an undo or redo writes snapshots too, and those must not keep the
// next group's first drag from recording its own.
void ClearMeshUndoSetOnBegin(UndoRedo::TCStackUndoRedo *, const QString &) { MeshUndoSet().Ids.clear(); }
// One subscription each, whatever the number of calls (same identity).
UndoRedo::TCStackUndoRedo *SubscribeMeshUndoSet()
{
    UndoRedo::TCStackUndoRedo *stack = UndoRedo::GetUndoStack();
    if (stack) {
        stack->OnEndAdd.Connect(&ClearMeshUndoSet);
        stack->OnBeginAdd.Connect(&ClearMeshUndoSetOnBegin);
    }
    return stack;
}
}

bool TInfoFurnitureNode::IsMeshUndoRecorded(const TInfoFurnitureNode *node)
{
    const UndoRedo::TCStackUndoRedo *stack = SubscribeMeshUndoSet();
    const TMeshUndoSet &set = MeshUndoSet();
    return node && stack && stack->IsAdd() && set.Stack == stack && set.Ids.count(node->ID());
}

uint32_t TInfoFurnitureNode::MemoryChange(TMemoryCursor *cursor, int mode, uint32_t mask)
{
    UndoRedo::TCStackUndoRedo *stack = SubscribeMeshUndoSet();
    const bool reading = mode == MEMORY_READ;
    uint32_t n = 0;
    if (mask & ChangeName) {
        QString name = GetName();
        n += MemoryString(cursor, name, mode);
        if (reading) SetName(name);
    }
    if (mask & ChangeType) {
        int32_t type = FType;
        n += MemoryValue(cursor, type, mode);
        if (reading) SetType(type);
    }
    if (mask & ChangeKind) {
        int32_t kind = FKind;
        n += MemoryValue(cursor, kind, mode);
        if (reading) SetKind(kind);
    }
    if (mask & ChangeRegime) {
        int32_t regime = GetRegime();
        n += MemoryValue(cursor, regime, mode);
        if (reading) SetRegime(regime);
    }
    if (mask & ChangePosition) {
        NK_CHECK_TEXT(FNode != nullptr, "pNode");
        D3DVECTOR position = FNode->GetAbout()->m_vPosition;
        n += MemoryValue(cursor, position, mode);
        if (reading) {
            FNode->GetAbout()->m_vPosition = position;
            FUpdateMatrix = true;
        }
    }
    bool meshRead = false;
    if (mask & ChangeMesh) {
        NK_CHECK_TEXT(!FIsGroup, "!FIsGroup");
        NK_CHECK_TEXT(PartCount() > 0, "pNode");
        // Every part: a plane move drags the coinciding vertices of all of them.
        std::vector<Obj> &parts = FNode->GetData()->pData->parts;
        int32_t partCount = static_cast<int32_t>(parts.size());
        n += MemoryValue(cursor, partCount, mode);
        if (reading && partCount != static_cast<int32_t>(parts.size()))
            throw NkDamagedData(TranslateText(QStringLiteral("Данные повреждены: неверное число частей объекта.")));
        for (Obj &part : parts) {
            int32_t count = part.VertexCount();
            n += MemoryValue(cursor, count, mode);
            if (reading) {
                if (count < 0) throw NkDamagedData(TranslateText(QStringLiteral("Данные повреждены: неверное число вершин.")));
                cursor->Need(static_cast<std::size_t>(count) * sizeof(ObjVertex));
                part.vertices.resize(static_cast<std::size_t>(count));
                FUpdateGeometry = true;
                meshRead = true;
            }
            n += MemoryField(cursor, part.vertices.data(), static_cast<uint32_t>(count) * sizeof(ObjVertex), mode, 0, 0, 0);
        }
        if (mode == MEMORY_WRITE) {
            TMeshUndoSet &set = MeshUndoSet();
            if (set.Stack != stack) set.Ids.clear();
            set.Stack = stack;
            set.Ids.insert(ID());
        }
    }
    if (mask & ChangeProduct) {
        QString code;
        long double number = 0;
        if (FNode) {
            code = FNode->GetAbout()->m_Product.colour;
            number = FNode->GetAbout()->m_Product.price;
        }
        n += MemoryString(cursor, code, mode);
        n += MemoryExtended(cursor, number, mode);
        int32_t count = static_cast<int32_t>(ProductTexts.size());
        n += MemoryValue(cursor, count, mode);
        if (reading) {
            if (count < 0 || static_cast<std::size_t>(count) > cursor->Remaining() / 5)
                throw NkDamagedData(TranslateText(QStringLiteral("Данные повреждены: неверная длина списка (%1).")).arg(count));
            ProductTexts.clear();
        }
        for (int32_t i = 0; i < count; ++i) {
            QString text = reading ? QString() : ProductTexts[i];
            n += MemoryString(cursor, text, mode);
            if (reading) ProductTexts.append(text);
        }
        if (reading) ApplyColourVariant(code, static_cast<float>(number), QStringList(ProductTexts), QString());
        // Applying a code renames by rule and cannot bring back names and visibility from before
        // the first variant: the snapshot carries them.
        n += MemoryVariantState(cursor, mode);
    }
    if (reading) {
        Update();
        if (meshRead) {
            for (const auto &record : InfoObjs)
                if (!record->CheckPlanes()) record->Analyse();
            Classify();
        }
    }
    return n;
}
