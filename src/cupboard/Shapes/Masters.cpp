/*
 * Makes the masters that information nodes carry, reads and writes their blocks, and turns a
 * generated shape into a scene mesh. A shape master keeps its parameters in the generator's shape
 * object and passes them by name, as "name=value" text, between the settings file, the block and
 * the generator. Setting a parameter does not change the node's mesh; that takes a generation and
 * a rebuild. A type the generator does not know leaves the master without a shape, and what its
 * block held is kept for writing back.
 */
#include "cupboard/Shapes/Masters.h"

#include "cupboard/Shapes/Shapes.h"
#include "framework/IniFile.h"
#include "framework/Paths.h"
#include "framework/Translate.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoTree.h"
#include "scene/EngineLink.h"
#include "scene/FurnitureAbout.h"
#include "scene/HierarchyTree.h"
#include "scene/FurnitureTree.h"
#include "scene/Shkaf.h"

#include <QDebug>

#include <algorithm>

using namespace InfoFurniture;

namespace {
// The shapes generator, made on first use and kept for the rest of the process.
const Shapes::TShapeLibrary &ShapeLibrary()
{
    static const Shapes::TShapeLibrary library;
    return library;
}

uint64_t NextShapeId()
{
    // The low word counts; passing from its largest value to 0 it carries into the high word.
    static uint64_t last = 0;
    uint32_t low = static_cast<uint32_t>(last), high = static_cast<uint32_t>(last >> 32);
    // Unsigned wrap is what signals the carry: after 0x00000000FFFFFFFF the low word becomes 0 and
    // the next id is 0x0000000100000000. The first id given out is 1.
    if (++low == 0) ++high;
    last = (uint64_t(high) << 32) | low;
    return last;
}

// Three decimals in a fixed format: Width and 600 give "Width=600.000", and 0.0004 arrives as
// 0.000.
QString Assignment(const QString &name, double value)
{
    return name + QLatin1Char('=') + QString::number(value, 'f', 3);
}

// Splitting an empty text would give one empty name, hence the separate case.
QStringList Names(const QString &list) { return list.isEmpty() ? QStringList() : list.split(QLatin1Char(',')); }

// The block of the base master: its header and options word, nothing else.
uint32_t MemoryBaseMaster(TMemoryCursor *cursor, int mode, uint32_t options)
{
    return MemoryBlock(cursor, mode, options, "TMaster", 0, [](TInfoMemory &) {});
}
}

QString &Masters::ShapeSettingsPath()
{
    static QString path;
    return path;
}

// The master comes back as a bare pointer that the caller has to take over.
TMaster *Masters::CreateMaster(TInfoFurnitureTree *tree, TInfoFurnitureNode *node, int32_t kind)
{
    if (kind == TMaster::KindShape) return new TMasterShape(tree, node);
    if (kind == TMaster::KindVarLength) return new TMasterVarLength(tree, node, 0);
    return nullptr;
}

namespace {
class TInfoTreeMasters : public IInfoMasters {
public:
    TMaster *MakeMaster(TInfoFurnitureTree *tree, TInfoFurnitureNode *node, int32_t kind) const override
    {
        return Masters::CreateMaster(tree, node, kind);
    }
};
}

const IInfoMasters &Masters::InfoTreeMasters()
{
    static const TInfoTreeMasters masters;
    return masters;
}

Events::TLink Masters::InstallMasters(CFurnitureTree *tree)
{
    if (!tree) return {};
    // Ungrouping hands the selected nodes' masters their last call, then the nodes let them go.
    return tree->Notices().GroupsDissolving.Subscribe([](CFurnitureTree &t) {
        for (CFurnitureNode *node : t.Selection())
            if (TInfoFurnitureNode *info = node->GetInfoNode()) info->DeleteMaster();
    });
}

