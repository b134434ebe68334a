// The wrappers export scripts get for scene nodes, and the CNC export that hands them over.
#include "tests/infotree/InfoTreeTestUtil.h"

#include "editing/LightShkaf.h"
#include "framework/Paths.h"
#include "pricing/CncExport.h"
#include "pricing/ScriptObjects.h"
#include "scripting/ScriptEngine.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using Script::TScriptObjects;

namespace pricing_scripts_test {

// The hooks TScriptObjects uses to sort nodes into kinds are answered here from plain fields. Each
// lambda reads its field when called, so a test can fill lamps, wall and fittingKey after SetUp
// and leave the hooks alone.
class ScriptScene : public InfoTreeFixture {
protected:
    void SetUp() override
    {
        InfoTreeFixture::SetUp();
        // The written return type keeps this a reference to the fixture's own vector; left to
        // deduction, the lambda would return a copy.
        hooks.Lamps = [this]() -> const std::vector<LightShkaf *> & { return lamps; };
        // While wall is null no real leaf matches, so a test that never sets it gets no interiors.
        hooks.IsInteriorLeaf = [this](CFurnitureNode *leaf) { return leaf == wall; };
        hooks.IsFittingKey = [this](int32_t key) { return key == fittingKey; };
    }
    TScriptObjects::THooks hooks;
    std::vector<LightShkaf *> lamps;
    CFurnitureNode *wall = nullptr;
    int32_t fittingKey = 0;
};

// Each call replaces the previous script, since WriteOnly truncates, and the file is flushed and
// closed when f goes out of scope. The folder has to be the one given to Paths::SetProgramFolder.
// A failed ASSERT_TRUE leaves only this helper, and the calling test runs on.
void WriteScript(const QString &folder, const QByteArray &text)
{
    QDir().mkpath(folder + QStringLiteral("/Data/Scripts"));
    QFile f(folder + QStringLiteral("/Data/Scripts/4PU.nks"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

}
using namespace pricing_scripts_test;

TEST_F(ScriptScene, OneWrapperPerKeyOfTheKindItsTestsGive)
{
    CDataNode *box = Leaf(QStringLiteral("box")), *other = Leaf(QStringLiteral("other"));
    CDataNode *body = Leaf(QStringLiteral("body")), *target = Leaf(QStringLiteral("target"));
    CDataNode *fitting = Leaf(QStringLiteral("fitting")), *fittingWall = Leaf(QStringLiteral("fw"));
    wall = Leaf(QStringLiteral("wall"));
    CRootNode *room = Group({wall, other});
    CRootNode *plain = Group({box});
    const TLamps none;
    LightShkaf lamp(none);
    lamp.BodyKey = body->GetKey();
    lamp.TargetKey = target->GetKey();
    lamps = {&lamp};
    // The fitting is matched by the key of its info node, whereas the lamp above is matched by the
    // keys of the data nodes themselves.
    fittingKey = Info(fitting)->GetKey();
    TScriptObjects objects(hooks);

    // One wall among its children is enough to make a group an interior: room holds wall and
    // other, while plain holds only box and stays geometry.
    const struct {
        CFurnitureNode *node;
        uint8_t kind;
        const char *what;
    } cases[] = {{box, Script::KindGeometry, "leaf"}, {plain, Script::KindGeometry, "group"}, {body, Script::KindLight, "lamp body"},
                 {target, Script::KindLight, "lamp target"}, {room, Script::KindInterior, "group with a wall"}, {fitting, Script::KindFurniture, "fitting"}};
    for (const auto &c : cases) {
        Script::TNode *n = objects.BuildScriptScene(c.node);
        ASSERT_TRUE(n) << c.what;
        EXPECT_EQ(n->GetKind(), c.kind) << c.what;
        EXPECT_EQ(objects.BuildScriptScene(c.node), n) << c.what;  // the same wrapper again
        EXPECT_EQ(objects.Find(n->Handle()), n) << c.what;
    }
    EXPECT_TRUE(dynamic_cast<Script::TGeometryData *>(objects.BuildScriptScene(box)));
    EXPECT_EQ(static_cast<Script::TGeometryData *>(objects.BuildScriptScene(box))->FInfoNode, Info(box));
    // A group has the same kind as a leaf but is not a TGeometryData, so the kind alone does not
    // permit the cast used for box above.
    EXPECT_FALSE(dynamic_cast<Script::TGeometryData *>(objects.BuildScriptScene(plain)));
    EXPECT_EQ(static_cast<Script::TLight *>(objects.BuildScriptScene(body))->FLamp, &lamp);
    EXPECT_EQ(static_cast<Script::TLight *>(objects.BuildScriptScene(target))->FLamp, &lamp);
    // Wrappers belong to nodes, not lamps: the body and the target lead to one lamp through two
    // wrappers.
    EXPECT_NE(objects.BuildScriptScene(body), objects.BuildScriptScene(target));
    EXPECT_EQ(objects.BuildScriptScene(nullptr), nullptr);

    // The lamp test comes first, and the wall test before the fitting test.
    lamp.BodyKey = fitting->GetKey();
    wall = fittingWall;
    // fittingWall now satisfies both the wall hook and the fitting hook, and interior has to win.
    fittingKey = Info(fittingWall)->GetKey();
    // A fresh set is needed because the first one already holds a furniture wrapper for fitting
    // and would return it again.
    TScriptObjects later(hooks);
    EXPECT_EQ(later.BuildScriptScene(fitting)->GetKind(), Script::KindLight);
    EXPECT_EQ(later.BuildScriptScene(fittingWall)->GetKind(), Script::KindInterior);
    // lamp is a local, so its address must leave the fixture's vector before the test ends.
    lamps.clear();
}

TEST_F(ScriptScene, WrappersListTheirPartsAndHandlesDieWithTheFree)
{
    CDataNode *box = Leaf(QStringLiteral("box"));
    TScriptObjects objects(hooks);
    Script::TNode *n = objects.BuildScriptScene(box);
    // The node stands before the matrices and vectors it made, all identity or zero.
    ASSERT_EQ(objects.ScriptObjectList().size(), 5u);
    // Five objects are the node, two matrices and two vectors.
    EXPECT_EQ(objects.ScriptObjectList()[0].get(), n);
    EXPECT_EQ(objects.ScriptObjectList()[1].get(), n->FMatrix1);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(n->FMatrix2->M[i], identity[i]);
    const auto *g = static_cast<Script::TGeometry *>(n);
    EXPECT_EQ(g->FVector1->X + g->FVector2->Z, 0.0f);
    EXPECT_TRUE(n->IsSame(n));
    EXPECT_FALSE(n->IsSame(n->FMatrix1));
    // The number is copied out now because n, its matrices and its vectors must not be touched
    // after FreeScriptObjects.
    const int32_t handle = n->Handle();
    // Only wrappers of nodes are counted here, so the list has 1 entry against 5 in the object
    // list.
    EXPECT_EQ(objects.ScriptNodeList().size(), 1u);

    objects.FreeScriptObjects();
    EXPECT_TRUE(objects.ScriptObjectList().empty());
    EXPECT_TRUE(objects.ScriptNodeList().empty());
    // An old handle names nothing, and the next wrapper gets a handle of its own.
    EXPECT_EQ(objects.Find(handle), nullptr);
    Script::TNode *again = objects.BuildScriptScene(box);
    // If handles were reused, a number kept from before the free would silently name the new
    // wrapper.
    EXPECT_NE(again->Handle(), handle);
    EXPECT_EQ(objects.Find(handle), nullptr);
    EXPECT_EQ(objects.Find(0), nullptr);
    EXPECT_EQ(objects.Find(-5), nullptr);
    EXPECT_EQ(objects.Find(again->Handle() + 100), nullptr);
}

TEST(PricingCnc, NamesOfTheFilesStayInTheFolder)
{
    const struct {
        const char *name, *safe;
    } cases[] = {{"Полка", "Полка"}, {"../x", "__x"}, {"..\\..\\boot", "____boot"}, {"a/b", "a_b"},
                 {"C:x", "C_x"}, {"tab\there", "tab_here"}, {"1.5 м", "1.5 м"}};
    // A pair of dots turns into one underscore and each slash, backslash, colon or tab into
    // another, so "..\..\boot" gives four underscores before "boot". A single dot stays, as in
    // "1.5 м".
    for (const auto &c : cases) EXPECT_EQ(Pricing::SafeCncName(QString::fromUtf8(c.name)), QString::fromUtf8(c.safe)) << c.name;
    EXPECT_EQ(Pricing::CncFileStem(QStringLiteral("/tmp/CNC"), 3, QStringLiteral("Полка")), QStringLiteral("/tmp/CNC/3_Полка"));
    // Three underscores: one separates the number from the name, two come from "../".
    EXPECT_EQ(Pricing::CncFileStem(QStringLiteral("/tmp/CNC"), 1, QStringLiteral("../x")), QStringLiteral("/tmp/CNC/1___x"));
}

TEST_F(ScriptScene, TheCncScriptGetsEachPanelInTurnAndWritesOnlyItsFolder)
{
    QTemporaryDir root, out;
    // This must come before CncScriptFile() is asked for the script's path.
    Paths::SetProgramFolder(root.path());
    CDataNode *shelf = Leaf(QStringLiteral("shelf")), *side = Leaf(QStringLiteral("side"));
    CDataNode *loose = Leaf(QStringLiteral("loose"));
    shelf->GetAbout()->m_Product.name = QStringLiteral("Полка");
    side->GetAbout()->m_Product.name = QStringLiteral("../Бок");
    loose->GetAbout()->m_Product.name = QStringLiteral("Дверь");
    CRootNode *cabinet = Group({shelf, side});
    ASSERT_TRUE(Info(cabinet));
    ASSERT_EQ(Info(shelf)->GetRoot(), Info(cabinet));
    TScriptObjects objects(hooks);
    Scripting::TScriptEngine engine;
    // The script writes five fields parted by spaces: the panel's handle, the top's handle, the
    // top's kind and two IsSame answers. The checks below pick them by position.
    WriteScript(root.path(), R"(var seen = [];
function Create4PUFile(panel, top, name) {
  Export.WriteFile(name + ".txt", panel + " " + top + " " + Scene.GetKind(top) + " " + Scene.IsSame(top, top) + " " + Scene.IsSame(panel, top));
}
)");
    // A key without a node is passed over and uses no number.
    const std::vector<int32_t> keys = {shelf->GetKey(), 987654, side->GetKey(), loose->GetKey()};
    Pricing::TCncResult r = Pricing::ExportPanelsToCnc(Pricing::CncScriptFile(), out.path(), keys, *scene, objects, engine);
    EXPECT_EQ(r.Error, QString());
    EXPECT_EQ(r.Called, 3);
    // Sorting by name puts the files in call order, because each name starts with its number.
    QStringList files = QDir(out.path()).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(files, (QStringList{QStringLiteral("1_Полка.txt"), QStringLiteral("2___Бок.txt"), QStringLiteral("3_Дверь.txt")}));
    const auto read = [&](const QString &name) {
        QFile f(out.path() + QLatin1Char('/') + name);
        // An unreadable file gives an empty list, which value() below tolerates; first is indexed
        // directly and so has its size asserted.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split(QLatin1Char(' ')) : QStringList();
    };
    const QStringList first = read(files.value(0)), second = read(files.value(1)), third = read(files.value(2));
    ASSERT_EQ(first.size(), 5);
    // Two panels of one cabinet share its wrapper; a loose panel is its own top.
    EXPECT_EQ(first[1], second.value(1));
    EXPECT_EQ(first.mid(2), (QStringList{QStringLiteral("0"), QStringLiteral("true"), QStringLiteral("false")}));
    EXPECT_EQ(third.value(0), third.value(1));
    EXPECT_TRUE(objects.ScriptObjectList().empty());  // freed at the end

    // A script that writes outside its folder is stopped with a message.
    WriteScript(root.path(), "function Create4PUFile(p, t, n) { Export.WriteFile('../escape.txt', 'x'); }");
    // Called counts finished calls: the first panel's call fails, so it stays 0.
    r = Pricing::ExportPanelsToCnc(Pricing::CncScriptFile(), out.path(), keys, *scene, objects, engine);
    EXPECT_NE(r.Error, QString());
    EXPECT_EQ(r.Called, 0);
    EXPECT_FALSE(QFile::exists(QDir(out.path()).filePath(QStringLiteral("../escape.txt"))));
    // The program folder is a process-wide setting and would otherwise still point at root after
    // that directory is deleted.
    Paths::SetProgramFolder(QString());
}

TEST_F(ScriptScene, EveryWayTheCncExportFailsIsNamedAndStopsIt)
{
    QTemporaryDir root, out;
    Paths::SetProgramFolder(root.path());
    CDataNode *shelf = Leaf(QStringLiteral("shelf")), *side = Leaf(QStringLiteral("side"));
    const std::vector<int32_t> keys = {shelf->GetKey(), side->GetKey()};
    TScriptObjects objects(hooks);
    Scripting::TScriptEngine engine;
    // The endless-loop case below runs until this limit, so a short one keeps the test quick.
    engine.TimeLimitMs = 300;
    // No script at all.
    Pricing::TCncResult r = Pricing::ExportPanelsToCnc(Pricing::CncScriptFile(), out.path(), keys, *scene, objects, engine);
    EXPECT_TRUE(r.Error.contains(QStringLiteral("4PU.nks"))) << r.Error.toStdString();
    const struct {
        const char *script, *contains;
        int called;
    } cases[] = {
        {"function Create4PUFile(a, b, c) {\n  a = ;\n}", "строка 2", 0},          // does not compile
        {"function Other(a, b, c) {}", "Create4PUFile", 0},                       // no such function
        {"function Create4PUFile(a, b, c) {\n\n  undefinedName(); }", "строка 3", 0},  // fails when called
        {"function Create4PUFile(a, b, c) { while (true) {} }", "остановлен", 0},  // runs forever
        {"var n = 0; function Create4PUFile(a, b, c) { if (++n == 2) throw new Error('second'); }", "second", 1},
    };
    for (const auto &c : cases) {
        WriteScript(root.path(), c.script);
        r = Pricing::ExportPanelsToCnc(Pricing::CncScriptFile(), out.path(), keys, *scene, objects, engine);
        EXPECT_TRUE(r.Error.contains(QString::fromUtf8(c.contains))) << c.script << " → " << r.Error.toStdString();
        EXPECT_EQ(r.Called, c.called) << c.script;
        // Wrappers are freed on failure too, so the next case starts with an empty set.
        EXPECT_TRUE(objects.ScriptObjectList().empty()) << c.script;
    }
    // With no panels the script still compiles and nothing is called.
    WriteScript(root.path(), "function Create4PUFile(a, b, c) { throw new Error('called'); }");
    // The function would throw if it were called, so an empty Error shows that it was not.
    r = Pricing::ExportPanelsToCnc(Pricing::CncScriptFile(), out.path(), {}, *scene, objects, engine);
    EXPECT_EQ(r.Error, QString());
    EXPECT_EQ(r.Called, 0);
    Paths::SetProgramFolder(QString());
}
