// What the catalogue previews read: the preview's view mode and packed model streams.
#include "catalogue/PreviewStreams.h"

#include <gtest/gtest.h>

using namespace Catalogue;

// Checks that a view mode text reads as 1 unless it is a number, and that a packed stream gives
// its payload only when its magic matches exactly and its length fits the bytes that follow.
TEST(CataloguePreviewStreams, ViewModeTextsThatAreNoNumberReadOne)
{
    struct TCase {
        const char *Text;
        int Mode;
    } cases[] = {{"1", 1}, {"2", 2}, {"3", 3}, {"", 1}, {"каркас", 1}, {"2x", 1}, {" 3", 3}};
    for (const TCase &c : cases) EXPECT_EQ(ParseViewMode(QString::fromUtf8(c.Text)), c.Mode) << c.Text;
}

TEST(CataloguePreviewStreams, PackedModelStreamsAreCheckedAgainstTheBytesLeft)
{
    const auto stream = [](const QByteArray &magic, uint32_t length, const QByteArray &bytes) {
        // The length is copied in the machine's own byte order, right after the four bytes of
        // magic.
        return magic + QByteArray(reinterpret_cast<const char *>(&length), 4) + bytes;
    };
    // With the length 0xFFFFFFFF, adding the eight header bytes in 32 bits would wrap to 7 and
    // seem to fit.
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
        // A refused stream must leave the caller's buffer as it was.
        QByteArray payload = "kept";
        EXPECT_EQ(UnpackModelStream(c.Stream, payload), c.Ok) << c.Stream.toHex().constData();
        EXPECT_EQ(payload, c.Ok ? c.Payload : QByteArray("kept"));
    }
}