D3DVECTOR ScaledNodeExtent(TInfoFurnitureNode *node)
{
    CFurnitureNode *engine = node ? node->GetEngineNode() : nullptr;
    if (!engine) return {0, 0, 0};
    const CFurnitureAbout *about = engine->GetAbout();
    // A minimum above the maximum marks a box that holds nothing yet; without this test the size
    // would come out negative. Otherwise, with a scale of 2 and a box from -10 to 40, the extent
    // is 100.
    if (about->m_vMin.x > about->m_vMax.x) return {0, 0, 0};
    return {about->m_vScale.x * (about->m_vMax.x - about->m_vMin.x), about->m_vScale.y * (about->m_vMax.y - about->m_vMin.y),
            about->m_vScale.z * (about->m_vMax.z - about->m_vMin.z)};
}

// ---------------------------------------------------------------- variable-length master

std::multimap<TMasterKitchenCupboard *, TMasterVarLength *> &KitchenBindings()
{
    static std::multimap<TMasterKitchenCupboard *, TMasterVarLength *> bindings;
    return bindings;
}

void TMasterVarLength::BeforeDestroy()
{
    // The map is keyed by cabinet, so the item is searched for among the values. A binding left
    // behind would point to a destroyed master.
    std::erase_if(KitchenBindings(), [this](const auto &binding) { return binding.second == this; });
}

uint32_t TMasterVarLength::Memory(TMemoryCursor *cursor, int mode, uint32_t options)
{
    return MemoryBlock(cursor, mode, options, "TMasterVarLength", BlockVersion, [&](TInfoMemory &m) {
        // Holds the place of a field in the block: zero is written, and what is read is dropped.
        // Without it the flag would be read from the wrong position.
        int32_t unused = 0;
        m.Field(unused);
        m.Field(FFlag);
    });
}

// ---------------------------------------------------------------- shape master

namespace {
std::vector<TMasterShape *> &LiveShapes()
{
    static std::vector<TMasterShape *> list;
    return list;
}
}

const std::vector<TMasterShape *> &TMasterShape::AllShapes() { return LiveShapes(); }

// A reference, so that `CreateNode` can raise the count before it names a node: the first shape
// gets number 1.
int32_t &TMasterShape::ShapeNumber()
{
    static int32_t number = 0;
    return number;
}

TMasterShape::TMasterShape(TInfoFurnitureTree *tree, TInfoFurnitureNode *node) : FTree(tree), FNode(node), FId(NextShapeId())
{
    LiveShapes().push_back(this);
}

TMasterShape::~TMasterShape()
{
    std::vector<TMasterShape *> &list = LiveShapes();
    if (const auto at = std::find(list.begin(), list.end(), this); at != list.end()) list.erase(at);
}

bool TMasterShape::SetType(int32_t type, bool create)
{
    const char *name = Shapes::TShapeLibrary::TypeName(type);
    FShape = name ? ShapeLibrary().Create(QString::fromLatin1(name)) : nullptr;
    // Kept even when no shape came out, so that `Memory` can write the same type back.
    FKeptType = type;
    FKeptNames.clear();
    FKeptValues.clear();
    if (create) {
        // The defaults come first because they also generate the shape, and the new node's mesh is
        // built from that result.
        LoadDefaults();
        CreateNode();
    }
    return true;
}

int32_t TMasterShape::Type() const { return FShape ? FShape->Type() : -1; }

QString TMasterShape::GetDisplayName() const
{
    // Indexed by the shape's type number, so the order must follow the generator's types. The
    // translated name is also the key prefix in the settings file: a different translation reads
    // and writes different keys.
    static const char *names[] = {"Параллелепипед", "Цилиндр", "Сфера", "Конус", "Тор"};
    const int32_t type = Type();
    return TranslateText(QString::fromUtf8(type >= 0 && type < Shapes::TypeCount ? names[type] : "Примитив"));
}

void TMasterShape::SetSize(const D3DVECTOR &size)
{
    if (!FShape) return;
    FShape->Set(Assignment(QStringLiteral("Width"), size.x));
    FShape->Set(Assignment(QStringLiteral("Height"), size.y));
    FShape->Set(Assignment(QStringLiteral("Depth"), size.z));
}

