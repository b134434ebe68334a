// Booleans of turned spheres and cylinders against CGAL's corefinement of the same float
// coordinates (CGAL links into this test only): the volumes agree within 1e-6 of the larger
// solid's, and every result of ours is closed.
#include "CgalMeshes.h"
#include "ModellingMeshes.h"
#include "modelling/BoolOperation.h"
#include "modelling/MeshCheck.h"

#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Polygon_mesh_processing/measure.h>
#include <gtest/gtest.h>

namespace test_bool_oracle {

namespace PMP = CGAL::Polygon_mesh_processing;


// Both solids are converted to new CGAL meshes on each call, because corefinement refines its
// input meshes in place. The flag done starts false, so a kind that none of the three branches
// takes fails the check too. It is EXPECT, not ASSERT, since ASSERT cannot be used in a function
// that returns a value.
double CgalVolume(const Obj &a, const Obj &b, BoolOpKind kind)
{
    CgalMesh ma = ToCgal(a), mb = ToCgal(b), result;
    bool done = false;
    if (kind == BoolOpKind::BO_OR) done = PMP::corefine_and_compute_union(ma, mb, result);
    if (kind == BoolOpKind::BO_AND) done = PMP::corefine_and_compute_intersection(ma, mb, result);
    if (kind == BoolOpKind::BO_DIFF) done = PMP::corefine_and_compute_difference(ma, mb, result);
    EXPECT_TRUE(done);
    return CGAL::to_double(PMP::volume(result));
}

}  // namespace test_bool_oracle

using namespace test_bool_oracle;

TEST(BoolOracle, TurnedSpheresAndCylindersAgreeWithCorefinement)
{
    struct Case {
        const char *Name;
        Obj A, B;
    };
    const Case cases[] = {
        {"two spheres", ModellingSphere(0, 0, 0, 1, 12, 16, 0.4f, "A"), ModellingSphere(0.7f, 0.3f, 0.2f, 0.8f, 10, 14, 1.1f, "B")},
        {"fine spheres", ModellingSphere(0, 0, 0, 1, 31, 40, 0.2f, "A"), ModellingSphere(0.45f, -0.2f, 0.3f, 0.9f, 27, 36, 2.3f, "B")},
        {"sphere and cylinder", ModellingSphere(0, 0, 0, 1, 16, 24, 0.7f, "A"), ModellingCylinder(0.3f, 0.1f, 0, 0.4f, 1.5f, 20, 1.3f, "B")},
        {"crossing cylinders", ModellingCylinder(0, 0, 0, 0.5f, 1.2f, 24, 0.3f, "A"), ModellingCylinder(0.1f, 0.05f, 0.02f, 0.35f, 1.4f, 18, 1.9f, "B")},
    };
    const std::pair<BoolOpKind, const char *> kinds[] = {
        {BoolOpKind::BO_OR, "union"}, {BoolOpKind::BO_AND, "intersection"}, {BoolOpKind::BO_DIFF, "difference"}};
    for (const Case &c : cases) {
        // The volume of an open operand would mean nothing to compare; ASSERT ends the whole test
        // here, not just this case.
        ASSERT_EQ(ValidateClosedMesh(c.A), 0) << c.Name;
        ASSERT_EQ(ValidateClosedMesh(c.B), 0) << c.Name;
        // The tolerance follows the larger operand, so a thin intersection is not held to a
        // millionth of its own small volume: with 4 as the larger volume, the two sides may differ
        // by 4e-6.
        const double scale = std::max(ModellingVolume(c.A), ModellingVolume(c.B));
        for (const auto &[kind, name] : kinds) {
            SCOPED_TRACE(std::string(c.Name) + ", " + name);
            // New copies for each kind: the operation works on these, while CgalVolume below reads
            // c.A and c.B.
            Obj a = c.A, b = c.B;
            bool ok = false;
            QStringList messages;
            const std::unique_ptr<Obj> ours = BooleanMeshes(a, b, kind, ok, [&messages](const QString &t) { messages << t; });
            // A null result stops here, before the dereferences below, and the collected messages
            // give the reason.
            ASSERT_TRUE(ours) << messages.join(QStringLiteral(" | ")).toStdString();
            EXPECT_EQ(ValidateClosedMesh(*ours), 0) << "closed";
            EXPECT_NEAR(ModellingVolume(*ours), CgalVolume(c.A, c.B, kind), 1e-6 * scale);
        }
    }
}
