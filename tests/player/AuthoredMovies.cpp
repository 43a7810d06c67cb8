#include "AuthoredMovies.h"

#include "SwfWriter.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace swfw {

namespace {

constexpr int kWidthPx = 550;
constexpr int kHeightPx = 400;
constexpr double kFrameRate = 24;
constexpr int kOnStage = 20;       // objects of an authored movie on the stage at once
constexpr int kFramesPerShape = 8; // frames an object shows one shape before the next

// The same movie on every run: a small generator of our own instead of the library's unspecified ones.
class Random {
public:
    explicit Random(quint32 seed) : m_state(seed ? seed : 1) {}
    double unit() { // 0 .. 1
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return double(m_state) / 4294967296.0;
    }
    int between(int low, int high) { return low + int(unit() * (high - low + 1)) % (high - low + 1); }

private:
    quint32 m_state;
};

QColor randomColour(Random& random) {
    return QColor(random.between(0, 255), random.between(0, 255), random.between(0, 255));
}

struct Point {
    int x, y;
};

Point polar(double radius, double angle) {
    return {int(std::lround(radius * std::cos(angle))), int(std::lround(radius * std::sin(angle)))};
}

// A wobbly closed contour round the origin: anchors and, between them, curve controls.
struct Contour {
    std::vector<Point> anchors;  // anchors[0] again closes it
    std::vector<Point> controls; // one before each anchor after the first
};

Contour blobContour(Random& random, int pieces, double radius) {
    Contour c;
    std::vector<double> radii(static_cast<size_t>(pieces));
    for (double& r : radii)
        r = radius * (0.8 + 0.4 * random.unit());
    for (int i = 0; i <= pieces; ++i) {
        const double angle = 2 * M_PI * i / pieces;
        c.anchors.push_back(polar(radii[size_t(i % pieces)], angle));
        if (i > 0) {
            const double between = 2 * M_PI * (i - 0.5) / pieces;
            c.controls.push_back(polar(radius * (0.85 + 0.5 * random.unit()), between));
        }
    }
    return c;
}

void traceCurves(Shape& s, const Contour& c) {
    for (size_t i = 1; i < c.anchors.size(); ++i)
        s.curveTo(c.controls[i - 1].x, c.controls[i - 1].y, c.anchors[i].x, c.anchors[i].y);
}

void traceLines(Shape& s, const Contour& c) {
    for (size_t i = 1; i < c.anchors.size(); ++i)
        s.lineTo(c.anchors[i].x, c.anchors[i].y);
}

// An outer contour of 20 curves filled with one colour and outlined 1.5 px, and an inner one of 20 curves
// with that colour outside and a second fill inside.
Shape authoredBlob(Random& random) {
    Shape s;
    s.fills = {Fill::solid(randomColour(random)), Fill::solid(randomColour(random))};
    if (random.unit() < 0.2) {
        Gradient g;
        g.stops = {{0, randomColour(random)}, {255, randomColour(random)}};
        s.fills[1] = Fill::gradientFill(Fill::Radial, QTransform::fromScale(0.05, 0.05), g);
    }
    Line outline;
    outline.width = 30;
    outline.color = randomColour(random).darker(250);
    s.lines = {outline};
    const double radius = random.between(500, 1600);
    const Contour outer = blobContour(random, 20, radius);
    const Contour inner = blobContour(random, 20, radius * 0.45);
    s.moveTo(outer.anchors[0].x, outer.anchors[0].y).fill0(0).fill1(1).line(1);
    traceCurves(s, outer);
    s.moveTo(inner.anchors[0].x, inner.anchors[0].y).fill0(1).fill1(2).line(0);
    traceCurves(s, inner);
    return s;
}

QTransform placement(double angleDegrees, double x, double y) {
    return QTransform().rotate(angleDegrees) * QTransform::fromTranslate(x, y);
}

} // namespace

