/*
 * Builds expected byte images by appending fields to one buffer, in chained calls. Numbers go in
 * as they lie in memory, while text and blocks add their own lengths and terminators.
 */
#pragma once
// Expected images built by hand, field by field, independently of the code under test.
#include "framework/Cp1251.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstring>

struct TFittingBytes {
    QByteArray B;
    template <class T> TFittingBytes &Put(T v)
    {
        B.append(reinterpret_cast<const char *>(&v), sizeof v);
        return *this;
    }
    TFittingBytes &I32(int32_t v) { return Put(v); }
    TFittingBytes &U8(uint8_t v) { return Put(v); }
    TFittingBytes &F32(float v) { return Put(v); }
    TFittingBytes &F64(double v) { return Put(v); }
    TFittingBytes &Text(const QString &t)
    {
        const QByteArray c = Cp1251::FromString(t);
        // The stored length counts the closing zero: a text of three characters is stored with
        // length 4.
        I32(static_cast<int32_t>(c.size()) + 1);
        B.append(c);
        B.append('\0');
        return *this;
    }
    TFittingBytes &Raw(const QByteArray &b)
    {
        B.append(b);
        return *this;
    }
    // int32 len+3, '\n' name '\n' '\0', uint32 size, uint32 version, uint32 options, body.
    static QByteArray Block(const char *name, uint32_t version, const QByteArray &body, uint32_t options = 0)
    {
        TFittingBytes h;
        h.I32(static_cast<int32_t>(std::strlen(name)) + 3);
        h.B.append('\n');
        h.B.append(name);
        h.B.append('\n');
        h.B.append('\0');
        // Taken before the three numbers below are appended, so their 12 bytes are added here.
        // Name "AB" and a body of 5 bytes give 9 + 12 + 5 = 26.
        const int32_t size = static_cast<int32_t>(h.B.size()) + 12 + static_cast<int32_t>(body.size());
        h.I32(size).I32(static_cast<int32_t>(version)).I32(static_cast<int32_t>(options));
        return h.B + body;
    }
};
