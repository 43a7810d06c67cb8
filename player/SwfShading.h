#pragma once

#include <QGradientStops>
#include <QRgb>
#include <QTransform>
#include <vector>

/// How a gradient goes on past its ends (the file's SpreadMode).
enum class SwfSpread { Pad, Reflect, Repeat };
/// The file's spread field (0 pad, 1 reflect, 2 repeat; the reserved 3 pads).
SwfSpread SwfSpreadFromFile(int field);

/// How a gradient's colours run from stop to stop (the file's InterpolationMode).
enum class SwfInterpolation { Rgb, LinearRgb };
/// The file's interpolation field (0 RGB, 1 linear RGB; the reserved 2 and 3 are RGB).
SwfInterpolation SwfInterpolationFromFile(int field);

/// A gradient as the engine's scan converter paints it: SWF's gradient square (-16384..16384 twips) mapped
/// onto the device by `toDevice`, colours from a table of premultiplied colours along the gradient. A
/// `toDevice` that flattens the square onto a line or a point fills with the table's first colour.
struct SwfRasterGradient {
    static constexpr int kTableSize = 1024;
    enum Kind { Linear, Radial };
    Kind kind = Linear;
    double focal = 0; // radial gradients: the focal point's place on the x axis, -1..1 of the radius
    SwfSpread spread = SwfSpread::Pad;
    bool evenOdd = true;
    QTransform toDevice;
    std::vector<QRgb> table = std::vector<QRgb>(kTableSize);
};

/// Fills `colours` with the colours of `stops` (at rising positions) at even steps from 0 to 1,
/// unpremultiplied. Colour and alpha run apart, as the file stores them: a ramp from white to transparent
/// black darkens through grey as it fades. In linear RGB the colour channels run in linear light (stops
/// converted from sRGB, interpolated, converted back).
void SwfGradientRamp(const QGradientStops& stops, std::vector<QRgb>& colours, SwfInterpolation mode);
/// Fills `table` with the colours of `stops` along 0..1 as SwfGradientRamp has them, each premultiplied only
/// then.
void SwfGradientTable(const QGradientStops& stops, std::vector<QRgb>& table,
                      SwfInterpolation mode = SwfInterpolation::Rgb);

/// x * a / 255 on each byte of a premultiplied pixel, rounded.
inline quint32 SwfByteMul(quint32 x, quint32 a) {
    quint32 t = (x & 0xff00ff) * a;
    t = (t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8;
    t &= 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a;
    x = x + ((x >> 8) & 0xff00ff) + 0x800080;
    x &= 0xff00ff00;
    return x | t;
}

/// Source-over blending of premultiplied colours into one 32-bit scan line. An opaque target (RGB32) keeps
/// every pixel's alpha at 255.
class SwfBlender {
public:
    explicit SwfBlender(bool opaqueTarget) : m_opaque(opaqueTarget ? 0xff000000 : 0) {}

    /// `colour` at `alpha` (0..255 of the pixel covered) over pixels from..to-1.
    void span(quint32* line, int from, int to, int alpha, QRgb colour) const;
    /// `colour` at `alpha` over one pixel.
    void pixel(quint32* line, int x, int alpha, QRgb colour) const {
        const quint32 source = alpha >= 255 ? quint32(colour) : SwfByteMul(colour, quint32(alpha));
        line[x] = (source + SwfByteMul(line[x], 255 - qAlpha(source))) | m_opaque;
    }

private:
    quint32 m_opaque;
};

/// Shades runs of pixels with a gradient: each pixel takes the table's colour at its centre's place along
/// the gradient.
class SwfGradientShader {
public:
    explicit SwfGradientShader(const SwfRasterGradient& gradient);
    /// Whether the gradient's square maps onto the device at all. A degenerate matrix does not: then every
    /// pixel takes the first colour of the table.
    bool valid() const { return m_valid; }
    /// Blends pixels from..to-1 of row `y`, covered by `alpha`, into `line`.
    void span(const SwfBlender& blender, quint32* line, int y, int from, int to, int alpha) const;

private:
    QRgb colourAt(double t) const;

    const SwfRasterGradient& m_gradient;
    QTransform m_toGradient;
    bool m_valid = false;
    bool m_opaqueTable = false;
};
