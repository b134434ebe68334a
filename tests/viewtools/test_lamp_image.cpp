// The lamp image byte for byte: the empty image, a spot lamp's record both ways, the count's low
// 16 bits, and a writer that refuses more lamps than the reader can count.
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
