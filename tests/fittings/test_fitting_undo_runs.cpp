// Random runs over placed fittings with a fixed seed: fittings placed on joints and faces,
// moved, turned, flipped, moved to the other face, replaced and deleted, each step one undo
// group. Undoing step by step gives the tree's image from before each step, byte for byte, and
// redoing gives the image after it.
#include "FittingsFixture.h"

#include <map>
#include <random>
#include <set>

namespace test_fitting_undo_runs {

class UndoRuns : public FittingsFixture {
protected:
    void SetUp() override
    {
        FittingsFixture::SetUp();
        BuildCabinet();
        Fastening = {AddFitting(QStringLiteral("Шкант"), 0, 0), AddFitting(QStringLiteral("Конфирмат"), 0, 0)};
        Facial = {AddFitting(QStringLiteral("Ручка"), 1, 0), AddFitting(QStringLiteral("Ножка"), 1, 0)};
        for (CDataNode *board : {Left, Right, Bottom}) {
            std::vector<TInfoPlane *> faces;
            Info(board)->CollectPlanes(faces, 0x1, true);
            for (TInfoPlane *plane : faces)
                if (!plane->FFigures.empty()) Faces.push_back(plane->FFigures.front().get());
        }
        ASSERT_FALSE(tree->Joints.empty());
        ASSERT_EQ(Faces.size(), 6u);
    }
    uint32_t Pick(uint32_t n) { return static_cast<uint32_t>(Random() % n); }
    double Between(double lo, double hi) { return lo + (hi - lo) * (Random() % 10001) / 10000.0; }
    template <class T> T *Any(const std::vector<T *> &list) { return list.empty() ? nullptr : list[Pick(uint32_t(list.size()))]; }

    void Edit(const char *name, uint32_t kind, const std::function<void()> &change)
    {
        Last = QString::fromUtf8(name);
        UndoRedo::BeginAdd(kind, QString::fromUtf8(name));
        for (uint32_t k = TMasterFurniture::UndoOffsetX; k <= TMasterFurniture::UndoRotation; ++k) UndoRedo::EnableKind(k);
        change();
        UndoRedo::EndAdd(nullptr);
    }
    // One random step; false when the chosen step had nothing to work on.
    bool Step()
    {
        const std::vector<TMasterFurniture *> live = TMasterFurniture::AttachedMasters();
        TMasterFurniture *m = Any(live);
        switch (Pick(8)) {
        case 0:
            Edit("Создание фурнитуры", TMasterFurniture::UndoCreate, [&] {
                auto *f = new TMasterFurniture(tree, Any(Fastening), Any(tree->Joints));
                f->SetOffsetX(Between(0, 0.5));
                f->Rebind(false);
            });
            return true;
        case 1:
            Edit("Создание лицевой фурнитуры", TMasterFurniture::UndoCreate, [&] {
                auto *f = new TMasterFurniture(tree, Any(Facial), Any(Faces));
                f->SetOffsetX(Between(0, 0.3));
                f->SetOffsetY(-Between(0, 1));
                f->Rebind(false);
            });
            return true;
        case 2:
            if (!m) return false;
            Edit("Изменение параметров фурнитуры", TMasterFurniture::UndoRotation, [&] {
                m->SetOffsetX(Pick(2) ? Between(0, 0.5) : -Between(0, 1));
                if (m->IsFacial()) m->SetOffsetY(Between(0, 0.4));
                m->Rebind(false);
            });
            return true;
        case 3:
            if (!m) return false;
            Edit("Изменение параметров фурнитуры", TMasterFurniture::UndoRotation, [&] {
                m->SetRotation(Between(-7, 7));
                m->Rebind(false);
            });
            return true;
        case 4:
            if (!m) return false;
            Edit("Изменение параметров фурнитуры", TMasterFurniture::UndoRotation, [&] {
                if (Pick(2)) m->SetReverseX(!m->FReverseX);
                else m->SetReverseY(!m->FReverseY);
                m->Rebind(false);
            });
            return true;
        case 5:
            if (!m || !m->IsFacial()) return false;
            Edit("Изменение положения фурнитуры", TMasterFurniture::UndoOtherSide, [&] {
                m->SetOtherSide(true);
                m->Rebind(false);
            });
            return true;
        case 6: {
            if (!m) return false;
            const auto &rows = m->IsFacial() ? Facial : Fastening;
            Catalogue::TDBRowFurniture *row = rows[0]->Name == m->FName ? rows[1] : rows[0];
            // The frames' replacement: its group records the name's kind only.
            Last = QStringLiteral("Замена фурнитуры");
            UndoRedo::BeginAdd(TMasterFurniture::UndoName, Last);
            UndoRedo::EnableKind(TMasterFurniture::UndoName);
            m->ReplaceFurniture(row);
            UndoRedo::EndAdd(nullptr);
            return true;
        }
        default:
            if (!m) return false;
            Edit("Удаление фурнитуры", TMasterFurniture::UndoCreate, [&] { TMasterFurniture::Free(m); });
            return true;
        }
    }

