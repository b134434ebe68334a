/*
 * Keeps the text of a dimension item as a list of runs and turns edits, field updates and stored
 * images into changes of that list. Character positions count through the joined text of the runs,
 * field contents included. Methods that change the runs rebuild that joined text through
 * Recompute, because lengths and range checks rely on it. On insertion plain text can join a run
 * of the same format, while fields stay runs of their own. ImageSize, WriteImage and ReadImage
 * share one byte layout and have to change together.
 */
#include "dimensions/Text3D.h"
#include "dimensions/PaintMarker.h"

#include "framework/Cp1251.h"

#include <algorithm>

namespace Dimensions {

QString TLogFontPlus::FaceName() const
{
    // The length is bounded by the array, so a name that fills it without a closing zero is still
    // read correctly.
    return Cp1251::ToString(lfFaceName, qsizetype(qstrnlen(lfFaceName, sizeof lfFaceName)));
}

void TLogFontPlus::SetFaceName(const QString &name)
{
    // One byte is kept back for the closing zero, and clearing the array first leaves no remains
    // of a longer name in records that are stored byte for byte.
    const QByteArray bytes = Cp1251::FromString(name).left(int(sizeof lfFaceName) - 1);
    std::memset(lfFaceName, 0, sizeof lfFaceName);
    std::memcpy(lfFaceName, bytes.constData(), size_t(bytes.size()));
}

bool TLogFontPlus::SameFormat(const TLogFontPlus &o) const
{
    // Other font fields are not compared, so text differing just in those is joined and takes the
    // format of the run it joins.
    return lfHeight == o.lfHeight && Style == o.Style && Colour == o.Colour && FaceName() == o.FaceName();
}

// The default format is kept as a pointer: later changes to it are seen by Default(), and it must
// outlive this text.
TText3D::TText3D(int anchorCount, const TLogFontPlus *defaultFormat, TSizeBaze *base)
    : Anchors(size_t(std::max(anchorCount, 0))), Base(base), FDefault(defaultFormat)
{
}

void TText3D::Recompute()
{
    FText.clear();
    for (const TTextFormatFont &r : FRuns) FText += r.Text;
}

void TText3D::InsertText(const QString &text, int p, const TLogFontPlus *format)
{
    // Inserted text takes the selection's place.
    if (SelLength != 0) {
        // A selection made backwards has its anchor behind its end: with anchor 7 and end 3 the
        // text goes in at 3, whatever p was passed.
        p = std::min(SelAnchor, SelEnd);
        DeleteAtCaret();
    }
    // Tested after the selection is removed, so inserting an empty text still deletes what was
    // selected.
    if (text.isEmpty()) return;
    TTextFormatFont run{text, format ? *format : Default()};
    const auto joins = [&run](const TTextFormatFont &r) { return !r.IsField() && r.Format.SameFormat(run.Format); };
    if (p >= GetLength()) {
        if (!FRuns.empty() && joins(FRuns.back()))
            FRuns.back().Text += text;
        else
            FRuns.push_back(run);
    } else if (p >= 1) {
        int s = 0;
        for (size_t i = 0; i < FRuns.size(); ++i) {
            const int e = s + int(FRuns[i].Text.size());
            if (s < p && p < e) {
                TTextFormatFont &r = FRuns[i];
                if (r.IsField()) return;
                if (joins(r)) {
                    r.Text.insert(p - s, text);
                } else {
                    // A different format splits the run: "X" put at 2 into "abcdef" gives "ab",
                    // "X" and "cdef". The tail is copied before the run is cut.
                    TTextFormatFont tail{r.Text.mid(p - s), r.Format};
                    r.Text.truncate(p - s);
                    FRuns.insert(FRuns.begin() + long(i) + 1, {run, tail});
                }
                break;
            }
            if (e == p) {
                if (i + 1 < FRuns.size() && joins(FRuns[i + 1]))
                    FRuns[i + 1].Text.prepend(text);
                else
                    FRuns.insert(FRuns.begin() + long(i) + 1, run);
                break;
            }
            s = e;
        }
    } else if (!FRuns.empty() && joins(FRuns.front())) {
        FRuns.front().Text.prepend(text);
    } else {
        FRuns.insert(FRuns.begin(), run);
    }
    Recompute();
}

void TText3D::InsertField(const QString &content, int p, const QString &name)
{
    // A field is a run in the default format whose face name is replaced by '#' and the name.
    // Empty content creates no field, since InsertText returns on empty text.
    TLogFontPlus f = Default();
    f.SetFaceName(QLatin1Char('#') + name);
    InsertText(content, p, &f);
}

namespace {
// The face name is '#' and the field's name, compared character by character as FaceName()
// would decode it (this runs for every field at every painting).
bool IsFieldNamed(const TLogFontPlus &format, const QString &name)
{
    const size_t n = qstrnlen(format.lfFaceName, sizeof format.lfFaceName);
    if (n == 0 || format.lfFaceName[0] != '#' || n - 1 != size_t(name.size())) return false;
    for (size_t i = 1; i < n; ++i) {
        const auto b = static_cast<unsigned char>(format.lfFaceName[i]);
        // Bytes from 0x80 up are looked up in the table of the upper half, so 0xC0 reads entry 64.
        const char16_t c = b < 0x80 ? char16_t(b) : Cp1251::Detail::kHigh[b - 0x80];
        if (name[qsizetype(i - 1)].unicode() != c) return false;
    }
    return true;
}
}

// Sets the first field of that name and stops there; false means the text has no such field.
bool TText3D::SetFieldText(const QString &name, const QString &content)
{
    for (TTextFormatFont &r : FRuns)
        if (IsFieldNamed(r.Format, name)) {
            // Painting sets every field again: an unchanged one leaves the text as it is.
            if (r.Text == content) return true;
            r.Text = content;
            Recompute();
            return true;
        }
    return false;
}

bool TText3D::HasField() const
{
    return std::any_of(FRuns.begin(), FRuns.end(), [](const TTextFormatFont &r) { return r.IsField(); });
}

void TText3D::DeleteText(int p, int n)
{
    if (p < 0 || n <= 0 || p + n > GetLength()) return;
    const int last = p + n - 1;
    int s = 0;
    size_t i = 0;
    const auto cut = [](TTextFormatFont &r, int from, int count) {
        if (r.IsField())
            r.Text.clear();
        else
            r.Text.remove(from, count);
    };
    while (i < FRuns.size()) {
        TTextFormatFont &r = FRuns[i];
        // The length is taken before any cut, so s and e keep counting in the positions of the
        // original text.
        const int len = int(r.Text.size()), e = s + len;
        if (p >= s && p < e && last >= s && last < e) {
            cut(r, p - s, n);
            break;
        }
        if (p >= s && p < e) cut(r, p - s, e - p);
        if (last < s || last >= e) {
            // A run that starts after p and ends before the last character lies wholly in the
            // range and is removed. Deleting 3 characters at 2 from "abc" and "def" shortens the
            // runs to "ab" and "f".
            if (r.Text.isEmpty() || s > p) {
                FRuns.erase(FRuns.begin() + long(i));
            } else {
                ++i;
            }
            s = e;
            continue;
        }
        cut(r, 0, last - s + 1);
        break;
    }
    if (i < FRuns.size() && FRuns[i].Text.isEmpty()) FRuns.erase(FRuns.begin() + long(i));
    Recompute();
}

bool TText3D::FormatAt(int p, TLogFontPlus &out) const
{
    if (p == 0) {
        out = Default();
        return true;
    }
    int s = 0;
    for (const TTextFormatFont &r : FRuns) {
        const int e = s + int(r.Text.size());
        // At a border the run before p counts: with "ab" and "cd", position 2 gives the format of
        // "ab" and 3 that of "cd". Past the end the result is false and out is untouched.
        if (s < p && p <= e) {
            out = r.IsField() ? Default() : r.Format;
            return true;
        }
        s = e;
    }
    return false;
}

int TText3D::ColourCount() const
{
    for (const TTextFormatFont &r : FRuns)
        if (r.Format.Colour != 0 && r.Format.Colour != 0xFFFFFF) return 16;
    return 2;
}

int32_t TText3D::ImageSize() const
{
    // 75 is the index (4), the detached flag (1) and seven extended numbers of 10 bytes; the 1 is
    // the closing mark. Each run adds its own mark, its string and 68 bytes of format.
    int32_t size = 75 + 1;
    for (const TTextFormatFont &r : FRuns) size += 1 + StringStreamSize(r.Text) + 68;
    return size;
}

void TText3D::WriteImage(TMemoryCursor &c) const
{
    PutValue(c, AnchorIndex);
    PutValue<uint8_t>(c, Detached ? 1 : 0);
    for (long double v : {Reserved1, OffsetSin, OffsetCos, OffsetDistance, Reserved2, TurnSin, TurnCos}) PutExtended(c, v);
    for (const TTextFormatFont &r : FRuns) {
        PutValue<uint8_t>(c, 0);
        WriteStringField(c, r.Text);
        c.Put(&r.Format, sizeof r.Format);
    }
    PutValue<uint8_t>(c, 1);
}

void TText3D::ReadImage(TMemoryCursor &c)
{
    std::vector<TTextFormatFont> runs;
    const int32_t anchor = TakeValue<int32_t>(c);
    const bool detached = TakeValue<uint8_t>(c) != 0;
    long double v[7];
    for (long double &x : v) x = TakeExtended(c);
    // A zero byte announces another run and any other value ends the list, matching the marks
    // WriteImage puts.
    while (TakeValue<uint8_t>(c) == 0) {
        TTextFormatFont r;
        r.Text = ReadStringField(c);
        c.Get(&r.Format, sizeof r.Format);
        runs.push_back(std::move(r));
    }
    // Only a whole image replaces the text.
    AnchorIndex = anchor;
    Detached = detached;
    Reserved1 = v[0], OffsetSin = v[1], OffsetCos = v[2], OffsetDistance = v[3], Reserved2 = v[4], TurnSin = v[5], TurnCos = v[6];
    FRuns = std::move(runs);
    Recompute();
}

}
