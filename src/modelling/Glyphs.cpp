/*
 * Finds TrueType fonts through fontconfig and turns a character of such a font into closed
 * contours of straight segments. BuildLetter matches a font file, loads the glyph with FreeType
 * and passes its outline to OutlineWalk, whose callbacks gather segments contour by contour and
 * flatten curves with FlattenQSpline. TrueTypeFamilies and BestTrueTypeFamily serve the choice of
 * a family name. Small owning types release the library, face and pattern, so the early returns
 * need no code of their own for it.
 */
#include "modelling/Glyphs.h"

#include "framework/Cp1251.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <memory>

namespace {

// Callers must test library before using it, since the constructor does not report a failed start.
struct FreeType {
    FT_Library library = nullptr;
    FreeType() { FT_Init_FreeType(&library); }
    ~FreeType()
    {
        if (library) FT_Done_FreeType(library);
    }
};

// Declare it after the FreeType it depends on. FT_Done_FreeType also frees the library's faces, so
// the face must go first, and locals are destroyed in reverse order.
struct FaceHandle {
    FT_Face face = nullptr;
    ~FaceHandle()
    {
        if (face) FT_Done_Face(face);
    }
};

struct PatternDeleter {
    void operator()(FcPattern *p) const { FcPatternDestroy(p); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

QString StringOf(FcPattern *p, const char *object)
{
    FcChar8 *value = nullptr;
    if (FcPatternGetString(p, object, 0, &value) != FcResultMatch || !value) return {};
    // The string belongs to the pattern, so it is copied out.
    return QString::fromUtf8(reinterpret_cast<const char *>(value));
}

int IntOf(FcPattern *p, const char *object, int otherwise)
{
    int value = otherwise;
    // A missing property leaves value at `otherwise`, so the result code is not needed.
    FcPatternGetInteger(p, object, 0, &value);
    return value;
}

bool FreeTypeOpens(FT_Library library, const QString &file, int index)
{
    FaceHandle handle;
    return FT_New_Face(library, file.toLocal8Bit().constData(), index, &handle.face) == 0;
}

// The fontconfig match for the family and style, restricted to TrueType faces.
Pattern Match(const QString &family, bool bold, bool italic)
{
    Pattern pattern(FcPatternCreate());
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8 *>(family.toUtf8().constData()));
    FcPatternAddString(pattern.get(), FC_FONTFORMAT, reinterpret_cast<const FcChar8 *>("TrueType"));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // Both substitutions must come before the match: they apply the font configuration and fill in
    // the properties left unset.
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result;
    Pattern match(FcFontMatch(nullptr, pattern.get(), &result));
    // fontconfig offers its nearest font even when the request cannot be met, so the format is
    // checked again on the result.
    if (!match || StringOf(match.get(), FC_FONTFORMAT) != QStringLiteral("TrueType")) return nullptr;
    return match;
}

// Collects the contours as the outline walk delivers them.
struct OutlineWalk {
    MyLetter letter;
    VECTOR_FPOINT contour;
    FPOINT start, current;
    int segments = 1;
    bool open = false;
    bool lastWasLine = false;
    FPOINT beforeLastLine;

    // FreeType delivers 26.6 fixed point, so 96 becomes 1.5.
    static FPOINT Point(const FT_Vector *v) { return {static_cast<float>(v->x) / 64, static_cast<float>(v->y) / 64}; }

    // The walk's own closing line is dropped: the closing segment below stands for it.
    void Close()
    {
        if (!open) return;
        // For a triangle A, B, C the walk delivers AB, BC and CA. CA is taken off, current returns
        // to C, and CA is added again below. After a curve there is no line to drop, and the
        // closing segment starts at the curve's end.
        if (lastWasLine && SamePoint(current, start)) {
            contour.resize(contour.size() - 2);
            current = beforeLastLine;
        }
        contour.push_back(current);
        contour.push_back(start);
        letter.push_back(std::move(contour));
        // A moved-from vector has no guaranteed content, so it is emptied for the next contour.
        contour.clear();
        open = false;
    }

    static int MoveTo(const FT_Vector *to, void *user)
    {
        auto *w = static_cast<OutlineWalk *>(user);
        // FreeType announces a new contour but not the end of the previous one, so that one is
        // closed here. The last contour is closed by BuildLetter.
        w->Close();
        w->start = w->current = Point(to);
        w->open = true;
        w->lastWasLine = false;
        return 0;
    }

    static int LineTo(const FT_Vector *to, void *user)
    {
        auto *w = static_cast<OutlineWalk *>(user);
        w->beforeLastLine = w->current;
        w->contour.push_back(w->current);
        w->current = Point(to);
        w->contour.push_back(w->current);
        w->lastWasLine = true;
        return 0;
    }

    static int ConicTo(const FT_Vector *control, const FT_Vector *to, void *user)
    {
        auto *w = static_cast<OutlineWalk *>(user);
        FPOINT end = Point(to);
        FlattenQSpline(w->contour, w->current, Point(control), end, w->segments);
        w->current = end;
        w->lastWasLine = false;
        return 0;
    }

