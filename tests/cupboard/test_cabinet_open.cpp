// Opening a project of cabinets: the records of the hidden boards the dissolve deletes are not
// read, and every node the read keeps ends as it would with every record read in its place.
#include "BoxCabinetFixture.h"

#include "cupboard/Interior/Interior.h"
#include "geometry/D3DMath.h"
#include "infotree/InfoJoint.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoRegistry.h"
#include "infotree/InfoTree.h"
#include "objects/ProductModel.h"
#include "scene/FurnitureTree.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <algorithm>
#include <cstring>

using namespace InfoFurniture;

namespace test_cabinet_open {

// What an open leaves, as text.
struct TOpened {
    bool Refused = false;
    QString Error;
    int RecordsMade = 0;
    QString Nodes, Joints, Messages, Problems;
    int TreeChanged = 0;
};

class CabinetOpen : public test_box_panel::BoxCabinet {
protected:
    // A corner cabinet, whose fillers' group is shown.
    static void Corner(TCupboard *c)
    {
        c->FIsAngle = true;
        c->SetSizeAngle(0.3);
        Interior::RootSection(c)->AddSheet(0.35);
    }

    // A project's stream in two: the scene's objects (its information tree marked absent) and
    // the information tree's image, which the open reads last. Read apart, a refusal of the tree
    // keeps its own reason.
    struct TProject {
        QByteArray Objects, Tree;
    };
    // Cabinets side by side, made by `recipes`, and the project's stream; the cabinets are gone
    // afterwards (a read dissolves every cabinet there is).
    TProject Project(const std::vector<std::function<void(TCupboard *)>> &recipes,
                       const std::function<void(const std::vector<TCupboard *> &)> &more = {})
    {
        std::vector<TCupboard *> made;
        for (std::size_t i = 0; i < recipes.size(); ++i) {
            TCupboard *c = Build(recipes[i]);
            c->GetNode()->SetMatrix(TranslationMatrix({1.1f * float(i), 0, 0}));
            made.push_back(c);
        }
        if (more) more(made);
        TProject project{Objects::WriteModelStream(scene.get()), Image()};
        TCupboard::DeleteCupboardsOfTree(scene.get());
        const qsizetype treeAt = project.Objects.size() - project.Tree.size();
        EXPECT_EQ(project.Objects.mid(treeAt).toHex(), project.Tree.toHex());
        project.Objects.truncate(treeAt);
        project.Objects.append(QByteArray(5, '\0'));  // absent, of size 0
        return project;
    }

    static QString Digest(TInfoObj &record)
    {
        QByteArray bytes(static_cast<qsizetype>(record.Memory(nullptr, MEMORY_COUNT, 0)), '\0');
        TMemoryCursor out = TMemoryCursor::ForWrite(bytes);
        record.Memory(&out, MEMORY_WRITE, 0);
        return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().left(12));
    }
    // A node by its place in the list: keys and group numbers count on through the process.
    static int Place(TInfoFurnitureTree *t, const TInfoFurnitureNode *n)
    {
        const auto &nodes = t->GetNodes();
        const auto at = std::find(nodes.begin(), nodes.end(), n);
        return n && at != nodes.end() ? int(at - nodes.begin()) : -1;
    }
    // Each node in list order: name, type, kind, group or shown, parent, the records (their bytes
    // written back), plate slots and material names.
    static QString NodeLines(TInfoFurnitureTree *t)
    {
        QStringList lines;
        for (TInfoFurnitureNode *n : t->GetNodes()) {
            QString name = n->GetName();
            if (n->IsGroup()) name.remove(QRegularExpression(QStringLiteral("\\s*\\d+$")));
            QString line = QStringLiteral("%1 type %2 kind %3%4 in %5")
                               .arg(name)
                               .arg(n->GetType())
                               .arg(n->GetKind())
                               .arg(n->IsGroup() ? QStringLiteral(" group") : n->IsVisible() ? QString() : QStringLiteral(" hidden"))
                               .arg(Place(t, n->GetParent()));
            line += QStringLiteral(" records");
            for (const auto &r : n->InfoObjs) line += QLatin1Char(' ') + Digest(*r);
            line += QStringLiteral(" plates %1").arg(n->PlateMaterials.size());
            for (uint32_t s = 0; s < n->GetMaterialCount(); ++s) line += QLatin1Char(' ') + n->GetMaterialName(int32_t(s));
            lines << line;
        }
        return lines.join(QLatin1Char('\n'));
    }