// The box as the object holds it, without the node's scale, unlike `GetSize`. Both corners are
// zero without a scene node or with an empty box.
void TMasterShape::GetBounds(D3DVECTOR &min, D3DVECTOR &max) const
{
    min = max = D3DVECTOR{0, 0, 0};
    CFurnitureNode *engine = FNode ? FNode->GetEngineNode() : nullptr;
    if (!engine) return;
    const CFurnitureAbout *about = engine->GetAbout();
    if (about->m_vMin.x > about->m_vMax.x) return;
    min = about->m_vMin;
    max = about->m_vMax;
}

void TMasterShape::LoadDefaults()
{
    if (!FShape) return;
    const TIniFile ini(Masters::ShapeSettingsPath().isEmpty() ? Paths::Join(QStringLiteral("Settings.ini"))
                                                              : Masters::ShapeSettingsPath());
    const QString prefix = GetDisplayName() + QLatin1Char('_');
    for (const QString &name : Names(FShape->ParameterNames()))
        FShape->Set(Assignment(name, ini.ReadFloat(QStringLiteral("Shapes"), prefix + name, 3.0)));
    // Generated once, after every parameter is set, not after each one.
    FShape->Generate();
}

// `Rebuild` calls this, so the values last used for a type become the starting values of the next
// shape of that type.
void TMasterShape::SaveDefaults()
{
    if (!FShape) return;
    TIniFile ini(Masters::ShapeSettingsPath().isEmpty() ? Paths::Join(QStringLiteral("Settings.ini"))
                                                        : Masters::ShapeSettingsPath());
    const QString prefix = GetDisplayName() + QLatin1Char('_');
    ini.BeginUpdate();
    for (const QString &name : Names(FShape->ParameterNames()))
        ini.WriteFloat(QStringLiteral("Shapes"), prefix + name, FShape->Get(name));
    ini.EndUpdate();
}

void TMasterShape::BuildMesh(shkaf &out) const
{
    out.parts.assign(1, Obj());
    if (FShape) Masters::BuildShapeMesh(*FShape, GetDisplayName(), out);
}

void Masters::BuildShapeMesh(const Shapes::TShape &shape, const QString &name, shkaf &out)
{
    out.parts.assign(1, Obj());
    Obj part;
    part.name = name;
    const int32_t vertices = shape.VertexCount();
    const int32_t triangles = shape.IndexCount() / 3;
    const int16_t *index = shape.Triangles();
    std::vector<ObjFace> faces;
    faces.reserve(static_cast<std::size_t>(triangles));
    // Group ends are counted in triangles: groups of 36 and 12 indices end at triangles 12 and 16.
    int32_t group = 0, groupEnd = shape.GroupIndexCount(0) / 3;
    std::vector<fmat> groups(static_cast<std::size_t>(shape.GroupCount()));
    for (fmat &g : groups) g.name = g.textureName = QStringLiteral("Default");
    // A loop, not a single test, so that groups without triangles are stepped over. Triangles past
    // the last end stay with the last group.
    for (int32_t t = 0; t < triangles; ++t) {
        while (t >= groupEnd && group + 1 < shape.GroupCount()) groupEnd += shape.GroupIndexCount(++group) / 3;
        ObjFace f;
        f.a = index[3 * t];
        f.b = index[3 * t + 1];
        f.c = index[3 * t + 2];
        f.visibleAB = 0;
        if (f.a < 0 || f.b < 0 || f.c < 0 || f.a >= vertices || f.b >= vertices || f.c >= vertices) {
            // Logged, not shown: a dropped triangle leaves a hole, not a broken mesh.
            qWarning().noquote() << QStringLiteral("%1<%2").arg(vertices).arg(std::max({f.a, f.b, f.c}));
            continue;
        }
        // The group records the face's place in the output, not `t`: once triangle 3 is dropped,
        // triangle 4 becomes face 3.
        if (group < static_cast<int32_t>(groups.size()))
            groups[static_cast<std::size_t>(group)].indices.push_back(static_cast<int32_t>(faces.size()));
        faces.push_back(f);
    }
    for (const fmat &g : groups) part.materials.Add(g);
    part.faces.assign(faces.begin(), faces.end());
    // All vertices are copied, also those no face uses, so the face indices need no renumbering.
    std::vector<ObjVertex> list(static_cast<std::size_t>(vertices));
    for (int32_t v = 0; v < vertices; ++v) {
        const Shapes::TShapeVertex &s = shape.Vertices()[v];
        ObjVertex &o = list[static_cast<std::size_t>(v)];
        o.x = s.x, o.y = s.y, o.z = s.z;
        o.u = s.u, o.v = s.v;
        o.nx = s.nx, o.ny = s.ny, o.nz = s.nz;
    }
    part.vertices.assign(list.begin(), list.end());
    out.parts[0] = std::move(part);
}