    // Where two images part, for the failure message.
    static qsizetype FirstDifference(const QByteArray &a, const QByteArray &b)
    {
        qsizetype i = 0;
        while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
        return i;
    }
    std::mt19937 Random{20261219};
    QString Last;
    std::vector<Catalogue::TDBRowFurniture *> Fastening, Facial;
    std::vector<TInfoFigure *> Faces;
};

TEST_F(UndoRuns, EveryStepUndoneAndRedoneGivesTheTreesImageOfItsSide)
{
    for (int run = 0; run < 3; ++run) {
        std::vector<QByteArray> images{Image()};
        std::vector<std::size_t> counts{TMasterFurniture::Masters().size()};
        QStringList steps{QString()};
        while (images.size() < 41) {
            const uint64_t mark = UndoRedo::GetUndoStack()->StateMark();
            if (!Step()) continue;
            if (UndoRedo::GetUndoStack()->StateMark() == mark) {
                // A step that recorded nothing (a flip that does not apply) changed nothing.
                ASSERT_TRUE(Image() == images.back()) << run << " " << Last.toStdString();
                continue;
            }
            images.push_back(Image());
            counts.push_back(TMasterFurniture::Masters().size());
            steps << Last;
        }
        for (std::size_t i = images.size() - 1; i > 0; --i) {
            ASSERT_TRUE(UndoRedo::Undo()) << run << " step " << i;
            ASSERT_EQ(TMasterFurniture::Masters().size(), counts[i - 1]) << run << " undoing step " << i << " " << steps[i].toStdString();
            const QByteArray now = Image();
            ASSERT_TRUE(now == images[i - 1]) << run << " undoing step " << i << " " << steps[i].toStdString() << " at byte "
                                              << FirstDifference(now, images[i - 1]) << " of " << now.size();
        }
        for (std::size_t i = 1; i < images.size(); ++i) {
            ASSERT_TRUE(UndoRedo::Redo()) << run << " step " << i;
            ASSERT_EQ(TMasterFurniture::Masters().size(), counts[i]) << run << " redoing step " << i << " " << steps[i].toStdString();
            const QByteArray now = Image();
            ASSERT_TRUE(now == images[i]) << run << " redoing step " << i << " " << steps[i].toStdString() << " at byte "
                                          << FirstDifference(now, images[i]) << " of " << now.size();
        }
        UndoRedo::DestroyUndoStack();
        UndoRedo::CreateUndoStack(100);
    }
}


// The index of fittings by panel against a walk over every attached fitting, after random
// steps, undo, redo, moves to another joint or face, a panel analysed anew and the tree read
// back: each panel lists exactly the resolved fittings with a figure on it, the unresolved list
// holds the rest, and a search through the index (of a panel, of a joint) finds what a search
// of the registry finds.
class IndexRuns : public UndoRuns {
protected:
    static TInfoFurnitureNode *PanelOf(const TInfoFigure *f)
    {
        return f && f->FInfoPlane && f->FInfoPlane->FInfoObj ? f->Node() : nullptr;
    }
    void ExpectIndexAgrees(const std::string &where)
    {
        const std::vector<TMasterFurniture *> live = TMasterFurniture::AttachedMasters();
        std::map<const TInfoFurnitureNode *, std::set<TMasterFurniture *>> truth;
        std::set<TMasterFurniture *> unresolved;
        for (TMasterFurniture *m : live) {
            if (!m->FFigureRefs.empty()) unresolved.insert(m);
            else
                for (TInfoFigure *f : m->FFigures)
                    if (TInfoFurnitureNode *n = PanelOf(f)) truth[n].insert(m);
                    else unresolved.insert(m);
        }
        std::vector<TInfoFurnitureNode *> nodes{Info(Left), Info(Right), Info(Bottom), Info(Left)->GetRoot()};
        for (TMasterFurniture *m : live)
            if (m->FNode) nodes.push_back(m->FNode);
        for (TInfoFurnitureNode *n : nodes) {
            const std::vector<TMasterFurniture *> listed = TMasterFurniture::IndexedOnNode(n);
            EXPECT_EQ(listed.size(), std::set(listed.begin(), listed.end()).size()) << where;
            EXPECT_EQ(std::set(listed.begin(), listed.end()), truth[n]) << where << " node " << n->GetKey();
        }
        const std::vector<TMasterFurniture *> pending = TMasterFurniture::IndexedUnresolved();
        EXPECT_EQ(std::set(pending.begin(), pending.end()), unresolved) << where;
        // A fitting left in the index after it went would be asked below.
        if (HasFailure()) return;
        for (TInfoJoint *joint : tree->Joints) {
            std::vector<TMasterFurniture *> full, indexed;
            for (TMasterFurniture *m : live)
                if (m->FTree == tree && m->IsFastening() && m->FFigures.size() == 3 && m->FFigures[0] == joint->GetEdge() &&
                    m->FFigures[2] == joint->GetFace())
                    full.push_back(m);
            TMasterFurniture::CollectOnJoint(joint, indexed);
            EXPECT_EQ(indexed, full) << where << " joint";
        }
        for (TInfoFurnitureNode *n : nodes)
            for (bool parents : {false, true}) {
                std::vector<TMasterFurniture *> full, indexed;
                for (TMasterFurniture *m : live)
                    if (m->FindFigureOfNode(n, parents, -1)) full.push_back(m);
                for (TMasterFurniture *m : TMasterFurniture::CandidatesOnNode(n, parents))
                    if (m->FindFigureOfNode(n, parents, -1)) indexed.push_back(m);
                EXPECT_EQ(indexed, full) << where << " node " << n->GetKey() << " parents " << parents;
            }
    }
    void CollectFaces()
    {
        Faces.clear();
        for (CDataNode *board : {Left, Right, Bottom}) {
            std::vector<TInfoPlane *> faces;
            Info(board)->CollectPlanes(faces, 0x1, true);
            for (TInfoPlane *plane : faces)
                if (!plane->FFigures.empty()) Faces.push_back(plane->FFigures.front().get());
        }
    }
    // Moves the undo records know nothing of: the history starts again after them.
    bool UnrecordedStep()
    {
        TMasterFurniture *m = Any(TMasterFurniture::AttachedMasters());
        switch (Pick(4)) {
        case 0:
            if (!m || !m->IsFastening()) return false;
            m->SetJoint(Any(tree->Joints));
            m->Rebind(false);
            break;
        case 1:
            if (!m || !m->IsFacial()) return false;
            m->AddFigure(Any(Faces));
            m->Rebind(false);
            break;
        case 2: {
            // Placed outside any undo group, as a pattern places its fittings.
            auto *f = new TMasterFurniture(tree, Any(Fastening), Any(tree->Joints));
            f->SetOffsetX(Between(0, 0.5));
            f->Rebind(false);
            break;
        }
        default: {
            // A panel analysed anew loses the fittings on it; the joints are found again.
            CDataNode *board = Pick(2) ? Bottom : Left;
            InfoFurniture::AnalyseInfoNode(scene.get(), board->GetKey());
            InfoJoints::AnalyseJoints(Roots());
            CollectFaces();
            break;
        }
        }
        UndoRedo::DestroyUndoStack();
        UndoRedo::CreateUndoStack(100);
        return true;
    }
};

TEST_F(IndexRuns, TheIndexAgreesWithTheFullSearchThroughRandomEditsUndoAndReading)
{
    for (int run = 0; run < 3; ++run) {
        int steps = 0;
        while (steps < 60) {
            const uint32_t what = Pick(12);
            const std::string where = "run " + std::to_string(run) + " step " + std::to_string(steps) + " kind " + std::to_string(what);
            if (what < 5) {
                if (!Step()) continue;
            } else if (what < 8) {
                if (!UndoRedo::Undo()) continue;
            } else if (what < 10) {
                if (!UndoRedo::Redo()) continue;
            } else if (what == 10) {
                if (!UnrecordedStep()) continue;
            } else {
                // The tree written and read back: the fittings come back unresolved, then bound.
                const QByteArray image = Image();
                for (TMasterFurniture *m : std::vector(TMasterFurniture::AttachedMasters())) {
                    m->ForgetNode();
                    delete m;
                }
                UndoRedo::DestroyUndoStack();
                UndoRedo::CreateUndoStack(100);
                InfoFurniture::ClearInfoTree(scene.get());
                // Read without the refresh after it, which comes on its own below.
                tree->Notices.TreeRead.Lock();
                Read(image);
                tree->Notices.TreeRead.Unlock();
                ExpectIndexAgrees(where + " read");
                TMasterFurniture::RefreshFittingsFromCatalogue(tree, false);
                InfoJoints::AnalyseJoints(Roots());
                CollectFaces();
            }
            ExpectIndexAgrees(where);
            if (HasFailure()) return;
            ++steps;
        }
    }
}

}
