// What the catalogue editor reads: the preview's view mode, packed model streams, placements.
#include "objects/ProductEditing.h"

#include <gtest/gtest.h>

using namespace Objects;

TEST(ObjectsEditing, ViewModeTextsThatAreNoNumberReadOne)
{
    struct TCase {
        const char *Text;
        int Mode;
    } cases[] = {{"1", 1}, {"2", 2}, {"3", 3}, {"", 1}, {"каркас", 1}, {"2x", 1}, {" 3", 3}};
    for (const TCase &c : cases) EXPECT_EQ(ParseViewMode(QString::fromUtf8(c.Text)), c.Mode) << c.Text;
}

TEST(ObjectsEditing, PackedModelStreamsAreCheckedAgainstTheBytesLeft)
{
    const auto stream = [](const QByteArray &magic, uint32_t length, const QByteArray &bytes) {
        return magic + QByteArray(reinterpret_cast<const char *>(&length), 4) + bytes;
    };
    struct TCase {
        QByteArray Stream;
        bool Ok;
        QByteArray Payload;
    } cases[] = {
        {stream("NkM.", 3, "abc"), true, "abc"},
        {stream("NkM.", 3, "abcdef"), true, "abc"},   // bytes after the payload are ignored
        {stream("NkM.", 0, ""), true, ""},
        {stream("NkM.", 4, "abc"), false, ""},        // one byte short
        {stream("NkM.", 0xFFFFFFFFu, "abc"), false, ""},
        {stream("NKM.", 3, "abc"), false, ""},
        {QByteArray("NkM.\x01"), false, ""},
    };
    for (const TCase &c : cases) {
        QByteArray payload = "kept";
        EXPECT_EQ(UnpackModelStream(c.Stream, payload), c.Ok) << c.Stream.toHex().constData();
        EXPECT_EQ(payload, c.Ok ? c.Payload : QByteArray("kept"));
    }
}

TEST(ObjectsEditing, PlacementRoundTrips)
{
    EXPECT_EQ(PlacementOf(0), TPlacement::OnFloor);
    EXPECT_EQ(PlacementOf(-32767), TPlacement::UnderCeiling);
    EXPECT_EQ(PlacementOf(700), TPlacement::Fixed);
    EXPECT_EQ(PlacementOf(-0.5), TPlacement::Fixed);
    for (double h : {0.0, -32767.0, 700.0, 900.7}) EXPECT_EQ(HeightOf(PlacementOf(h), h), h);
}
