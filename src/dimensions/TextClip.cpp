// A dimension text's clipboard payload: the selected characters as run records (byte 0, the
// text field, the 68 format bytes; byte 1 at the end), read back under a block of their byte
// count; the input format and a font given to the selection.
#include "dimensions/Text3D.h"

#include "dimensions/DimensionBase.h"

#include <algorithm>

namespace Dimensions {

const QString TText3D::ClipFormat = QStringLiteral("application/x-nk3d-Text3DClip");
const QString TText3D::SizeClipFormat = QStringLiteral("application/x-nk3d-SizeText3DClip");

template <class F> void TText3D::ForClipPieces(int p, int n, F piece) const
{
    if (n <= 0) return;
    int s = 0;
    bool taking = false;
    for (const TTextFormatFont &r : FRuns) {
        const int e = s + int(r.Text.size());
        const bool endsHere = p + n >= s && p + n <= e;
        taking = taking || (p >= s && p <= e) || endsHere;
        if (taking) {
            const int from = std::max(p, s) - s, to = std::min(p + n, e) - s;
            piece(r.Text.mid(from, std::max(0, to - from)), r.Format);
        }
        if (endsHere) return;
        s = e;
    }
}

int32_t TText3D::ClipSize(int p, int n) const
{
    int32_t size = 1;
    ForClipPieces(p, n, [&](const QString &text, const TLogFontPlus &) { size += 1 + StringStreamSize(text) + 68; });
    return size;
}

void TText3D::WriteClip(TMemoryCursor &c, int p, int n) const
{
    ForClipPieces(p, n, [&](const QString &text, const TLogFontPlus &format) {
        PutValue<uint8_t>(c, 0);
        WriteStringField(c, text);
        c.Put(&format, sizeof format);
    });
    PutValue<uint8_t>(c, 1);
}

// The records are read whole before anything goes in: a damaged payload changes nothing.
void TText3D::ReadClip(TMemoryCursor &c, int p)
{
    std::vector<TTextFormatFont> runs;
    while (TakeValue<uint8_t>(c) == 0) {
        TTextFormatFont r;
        r.Text = ReadStringField(c);
        c.Get(&r.Format, sizeof r.Format);
        runs.push_back(std::move(r));
    }
    if (SelLength != 0) {
        p = std::min(SelAnchor, SelEnd);
        DeleteAtCaret();
    }
    for (const TTextFormatFont &r : runs) {
        const int before = GetLength();
        InsertText(r.Text, p, &r.Format);
        p += GetLength() - before;
    }
}

QByteArray TText3D::CopyPayload() const
{
    if (SelLength == 0) return {};
    const int s = std::min(SelAnchor, SelEnd), n = std::abs(SelLength);
    QByteArray out(ClipSize(s, n), '\0');
    TMemoryCursor c = TMemoryCursor::ForWrite(out);
    WriteClip(c, s, n);
    return out;
}

bool TText3D::PastePayload(const QByteArray &payload, const QByteArray &size)
{
    int32_t n = -1;
    if (size.size() == 4) std::memcpy(&n, size.constData(), 4);
    // The size block must tell the payload's own length.
    if (n != payload.size() || n <= 0) return false;
    try {
        TMemoryCursor c = TMemoryCursor::ForRead(payload);
        ReadClip(c, std::max(0, Caret));
    } catch (const NkDamagedData &) {
        return false;
    }
    Redraw();
    return true;
}

void TText3D::SetInputFormat(const TLogFontPlus *format) { InputFormat = format ? *format : Default(); }

void TText3D::ApplyFont(const TLogFontPlus &font)
{
    InputFormat = font;
    if (SelLength != 0) {
        const int s = std::min(SelAnchor, SelEnd), n = std::abs(SelLength);
        const QString chosen = FText.mid(s, n);
        DeleteAtCaret();
        InsertText(chosen, s, &InputFormat);
    }
    Redraw();
}

}