    // TrueType outlines have no cubic pieces and Match admits no other format; returning 0 lets
    // the walk go on.
    static int CubicTo(const FT_Vector *, const FT_Vector *, const FT_Vector *, void *) { return 0; }
};

}  // namespace

float FixedToFloat(int32_t fixed)
{
    // For -0.5, stored as 0xFFFF8000, the upper half gives -1 and the lower one 32768 / 65536 =
    // 0.5.
    const auto whole = static_cast<int16_t>(static_cast<uint32_t>(fixed) >> 16);
    const auto fraction = static_cast<uint16_t>(static_cast<uint32_t>(fixed) & 0xFFFFu);
    return static_cast<float>(whole) + static_cast<float>(fraction) / 65536.0f;
}

void FlattenQSpline(VECTOR_FPOINT &contour, FPOINT start, FPOINT control, FPOINT &end, int segments)
{
    const int n = std::max(segments, 1);
    FPOINT previous = start;
    for (int k = 1; k <= n; ++k) {
        const float t = k == n ? 1.0f : static_cast<float>(k) / static_cast<float>(n);
        // With n = 2, start (0,0), control (1,2) and end (2,0), t = 0.5 gives (1,1), so the
        // segments are (0,0)-(1,1) and (1,1)-(2,0).
        const FPOINT p{start.x + 2 * t * (control.x - start.x) + t * t * (start.x - 2 * control.x + end.x),
                       start.y + 2 * t * (control.y - start.y) + t * t * (start.y - 2 * control.y + end.y)};
        contour.push_back(previous);
        contour.push_back(p);
        previous = p;
    }
    end = previous;
}

QStringList TrueTypeFamilies()
{
    FreeType ft;
    // An empty pattern matches every font; the object set names the properties the listing
    // returns.
    Pattern pattern(FcPatternCreate());
    FcObjectSet *objects = FcObjectSetBuild(FC_FAMILY, FC_FONTFORMAT, FC_FILE, FC_INDEX, nullptr);
    FcFontSet *set = FcFontList(nullptr, pattern.get(), objects);
    FcObjectSetDestroy(objects);
    QStringList families;
    for (int i = 0; set && i < set->nfont; ++i) {
        FcPattern *p = set->fonts[i];
        if (StringOf(p, FC_FONTFORMAT) != QStringLiteral("TrueType")) continue;
        const QString family = StringOf(p, FC_FAMILY);
        if (family.isEmpty() || families.contains(family)) continue;
        // A family enters the list with its first face that opens, so one unreadable file does not
        // rule it out if a later one works.
        if (ft.library && FreeTypeOpens(ft.library, StringOf(p, FC_FILE), IntOf(p, FC_INDEX, 0))) families << family;
    }
    if (set) FcFontSetDestroy(set);
    families.sort();
    return families;
}

QString BestTrueTypeFamily(const QString &family)
{
    const QStringList families = TrueTypeFamilies();
    if (families.contains(family)) return family;
    const Pattern match = Match(family, false, false);
    const QString found = match ? StringOf(match.get(), FC_FAMILY) : QString();
    if (families.contains(found)) return found;
    // As a last resort the first family in sorted order is taken.
    return families.isEmpty() ? QString() : families.front();
}

bool BuildLetter(const GlyphFont &font, unsigned char code, int segments, std::vector<MyLetter> &letters)
{
    const Pattern match = Match(font.family, font.bold, font.italic);
    if (!match) return false;
    FreeType ft;
    if (!ft.library) return false;
    FaceHandle handle;
    if (FT_New_Face(ft.library, StringOf(match.get(), FC_FILE).toLocal8Bit().constData(), IntOf(match.get(), FC_INDEX, 0), &handle.face))
        return false;
    FT_Face face = handle.face;
    // The height is in 1/64 point and a width of 0 means the same as the height. 48 points at 96
    // dpi make 48 * 96 / 72 = 64 pixels to the em.
    if (FT_Set_Char_Size(face, 0, 48 * 64, 96, 96)) return false;
    // In 16.16 fixed point the diagonal is 1 + 1/65536 and the other terms 1/65536, so this is
    // almost the identity. It must be set before FT_Load_Glyph, which applies it.
    FT_Matrix matrix{0x10001, 0x1, 0x1, 0x10001};
    FT_Set_Transform(face, &matrix, nullptr);
    const char byte = static_cast<char>(code);
    const QString text = Cp1251::ToString(&byte, 1);
    const FT_UInt glyph = FT_Get_Char_Index(face, text.isEmpty() ? 0 : text.at(0).unicode());
    // Glyph 0 stands for a missing character. Without hinting the outline is not fitted to the
    // pixel grid, and embedded bitmaps are refused because only an outline can be walked.
    if (glyph == 0 || FT_Load_Glyph(face, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP)) return false;
    FT_GlyphSlot slot = face->glyph;
    // A character without contours, such as a space, ends here.
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE || slot->outline.n_contours <= 0) return false;
    // Styles the matched face lacks are made from its outline.
    if (font.bold && IntOf(match.get(), FC_WEIGHT, FC_WEIGHT_REGULAR) < FC_WEIGHT_BOLD) FT_GlyphSlot_Embolden(slot);
    // Like the emboldening above, this changes the loaded outline, so it has to come before the
    // walk.
    if (font.italic && IntOf(match.get(), FC_SLANT, FC_SLANT_ROMAN) == FC_SLANT_ROMAN) FT_GlyphSlot_Oblique(slot);
    OutlineWalk walk;
    walk.segments = std::max(segments, 1);
    FT_Outline_Funcs funcs{};
    funcs.move_to = &OutlineWalk::MoveTo;
    funcs.line_to = &OutlineWalk::LineTo;
    funcs.conic_to = &OutlineWalk::ConicTo;
    funcs.cubic_to = &OutlineWalk::CubicTo;
    if (FT_Outline_Decompose(&slot->outline, &funcs, &walk)) return false;
    walk.Close();
    if (walk.letter.empty()) return false;
    letters.push_back(std::move(walk.letter));
    return true;
}
