#pragma once
// Ray-tracer materials: colours turned into an intensity at the wavelength being traced,
// absorption, refraction and Fresnel reflectance, and the texture pictures they sample.
#include "MovieFile.h"
#include "RtTypes.h"

#include <QString>
#include <cstdint>
#include <vector>

class QImage;

// A picture in memory: row 0 is the top row; a pixel holds blue in its low byte, then green,
// red and a fourth byte.
struct TexMap {
    int32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;  // height rows of width pixels
    bool HasPixels() const { return width > 0 && height > 0 && !pixels.empty(); }
    uint32_t Pixel(int column, int row) const { return pixels[size_t(row) * size_t(width) + size_t(column)]; }
};

struct Material {
    Material() { clip.RawMode = true; }
    Material(const Material &) = delete;
    Material &operator=(const Material &) = delete;

    CMovieFile clip;
    bool isClip = false;
    std::unique_ptr<TexMap> picture;
    QString name = QStringLiteral("<default>");
    float spec_level = 1;
    float glossiness = 1;
    ColorRGB emissive{0, 0, 0};        // a lamp's material: its attenuation factors
    ColorRGB diffuse{0, 0, 0.1f};      // g < 0: grey held in r; r < 0: no diffuse reflection
    float mirrored = 0;
    float reflectionBlur = 0;
    ColorRGB specular{0, 0, 0};
    ColorRGB absorption{0, -1, -1};    // g < 0: grey held in r
    float absorptionLength = 1;
    float transparence[3]{0, -1, -1};  // a lamp's material: its colour
    float ior_base = 1;
    float dispersion = -1;             // negative: none
    float dispersionPole = 0;

    // Diffuse reflectance at wavelength lambda at the hit; animationTime picks a clip's frame.
    float DiffuseAt(float lambda, const HitRecord &hit, double animationTime) const;
    float TransmittanceAt(float lambda, float length) const;
    float RefractionIndexAt(float lambda) const;
};

// Intensity of the colour (each channel 0..1) at the wavelength lambda in nm.
float SpectralValue(float r, float g, float b, float lambda);
inline float SpectralValue(ColorRGB c, float lambda) { return SpectralValue(c.r, c.g, c.b, lambda); }
// The share reflected at the boundary from index nA into nB at the incidence cosine (sign ignored).
float FresnelReflectance(float nA, float nB, float cosine);
// |x - trunc x| from 0 up; 0.999999 - |x - trunc x| below 0.
float FractionalPart(float x);
// The picture of a file (BMP, JPEG, ...) as pixels; none for "" and "-1" or a file that fails.
std::unique_ptr<TexMap> LoadTexturePixels(const QString &fileName);
// A name longer than three characters ending in ".avi", any case.
bool IsAviFileName(const QString &name);
