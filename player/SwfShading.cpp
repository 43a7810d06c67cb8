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

void SwfGradientTable(const QGradientStops& stops, std::vector<QRgb>& table) {
    const int size = int(table.size());
    size_t next = 0;
    for (int i = 0; i < size; ++i) {
        const double t = double(i) / (size - 1);
        while (next < size_t(stops.size()) && stops[qsizetype(next)].first < t)
            ++next;
        QRgb colour;
        if (next == 0) {
            colour = qPremultiply(stops.first().second.rgba());
        } else if (next >= size_t(stops.size())) {
            colour = qPremultiply(stops.last().second.rgba());
        } else {
            const auto& [p0, c0] = stops[qsizetype(next) - 1];
            const auto& [p1, c1] = stops[qsizetype(next)];
            const double f = p1 > p0 ? (t - p0) / (p1 - p0) : 1;
            const QRgb a = qPremultiply(c0.rgba()), b = qPremultiply(c1.rgba());
            auto mix = [f](int x, int y) { return int(std::lround(x + (y - x) * f)); };
            colour = qRgba(mix(qRed(a), qRed(b)), mix(qGreen(a), qGreen(b)), mix(qBlue(a), qBlue(b)),
                           mix(qAlpha(a), qAlpha(b)));
        }
        table[size_t(i)] = colour;
    }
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
    m_toGradient = gradient.toDevice.inverted(&m_valid);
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
