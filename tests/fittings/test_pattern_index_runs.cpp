// Random runs over fastening patterns on two cabinets with a fixed seed: patterns made, bound
// to other joints, deleted, written and read back, applied, their fittings edited, deleted and
// brought back by undo, panels analysed anew. After each step the index of patterns by edge
// node answers as the walk over every live pattern.
#include "FittingsFixture.h"

#include <map>
#include <random>
#include <set>

namespace test_pattern_index_runs {

class PatternIndexRuns : public FittingsFixture {
protected:
    void SetUp() override
    {
        FittingsFixture::SetUp();
        BuildCabinet();
        // A second cabinet with a shelf: three edge panels in two groups.
        constexpr float T = 0.016f;
        SecondLeft = Board(Box(2, 0, 0, T, 0.72f, 0.5f, 0), QStringLiteral("left2"));
        CDataNode *right = Board(Box(2.6f - T, 0, 0, T, 0.72f, 0.5f, 0), QStringLiteral("right2"));
        Shelf = Board(Box(2 + T, 0.3f, 0, 0.6f - 2 * T, T, 0.5f, 1), QStringLiteral("shelf2"));
        Group({SecondLeft, right, Shelf});
        Boards = {Left, Right, Bottom, SecondLeft, right, Shelf};
        InfoJoints::AnalyseJoints(Roots());
        Row = AddFitting(QStringLiteral("Конфирмат"), 0, 0);
        ASSERT_GE(tree->Joints.size(), 4u);
    }
    uint32_t Pick(uint32_t n) { return static_cast<uint32_t>(Random() % n); }
    template <class T> T *Any(const std::vector<T *> &list) { return list.empty() ? nullptr : list[Pick(uint32_t(list.size()))]; }
    TInfoJoint *FreeJoint()
    {
        std::vector<TInfoJoint *> free;
        for (TInfoJoint *j : tree->Joints)
            if (!TPatternFurnitureBinding::FindOnJoint(j)) free.push_back(j);
        return Any(free);
    }
    TPatternFurnitureBinding *AnyPattern()
    {
        std::vector<TPatternFurnitureBinding *> live;
        for (TAPatternFurniture *p : TAPatternFurniture::Patterns())
            if (auto *b = dynamic_cast<TPatternFurnitureBinding *>(p)) live.push_back(b);
        return Any(live);
    }
    std::vector<TInfoFurnitureNode *> Nodes()
    {
        std::vector<TInfoFurnitureNode *> nodes;
        for (CDataNode *b : Boards) nodes.push_back(Info(b));
        for (TInfoFurnitureNode *root : Roots()) nodes.push_back(root);
        for (TMasterFurniture *m : TMasterFurniture::AttachedMasters())
            if (m->FNode) nodes.push_back(m->FNode);
        return nodes;
    }
    void Edit(uint32_t kind, const std::function<void()> &change)
    {
        UndoRedo::BeginAdd(kind, QStringLiteral("Изменение фурнитуры"));
        for (uint32_t k = TMasterFurniture::UndoOffsetX; k <= TMasterFurniture::UndoRotation; ++k) UndoRedo::EnableKind(k);
        change();
        UndoRedo::EndAdd(nullptr);
    }
    // One random step; false when it had nothing to work on.
    bool Step()
    {
        TPatternFurnitureBinding *p = AnyPattern();
        switch (Pick(9)) {
        case 0: {
            TInfoJoint *joint = FreeJoint();
            if (!joint) return false;
            auto *made = Pick(2) ? static_cast<TPatternFurnitureBinding *>(new TPatternFurnitureBinding1(tree))
                                 : new TPatternFurnitureBinding2(tree);
            made->FFurnitureName = Row->Name;
            // Some wait unbound, as one read from its row before it is given a joint.
            if (Pick(4)) made->Bind(joint);
            return true;
        }
        case 1: {
            TInfoJoint *joint = FreeJoint();
            if (!p || !joint) return false;
            p->Bind(joint);
            return true;
        }
        case 2:
            if (!p) return false;
            delete p;
            return true;
        case 3: {
            // Written with its figures and read back in its place: unresolved until asked.
            if (!p || !p->GetJoint()) return false;
            QByteArray bytes(static_cast<qsizetype>(p->Memory(nullptr, InfoFurniture::MEMORY_COUNT, 1)), '\0');
            InfoFurniture::TMemoryCursor out = InfoFurniture::TMemoryCursor::ForWrite(bytes);
            p->Memory(&out, InfoFurniture::MEMORY_WRITE, 1);
            const bool step = p->FType == TAPatternFurniture::TypeStep;
            delete p;
            TPatternFurnitureBinding *back = step ? static_cast<TPatternFurnitureBinding *>(new TPatternFurnitureBinding1(tree))
                                                  : new TPatternFurnitureBinding2(tree);
            InfoFurniture::TMemoryCursor in = InfoFurniture::TMemoryCursor::ForRead(bytes);
            back->Memory(&in, InfoFurniture::MEMORY_READ, 1);
            return true;
        }
        case 4:
            if (!p) return false;
            p->Apply();
            return true;
        case 5:
            TAPatternFurniture::UpdatePatternsOnNode(Any(Nodes()));
            return true;
        case 6: {
            // A pattern's fitting deleted as one undo group: the pattern goes with it.
            if (!p || p->FFurnitures.empty()) return false;
            TMasterFurniture *m = Any(p->FFurnitures);
            Edit(TMasterFurniture::UndoCreate, [&] { TMasterFurniture::Free(m); });
            return true;
        }
        case 7:
            return Pick(2) ? UndoRedo::Undo() : UndoRedo::Redo();
        default: {
            // A panel analysed anew takes the patterns along its edge; the joints are found again.
            // Read patterns not yet asked meet it with their references.
            Info(Any(Boards))->Analyse(false);
            InfoJoints::AnalyseJoints(Roots());
            // One whose face panel was analysed anew lets go of its joint and stays, unbound.
            UndoRedo::DestroyUndoStack();
            UndoRedo::CreateUndoStack(100);
            return true;
        }
        }
    }
    void ExpectIndexAgrees(const std::string &where)
    {
        const std::vector<TAPatternFurniture *> live = TAPatternFurniture::Patterns();
        std::map<const TInfoFurnitureNode *, std::set<TAPatternFurniture *>> truth;
        std::set<TAPatternFurniture *> unresolved;
        for (TAPatternFurniture *p : live) {
            auto *b = dynamic_cast<TPatternFurnitureBinding *>(p);
            if (!b || !b->FFiguresID.empty()) unresolved.insert(p);
            else if (b->FEdge) truth[b->FEdge->Node()].insert(p);
        }
        const std::vector<TInfoFurnitureNode *> nodes = Nodes();
        for (TInfoFurnitureNode *n : nodes) {
            const std::vector<TAPatternFurniture *> listed = TAPatternFurniture::IndexedOnNode(n);
            EXPECT_EQ(listed.size(), std::set(listed.begin(), listed.end()).size()) << where;
            EXPECT_EQ(std::set(listed.begin(), listed.end()), truth[n]) << where << " node " << n->GetKey();
        }
        const std::vector<TAPatternFurniture *> pending = TAPatternFurniture::IndexedUnresolved();
        EXPECT_EQ(std::set(pending.begin(), pending.end()), unresolved) << where;
        if (HasFailure()) return;
        // Asking resolves the read patterns: every indexed search goes first, so a read one the
        // index forgot stays unresolved and missing.
        std::vector<std::vector<TAPatternFurniture *>> indexed(nodes.size());
        for (std::size_t i = 0; i < nodes.size(); ++i)
            for (TAPatternFurniture *p : TAPatternFurniture::CandidatesOnNode(nodes[i]))
                if (p->IsOnNode(nodes[i])) indexed[i].push_back(p);
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            std::vector<TAPatternFurniture *> full;
            for (TAPatternFurniture *p : live)
                if (p->IsOnNode(nodes[i])) full.push_back(p);
            EXPECT_EQ(indexed[i], full) << where << " node " << nodes[i]->GetKey();
        }
    }
    std::mt19937 Random{20261220};
    Catalogue::TDBRowFurniture *Row = nullptr;
    CDataNode *SecondLeft = nullptr, *Shelf = nullptr;
    std::vector<CDataNode *> Boards;
};

TEST_F(PatternIndexRuns, TheIndexAgreesWithTheWalkOverEveryPatternThroughRandomSteps)
{
    int steps = 0;
    while (steps < 200) {
        const std::string where = "step " + std::to_string(steps);
        if (!Step()) continue;
        ExpectIndexAgrees(where);
        if (HasFailure()) return;
        ++steps;
    }
    EXPECT_FALSE(TAPatternFurniture::Patterns().empty());
}

}
