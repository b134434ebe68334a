// The project's render materials ride on the scene clipboard: a paste merges them only when
// it is accepted, and the pasted objects take them.
#include "SceneEditFixture.h"

#include "editing/SceneClipboard.h"
#include "engine/ProjectMaterials.h"
#include "framework/Error.h"

// The good image is pasted last, after two damaged ones, so one test covers both the refusal and
// the merge.
TEST_F(SceneEdit, PastedMaterialsMergeOnlyWithAnAcceptedPaste)
{
    CFurnitureNode *a = AddCube(0, 0);
    MeshMaterialData &group = AsComplexMesh(a->GetData()->m_pMesh)->GetMesh()->Materials[0];
    ElemMat oak;
    // The material borrows the name of the cube's own group, so that the pasted group can be
    // matched to it below.
    oak.name = group.Name;
    oak.diffuse_g = 1;
    oak.ior_base = 1.25f;
    ProjectMaterials() = {oak};
    tree->Select(a);
    SceneClipboard clipboard(tree.get(), app.get());
    const QByteArray image = clipboard.CopyImage();
    // Emptied after the copy, so that whatever the list holds later can only have come from the
    // image.
    ProjectMaterials().clear();

    for (const QByteArray &bad : {image + QByteArray(3, 'x'), image.left(image.size() - 30)}) {
        EXPECT_THROW(clipboard.PasteImage(bad), NkError);
        EXPECT_TRUE(ProjectMaterials().empty());
    }
    clipboard.PasteImage(image);
    ASSERT_EQ(ProjectMaterials().size(), 1u);
    EXPECT_EQ(ProjectMaterials()[0], oak);
    CFurnitureNode *pasted = nullptr;
    // ReadList holds the nodes the paste has just read, so the mesh found here is the copy's.
    for (CFurnitureNode *n : tree->ReadList())
        if (n->IsChild() && n->GetData()->m_pMesh) pasted = n;
    ASSERT_TRUE(pasted);
    const MeshMaterialData &taken = AsComplexMesh(pasted->GetData()->m_pMesh)->GetMesh()->Materials[0];
    EXPECT_FLOAT_EQ(taken.IorBase, 1.25f);
    EXPECT_FLOAT_EQ(taken.Material.diffuse.g, 1);
    // The list is shared by the whole program and TearDown leaves it alone, so it is emptied here
    // for the next test.
    ProjectMaterials().clear();
}
