// The lamp image byte for byte: the empty image, a spot lamp's record both ways, a hand-built
// record read and written back, the count's low 16 bits, a writer that refuses more lamps than
// the reader can count, and the nodes a lamp may bind to.
#include "SceneEditFixture.h"

#include "framework/Error.h"
#include "framework/Serialization/MemoryCursor.h"

#include <cstring>

namespace {

LightShkaf *NewLamp(TLamps &lamps, CMyD3DApp *app, CFurnitureTree *tree)
{
    auto *lamp = lamps.Add(std::make_unique<LightShkaf>(lamps));
    lamp->SetEngine(app, tree);
    return lamp;
}

template <class T> T At(const QByteArray &b, int offset)
{
    T v;
    std::memcpy(&v, b.constData() + offset, sizeof v);
    return v;
}

QByteArray Image(const TLamps &lamps, bool selectedOnly = false)
{
    QByteArray image(LightsImageSize(&lamps, selectedOnly), 0);
    auto out = InfoFurniture::TMemoryCursor::ForWrite(image);
    WriteLights(out, &lamps, selectedOnly);
    EXPECT_TRUE(out.AtEnd());
    return image;
}

QByteArray ObjectsImage(CFurnitureTree &tree)
{
    QByteArray image(tree.MemorySize(1), 0);
    auto out = InfoFurniture::TMemoryCursor::ForWrite(image);
    tree.WriteObjects(out, 1);
    return image;
}

class LampImage : public SceneEdit {};

TEST_F(LampImage, EmptyListIsFourZeroBytesAndReadsNothing)
{
    const QByteArray image = Image(lamps);
    EXPECT_EQ(image, QByteArray(4, '\0'));
    auto in = InfoFurniture::TMemoryCursor::ForRead(image);
    ReadLights(in, &lamps, app.get(), tree.get());
    EXPECT_TRUE(lamps.empty());
    EXPECT_TRUE(in.AtEnd());
}

TEST_F(LampImage, SpotLampRecordBothWays)
{
    LightShkaf *lamp = NewLamp(lamps, app.get(), tree.get());
    lamp->SetPosition(1, 2, 3, false);
    lamp->CreateNodes();
    lamp->SetType(D3DLIGHT_SPOT);
    lamp->SetTarget(1, 0, 3);
    lamp->SetDiffuse(0.5f, 0.25f, 1, 1);
    lamp->SetConeAngles(0.5f, 0.75f);
    lamp->SetAttenuation(1, 0.5f, 0.25f);
    lamp->SetConeDisplay(false, true);
    lamp->SetCastShadows(true);
    const QByteArray image = Image(lamps);
    ASSERT_EQ(image.size(), 4 + 115);
    EXPECT_EQ(At<int32_t>(image, 0), 1);
    const int r = 4;
    EXPECT_EQ(At<int32_t>(image, r + 0), D3DLIGHT_SPOT);
    EXPECT_FLOAT_EQ(At<float>(image, r + 4), 0.5f);  // diffuse r
    EXPECT_FLOAT_EQ(At<float>(image, r + 8), 0.25f); // diffuse g
    EXPECT_FLOAT_EQ(At<float>(image, r + 52), 1);    // position
    EXPECT_FLOAT_EQ(At<float>(image, r + 56), 2);
    EXPECT_FLOAT_EQ(At<float>(image, r + 60), 3);
    EXPECT_FLOAT_EQ(At<float>(image, r + 64), 1);    // the target point, not a direction
    EXPECT_FLOAT_EQ(At<float>(image, r + 68), 0);
    EXPECT_FLOAT_EQ(At<float>(image, r + 88), 0.5f); // attenuation 1
    EXPECT_FLOAT_EQ(At<float>(image, r + 96), 0.5f); // theta
    EXPECT_FLOAT_EQ(At<float>(image, r + 100), 0.75f);
    EXPECT_EQ(At<uint8_t>(image, r + 104), 0);       // falloff cone
    EXPECT_EQ(At<uint8_t>(image, r + 105), 1);       // hotspot cone
    EXPECT_EQ(At<uint8_t>(image, r + 106), 1);       // shadows
    EXPECT_EQ(At<int32_t>(image, r + 107), lamp->GetBodyKey());
    EXPECT_EQ(At<int32_t>(image, r + 111), lamp->GetTargetKey());

    // Read back as a project reads it, after the objects that hold its markers: the same
    // record, bound to the same markers.
    CFurnitureTree other(app.get());
    const QByteArray objectsImage = ObjectsImage(*tree);
    auto objects = InfoFurniture::TMemoryCursor::ForRead(objectsImage);
    other.ReadObjects(objects, 0, 6);
    auto in = InfoFurniture::TMemoryCursor::ForRead(image);
    ReadLights(in, &lamps, app.get(), &other);
    ASSERT_EQ(lamps.size(), 2u);
    LightShkaf *copy = lamps.back();
    EXPECT_EQ(copy->GetType(), D3DLIGHT_SPOT);
    EXPECT_FLOAT_EQ(copy->Light.dvTheta, 0.5f);
    EXPECT_FLOAT_EQ(copy->GetTarget().y, 0);
    EXPECT_EQ(copy->GetBodyKey(), lamp->GetBodyKey());
    EXPECT_EQ(copy->Tree, &other);
    lamps.Drop(lamps.size() - 1);
    EXPECT_EQ(Image(lamps), image);
}

// A spot lamp's record laid out by hand, every field a value of its own, so a reader and a
// writer that swap two fields the same way still differ from it.
QByteArray HandBuiltSpotRecord()
{
    QByteArray image;
    auto put = [&image](const auto &v) { image.append(reinterpret_cast<const char *>(&v), sizeof v); };
    put(int32_t(1));               // count
    put(int32_t(D3DLIGHT_SPOT));   // 0 type
    for (float v : {0.9f, 0.8f, 0.7f, 0.6f}) put(v);      // 4 diffuse
    for (float v : {0.55f, 0.45f, 0.35f, 0.25f}) put(v);  // 20 specular
    for (float v : {0.15f, 0.125f, 0.0625f, 0.5f}) put(v); // 36 ambient
    for (float v : {1.5f, 2.5f, 3.5f}) put(v);            // 52 position
    for (float v : {-1.25f, 0.75f, 4.25f}) put(v);        // 64 target point
    put(40.0f);  // 76 range
    put(1.75f);  // 80 falloff
    put(0.3f);   // 84 attenuation 0
    put(0.02f);  // 88 attenuation 1
    put(0.004f); // 92 attenuation 2
    put(0.4f);   // 96 theta
    put(0.9f);   // 100 phi
    put(uint8_t(1)); // 104 falloff cone
    put(uint8_t(0)); // 105 hotspot cone
    put(uint8_t(1)); // 106 shadows
    put(int32_t(0)); // 107 body key: none, the reader makes the markers
    put(int32_t(0)); // 111 target key
    return image;
}

TEST_F(LampImage, HandBuiltSpotRecordIsWrittenBackAsRead)
{
    const QByteArray fixture = HandBuiltSpotRecord();
    ASSERT_EQ(fixture.size(), 4 + 115);
    auto in = InfoFurniture::TMemoryCursor::ForRead(fixture);
    ReadLights(in, &lamps, app.get(), tree.get());
    ASSERT_EQ(lamps.size(), 1u);
    const LightShkaf *lamp = lamps[0];
    EXPECT_FLOAT_EQ(lamp->Light.dvAttenuation0, 0.3f);
    EXPECT_FLOAT_EQ(lamp->Light.dvAttenuation2, 0.004f);
    const QByteArray image = Image(lamps);
    ASSERT_EQ(image.size(), fixture.size());
    // The keys are those of the markers the reader made; every other byte is the fixture's.
    const int keys = 4 + 107;
    for (int i = 0; i < keys; ++i)
        EXPECT_EQ(uint8_t(image[i]), uint8_t(fixture[i])) << "byte " << i - 4 << " of the record";
    EXPECT_NE(At<int32_t>(image, keys), 0);
}

// A lamp binds only to lamp markers that the same read brought, each to one lamp: a key naming
// an ordinary product made it a marker ("\nLight", recoloured), and a point lamp's target was
// deleted (a paste then recorded its undo step on the freed node). Such images are damage and
// change nothing; a key naming no node at all still gets fresh markers.
TEST_F(LampImage, LampsBindOnlyToMarkersOfTheSameRead)
{
    // Objects read as a project reads them: a product and two lamp markers.
    CFurnitureTree source(app.get());
    CFurnitureNode *product = nullptr;
    {
        const auto box = MakeBoxObject(1, 0, 0.5f, 0);
        InsertObject(&source, box.get(), 0);
        product = source.GetNodeAt(0);
        product->GetAbout()->m_Product.name = QStringLiteral("Шкаф");
    }
    LightShkaf *maker = NewLamp(lamps, app.get(), &source);
    maker->SetType(D3DLIGHT_SPOT);
    maker->CreateNodes();
    const int32_t productKey = product->GetKey(), body = maker->GetBodyKey(), target = maker->GetTargetKey();
    const QByteArray objects = ObjectsImage(source);
    lamps.Clear();
    // A lamp marker the tree held before the read (its key is known to the records below).
    const auto box = MakeBoxObject(1, 5, 0.5f, 5);
    const auto addAlien = [&](CFurnitureTree &t) {
        InsertObject(&t, box.get(), 0x30008);
        return t.GetNodeAt(0)->GetKey();
    };
    CFurnitureTree keys(app.get());
    const int32_t alien = addAlien(keys);

    const auto record = [](int32_t type, int32_t bodyKey, int32_t targetKey) {
        D3DLIGHT7 light;
        InitLight(light, type, 1, 2, 1);
        QByteArray r(reinterpret_cast<const char *>(&light), sizeof light);
        r += QByteArray("\1\1\1", 3);
        r += QByteArray(reinterpret_cast<const char *>(&bodyKey), 4) + QByteArray(reinterpret_cast<const char *>(&targetKey), 4);
        return r;
    };
    const auto image = [](std::initializer_list<QByteArray> records) {
        const int32_t n = int32_t(records.size());
        QByteArray out(reinterpret_cast<const char *>(&n), 4);
        for (const QByteArray &r : records) out += r;
        return out;
    };
    const struct {
        const char *what;
        QByteArray lamps;
        bool refused;
        int markersAfter;  // marker nodes in the tree afterwards
    } cases[] = {
        {"spot on its markers", image({record(D3DLIGHT_SPOT, body, target)}), false, 2},
        {"body on a product", image({record(D3DLIGHT_SPOT, productKey, target)}), true, 2},
        {"target on a product", image({record(D3DLIGHT_SPOT, body, productKey)}), true, 2},
        {"point lamp with a target", image({record(D3DLIGHT_POINT, body, target)}), true, 2},
        {"point lamp whose target is a product", image({record(D3DLIGHT_POINT, 0, productKey)}), true, 2},
        {"marker of no read", image({record(D3DLIGHT_POINT, alien, 0)}), true, 2},
        {"one marker for two lamps", image({record(D3DLIGHT_SPOT, body, target), record(D3DLIGHT_POINT, body, 0)}), true, 2},
        {"body and target one node", image({record(D3DLIGHT_SPOT, body, body)}), true, 2},
        {"keys of no node", image({record(D3DLIGHT_POINT, 999999, 0)}), false, 3},
    };
    for (const auto &c : cases) {
        CFurnitureTree read(app.get());
        addAlien(read);
        read.GetNodeAt(0)->SetKey(alien);
        auto in = InfoFurniture::TMemoryCursor::ForRead(objects);
        read.ReadObjects(in, 0, 6);
        auto records = InfoFurniture::TMemoryCursor::ForRead(c.lamps);
        if (c.refused) EXPECT_THROW(ReadLights(records, &lamps, app.get(), &read), NkDamagedData) << c.what;
        else ReadLights(records, &lamps, app.get(), &read);
        EXPECT_EQ(lamps.size(), c.refused ? 0u : std::size_t(c.lamps.size() / 115)) << c.what;
        CFurnitureNode *p = read.FindNodeByKey(productKey);
        ASSERT_NE(p, nullptr) << c.what;
        EXPECT_EQ(p->GetAbout()->m_Product.name, QStringLiteral("Шкаф")) << c.what;
        EXPECT_FALSE(read.GetNodeFlag8(p)) << c.what;
        EXPECT_NE(read.FindNodeByKey(body), nullptr) << c.what;
        EXPECT_NE(read.FindNodeByKey(target), nullptr) << c.what;
        EXPECT_EQ(read.Count(), 2 + c.markersAfter) << c.what;
        EXPECT_NE(read.FindNodeByKey(alien), nullptr) << c.what;
        lamps.Clear();
    }
}

TEST_F(LampImage, CountTakesItsLowSixteenBits)
{
    LightShkaf *lamp = NewLamp(lamps, app.get(), tree.get());
    lamp->SetPosition(0, 1, 0, false);
    QByteArray image = Image(lamps);
    const int32_t count = 0x00010001;
    std::memcpy(image.data(), &count, 4);
    lamps.Clear();
    auto in = InfoFurniture::TMemoryCursor::ForRead(image);
    ReadLights(in, &lamps, app.get(), tree.get());
    EXPECT_EQ(lamps.size(), 1u);
    EXPECT_TRUE(in.AtEnd());
}

TEST_F(LampImage, MoreLampsThanTheCountHoldsAreRefused)
{
    // Lamps without an engine: only counted.
    for (int i = 0; i < 0x10000; ++i) lamps.Add(std::make_unique<LightShkaf>(LightShkaf::TUnnumbered{}));
    EXPECT_THROW(LightsImageSize(&lamps, false), NkError);
    lamps.Drop(lamps.size() - 1);
    EXPECT_EQ(LightsImageSize(&lamps, false), 4 + 115 * 0xFFFF);
}

}