QByteArray AuthoredMovie(int shapes) {
    shapes = std::clamp(shapes, kOnStage, 65000);
    Random random(2024);
    Movie m(kWidthPx, kHeightPx, kFrameRate, 8);
    m.background(QColor(250, 246, 232));
    const int perObject = (shapes + kOnStage - 1) / kOnStage;
    struct Object {
        int id = 0;
        int shown = 0; // shapes this object has shown so far
        int since = 0; // frame its current shape came on
        double x = 0, y = 0, turn = 0;
    };
    std::vector<Object> objects(kOnStage);
    int defined = 0;
    // Objects change shape at staggered frames, so every frame brings a few new definitions.
    const int frames = perObject * kFramesPerShape + kFramesPerShape;
    for (int frame = 0; frame < frames; ++frame) {
        for (int d = 0; d < kOnStage; ++d) {
            Object& o = objects[size_t(d)];
            const bool due =
                (frame - d % kFramesPerShape) % kFramesPerShape == 0 && frame >= d % kFramesPerShape;
            if (due && o.shown < perObject && defined < shapes) {
                o.id = m.defineShape(authoredBlob(random), 3);
                ++defined;
                ++o.shown;
                o.since = frame;
                o.x = random.between(1500, kWidthPx * 20 - 1500);
                o.y = random.between(1500, kHeightPx * 20 - 1500);
                o.turn = random.between(-12, 12);
                Place p;
                p.depth = d + 1;
                p.characterId = o.id;
                p.move = o.shown > 1;
                p.matrix = placement(0, o.x, o.y);
                m.place(p);
            } else if (o.id) {
                m.move(d + 1, placement(o.turn * (frame - o.since), o.x, o.y));
            }
        }
        m.showFrame();
    }
    return m.bytes(Movie::Cws);
}

QByteArray ExportedMovie(int frames, int shapesPerFrame) {
    // Character ids are 16 bits: the movie stops defining before it runs out of them.
    shapesPerFrame = std::max(2, shapesPerFrame - shapesPerFrame % 2);
    frames = std::clamp(frames, 1, 65000 / shapesPerFrame);
    Random random(7);
    Movie m(kWidthPx, kHeightPx, kFrameRate, 8);
    m.background(Qt::white);
    const int objects = shapesPerFrame / 2;
    for (int frame = 0; frame < frames; ++frame) {
        if (frame > 0)
            for (int depth = 1; depth <= shapesPerFrame; ++depth)
                m.remove(depth);
        for (int o = 0; o < objects; ++o) {
            const double radius = random.between(300, 1400);
            const Contour body = blobContour(random, 24, radius);
            Shape fill;
            fill.fills = {Fill::solid(randomColour(random))};
            fill.moveTo(body.anchors[0].x, body.anchors[0].y).fill1(1);
            traceLines(fill, body);
            // The outline as a ring of its own: the contour widened and narrowed by half a line width.
            Shape ring;
            ring.fills = {Fill::solid(randomColour(random).darker(300))};
            Contour outer = body, inner = body;
            for (size_t i = 0; i < body.anchors.size(); ++i) {
                const Point p = body.anchors[i];
                const double length = std::max(1.0, std::hypot(p.x, p.y));
                outer.anchors[i] = {int(std::lround(p.x * (1 + 15 / length))),
                                    int(std::lround(p.y * (1 + 15 / length)))};
                inner.anchors[i] = {int(std::lround(p.x * (1 - 15 / length))),
                                    int(std::lround(p.y * (1 - 15 / length)))};
            }
            ring.moveTo(outer.anchors[0].x, outer.anchors[0].y).fill1(1);
            traceLines(ring, outer);
            ring.moveTo(inner.anchors[0].x, inner.anchors[0].y);
            traceLines(ring, inner);
            const QTransform at = placement(random.between(0, 359), random.between(0, kWidthPx * 20),
                                            random.between(0, kHeightPx * 20));
            m.place(2 * o + 1, m.defineShape(fill, 3), at);
            m.place(2 * o + 2, m.defineShape(ring, 3), at);
        }
        m.showFrame();
    }
    return m.bytes(Movie::Cws);
}

} // namespace swfw