    // Opens the stream into a scene of its own, records put off or not.
    TOpened Open(const TProject &project, bool putOff)
    {
        TOpened opened;
        Messages.clear();
        InfoTreeChanged = 0;
        {
            CFurnitureTree into(&engine);
            // The tree made as the fixture's, its records counted.
            TInfoFurnitureTree *t = InfoFurniture::CreateInfoTree(&into);
            t->Parts = tree->Parts;
            CountingAnalysis counting(*t);
            const auto cabinetLinks = TCupboard::ConnectCupboards(&into);
            std::vector<Events::TLink> links = TCupboard::JoinInfoTree(*t);
            links.push_back(t->Notices.Telling.Subscribe([this](const QString &text) { Messages << text; }));
            t->SetDefersRecords(putOff);
            TMemoryCursor objects = TMemoryCursor::ForRead(project.Objects);
            Objects::ReadModel(&into, objects, Objects::kModelFormatVersion);
            TMemoryCursor cursor = TMemoryCursor::ForRead(project.Tree);
            try {
                InfoFurniture::InfoTreeRead(&into, cursor, 1);
            } catch (const NkError &e) {
                opened.Refused = true;
                opened.Error = e.Message();
            }
            opened.TreeChanged = InfoTreeChanged;
            opened.Nodes = NodeLines(t);
            QStringList joints;
            for (TInfoJoint *j : t->Joints) {
                TInfoFurnitureNode *face = j->FaceNode(), *edge = j->EdgeNode();
                joints << QStringLiteral("%1 / %2").arg(Place(t, face)).arg(Place(t, edge));
            }
            opened.Joints = joints.join(QLatin1Char('\n'));
            opened.Problems = t->ReadProblems().join(QLatin1Char('\n'));
            opened.Messages = Messages.join(QLatin1Char('\n'));
            for (TCupboard *c : std::vector(TCupboard::Cupboards())) TCupboard::DeleteCupboard(c, true);
            opened.RecordsMade = counting.Records;
        }
        return opened;
    }
    static void ExpectSame(const TOpened &in, const TOpened &putOff)
    {
        EXPECT_EQ(putOff.Refused, in.Refused);
        EXPECT_EQ(putOff.Error.toStdString(), in.Error.toStdString());
        EXPECT_EQ(putOff.Nodes.toStdString(), in.Nodes.toStdString());
        EXPECT_EQ(putOff.Joints.toStdString(), in.Joints.toStdString());
        EXPECT_EQ(putOff.Messages.toStdString(), in.Messages.toStdString());
        EXPECT_EQ(putOff.Problems.toStdString(), in.Problems.toStdString());
        EXPECT_EQ(putOff.TreeChanged, in.TreeChanged);
    }
};

