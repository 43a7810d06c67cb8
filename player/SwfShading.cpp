#include "player/SwfShading.h"

#include <algorithm>
#include <cmath>

SwfSpread SwfSpreadFromFile(int field) {
    switch (field) {
    case 1:
        return SwfSpread::Reflect;
    case 2:
        return SwfSpread::Repeat;
    default:
        return SwfSpread::Pad;
    }
}

SwfInterpolation SwfInterpolationFromFile(int field) {
    return field == 1 ? SwfInterpolation::LinearRgb : SwfInterpolation::Rgb;
}

namespace {

double srgbToLinear(double v) {
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

// Linear light (0..1) to an sRGB level (0..255), from a table fine enough to be off by far less than a level.
double linearToSrgbLevel(double v) {
    constexpr int kSteps = 4096;
    static const std::vector<double> levels = [] {
        std::vector<double> l(kSteps + 1);
        for (int i = 0; i <= kSteps; ++i) {
            const double x = double(i) / kSteps;
            l[size_t(i)] = 255 * (x <= 0.0031308 ? x * 12.92 : 1.055 * std::pow(x, 1 / 2.4) - 0.055);
        }
        return l;
    }();
    const double at = std::clamp(v, 0.0, 1.0) * kSteps;
    const int i = std::min(int(at), kSteps - 1);
    return levels[size_t(i)] + (levels[size_t(i) + 1] - levels[size_t(i)]) * (at - i);
}

// The stops' channels in the space they are interpolated in: sRGB levels, or linear light for linear RGB;
// alpha always as stored.
class Ramp {
public:
    Ramp(const QGradientStops& stops, SwfInterpolation mode) : m_linear(mode == SwfInterpolation::LinearRgb) {
        m_stops.reserve(size_t(stops.size()));
        for (const auto& [position, colour] : stops) {
            const QRgb c = colour.rgba();
            Stop s{position, {double(qRed(c)), double(qGreen(c)), double(qBlue(c))}, double(qAlpha(c))};
            if (m_linear)
                for (double& v : s.rgb)
                    v = srgbToLinear(v / 255);
            m_stops.push_back(s);
        }
    }

    /// The colour at `t`; `next` is where the search for the stop after `t` starts (rising `t` keep it).
    QRgb at(double t, size_t& next) const {
        if (m_stops.empty())
            return 0;
        while (next < m_stops.size() && m_stops[next].position < t)
            ++next;
        if (next == 0)
            return colour(m_stops.front(), m_stops.front(), 0);
        if (next >= m_stops.size())
            return colour(m_stops.back(), m_stops.back(), 0);
        const Stop &a = m_stops[next - 1], &b = m_stops[next];
        return colour(a, b, b.position > a.position ? (t - a.position) / (b.position - a.position) : 1);
    }

private:
    struct Stop {
        double position;
        double rgb[3];
        double alpha;
    };

    QRgb colour(const Stop& a, const Stop& b, double f) const {
        // Levels stay within 0..255 here, so adding a half and cutting off rounds them.
        int out[3];
        for (int k = 0; k < 3; ++k) {
            const double v = a.rgb[k] + (b.rgb[k] - a.rgb[k]) * f;
            out[k] = int((m_linear ? linearToSrgbLevel(v) : v) + 0.5);
        }
        return qRgba(out[0], out[1], out[2], int(a.alpha + (b.alpha - a.alpha) * f + 0.5));
    }

    std::vector<Stop> m_stops;
    bool m_linear;
};

} // namespace

void SwfGradientRamp(const QGradientStops& stops, std::vector<QRgb>& colours, SwfInterpolation mode) {
    const Ramp ramp(stops, mode);
    const int size = int(colours.size());
    size_t next = 0;
    for (int i = 0; i < size; ++i)
        colours[size_t(i)] = ramp.at(size > 1 ? double(i) / (size - 1) : 0, next);
}

void SwfGradientTable(const QGradientStops& stops, std::vector<QRgb>& table, SwfInterpolation mode) {
    SwfGradientRamp(stops, table, mode);
    for (QRgb& colour : table)
        colour = qPremultiply(colour);
}

void SwfBlender::span(quint32* line, int from, int to, int alpha, QRgb colour) const {
    if (alpha <= 0 || from >= to)
        return;
    if (alpha >= 255 && qAlpha(colour) == 255) {
        std::fill(line + from, line + to, quint32(colour));
        return;
    }
    const quint32 source = alpha >= 255 ? quint32(colour) : SwfByteMul(colour, quint32(alpha));
    const quint32 keep = 255 - qAlpha(source);
    for (int x = from; x < to; ++x)
        line[x] = (source + SwfByteMul(line[x], keep)) | m_opaque;
}

SwfGradientShader::SwfGradientShader(const SwfRasterGradient& gradient) : m_gradient(gradient) {
    // Only a square flattened onto a line or a point has no inverse: QTransform's own test would also give up
    // on gradients a fraction of a pixel across, which still pad to their ends.
    const QTransform& m = gradient.toDevice;
    const double determinant = m.m11() * m.m22() - m.m12() * m.m21();
    m_valid = determinant != 0 && std::isfinite(1 / determinant) && m.type() <= QTransform::TxShear;
    if (m_valid) {
        const double a = m.m22() / determinant, b = -m.m12() / determinant, c = -m.m21() / determinant,
                     d = m.m11() / determinant;
        m_toGradient = QTransform(a, b, c, d, -(m.dx() * a + m.dy() * c), -(m.dx() * b + m.dy() * d));
    }
    m_opaqueTable =
        std::all_of(gradient.table.begin(), gradient.table.end(), [](QRgb c) { return qAlpha(c) == 255; });
}

QRgb SwfGradientShader::colourAt(double t) const {
    switch (m_gradient.spread) {
    case SwfSpread::Reflect:
        t = std::fmod(std::abs(t), 2.0);
        if (t > 1)
            t = 2 - t;
        break;
    case SwfSpread::Repeat:
        t -= std::floor(t);
        break;
    case SwfSpread::Pad:
        break;
    }
    constexpr int kLast = SwfRasterGradient::kTableSize - 1;
    const double index = std::clamp(t, 0.0, 1.0) * kLast + 0.5;
    return m_gradient.table[std::isfinite(index) ? size_t(index) : 0];
}

// Both kinds work in the gradient square's own coordinates of each pixel's centre, which change by a fixed
// step from one pixel to the next.
void SwfGradientShader::span(const SwfBlender& blender, quint32* line, int y, int from, int to,
                             int alpha) const {
    if (!m_valid) {
        blender.span(line, from, to, alpha, m_gradient.table.front());
        return;
    }
    const double stepX = m_toGradient.m11(), stepY = m_toGradient.m12();
    if (m_gradient.kind == SwfRasterGradient::Linear) {
        constexpr double kHalf = 16384;
        constexpr int kLast = SwfRasterGradient::kTableSize - 1;
        double t = (m_toGradient.map(QPointF(from + 0.5, y + 0.5)).x() + kHalf) / (2 * kHalf);
        const double step = stepX / (2 * kHalf);
        if (m_gradient.spread == SwfSpread::Pad && alpha == 255 && m_opaqueTable && std::isfinite(t) &&
            std::isfinite(step)) {
            // Most of a padded gradient's pixels: the table's colour as it stands.
            for (int x = from; x < to; ++x, t += step)
                line[x] = m_gradient.table[size_t(std::clamp(t, 0.0, 1.0) * kLast + 0.5)];
            return;
        }
        for (int x = from; x < to; ++x, t += step)
            blender.pixel(line, x, alpha, colourAt(t));
        return;
    }
    // The point's t is its distance from the focal point over the distance from there, through the point, to
    // the edge of the circle of radius 16384.
    constexpr double kRadius = 16384;
    const double fx = m_gradient.focal * kRadius;
    const double rest = kRadius * kRadius - fx * fx;
    QPointF g = m_toGradient.map(QPointF(from + 0.5, y + 0.5));
    for (int x = from; x < to; ++x, g.rx() += stepX, g.ry() += stepY) {
        const double dx = g.x() - fx, dy = g.y();
        const double dd = dx * dx + dy * dy;
        double t = 0;
        if (dd > 0) {
            const double fd = fx * dx;
            const double s = (-fd + std::sqrt(fd * fd + dd * rest)) / dd;
            t = s > 0 ? 1 / s : 1;
        }
        blender.pixel(line, x, alpha, colourAt(t));
    }
}
