// The lamp image byte for byte: the empty image, a spot lamp's record both ways, a hand-built
// record read and written back, the count's low 16 bits, and a writer that refuses more lamps
// than the reader can count.
#include "SceneEditFixture.h"

#include "framework/Error.h"
#include "framework/Serialization/MemoryCursor.h"

#include <cstring>

namespace {

LightShkaf *NewLamp(CMyD3DApp *app, CFurnitureTree *tree)
{
    auto *lamp = new LightShkaf;
    lamp->SetEngine(app, tree);
    LightShkaf::List().push_back(lamp);
    return lamp;
}

template <class T> T At(const QByteArray &b, int offset)
{
    T v;
    std::memcpy(&v, b.constData() + offset, sizeof v);
    return v;
}

QByteArray Image(bool selectedOnly = false)
{
    QByteArray image(LightsImageSize(selectedOnly), 0);
    auto out = InfoFurniture::TMemoryCursor::ForWrite(image);
    WriteLights(out, selectedOnly);
    EXPECT_TRUE(out.AtEnd());
    return image;
}

class LampImage : public SceneEdit {};

TEST_F(LampImage, EmptyListIsFourZeroBytesAndReadsNothing)
{
    const QByteArray image = Image();
    EXPECT_EQ(image, QByteArray(4, '\0'));
    auto in = InfoFurniture::TMemoryCursor::ForRead(image);
    ReadLights(in, app.get(), tree.get());
    EXPECT_TRUE(LightShkaf::List().empty());
    EXPECT_TRUE(in.AtEnd());
}

TEST_F(LampImage, SpotLampRecordBothWays)
{
    LightShkaf *lamp = NewLamp(app.get(), tree.get());
    lamp->SetPosition(1, 2, 3, false);
    lamp->CreateNodes();
    lamp->SetType(D3DLIGHT_SPOT);
    lamp->SetTarget(1, 0, 3);
    lamp->SetDiffuse(0.5f, 0.25f, 1, 1);
    lamp->SetConeAngles(0.5f, 0.75f);
    lamp->SetAttenuation(1, 0.5f, 0.25f);
    lamp->SetConeDisplay(false, true);
    lamp->SetCastShadows(true);
    const QByteArray image = Image();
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

    // Read back into the same tree: the same record, bound to the same markers.
    auto in = InfoFurniture::TMemoryCursor::ForRead(image);
    ReadLights(in, app.get(), tree.get());
    ASSERT_EQ(LightShkaf::List().size(), 2u);
    LightShkaf *copy = LightShkaf::List().back();
    EXPECT_EQ(copy->GetType(), D3DLIGHT_SPOT);
    EXPECT_FLOAT_EQ(copy->Light.dvTheta, 0.5f);
    EXPECT_FLOAT_EQ(copy->GetTarget().y, 0);
    EXPECT_EQ(copy->GetBodyKey(), lamp->GetBodyKey());
    delete LightShkaf::List().back();
    LightShkaf::List().pop_back();
    EXPECT_EQ(Image(), image);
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
    ReadLights(in, app.get(), tree.get());
    ASSERT_EQ(LightShkaf::List().size(), 1u);
    const LightShkaf *lamp = LightShkaf::List().front();
    EXPECT_FLOAT_EQ(lamp->Light.dvAttenuation0, 0.3f);
    EXPECT_FLOAT_EQ(lamp->Light.dvAttenuation2, 0.004f);
    const QByteArray image = Image();
    ASSERT_EQ(image.size(), fixture.size());
    // The keys are those of the markers the reader made; every other byte is the fixture's.
    const int keys = 4 + 107;
    for (int i = 0; i < keys; ++i)
        EXPECT_EQ(uint8_t(image[i]), uint8_t(fixture[i])) << "byte " << i - 4 << " of the record";
    EXPECT_NE(At<int32_t>(image, keys), 0);
}

TEST_F(LampImage, CountTakesItsLowSixteenBits)
{
    LightShkaf *lamp = NewLamp(app.get(), tree.get());
    lamp->SetPosition(0, 1, 0, false);
    QByteArray image = Image();
    const int32_t count = 0x00010001;
    std::memcpy(image.data(), &count, 4);
    for (LightShkaf *l : LightShkaf::List()) delete l;
    LightShkaf::List().clear();
    auto in = InfoFurniture::TMemoryCursor::ForRead(image);
    ReadLights(in, app.get(), tree.get());
    EXPECT_EQ(LightShkaf::List().size(), 1u);
    EXPECT_TRUE(in.AtEnd());
}

TEST_F(LampImage, MoreLampsThanTheCountHoldsAreRefused)
{
    LightShkaf lamp;
    auto &list = LightShkaf::List();
    list.assign(0x10000, &lamp); // the same lamp, only counted
    EXPECT_THROW(LightsImageSize(false), NkError);
    list.pop_back();
    EXPECT_EQ(LightsImageSize(false), 4 + 115 * 0xFFFF);
    list.clear();
}

}
