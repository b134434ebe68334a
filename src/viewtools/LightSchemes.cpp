/*
 * Keeps named lamp sets in memory, turns them into a byte image and back, and rebuilds a scene's
 * lamps from one of them. Store copies lamp settings and the room's sizes into a scheme; Serialize
 * and Save carry the list to disk, Load and Parse bring it back. ApplyScheme first drops the free
 * lamps, then creates one lamp per record, its position scaled from the stored room to the present
 * one. Serialize and Parse must agree byte for byte, so a change of layout in one needs the same
 * change in the other.
 */
#include "viewtools/LightSchemes.h"

#include "editing/LightShkaf.h"
#include "framework/Cp1251.h"
#include "framework/Paths.h"
#include "framework/Translate.h"
#include "scene/FurnitureTree.h"

#include <QFile>
#include <QSaveFile>
#include <cmath>
#include <cstring>

namespace ViewTools {

const char *const TLightSchemes::DefaultNames[4] = {"новая студия", "равномерно освещённая", "вечерняя комната",
                                                    "для углового помещения"};

void TRoomSize::Metres(double out[3]) const
{
    double l = Length * 0.001, w = Width * 0.001;
    // Sorting the two floor sizes makes the result independent of which one was entered as length:
    // 5000 by 3000 with height 2700 gives {3, 2.7, 5}, and so does 3000 by 5000.
    if (l > w) std::swap(l, w);
    out[0] = l;
    out[1] = Height * 0.001;
    out[2] = w;
}

double RoomFactor(double current, double stored)
{
    // A room of 6 m against a stored 4 m gives 1.5. Infinity and NaN from the division are caught
    // below, where 1 leaves the coordinate as stored.
    const double f = current / stored;
    return stored == 0 || !std::isfinite(f) ? 1.0 : f;
}

TLampRecord RecordOf(const LightShkaf &lamp)
{
    TLampRecord r;
    r.Light = lamp.Light;
    r.ShowFalloffCone = lamp.ShowFalloffCone;
    r.ShowSpotCone = lamp.ShowSpotCone;
    r.CastShadows = lamp.CastShadows;
    return r;
}

const TLightScheme *TLightSchemes::Find(const QString &name) const
{
    // The result points into Schemes, so it must not be kept across a call that changes the list,
    // such as Store, Remove or Parse.
    for (const TLightScheme &s : Schemes)
        if (s.Name == name) return &s;
    return nullptr;
}

bool TLightSchemes::IsDefault(const QString &name) const
{
    for (const char *d : DefaultNames) {
        // Parse translates names as it reads them, so a default name that was saved already
        // translated has gone through the translation twice. Both forms count as default.
        const QString once = TranslateText(QString::fromUtf8(d));
        if (name == once || name == TranslateText(once)) return true;
    }
    return false;
}

bool TLightSchemes::Store(const QString &name, const std::vector<LightShkaf *> &lamps, const TRoomSize &room)
{
    // The lamp limit matches Parse, which keeps only the low 16 bits of a lamp count. The pointers
    // in the list must not be null.
    if (name.isEmpty() || name.size() > MaxNameLength || lamps.size() > 0xFFFF) return false;
    TLightScheme scheme;
    scheme.Name = name;
    for (const LightShkaf *lamp : lamps) scheme.Lamps.push_back(RecordOf(*lamp));
    room.Metres(scheme.Sizes);
    for (TLightScheme &s : Schemes)
        if (s.Name == name) {
            // Replacing in place keeps the scheme's position in the list.
            s = std::move(scheme);
            return true;
        }
    Schemes.push_back(std::move(scheme));
    return true;
}

bool TLightSchemes::Remove(const QString &name)
{
    for (auto it = Schemes.begin(); it != Schemes.end(); ++it)
        if (it->Name == name) {
            Schemes.erase(it);
            return true;
        }
    return false;
}

namespace {
// Bytes per lamp in the image: 104 for the light, 3 flags of one byte and two 4-byte keys, 104 + 3
// + 8 = 115.
constexpr int RecordSize = 115;

template <class T> void Put(QByteArray &out, const T &v) { out.append(reinterpret_cast<const char *>(&v), sizeof v); }

// A bounded reader over the image.
struct TReader {
    const QByteArray &Data;
    qsizetype At = 0;
    bool Take(void *to, qsizetype n)
    {
        // Comparing with the bytes left, not with At + n, cannot overflow. A refused read changes
        // neither the target nor the position.
        if (n < 0 || Data.size() - At < n) return false;
        std::memcpy(to, Data.constData() + At, size_t(n));
        At += n;
        return true;
    }
};
}

QByteArray TLightSchemes::Serialize() const
{
    // Values are appended as they lie in memory, without padding between fields. One scheme with
    // two lamps and a five-byte name takes 4 + 4 + 230 + 24 + 6 = 268 bytes.
    QByteArray out;
    Put<int32_t>(out, int32_t(Schemes.size()));
    for (const TLightScheme &s : Schemes) {
        Put<int32_t>(out, int32_t(s.Lamps.size()));
        for (const TLampRecord &r : s.Lamps) {
            Put(out, r.Light);
            Put(out, r.ShowFalloffCone);
            Put(out, r.ShowSpotCone);
            Put(out, r.CastShadows);
            // Two zeros fill the place of the node keys; Parse reads them and throws them away.
            Put<int32_t>(out, 0);
            Put<int32_t>(out, 0);
        }
        for (double d : s.Sizes) Put(out, d);
        out.append(Cp1251::FromString(s.Name.left(MaxNameLength)));
        out.append('\0');
    }
    return out;
}

bool TLightSchemes::Parse(const QByteArray &image, QString *error)
{
    static_assert(sizeof(D3DLIGHT7) == 104);
    auto fail = [error](const char *what) {
        if (error) *error = TranslateText(QStringLiteral("Файл схем освещения повреждён: %1")).arg(QString::fromLatin1(what));
        return false;
    };
    TReader r{image};
    uint32_t count = 0;
    if (!r.Take(&count, 4)) return fail("count");
    std::vector<TLightScheme> read;
    for (uint32_t i = 0; i < count; ++i) {
        TLightScheme s;
        uint32_t lamps = 0;
        if (!r.Take(&lamps, 4)) return fail("lamp count");
        lamps &= 0xFFFF;
        // Dividing the remaining bytes avoids an overflowing product. Once this passes, the reads
        // in the loop below cannot run out of data, which is why their results are not tested.
        if ((image.size() - r.At) / RecordSize < qsizetype(lamps)) return fail("lamps");
        for (uint32_t k = 0; k < lamps; ++k) {
            TLampRecord rec;
            int32_t keys[2];
            r.Take(&rec.Light, sizeof rec.Light);
            r.Take(&rec.ShowFalloffCone, 1);
            r.Take(&rec.ShowSpotCone, 1);
            r.Take(&rec.CastShadows, 1);
            r.Take(keys, sizeof keys);
            s.Lamps.push_back(rec);
        }
        if (!r.Take(s.Sizes, sizeof s.Sizes)) return fail("room sizes");
        // The search starts at the name itself; with no zero byte left the image is refused.
        const qsizetype end = image.indexOf('\0', r.At);
        if (end < 0) return fail("name");
        // A longer name is cut to the limit, but the position still moves past its zero byte, so
        // the next scheme starts at the right place.
        s.Name = TranslateText(Cp1251::ToString(image.constData() + r.At, std::min<qsizetype>(end - r.At, MaxNameLength)));
        r.At = end + 1;
        read.push_back(std::move(s));
        // A count larger than the file could hold ends with the bytes, refused above.
    }
    // The list is replaced only after the whole image has been read, so a refusal leaves the
    // earlier schemes untouched.
    Schemes = std::move(read);
    return true;
}

bool TLightSchemes::Load(const QString &fileName, QString *error)
{
    QFile file(fileName);
    if (!file.exists()) {
        Schemes.clear();
        return true;
    }
    if (!Paths::OpenRegularFile(file, fileName)) {
        if (error) *error = file.errorString();
        return false;
    }
    return Parse(file.readAll(), error);
}

bool TLightSchemes::Save(const QString &fileName, QString *error) const
{
    QSaveFile file(fileName);
    if (file.open(QIODevice::WriteOnly)) {
        const QByteArray image = Serialize();
        // QSaveFile puts the new content in place only on commit; after a short write or a failed
        // commit the earlier file remains.
        if (file.write(image) == image.size() && file.commit()) return true;
    }
    if (error) *error = TranslateText(QStringLiteral("Не удалось записать файл схем освещения %1: %2")).arg(fileName, file.errorString());
    return false;
}

QString TLightSchemes::DefaultFileName() { return Paths::Join(QStringLiteral("\\DATA\\lightschemes.info")); }

void DropFreeLamps(TLamps &lamps, CFurnitureTree *tree)
{
    lamps.DropIf([tree](LightShkaf &lamp) {
        // A lamp stays only if its body is found in the tree below a top-level node. With no tree,
        // a zero key or a key that is not found, it counts as free. Its nodes are deleted before
        // the list lets go of it.
        CFurnitureNode *body = tree && lamp.BodyKey ? tree->FindNodeByKey(lamp.BodyKey) : nullptr;
        if (body && tree->GetTopLevelNode(body) != body) return false;
        lamp.DeleteNodes();
        return true;
    });
}

void ApplyScheme(const TLightScheme &scheme, const TRoomSize &room, TLamps &lamps, CMyD3DApp *app, CFurnitureTree *tree)
{
    DropFreeLamps(lamps, tree);
    double now[3];
    room.Metres(now);
    // Both size arrays are sorted alike, so x is scaled by the shorter floor side and z by the
    // longer. With 4 m stored and 6 m now on the shorter side, a lamp at x = 2 moves to x = 3.
    const double f[3] = {RoomFactor(now[0], scheme.Sizes[0]), RoomFactor(now[1], scheme.Sizes[1]),
                         RoomFactor(now[2], scheme.Sizes[2])};
    for (const TLampRecord &r : scheme.Lamps) {
        auto *lamp = lamps.Add(std::make_unique<LightShkaf>(lamps));
        lamp->SetEngine(app, tree);
        const D3DLIGHT7 &l = r.Light;
        // The type comes from the file unchecked by Parse; a value outside 1 to 3, such as 0,
        // becomes a point light.
        lamp->SetType(l.dltType >= 1 && l.dltType <= 3 ? l.dltType : int32_t(D3DLIGHT_POINT));
        lamp->SetDiffuse(l.dcvDiffuse.r, l.dcvDiffuse.g, l.dcvDiffuse.b, l.dcvDiffuse.a);
        lamp->SetAmbient(l.dcvAmbient.r, l.dcvAmbient.g, l.dcvAmbient.b, l.dcvAmbient.a);
        lamp->SetSpecular(l.dcvSpecular.r, l.dcvSpecular.g, l.dcvSpecular.b, l.dcvSpecular.a);
        lamp->SetPosition(float(l.dvPosition.x * f[0]), float(l.dvPosition.y * f[1]), float(l.dvPosition.z * f[2]), false);
        lamp->SetTarget(l.dvDirection.x, l.dvDirection.y, l.dvDirection.z);
        lamp->SetRange(l.dvRange);
        lamp->SetFalloff(l.dvFalloff);
        lamp->SetAttenuation(l.dvAttenuation0, l.dvAttenuation1, l.dvAttenuation2);
        lamp->SetConeAngles(l.dvTheta, l.dvPhi);
        lamp->SetConeDisplay(r.ShowFalloffCone, r.ShowSpotCone);
        lamp->SetCastShadows(r.CastShadows);
        // Nodes need both the engine and the tree; without either, the lamp is still added to the
        // list with its settings.
        if (app && tree) {
            lamp->CreateNodes();
            lamp->SetTarget(l.dvDirection.x, l.dvDirection.y, l.dvDirection.z);
            lamp->Apply();
            lamp->UpdateHighlight();
        }
        lamp->SetType(lamp->GetType());
    }
}

}