// Each project opened both ways ends the same; the dissolve's hidden boards have no records made
// when they are put off. The kinds of cabinet the interior builds, and hidden leaves that the
// dissolve keeps: one on its own in the room (read once every node is) and one laid into a
// cabinet's group (named with the cabinet's boards, read after the dissolve).
TEST_F(CabinetOpen, EveryNodeTheDissolveKeepsEndsAsWithEveryRecordReadInPlace)
{
    const auto hiddenLeaves = [this](const std::vector<TCupboard *> &cabinets) {
        CDataNode *alone = Leaf(QStringLiteral("скрытый"));
        Info(alone)->SetVisible(false, false);
        CDataNode *inside = Leaf(QStringLiteral("скрытый в шкафу"));
        Info(inside)->SetParent(cabinets.front()->GetNode());
        Info(inside)->SetVisible(false, false);
        // Stored joints from a shown board to a hidden one (the shown board's block holds them):
        // a board the dissolve deletes, and the leaf it keeps. A joint binds before the dissolve.
        std::vector<TInfoFurnitureNode *> leaves;
        cabinets.front()->GetNode()->CollectNodes(leaves, 0, true, false);
        const auto shown = std::find_if(leaves.begin(), leaves.end(), [](TInfoFurnitureNode *n) { return n->IsVisible(); });
        const auto hidden = std::find_if(leaves.begin(), leaves.end(), [&](TInfoFurnitureNode *n) {
            return !n->IsVisible() && n != Info(inside) && !n->InfoObjs.empty();
        });
        ASSERT_TRUE(shown != leaves.end() && hidden != leaves.end());
        std::vector<TInfoFigure *> edges, faces, kept;
        (*shown)->CollectFigures(edges, 0, true);
        (*hidden)->CollectFigures(faces, 0, true);
        Info(inside)->CollectFigures(kept, 0, true);
        ASSERT_TRUE(!edges.empty() && !faces.empty() && !kept.empty());
        tree->Joints.push_back(new TInfoJoint(faces.front(), edges.front(), 1));
        tree->Joints.push_back(new TInfoJoint(kept.front(), edges.back(), 1));
    };
    struct TCase {
        const char *Name;
        std::vector<std::function<void(TCupboard *)>> Recipes;
        bool HiddenLeaves;
    };
    const TCase cases[] = {
        {"the benchmark's cabinets", {ShelvesAndDrawers, ShelvesAndDrawers, ShelvesAndDrawers}, false},
        {"doors, drawers, a corner and a bare carcass", {PartitionShelfAndDoors, ShelvesAndDrawers, Corner, {}}, false},
        {"hidden leaves the dissolve keeps", {ShelvesAndDrawers, PartitionShelfAndDoors}, true},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        const TProject project = Project(c.Recipes, c.HiddenLeaves ? hiddenLeaves : std::function<void(const std::vector<TCupboard *> &)>());
        const TOpened in = Open(project, false), putOff = Open(project, true);
        ASSERT_FALSE(in.Refused) << in.Error.toStdString();
        ExpectSame(in, putOff);
        EXPECT_LT(putOff.RecordsMade, in.RecordsMade);
        if (c.HiddenLeaves) {
            EXPECT_TRUE(in.Nodes.contains(QStringLiteral("скрытый type"))) << in.Nodes.toStdString();
            EXPECT_TRUE(in.Nodes.contains(QStringLiteral("скрытый в шкафу type"))) << in.Nodes.toStdString();
        }
    }
}

// A record's stored size that does not frame its block, in any node (a put-off board's among
// them), is met as the read in place meets it: the same refusal, or the same repair.
TEST_F(CabinetOpen, ADamagedRecordSizeIsMetAsInPlace)
{
    const TProject project = Project({PartitionShelfAndDoors});
    const QByteArray &stream = project.Tree;
    const QByteArray framed("\nTInfoObj\n");
    struct TDamage {
        const char *Name;
        std::function<uint32_t(uint32_t)> Size;
        bool Refused;  // the whole tree; a body that does not fit its block is analysed again
    };
    const TDamage damages[] = {
        {"past the end of the buffer", [](uint32_t) { return 0xFFFFFF00u; }, true},
        {"shorter than its header", [](uint32_t) { return 5u; }, true},
        {"into the next node", [](uint32_t size) { return size + 4096u; }, true},
        {"short of its body", [](uint32_t size) { return size - 8u; }, false},
    };
    int records = 0;
    for (qsizetype at = stream.indexOf(framed); at >= 0; at = stream.indexOf(framed, at + 1), ++records) {
        const qsizetype sizeAt = at + framed.size() + 1;  // after the framed name's terminating zero
        uint32_t size = 0;
        std::memcpy(&size, stream.constData() + sizeAt, sizeof size);
        for (const TDamage &d : damages) {
            SCOPED_TRACE(std::string(d.Name) + ", record " + std::to_string(records));
            TProject damaged = project;
            const uint32_t bad = d.Size(size);
            std::memcpy(damaged.Tree.data() + sizeAt, &bad, sizeof bad);
            const TOpened in = Open(damaged, false);
            if (d.Refused) { EXPECT_TRUE(in.Refused && in.Nodes.isEmpty()) << in.Error.toStdString(); }
            ExpectSame(in, Open(damaged, true));
        }
    }
    EXPECT_GT(records, 10);
}

}