// Stores the comma-separated names, then one four-byte float per name in the same order. With a
// shape, values go straight into it; without one they are kept beside their names, one for one,
// which the indexed access on writing relies on.
uint32_t TMasterShape::MemoryNames(TMemoryCursor *cursor, int mode)
{
    const bool reading = (mode & MEMORY_READ) != 0;
    // The names as read go back as they came, in their order, also those the shape lacks.
    QString names = FKeptNames.isEmpty() && FShape ? FShape->ParameterNames() : FKeptNames;
    uint32_t count = MemoryString(cursor, names, mode);
    const QStringList list = Names(names);
    if (reading) {
        // Each value takes four bytes: a list longer than the bytes left is damage.
        if (static_cast<std::size_t>(list.size()) * 4 > cursor->Remaining())
            throw NkDamagedData(QStringLiteral("TMasterShape"));
        FKeptNames = names;
        FKeptValues.clear();
    }
    for (qsizetype i = 0; i < list.size(); ++i) {
        float value = 0;
        if (!reading) value = FShape ? static_cast<float>(FShape->Get(list[i])) : FKeptValues.at(static_cast<std::size_t>(i));
        count += MemoryValue(cursor, value, mode);
        if (!reading) continue;
        if (FShape) FShape->Set(Assignment(list[i], value));
        else FKeptValues.push_back(value);
    }
    return count;
}

uint32_t TMasterShape::Memory(TMemoryCursor *cursor, int mode, uint32_t options)
{
    return MemoryBlock(cursor, mode, options, "TMasterShape", BlockVersion, [&](TInfoMemory &m) {
        m.Add(MemoryBaseMaster(m.Cursor(), m.Mode(), m.Options()));
        int32_t type = FShape ? FShape->Type() : FKeptType;
        m.Field(type);
        // Must come before the names: it makes the shape that receives the values and clears what
        // was kept from an earlier read. No defaults are loaded and no node is made.
        if (m.Reading()) SetType(type, false);
        m.Add(MemoryNames(m.Cursor(), m.Mode()));
        // A version 0 block has no id, so the one given by the constructor stays.
        if (m.Version() >= 1) m.Identity(FId);
    });
}

uint32_t TMasterShape::MemoryParameters(TMemoryCursor *cursor, int mode, uint32_t options)
{
    // Nothing is written or read without bit 0, so both directions need the same options. The type
    // is not stored either: the values go to whatever shape the master has now.
    if (!(options & 1)) return 0;
    const uint32_t count = MemoryNames(cursor, mode);
    if ((mode & MEMORY_READ) && FShape) {
        // Besides the node's mesh this also rewrites the stored defaults with the values just
        // read.
        Rebuild();
        if (FTree)
            if (ISceneEngine *engine = FTree->GetD3DApp()) engine->RequestRender();
    }
    return count;
}
