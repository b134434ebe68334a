#pragma once
// A top view for the dimension tests without an engine: one pixel per millimetre, the world's
// x to the right and z down from (100, 100), looking down the y axis.
#include "dimensions/DimViews.h"

#include <QByteArray>
#include <QGuiApplication>
#include <cstring>
#include <string>

namespace DimFixture {

class TTopView : public Dimensions::TDimViews {
public:
    int Current = 0;
    double PixelsPerMm = 1.0;
    int Renders = 0;
    int CurrentView() const override { return Current; }
    D3DVECTOR ViewDirection(int) const override { return {0, 1, 0}; }
    bool Project(const D3DVECTOR &p, QPointF &out) const override
    {
        out = QPointF(100 + p.x * 1000 * PixelsPerMm, 100 + p.z * 1000 * PixelsPerMm);
        return true;
    }
    void Ray(double x, double y, D3DVECTOR &origin, D3DVECTOR &direction) const override
    {
        origin = {float((x - 100) / 1000 / PixelsPerMm), 10.f, float((y - 100) / 1000 / PixelsPerMm)};
        direction = {0, -1, 0};
    }
    double PixelsPerMetre() const override { return PixelsPerMm * 1000; }
    bool IsPerspective(int) const override { return false; }
    void Render() override { ++Renders; }
};

// Fonts need the one application object of the program (offscreen in model tests).
inline void EnsureGuiApplication()
{
    static int argc = 1;
    static char name[] = "test_dimensions";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) static QGuiApplication app(argc, argv);
}

// Bytes written out by hand: hex digits, blanks ignored.
inline QByteArray Hex(const char *text)
{
    std::string s;
    for (const char *p = text; *p; ++p)
        if (*p != ' ' && *p != '\n') s += *p;
    return QByteArray::fromHex(QByteArray::fromStdString(s));
}
template <class T> QByteArray Le(T v)
{
    QByteArray b(sizeof v, 0);
    std::memcpy(b.data(), &v, sizeof v);
    return b;
}
// x87 extended values the tests use.
inline QByteArray ExtZero() { return Hex("00000000000000000000"); }
inline QByteArray ExtOne() { return Hex("0000000000000080FF3F"); }
inline QByteArray ExtHalf() { return Hex("0000000000000080FE3F"); }

}
