#pragma once
// A top view for the dimension tests without an engine: one pixel per millimetre, the world's
// x to the right and z down from (100, 100), looking down the y axis.
#include "dimensions/DimViews.h"
#include "dimensions/DimensionBase.h"

#include <QByteArray>
#include "framework/Serialization/MemoryCursor.h"
#include <gtest/gtest.h>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstring>
#include <initializer_list>
#include <string>

namespace DimFixture {

class TTopView : public Dimensions::TDimViews {
public:
    int Current = 0;
    double PixelsPerMm = 1.0;
    int Renders = 0;
    int CurrentView() const override { return Current; }
    D3DVECTOR ViewDirection(int) const override { return {0, 1, 0}; }
    D3DVECTOR ViewUp(int) const override { return {0, 0, -1}; }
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

// The base's items laid out and painted as after a render, on a white picture.
inline QImage PaintBase(Dimensions::TSizeBaze &base, QSize size = QSize(800, 400))
{
    EnsureGuiApplication();
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    base.BeforeRender();
    base.Paint(p);
    return image;
}

// Clicks of the left button in the current view, each after a move there.
inline void ClickAll(Dimensions::TSizeBaze &base, std::initializer_list<QPoint> points)
{
    for (QPoint p : points) {
        base.MouseMove(0, p.x(), p.y());
        base.MouseDown(0, 0, p.x(), p.y());
        base.MouseUp(0, 0, p.x(), p.y());
    }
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


// Records of the dimension chunk, written from the record tables.
inline QByteArray Point(float x, float y, float z) { return Le(x) + Le(y) + Le(z); }

// The default text format: height 15, charset 1, output precision 2, "Times New Roman".
inline QByteArray DefaultFormatBytes(const QByteArray &face = "Times New Roman")
{
    QByteArray name = face;
    name.resize(32, '\0');
    return Le<int32_t>(15) + QByteArray(16, '\0') + Hex("00000001 02000000") + name + Hex("00 000000 00000000");
}

inline QByteArray EmptyTextHead() { return Hex("00000000 00") + ExtZero() + ExtZero() + ExtOne() + ExtZero() + ExtZero() + ExtZero() + ExtOne(); }

// The overall item's text: its one field "АвтоРазмер" holding the value.
inline QByteArray FieldText(const QByteArray &value)
{
    const QByteArray face = "#" + Hex("C0E2F2EED0E0E7ECE5F0");
    return EmptyTextHead() + "\0"_qba + Le<int32_t>(int32_t(value.size()) + 1) + value + "\0"_qba + DefaultFormatBytes(face) + "\1"_qba;
}

inline QByteArray OverallRecord(int32_t view, int32_t key, const QByteArray &bindA, const QByteArray &bindB, const QByteArray &text)
{
    const QByteArray body = Hex("00 01") + Point(0, 0, 0) + Point(0.6f, 0, 0) + bindA + bindB + ExtZero() + ExtOne() +
                            ExtZero() + Le<int32_t>(1) + Point(0, 0, 1) + Hex("01") + text;
    return Hex("01 FFFFFFFF 00000000 15000000") + Le(view) + Le(key) + Hex("FFFFFFFF 01000000") +
           Le<uint32_t>(uint32_t(12 + body.size())) + body;
}

inline QByteArray PlainBind(float x, float y, float z) { return Hex("00 00000000") + Point(x, y, z); }

// The bytes a writer puts into an image of the given size (filled with 0x55 first).
template <class F> inline QByteArray Written(int32_t size, F write)
{
    QByteArray out(size, '\x55');
    InfoFurniture::TMemoryCursor c = InfoFurniture::TMemoryCursor::ForWrite(out);
    write(c);
    EXPECT_EQ(c.Offset(), size_t(size));
    return out;
}

}
