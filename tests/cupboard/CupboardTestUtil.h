#pragma once
// Shared pieces of the cabinet tests: a concrete part class with its scene's settings, and byte
// fixtures written field by field from the stored tables.
#include "cupboard/CupboardServices.h"
#include "cupboard/PartDefaults.h"
#include "cupboard/TDependPanel.h"
#include "framework/Cp1251.h"

#include <QByteArray>
#include <QString>
#include <cstring>
#include <map>
#include <optional>

// The one application object of a test program that shows widgets (offscreen).
template <class App> void EnsureTestApplication(const char *programName)
{
    if (App::instance()) return;
    static int argc = 1;
    static char name[64];
    std::strncpy(name, programName, sizeof name - 1);
    static char *argv[] = {name, nullptr};
    new App(argc, argv);
}

// A part without rules whose class settings are its scene's base ones.
class TTestPart : public TDependPanel {
public:
    using TDependPanel::TDependPanel;
    TSettings *GetClassSettings() override { return &BaseSettings(); }
    void BuildDependences() override {}
};

// Defaults of the test's own for the cabinets and parts of a scene while it stands. Made before
// the services whose answers a test gives: the latest provision answers those.
class TTestCabinetDefaults {
public:
    explicit TTestCabinetDefaults(const CFurnitureTree &scene)
    {
        FServices.Defaults = &Defaults;
        FLink = ProvideCupboardServices(scene, FServices);
    }
    TCabinetDefaults Defaults;

private:
    TCupboardServices FServices;
    Events::TLink FLink;
};

// A stored image, built up field by field.
class TFixture {
public:
    TFixture &I32(int32_t v) { return Put(&v, 4); }
    TFixture &U32(uint32_t v) { return Put(&v, 4); }
    TFixture &I64(int64_t v) { return Put(&v, 8); }
    TFixture &U8(uint8_t v) { return Put(&v, 1); }
    TFixture &F32(float v) { return Put(&v, 4); }
    TFixture &F64(double v) { return Put(&v, 8); }
    // A text: int32 bytes + 1, the cp1251 bytes, a zero.
    TFixture &Str(const QString &text)
    {
        const QByteArray bytes = Cp1251::FromString(text);
        I32(static_cast<int32_t>(bytes.size()) + 1);
        Bytes.append(bytes);
        return U8(0);
    }
    // A dimension: double, relative byte, enabled byte.
    TFixture &Dim(double v, bool relative = false, bool enabled = true) { return F64(v).U8(relative).U8(enabled); }
    TFixture &Identity()
    {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) F32(r == c ? 1.0f : 0.0f);
        return *this;
    }
    TFixture &Matrix(const float (&m)[16])
    {
        for (float v : m) F32(v);
        return *this;
    }
    TFixture &Append(const QByteArray &b)
    {
        Bytes.append(b);
        return *this;
    }
    TFixture &Put(const void *p, int n)
    {
        Bytes.append(static_cast<const char *>(p), n);
        return *this;
    }
    QByteArray Bytes;
};

// A block: int32 len + 3, "\n" name "\n" "\0", uint32 size (header included), uint32 version,
// uint32 options, then the fields.
inline QByteArray Block(const char *name, uint32_t version, uint32_t options, const QByteArray &fields)
{
    const int32_t length = static_cast<int32_t>(std::strlen(name));
    TFixture f;
    f.I32(length + 3).U8('\n').Put(name, length).U8('\n').U8(0);
    f.U32(static_cast<uint32_t>(length + 19 + fields.size())).U32(version).U32(options);
    return f.Bytes + fields;
}

inline QByteArray DimBytes(const TDimension *d) { return TFixture().Dim(d->StoredValue(), d->Relative(), d->Enabled()).Bytes; }

// "TDependPanel" v6 of a part without a node, written outside undo.
inline QByteArray PartBytes(TDependPanel *p, uint32_t options)
{
    TFixture f;
    f.Str(p->FName).U8(p->FPresent).I32(p->FNumber).I32(-1).Str(p->FPlateMaterial).Str(p->FEdgeMaterial);
    if ((options & 0x48) == 0x48)
        for (TDimension3D *d : {&p->FSize, &p->FOffset})
            for (int i = 0; i < 3; ++i) f.Append(DimBytes(d->Axis(i)));
    const int axis = p->FThickness == p->FSize.X ? 1 : p->FThickness == p->FSize.Y ? 2 : 3;
    f.U8(0).U8(0).Put(&p->FOrientation, 64).I32(axis).Put(&p->FOrientation, 64).Put(&p->FPlacement, 64);
    return Block("TDependPanel", 6, options, f.Bytes);
}

// Catalogue stand-in: plate thicknesses and edge names, the services of one scene's cabinets
// (with any questions a test answers) while it lives.
struct TTestCatalogue {
    std::map<QString, double> Plates;
    std::vector<QString> Edges;
    TCupboardServices Services;
    Events::TLink Link;
    // The look-ups answer from Plates and Edges, for the cabinets of the scene (none: for those
    // given the services by hand).
    void Install(const CFurnitureTree *scene)
    {
        Services.PlateThickness = [this](const QString &name) -> std::optional<double> {
            const auto it = Plates.find(name);
            if (it == Plates.end()) return std::nullopt;
            return it->second;
        };
        Services.HasEdgeMaterial = [this](const QString &name) {
            return std::find(Edges.begin(), Edges.end(), name) != Edges.end();
        };
        if (scene) Link = ProvideCupboardServices(*scene, Services);
    }
};
