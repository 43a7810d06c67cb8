#include "AuthoredMovies.h"
#include "EngineTestUtil.h"
#include "HostileMovies.h"
#include "player/SwfRender.h"
#include "player/SwfStage.h"
#include "player/SwfText.h"

#include <QBuffer>
#include <QtTest>

using namespace swfw;

namespace {

const QColor kRed(255, 0, 0), kBlue(0, 0, 255), kGreen(0, 255, 0), kWhite(255, 255, 255), kBlack(0, 0, 0);

// A 100 x 100 pixel movie on white showing one shape at depth 1.
std::unique_ptr<SwfPlayer> single(const Shape& shape, int version = 3, bool winding = false,
                                  const QTransform& m = {}) {
    Movie movie;
    movie.background(kWhite);
    movie.place(1, movie.defineShape(shape, version, winding), m).showFrame();
    return load(movie);
}

Line line(int width, const QColor& c) {
    Line l;
    l.width = width;
    l.color = c;
    return l;
}

// Red to blue across the movie's width (2000 twips).
Gradient redToBlue(int spread = 0, int interpolation = 0) {
    Gradient g;
    g.stops = {{0, kRed}, {255, kBlue}};
    g.spread = spread;
    g.interpolation = interpolation;
    return g;
}

QTransform gradientOver(double from, double to) {
    const double scale = (to - from) / 32768.0;
    return QTransform(scale, 0, 0, scale, (from + to) / 2, (from + to) / 2);
}

// A picture of 16-pixel columns, each one colour as the file stores it: multiplied by its alpha, except
// where a bad file puts a colour above its alpha. `drawn` is how it shows with its alpha on kAlphaStage.
struct AlphaColumn {
    const char* name;
    QRgb stored;
    QRgb drawn;
};
const QColor kAlphaStage(64, 64, 64);
const AlphaColumn kAlphaColumns[] = {
    {"opaque", qRgba(200, 40, 40, 255), qRgb(200, 40, 40)},
    {"partly transparent", qRgba(90, 99, 108, 115), qRgb(125, 134, 143)},
    {"transparent", qRgba(0, 0, 0, 0), qRgb(64, 64, 64)},
    {"colour above alpha clamped", qRgba(200, 150, 90, 100), qRgb(139, 139, 129)},
};

// A 100 x 100 pixel movie on white showing `shape` at depth 2; `masked` puts a mask over the whole stage at
// depth 1, which sends the shape through QPainter instead of the engine's scan converter.
std::unique_ptr<SwfPlayer> shown(const Shape& shape, bool masked, int version = 4) {
    Movie movie;
    movie.background(kWhite);
    const int id = movie.defineShape(shape, version);
    if (masked) {
        Shape all;
        all.fills = {Fill::solid(kBlack)};
        all.fill1(1).rect(QRect(0, 0, 2000, 2000));
        Place mask;
        mask.depth = 1;
        mask.characterId = movie.defineShape(all);
        mask.clipDepth = 2;
        movie.place(mask);
    }
    movie.place(2, id).showFrame();
    return load(movie);
}

double srgbToLinear(double v) {
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

double linearToSrgb(double v) {
    return v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
}

// A shape cut into regions, as authored art is: each edge written once, with the region on its left (fill 0)
// and on its right (fill 1) as it runs on the screen (0 outside). Regions are filled alike, so that the shape
// should look like one region.
struct CutEdge {
    QPoint from, to;
    std::optional<QPoint> control;
    int side0, side1;
};

std::vector<CutEdge> cutSquare() {
    const QPoint a(-2000, -2000), b(2000, -2000), c(2000, 2000), d(-2000, 2000);
    return {{a, b, {}, 0, 1}, {b, c, {}, 0, 1}, {c, d, {}, 0, 2}, {d, a, {}, 0, 2}, {a, c, {}, 1, 2}};
}

std::vector<CutEdge> pie(int wedges) {
    std::vector<CutEdge> edges;
    constexpr double kRadius = 2400;
    auto at = [](double angle, double radius) {
        return QPoint(int(std::lround(radius * std::cos(angle))), int(std::lround(radius * std::sin(angle))));
    };
    const double step = 2 * M_PI / wedges;
    for (int i = 0; i < wedges; ++i) {
        const int wedge = i + 1, before = i == 0 ? wedges : i;
        edges.push_back({QPoint(0, 0), at(i * step, kRadius), {}, before, wedge});
        edges.push_back({at(i * step, kRadius), at((i + 1) * step, kRadius),
                         at((i + 0.5) * step, kRadius / std::cos(step / 2)), 0, wedge});
    }
    return edges;
}

std::vector<CutEdge> grid(int cells) {
    std::vector<CutEdge> edges;
    constexpr int kCell = 1100;
    const int origin = -cells * kCell / 2;
    auto cell = [cells](int column, int row) {
        return column < 0 || row < 0 || column >= cells || row >= cells ? 0 : row * cells + column + 1;
    };
    for (int row = 0; row <= cells; ++row) {
        for (int column = 0; column <= cells; ++column) {
            const QPoint p(origin + column * kCell, origin + row * kCell);
            if (column < cells)
                edges.push_back({p, p + QPoint(kCell, 0), {}, cell(column, row - 1), cell(column, row)});
            if (row < cells)
                edges.push_back({p, p + QPoint(0, kCell), {}, cell(column, row), cell(column - 1, row)});
        }
    }
    return edges;
}

std::vector<CutEdge> rectangleCutByCurve() {
    const QPoint a(-2400, -1600), b(2400, -1600), c(2400, 1600), d(-2400, 1600);
    const QPoint left(-2400, -400), right(2400, -400);
    return {{a, b, {}, 0, 1},
            {b, right, {}, 0, 1},
            {right, c, {}, 0, 2},
            {c, d, {}, 0, 2},
            {d, left, {}, 0, 2},
            {left, a, {}, 0, 1},
            {left, right, QPoint(0, 2200), 1, 2}};
}

// The edges as a shape with one fill per region (`regions` of them), or with every region in fill 1 and the
// edges between regions left out.
Shape cutShape(const std::vector<CutEdge>& edges, int regions, const Fill& fill, bool asOne) {
    Shape shape;
    shape.fills.assign(size_t(asOne ? 1 : regions), fill);
    for (const CutEdge& e : edges) {
        const int side0 = asOne ? std::min(e.side0, 1) : e.side0;
        const int side1 = asOne ? std::min(e.side1, 1) : e.side1;
        if (side0 == side1)
            continue;
        shape.moveTo(e.from.x(), e.from.y()).fill0(side0).fill1(side1);
        if (e.control)
            shape.curveTo(e.control->x(), e.control->y(), e.to.x(), e.to.y());
        else
            shape.lineTo(e.to.x(), e.to.y());
    }
    return shape;
}

} // namespace

class TestSwfRender : public QObject {
    Q_OBJECT

private slots:
    void edgeModel_data();
    void edgeModel();
    void curvesAndAntialiasing();
    void windingRule();
    void lines();
    void lineStyle2();
    void lineEnds_data();
    void lineEnds();
    void miterLimit_data();
    void miterLimit();
    void lineOverItself_data();
    void lineOverItself();
    void linesUnderAMaskAsElsewhere();
    void gradients_data();
    void gradients();
    void bitmapFills();
    void bitmapFillBeyondBitmap_data();
    void bitmapFillBeyondBitmap();
    void clippedBitmapEdges_data();
    void clippedBitmapEdges();
    void alphaPictures_data();
    void alphaPictures();
    void colourTransforms();
    void transforms();
    void masks();
    void maskEdges_data();
    void maskEdges();
    void sprites();
    void morphShapes_data();
    void morphShapes();
    void gradientAlphaStops_data();
    void gradientAlphaStops();
    void degenerateGradientMatrix_data();
    void degenerateGradientMatrix();
    void linearRgbGradient_data();
    void linearRgbGradient();
    void maskFillRule_data();
    void maskFillRule();
    void glyphText_data();
    void glyphText();
    void editText();
    void htmlText_data();
    void htmlText();
    void buttons();
    void deviceTransform();
    void drawingBudget_data();
    void drawingBudget();
    void shapePastBudgetStillShows();
    void regionsOfOneShapeShowNoSeams_data();
    void regionsOfOneShapeShowNoSeams();
    void largeAuthoredMovieDrawsAsBefore();
    void drawsTheSameAfterGeometryIsEvicted();
    void hugePlacements_data();
    void hugePlacements();
    void reportsMorphShapesTooLargeToKeep_data();
    void reportsMorphShapesTooLargeToKeep();
};

void TestSwfRender::edgeModel_data() {
    QTest::addColumn<int>("variant");
    QTest::newRow("interiors on fillStyle1") << 0;
    QTest::newRow("interiors on fillStyle0") << 1;
    QTest::newRow("edges in scattered order") << 2;
}

void TestSwfRender::edgeModel() {
    // Left square red, right square blue, sharing the edge x = 1000; below them a red ring around a hole.
    QFETCH(int, variant);
    Shape s;
    s.fills = {Fill::solid(kRed), Fill::solid(kBlue)};
    if (variant == 0) {
        s.moveTo(1000, 0).fill0(2).fill1(1).lineTo(1000, 1000);
        s.fill0(0).fill1(1).lineTo(0, 1000).lineTo(0, 0).lineTo(1000, 0);
        s.fill1(2).lineTo(2000, 0).lineTo(2000, 1000).lineTo(1000, 1000);
    } else if (variant == 1) {
        // The same regions walked the other way round.
        s.moveTo(1000, 1000).fill0(1).fill1(2).lineTo(1000, 0);
        s.fill0(1).fill1(0).lineTo(0, 0).lineTo(0, 1000).lineTo(1000, 1000);
        s.moveTo(1000, 0)
            .fill0(2)
            .fill1(0)
            .lineTo(1000, 1000)
            .lineTo(2000, 1000)
            .lineTo(2000, 0)
            .lineTo(1000, 0);
    } else {
        s.moveTo(2000, 0).fill0(0).fill1(2).lineTo(2000, 1000);
        s.moveTo(0, 0).fill0(0).fill1(1).lineTo(1000, 0);
        s.moveTo(1000, 1000).fill0(0).fill1(2).lineTo(1000, 1000);
        s.moveTo(1000, 0).fill0(2).fill1(1).lineTo(1000, 1000);
        s.moveTo(0, 1000).fill0(0).fill1(1).lineTo(0, 0);
        s.moveTo(1000, 0).fill0(0).fill1(2).lineTo(2000, 0);
        s.moveTo(2000, 1000).fill0(0).fill1(2).lineTo(1000, 1000);
        s.moveTo(1000, 1000).fill0(0).fill1(1).lineTo(0, 1000);
    }
    // Ring: outer square 200..1800 x 1200..1800, hole 600..1400 x 1400..1600.
    s.moveTo(200, 1200)
        .fill0(0)
        .fill1(1)
        .lineTo(1800, 1200)
        .lineTo(1800, 1800)
        .lineTo(200, 1800)
        .lineTo(200, 1200);
    s.moveTo(600, 1400)
        .fill0(1)
        .fill1(0)
        .lineTo(1400, 1400)
        .lineTo(1400, 1600)
        .lineTo(600, 1600)
        .lineTo(600, 1400);
    auto player = single(s);
    QVERIFY(player);
    const QImage image = renderFrame(*player);
    QCOMPARE_PIXEL(image, 25, 25, kRed);
    QCOMPARE_PIXEL(image, 75, 25, kBlue);
    QCOMPARE_PIXEL(image, 48, 25, kRed);
    QCOMPARE_PIXEL(image, 51, 25, kBlue);
    QCOMPARE_PIXEL(image, 20, 75, kRed);
    QCOMPARE_PIXEL(image, 50, 75, kWhite); // the hole
    QCOMPARE_PIXEL(image, 95, 95, kWhite);
}

void TestSwfRender::curvesAndAntialiasing() {
    // A circle of radius 800 twips around (1000, 1000) from four curves; a rectangle edge at half a pixel.
    Shape s;
    s.fills = {Fill::solid(kBlue), Fill::solid(kRed)};
    s.moveTo(1800, 1000).fill1(1).curveTo(1800, 1800, 1000, 1800).curveTo(200, 1800, 200, 1000);
    s.curveTo(200, 200, 1000, 200).curveTo(1800, 200, 1800, 1000);
    s.fill1(2).rect(QRect(0, 1900, 1010, 100));
    auto player = single(s);
    const QImage image = renderFrame(*player);
    QCOMPARE_PIXEL(image, 50, 50, kBlue);
    QCOMPARE_PIXEL(image, 50, 15, kBlue);
    QCOMPARE_PIXEL(image, 15, 15, kWhite); // the corner of the bounding square lies outside the curve
    QCOMPARE_PIXEL(image, 85, 85, kWhite);
    QCOMPARE_PIXEL(image, 25, 97, kRed);
    const QRgb half = image.pixel(50, 97);
    QVERIFY2(qGreen(half) > 60 && qGreen(half) < 200, describe(half)); // anti-aliased edge
}

void TestSwfRender::windingRule() {
    // Two overlapping squares walked the same way round, as drawing code writes them.
    Shape s;
    s.fills = {Fill::solid(kRed)};
    s.fill1(1).rect(QRect(0, 0, 1200, 1200)).rect(QRect(800, 800, 1200, 1200));
    auto evenOdd = single(s, 4, false);
    auto winding = single(s, 4, true);
    auto shape3 = single(s, 3);
    QCOMPARE_PIXEL(renderFrame(*evenOdd), 50, 50, kWhite);
    QCOMPARE_PIXEL(renderFrame(*shape3), 50, 50, kWhite);
    QCOMPARE_PIXEL(renderFrame(*winding), 50, 50, kRed);
    QCOMPARE_PIXEL(renderFrame(*winding), 20, 20, kRed);
}

void TestSwfRender::lines() {
    Shape s;
    s.lines = {line(200, kBlue), line(0, kRed)};
    s.moveTo(200, 1000).line(1).lineTo(1800, 1000);
    s.moveTo(200, 300).line(2).lineTo(1800, 300); // hairline
    auto player = single(s);
    const QImage image = renderFrame(*player);
    QCOMPARE_PIXEL(image, 50, 50, kBlue);
    QCOMPARE_PIXEL(image, 50, 46, kBlue);
    QCOMPARE_PIXEL(image, 50, 42, kWhite);
    QCOMPARE_PIXEL(image, 50, 58, kWhite);
    const QRgb hair = image.pixel(50, 15);
    QVERIFY2(qRed(hair) > 200 && qGreen(hair) < 200, describe(hair));
}

void TestSwfRender::lineStyle2() {
    // Wide lines ending at x = 1000: a flat cap stops there, a square cap goes on by half the width.
    Line flat = line(400, kBlue);
    flat.startCap = flat.endCap = 1;
    Line square = line(400, kRed);
    square.startCap = square.endCap = 2;
    Line filled = line(400, kBlack);
    filled.fill = Fill::gradientFill(Fill::Linear, gradientOver(0, 2000), redToBlue());
    Line miter = line(200, kGreen);
    miter.join = 2;
    miter.miterLimit = 10;
    Shape s;
    s.lines = {flat, square, filled, miter};
    s.moveTo(200, 300).line(1).lineTo(1000, 300);
    s.moveTo(200, 800).line(2).lineTo(1000, 800);
    s.moveTo(0, 1300).line(3).lineTo(2000, 1300);
    s.moveTo(1300, 1900).line(4).lineTo(1600, 1600).lineTo(1900, 1900);
    auto player = single(s, 4);
    const QImage image = renderFrame(*player);
    QCOMPARE_PIXEL(image, 45, 15, kBlue);
    QCOMPARE_PIXEL(image, 53, 15, kWhite);
    QCOMPARE_PIXEL(image, 45, 40, kRed);
    QCOMPARE_PIXEL(image, 58, 40, kRed);
    QCOMPARE_PIXEL(image, 62, 40, kWhite);
    // The gradient-filled line shows the gradient, not its (black) colour.
    const QRgb left = image.pixel(3, 65), right = image.pixel(97, 65);
    QVERIFY2(qRed(left) > 200 && qBlue(left) < 60, describe(left));
    QVERIFY2(qBlue(right) > 200 && qRed(right) < 60, describe(right));
    // A miter join comes to a point above the corner at (80, 80).
    QCOMPARE_PIXEL(image, 80, 76, kGreen);
}

// Each end of a line takes its own cap: a 20 px line from x = 10 to x = 50 at y = 15. Pixels off the corners
// of a square cap lie beyond a round one's reach; a line without a cap stops at its end.
void TestSwfRender::lineEnds_data() {
    QTest::addColumn<int>("startCap"); // 0 round, 1 none, 2 square
    QTest::addColumn<int>("endCap");
    QTest::addColumn<bool>("morph");
    QTest::newRow("round start, square end") << 0 << 2 << false;
    QTest::newRow("square start, no end cap") << 2 << 1 << false;
    QTest::newRow("no start cap, round end") << 1 << 0 << false;
    QTest::newRow("morph: round start, square end") << 0 << 2 << true;
    QTest::newRow("morph: square start, no end cap") << 2 << 1 << true;
}

void TestSwfRender::lineEnds() {
    QFETCH(int, startCap);
    QFETCH(int, endCap);
    QFETCH(bool, morph);
    Line l = line(400, kBlue);
    l.startCap = startCap;
    l.endCap = endCap;
    Movie movie;
    movie.background(kWhite);
    if (morph) {
        MorphShape m;
        m.version = 2;
        m.lines = {{l, l}};
        m.start.moveTo(200, 300).line(1).lineTo(1000, 300);
        m.end.moveTo(200, 300).lineTo(1000, 300);
        Place place;
        place.characterId = movie.defineMorph(m);
        place.ratio = 0;
        movie.place(place).showFrame();
    } else {
        Shape s;
        s.lines = {l};
        s.moveTo(200, 300).line(1).lineTo(1000, 300);
        movie.place(1, movie.defineShape(s, 4)).showFrame();
    }
    const auto player = load(movie);
    QVERIFY(player);
    const QImage image = renderFrame(*player);
    auto expect = [&](int cap, int cornerX, int beyondX) {
        // A corner pixel 7.5 px along and 7.5 px aside of the end: only a square cap covers it.
        const QColor corner = cap == 2 ? kBlue : kWhite;
        QCOMPARE_PIXEL(image, cornerX, 7, corner);
        QCOMPARE_PIXEL(image, cornerX, 22, corner);
        // On the line's middle 2.5 px past the end: covered by a round or square cap.
        QCOMPARE_PIXEL(image, beyondX, 15, cap == 1 ? kWhite : kBlue);
    };
    expect(startCap, 2, 7);
    expect(endCap, 57, 52);
}

// Miter joins against the limit: a V of a 10 px line with its point up, at a corner whose 1/sin(half angle)
// is `ratio`. The miter reaches up to the limit times the width beyond the corner point (limit 1 keeps
// ratios up to 2, 2 up to 4, 3 up to 6) and is cut off square there.
void TestSwfRender::miterLimit_data() {
    QTest::addColumn<double>("limit");
    QTest::addColumn<double>("ratio");
    QTest::newRow("limit 1, ratio 1.5") << 1.0 << 1.5;
    QTest::newRow("limit 1, ratio 1.9") << 1.0 << 1.9;
    QTest::newRow("limit 2, ratio 3.1") << 2.0 << 3.1;
    QTest::newRow("limit 3, ratio 4.0") << 3.0 << 4.0;
    QTest::newRow("limit 3, ratio 6.2") << 3.0 << 6.2;
    QTest::newRow("limit 1, ratio 6.2: cut off at 10 px") << 1.0 << 6.2;
    QTest::newRow("limit 2, ratio 6.2: cut off at 20 px") << 2.0 << 6.2;
}

void TestSwfRender::miterLimit() {
    QFETCH(double, limit);
    QFETCH(double, ratio);
    constexpr double kHalf = 5, kArm = 40; // pixels
    const QPointF corner(50, 60);
    const double halfAngle = std::asin(1 / ratio);
    Line l = line(200, kBlack);
    l.join = 2;
    l.miterLimit = limit;
    Shape s;
    s.lines = {l};
    auto twips = [](double v) { return int(std::lround(v * 20)); };
    const QPointF left = corner + kArm * QPointF(-std::sin(halfAngle), std::cos(halfAngle));
    const QPointF right = corner + kArm * QPointF(std::sin(halfAngle), std::cos(halfAngle));
    s.moveTo(twips(left.x()), twips(left.y())).line(1);
    s.lineTo(twips(corner.x()), twips(corner.y())).lineTo(twips(right.x()), twips(right.y()));
    auto player = single(s, 4);
    const QImage image = renderFrame(*player);
    const double tip = kHalf * ratio, reach = std::min(tip, limit * 2 * kHalf);
    // Inside the miter short of where it ends, where it is at least 4 px wide, and past its end.
    const double insideAbove = std::min(reach - 1.5, tip - 2 / std::tan(halfAngle));
    const int inside = int(std::ceil(corner.y() - insideAbove)),
              outside = int(std::floor(corner.y() - reach - 2));
    QCOMPARE_PIXEL(image, 49, inside, kBlack);
    QCOMPARE_PIXEL(image, 50, inside, kBlack);
    QCOMPARE_PIXEL(image, 49, outside, kWhite);
    QCOMPARE_PIXEL(image, 50, outside, kWhite);
}

// A translucent line covers where it crosses itself, or where another part of it crosses, twice: the colour
// is blended over itself there. Where two segments meet at a corner it is blended once.
void TestSwfRender::lineOverItself_data() {
    QTest::addColumn<bool>("subpaths");
    QTest::newRow("one path crossing itself") << false;
    QTest::newRow("two subpaths crossing") << true;
}

void TestSwfRender::lineOverItself() {
    QFETCH(bool, subpaths);
    Shape s;
    s.lines = {line(480, QColor(255, 0, 0, 128))};
    if (subpaths) {
        s.moveTo(200, 1000).line(1).lineTo(1800, 1000);
        s.moveTo(1000, 200).lineTo(1000, 1800);
    } else {
        // Down a diagonal, up the right side and back down the other diagonal: a Z on its side.
        s.moveTo(200, 200).line(1).lineTo(1800, 1800).lineTo(1800, 200).lineTo(200, 1800);
    }
    auto player = single(s, 3);
    const QImage image = renderFrame(*player);
    const QColor once(255, 127, 127), twice(255, 64, 64);
    QCOMPARE_PIXEL(image, 50, 50, twice);
    QCOMPARE_PIXEL(image, 47, 53, twice);
    QCOMPARE_PIXEL(image, 25, subpaths ? 50 : 25, once);
    if (!subpaths) {
        // Inside the corner at (90, 90), where the diagonal and the side meet.
        QCOMPARE_PIXEL(image, 84, 80, once);
        QCOMPARE_PIXEL(image, 90, 70, once);
    }
}

// Under a mask the scan converter cannot draw, but a line is still stroked by the engine's stroker: its miter
// (cut off at the limit), its square end and its width look as they do without the mask.
void TestSwfRender::linesUnderAMaskAsElsewhere() {
    Line l = line(300, kBlack);
    l.join = 2;
    l.miterLimit = 1;
    l.startCap = l.endCap = 2;
    Shape s;
    s.lines = {l};
    s.moveTo(300, 1900).line(1).lineTo(1000, 400).lineTo(1700, 1900);
    Shape all;
    all.fills = {Fill::solid(kRed)};
    all.fill1(1).rect(QRect(0, 0, 2000, 2000));
    QImage pictures[2];
    for (const bool masked : {false, true}) {
        Movie movie;
        movie.background(kWhite);
        const int lineId = movie.defineShape(s, 4);
        if (masked) {
            Place mask;
            mask.characterId = movie.defineShape(all);
            mask.clipDepth = 2;
            movie.place(mask);
        }
        movie.place(2, lineId).showFrame();
        const auto player = load(movie);
        QVERIFY(player);
        pictures[masked] = renderFrame(*player);
    }
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            QVERIFY2(near(pictures[0].pixel(x, y), pictures[1].pixel(x, y), 24),
                     qPrintable(QStringLiteral("(%1, %2): %3 masked, %4 not")
                                    .arg(x)
                                    .arg(y)
                                    .arg(QString::fromLatin1(describe(pictures[1].pixel(x, y))))
                                    .arg(QString::fromLatin1(describe(pictures[0].pixel(x, y))))));
    // The miter would reach 17.7 px above the corner at (50, 20); it is cut off at 15.
    QCOMPARE_PIXEL(pictures[1], 50, 6, kBlack);
    QCOMPARE_PIXEL(pictures[1], 50, 3, kWhite);
}

void TestSwfRender::gradients_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("spread");
    QTest::addColumn<int>("interpolation");
    QTest::addColumn<double>("focal");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QColor>("expected");
    const QColor purple(128, 0, 127);
    // Linear over the whole width.
    QTest::newRow("linear left") << int(Fill::Linear) << 0 << 0 << 0.0 << QPoint(1, 50) << kRed;
    QTest::newRow("linear middle") << int(Fill::Linear) << 0 << 0 << 0.0 << QPoint(50, 50) << purple;
    QTest::newRow("linear right") << int(Fill::Linear) << 0 << 0 << 0.0 << QPoint(98, 50) << kBlue;
    QTest::newRow("linear RGB middle")
        << int(Fill::Linear) << 0 << 1 << 0.0 << QPoint(50, 50) << QColor(188, 0, 188);
    // Over the left quarter only (0..500 twips): what lies beyond depends on the spread mode.
    QTest::newRow("pad beyond") << int(Fill::Linear) << 0 << 0 << 0.0 << QPoint(62, 50) << kBlue;
    QTest::newRow("repeat beyond") << int(Fill::Linear) << 2 << 0 << 0.0 << QPoint(31, 50)
                                   << QColor(189, 0, 66);
    QTest::newRow("reflect beyond") << int(Fill::Linear) << 1 << 0 << 0.0 << QPoint(31, 50)
                                    << QColor(66, 0, 189);
    // Radial around the centre with radius 1000 twips.
    QTest::newRow("radial centre") << int(Fill::Radial) << 0 << 0 << 0.0 << QPoint(50, 50) << kRed;
    QTest::newRow("radial half way") << int(Fill::Radial) << 0 << 0 << 0.0 << QPoint(75, 50) << purple;
    QTest::newRow("radial corner") << int(Fill::Radial) << 0 << 0 << 0.0 << QPoint(2, 2) << kBlue;
    QTest::newRow("focal point") << int(Fill::Focal) << 0 << 0 << 0.8 << QPoint(90, 50) << kRed;
    QTest::newRow("focal far side") << int(Fill::Focal) << 0 << 0 << 0.8 << QPoint(10, 50)
                                    << QColor(26, 0, 229);
}

void TestSwfRender::gradients() {
    QFETCH(int, type);
    QFETCH(int, spread);
    QFETCH(int, interpolation);
    QFETCH(double, focal);
    QFETCH(QPoint, at);
    QFETCH(QColor, expected);
    const bool quarter = QByteArray(QTest::currentDataTag()).contains("beyond");
    Gradient g = redToBlue(spread, interpolation);
    g.focal = focal;
    Shape s;
    s.fills = {
        Fill::gradientFill(Fill::Type(type), quarter ? gradientOver(0, 500) : gradientOver(0, 2000), g)};
    s.fill1(1).rect(QRect(0, 0, 2000, 2000));
    auto player = single(s, 4);
    const QImage image = renderFrame(*player);
    const QRgb actual = image.pixel(at);
    QVERIFY2(near(actual, expected.rgba(), 14), describe(actual) + " expected " + describe(expected.rgba()));
}

void TestSwfRender::bitmapFills() {
    // A 2 x 2 bitmap (red green / blue white), each bitmap pixel 10 movie pixels wide.
    QImage bitmap(2, 2, QImage::Format_ARGB32);
    bitmap.setPixel(0, 0, kRed.rgba());
    bitmap.setPixel(1, 0, kGreen.rgba());
    bitmap.setPixel(0, 1, kBlue.rgba());
    bitmap.setPixel(1, 1, QColor(255, 255, 255, 255).rgba());
    Movie movie;
    movie.background(QColor(0, 0, 0));
    const int id = movie.defineBitmap(bitmap);
    const QTransform scale = QTransform::fromScale(200, 200);
    Shape clippedHard, repeating, smooth;
    clippedHard.fills = {Fill::bitmap(id, scale, Fill::ClippedBitmapHard)};
    clippedHard.fill1(1).rect(QRect(0, 0, 400, 400));
    repeating.fills = {Fill::bitmap(id, QTransform(200, 0, 0, 200, 0, 600), Fill::RepeatBitmapHard)};
    repeating.fill1(1).rect(QRect(0, 600, 800, 400));
    smooth.fills = {Fill::bitmap(id, QTransform(200, 0, 0, 200, 1000, 0), Fill::ClippedBitmap)};
    smooth.fill1(1).rect(QRect(1000, 0, 400, 400));
    movie.place(1, movie.defineShape(clippedHard)).place(2, movie.defineShape(repeating));
    movie.place(3, movie.defineShape(smooth));
    Place tinted;
    tinted.depth = 4;
    tinted.characterId = movie.defineShape(clippedHard);
    tinted.matrix = QTransform::fromTranslate(0, 1200);
    CxForm noRed;
    noRed.mult[0] = 0;
    tinted.cxform = noRed;
    movie.place(tinted).showFrame();
    auto player = load(movie);
    const QImage image = renderFrame(*player);
    QCOMPARE_PIXEL(image, 5, 5, kRed);
    QCOMPARE_PIXEL(image, 15, 5, kGreen);
    QCOMPARE_PIXEL(image, 5, 15, kBlue);
    QCOMPARE_PIXEL(image, 15, 15, kWhite);
    QCOMPARE_PIXEL(image, 9, 5, kRed);   // not smoothed: hard edge between red and green
    QCOMPARE_PIXEL(image, 25, 35, kRed); // repeats to the right
    QCOMPARE_PIXEL(image, 35, 45, kWhite);
    QVERIFY2(qRed(image.pixel(55, 5)) > 200, describe(image.pixel(55, 5)));
    const QRgb blended = image.pixel(59, 5); // smoothed: red blends into green near the border
    QVERIFY2(qGreen(blended) > 20 && qRed(blended) > 20, describe(blended));
    QCOMPARE_PIXEL(image, 5, 65, QColor(0, 0, 0));      // red taken out by the colour transform
    QCOMPARE_PIXEL(image, 15, 75, QColor(0, 255, 255)); // white without red
}

void TestSwfRender::bitmapFillBeyondBitmap_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("quadrant");
    QTest::addColumn<double>("deviceScale");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QColor>("expected");
    // The bitmap (quadrants red green / blue white, 40 movie pixels each) covers 60..140 x 60..140 of a
    // square shape 0..200 x 0..200. Points lie in the middle of a quadrant or its tiled copy, where
    // smoothing blends nothing in. `quadrant`: the bitmap's pixels per quadrant side; a large bitmap drawn
    // small extends over more of its own pixels than it has.
    struct Row {
        const char* name;
        QPoint at;
        QColor clamped, tiled;
    };
    const Row rows[] = {
        {"top left corner", {40, 40}, kRed, kWhite},
        {"left of the upper row", {40, 80}, kRed, kGreen},
        {"above the left column", {80, 40}, kRed, kBlue},
        {"above the right column", {120, 40}, kGreen, kWhite},
        {"right of the upper row", {160, 80}, kGreen, kRed},
        {"bottom right corner", {160, 160}, kWhite, kRed},
        {"bottom left corner", {40, 160}, kBlue, kGreen},
        {"inside the bitmap", {80, 120}, kBlue, kBlue},
    };
    const std::pair<int, const char*> types[] = {{Fill::ClippedBitmap, "clipped"},
                                                 {Fill::ClippedBitmapHard, "clipped hard"},
                                                 {Fill::RepeatBitmap, "repeating"},
                                                 {Fill::RepeatBitmapHard, "repeating hard"}};
    for (int quadrant : {1, 200})
        for (const auto& [type, typeName] : types)
            for (const Row& row : rows)
                QTest::newRow(
                    (QByteArray(typeName) + (quadrant > 1 ? ", reduced, " : ", ") + row.name).constData())
                    << type << quadrant << 1.0 << row.at << ((type & 1) ? row.clamped : row.tiled);
    for (int quadrant : {1, 200}) {
        const QByteArray reduced = quadrant > 1 ? ", reduced" : "";
        QTest::newRow("clipped, device scale 3" + reduced)
            << int(Fill::ClippedBitmap) << quadrant << 3.0 << QPoint(120, 480) << kBlue;
        // deviceScale 0: drawn on an image with a device pixel ratio of 2.
        QTest::newRow("clipped, pixel ratio 2" + reduced)
            << int(Fill::ClippedBitmap) << quadrant << 0.0 << QPoint(80, 320) << kBlue;
        QTest::newRow("clipped hard, pixel ratio 2" + reduced)
            << int(Fill::ClippedBitmapHard) << quadrant << 0.0 << QPoint(320, 80) << kGreen;
        // deviceScale -1: the shape turned a quarter clockwise, so the bitmap's top left (red) quadrant is at
        // the top right of its area; the extension follows the bitmap's own axes.
        QTest::newRow("clipped, rotated" + reduced)
            << int(Fill::ClippedBitmap) << quadrant << -1.0 << QPoint(180, 20) << kRed;
        QTest::newRow("clipped hard, rotated" + reduced)
            << int(Fill::ClippedBitmapHard) << quadrant << -1.0 << QPoint(20, 20) << kBlue;
        QTest::newRow("clipped, rotated, far corner" + reduced)
            << int(Fill::ClippedBitmap) << quadrant << -1.0 << QPoint(20, 180) << kWhite;
    }
}

void TestSwfRender::bitmapFillBeyondBitmap() {
    QFETCH(int, type);
    QFETCH(int, quadrant);
    QFETCH(double, deviceScale);
    QFETCH(QPoint, at);
    QFETCH(QColor, expected);
    QImage bitmap(2 * quadrant, 2 * quadrant, QImage::Format_ARGB32);
    QPainter quadrants(&bitmap);
    quadrants.fillRect(0, 0, quadrant, quadrant, kRed);
    quadrants.fillRect(quadrant, 0, quadrant, quadrant, kGreen);
    quadrants.fillRect(0, quadrant, quadrant, quadrant, kBlue);
    quadrants.fillRect(quadrant, quadrant, quadrant, quadrant, kWhite);
    quadrants.end();
    Movie movie(200, 200);
    movie.background(kBlack);
    const int id = movie.defineBitmap(bitmap);
    const double scale = 800.0 / quadrant;
    Shape s;
    s.fills = {Fill::bitmap(id, QTransform(scale, 0, 0, scale, 1200, 1200), Fill::Type(type))};
    s.fill1(1).rect(QRect(0, 0, 4000, 4000));
    movie.place(1, movie.defineShape(s), deviceScale < 0 ? QTransform(0, 1, -1, 0, 4000, 0) : QTransform());
    movie.showFrame();
    auto player = load(movie);
    QImage image;
    if (deviceScale == 0) {
        image = QImage(400, 400, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(kBlack);
        QPainter painter(&image);
        player->render(painter, QTransform());
    } else {
        image = renderFrame(*player, qAbs(deviceScale));
    }
    QCOMPARE_PIXEL(image, at.x(), at.y(), expected);
}

void TestSwfRender::clippedBitmapEdges_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("angle");
    QTest::addColumn<int>("size");
    for (int size : {3, 300})
        for (double angle : {0.0, 30.0})
            for (int type : {int(Fill::ClippedBitmap), int(Fill::ClippedBitmapHard)})
                QTest::newRow(QByteArray(type == Fill::ClippedBitmap ? "smoothed" : "hard") +
                              (angle != 0 ? ", turned" : "") + (size > 3 ? ", reduced" : ""))
                    << type << angle << size;
}

void TestSwfRender::clippedBitmapEdges() {
    // A plain red bitmap (`size` pixels square) fills its own square at 20.5..50.5 (fractional pixels) and
    // a larger square around it; the parts it is drawn from must meet without seams, and the edge of the
    // bitmap's own square stays anti-aliased.
    QFETCH(int, type);
    QFETCH(double, angle);
    QFETCH(int, size);
    QImage bitmap(size, size, QImage::Format_ARGB32);
    bitmap.fill(kRed);
    Movie movie;
    movie.background(kWhite);
    const int id = movie.defineBitmap(bitmap);
    const double scale = 600.0 / size;
    const QTransform m = QTransform(scale, 0, 0, scale, 410, 410);
    Shape own, around;
    own.fills = {Fill::bitmap(id, m, Fill::Type(type))};
    own.fill1(1).rect(QRect(410, 410, 600, 600));
    around.fills = {Fill::bitmap(id, m, Fill::Type(type))};
    around.fill1(1).rect(QRect(-600, -600, 3200, 3200));
    movie.place(1, movie.defineShape(own)).showFrame();
    QTransform turn;
    turn.translate(1000, 1000).rotate(angle).translate(-1000, -1000);
    movie.place(2, movie.defineShape(around), turn).showFrame();
    auto player = load(movie);
    QImage image = renderFrame(*player);
    QCOMPARE_PIXEL(image, 35, 35, kRed);
    QCOMPARE_PIXEL(image, 35, 19, kWhite);
    const QRgb edge = image.pixel(20, 35);
    QVERIFY2(qRed(edge) > 240 && qGreen(edge) > 60 && qGreen(edge) < 200, describe(edge));
    player->gotoFrame(1);
    image = renderFrame(*player);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != kRed.rgba())
                QFAIL(QByteArray("pixel " + QByteArray::number(x) + "," + QByteArray::number(y) + " is " +
                                 describe(image.pixel(x, y))));
}

void TestSwfRender::alphaPictures_data() {
    QTest::addColumn<int>("column");
    for (int i = 0; i < int(std::size(kAlphaColumns)); ++i)
        QTest::newRow(kAlphaColumns[i].name) << i;
}

void TestSwfRender::alphaPictures() {
    // The same picture in three 16-pixel rows: JPEG with an alpha plane, lossless with alpha, JPEG without
    // alpha. Both alpha forms draw the stored colours as premultiplied; the last shows them as stored.
    QFETCH(int, column);
    const int width = 16 * int(std::size(kAlphaColumns));
    QImage lossless(width, 16, QImage::Format_ARGB32_Premultiplied);
    QImage colours(width, 16, QImage::Format_RGB32);
    QByteArray alpha;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < width; ++x) {
            const QRgb stored = kAlphaColumns[x / 16].stored;
            lossless.setPixel(x, y, stored); // as it is, even where the colour is above alpha
            colours.setPixel(x, y, stored);
            alpha.append(char(qAlpha(stored)));
        }
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(colours.save(&buffer, "JPG", 100));
    Movie movie(width, 48);
    movie.background(kAlphaStage);
    const int ids[] = {movie.defineJpeg(jpeg, alpha), movie.defineBitmap(lossless), movie.defineJpeg(jpeg)};
    for (int row = 0; row < 3; ++row) {
        Shape shape;
        shape.fills = {
            Fill::bitmap(ids[row], QTransform(20, 0, 0, 20, 0, row * 320), Fill::ClippedBitmapHard)};
        shape.fill1(1).rect(QRect(0, row * 320, width * 20, 320));
        movie.place(row + 1, movie.defineShape(shape));
    }
    movie.showFrame();
    const QImage image = renderFrame(*load(movie));
    // Each column is one flat block of the JPEG, so its colours come back within the JPEG's own small error.
    const AlphaColumn& c = kAlphaColumns[column];
    const int x = 16 * column + 8;
    QCOMPARE_PIXEL(image, x, 8, c.drawn);
    QCOMPARE_PIXEL(image, x, 24, c.drawn);
    QCOMPARE_PIXEL(image, x, 40, c.stored | 0xFF000000);
}

void TestSwfRender::colourTransforms() {
    Movie movie;
    movie.background(kWhite);
    Shape s;
    s.fills = {Fill::solid(kRed)};
    s.fill1(1).rect(QRect(0, 0, 400, 400));
    const int red = movie.defineShape(s);
    Place half;
    half.depth = 1;
    half.characterId = red;
    half.cxform = CxForm::alpha(128);
    movie.place(half);
    Place swap;
    swap.depth = 2;
    swap.characterId = red;
    swap.matrix = QTransform::fromTranslate(500, 0);
    CxForm toBlue;
    toBlue.mult[0] = 0;
    toBlue.add[2] = 255;
    swap.cxform = toBlue;
    movie.place(swap);
    // A sprite at half alpha holding the red square with its blue swap: the two transforms combine.
    Timeline inner;
    Place innerPlace = swap;
    innerPlace.depth = 1;
    innerPlace.matrix = QTransform();
    inner.place(innerPlace).showFrame();
    Place outer;
    outer.depth = 3;
    outer.characterId = movie.defineSprite(inner);
    outer.matrix = QTransform::fromTranslate(1000, 0);
    outer.cxform = CxForm::alpha(128);
    movie.place(outer);
    Place old;
    old.version = 1;
    old.depth = 4;
    old.characterId = red;
    old.matrix = QTransform::fromTranslate(1500, 0);
    CxForm green;
    green.mult[0] = 0;
    green.add[1] = 200;
    old.cxform = green;
    movie.place(old).showFrame();
    auto player = load(movie);
    const QImage image = renderFrame(*player);
    QCOMPARE_PIXEL(image, 10, 10, QColor(255, 127, 127));
    QCOMPARE_PIXEL(image, 35, 10, kBlue);
    QCOMPARE_PIXEL(image, 60, 10, QColor(127, 127, 255));
    QCOMPARE_PIXEL(image, 85, 10, QColor(0, 200, 0));
}

void TestSwfRender::transforms() {
    Shape s;
    s.fills = {Fill::solid(kRed)};
    s.fill1(1).rect(QRect(0, 0, 400, 200));
    // Rotated a quarter turn clockwise about the origin, then moved to (1000, 1000): x 800..1000, y
    // 1000..1400.
    auto player = single(s, 3, false, QTransform(0, 1, -1, 0, 1000, 1000));
    QImage image = renderFrame(*player);
    QCOMPARE_PIXEL(image, 45, 60, kRed);
    QCOMPARE_PIXEL(image, 55, 52, kWhite);
    QCOMPARE_PIXEL(image, 45, 75, kWhite);
    // Scaled by 3 and 2 with a shear.
    player = single(s, 3, false, QTransform(3, 0, 0.5, 2, 0, 0));
    image = renderFrame(*player);
    QCOMPARE_PIXEL(image, 55, 5, kRed);
    QCOMPARE_PIXEL(image, 1, 18, kWhite); // the shear moved the lower left corner right
    QCOMPARE_PIXEL(image, 65, 5, kWhite);
}

void TestSwfRender::masks() {
    Movie movie;
    movie.background(kWhite);
    Shape left, full, dot;
    left.fills = {Fill::solid(kGreen)};
    left.fill1(1).rect(QRect(0, 0, 1000, 2000));
    full.fills = {Fill::solid(kBlue)};
    full.fill1(1).rect(QRect(0, 0, 2000, 1000));
    dot.fills = {Fill::solid(kRed)};
    dot.fill1(1).rect(QRect(1400, 1400, 400, 400));
    const int leftId = movie.defineShape(left), fullId = movie.defineShape(full),
              dotId = movie.defineShape(dot);
    // The mask at depth 2 clips depths 3..4; depth 5 is drawn whole; a sprite mask clips depth 7.
    Place mask;
    mask.depth = 2;
    mask.characterId = leftId;
    mask.clipDepth = 4;
    movie.place(mask).place(3, fullId).place(5, dotId);
    Timeline maskSprite;
    maskSprite.place(1, dotId).showFrame();
    Place spriteMask;
    spriteMask.depth = 6;
    spriteMask.characterId = movie.defineSprite(maskSprite);
    spriteMask.clipDepth = 7;
    spriteMask.matrix = QTransform::fromTranslate(-1400, 0);
    movie.place(spriteMask);
    movie.place(7, fullId, QTransform::fromTranslate(0, 1000)).showFrame();
    auto player = load(movie);
    const QImage image = renderFrame(*player);
    QCOMPARE_PIXEL(image, 25, 25, kBlue);  // masked object inside the mask
    QCOMPARE_PIXEL(image, 75, 25, kWhite); // ... and outside it
    QCOMPARE_PIXEL(image, 80, 80, kRed);   // beyond the clip depth: not masked
    QCOMPARE_PIXEL(image, 10, 80, kBlue);  // inside the sprite mask (x 0..400, y 1400..1800)
    QCOMPARE_PIXEL(image, 30, 80, kWhite);
    QCOMPARE_PIXEL(image, 10, 60, kWhite);
}

void TestSwfRender::maskEdges_data() {
    QTest::addColumn<int>("variant");
    QTest::addColumn<QPoint>("at");
    QTest::newRow("rectangle edge at half a pixel") << 0 << QPoint(50, 50);
    QTest::newRow("diagonal edge") << 1 << QPoint(49, 50);
    QTest::newRow("sprite as the mask") << 2 << QPoint(50, 50);
    QTest::newRow("mask inside masked content") << 3 << QPoint(50, 50);
}

void TestSwfRender::maskEdges() {
    // Red masked content on white: a mask edge through the middle of a pixel leaves it partly red.
    QFETCH(int, variant);
    QFETCH(QPoint, at);
    Movie movie;
    movie.background(kWhite);
    Shape content, halfPixel, diagonal, whole;
    content.fills = {Fill::solid(kRed)};
    content.fill1(1).rect(QRect(0, 0, 2000, 2000));
    halfPixel.fills = {Fill::solid(kBlue)};
    halfPixel.fill1(1).rect(QRect(0, 0, 1010, 2000));
    diagonal.fills = {Fill::solid(kBlue)};
    diagonal.fill1(1).moveTo(0, 0).lineTo(2000, 0).lineTo(0, 2000).lineTo(0, 0);
    whole.fills = {Fill::solid(kBlue)};
    whole.fill1(1).rect(QRect(0, 0, 2000, 2000));
    const int contentId = movie.defineShape(content);
    Place mask;
    mask.depth = 1;
    mask.clipDepth = 2;
    mask.characterId = movie.defineShape(variant == 1 ? diagonal : halfPixel);
    if (variant == 2) {
        Timeline inner;
        inner.place(1, mask.characterId).showFrame();
        mask.characterId = movie.defineSprite(inner);
    }
    if (variant == 3) {
        Timeline inner;
        inner.place(mask).place(2, contentId).showFrame();
        Place outer = mask;
        outer.characterId = movie.defineShape(whole);
        movie.place(outer).place(2, movie.defineSprite(inner)).showFrame();
    } else {
        movie.place(mask).place(2, contentId).showFrame();
    }
    auto player = load(movie);
    const QImage image = renderFrame(*player);
    QCOMPARE_PIXEL(image, at.x() - 10, at.y(), kRed);
    QCOMPARE_PIXEL(image, at.x() + 10, at.y(), kWhite);
    const QRgb edge = image.pixel(at);
    QVERIFY2(qRed(edge) > 240 && qGreen(edge) > 60 && qGreen(edge) < 200, describe(edge));
}

void TestSwfRender::sprites() {
    Movie movie;
    movie.background(kWhite);
    Shape s;
    s.fills = {Fill::solid(kRed)};
    s.fill1(1).rect(QRect(0, 0, 200, 200));
    const int square = movie.defineShape(s);
    Timeline inner;
    inner.place(1, square, QTransform::fromScale(2, 2)).showFrame();
    const int innerId = movie.defineSprite(inner);
    Timeline outer;
    outer.place(1, innerId, QTransform::fromTranslate(1000, 0)).showFrame();
    movie.place(1, movie.defineSprite(outer), QTransform::fromTranslate(0, 1000)).showFrame();
    auto player = load(movie);
    const QImage image = renderFrame(*player);
    QCOMPARE_PIXEL(image, 60, 60, kRed);
    QCOMPARE_PIXEL(image, 70, 60, kWhite);
    QCOMPARE_PIXEL(image, 40, 60, kWhite);
}

void TestSwfRender::morphShapes_data() {
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("ratio");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QColor>("expected");
    QTest::addColumn<QPoint>("empty");
    for (int version : {1, 2}) {
        const QByteArray v = "v" + QByteArray::number(version) + " ";
        QTest::newRow(v + "start") << version << 0 << QPoint(10, 10) << kRed << QPoint(70, 10);
        QTest::newRow(v + "middle") << version << 32768 << QPoint(40, 10) << QColor(127, 0, 128)
                                    << QPoint(10, 10);
        QTest::newRow(v + "end") << version << 65535 << QPoint(70, 10) << kBlue << QPoint(10, 10);
    }
}

void TestSwfRender::morphShapes() {
    // A red square at x 0..400 becomes a blue one at x 1200..1600; its lower edge is straight at the start
    // and curved at the end.
    QFETCH(int, version);
    QFETCH(int, ratio);
    QFETCH(QPoint, at);
    QFETCH(QColor, expected);
    QFETCH(QPoint, empty);
    Movie movie;
    movie.background(kWhite);
    MorphShape m;
    m.version = version;
    m.fills = {{Fill::solid(kRed), Fill::solid(kBlue)}};
    Line a = line(20, kBlack), b = line(60, kBlack);
    m.lines = {{a, b}};
    m.start.fill1(1).line(1).moveTo(0, 0).lineTo(400, 0).lineTo(400, 400).lineTo(0, 400).lineTo(0, 0);
    m.end.moveTo(1200, 0).lineTo(1600, 0).lineTo(1600, 400).curveTo(1400, 800, 1200, 400).lineTo(1200, 0);
    Place p;
    p.characterId = movie.defineMorph(m);
    p.ratio = ratio;
    movie.place(p).showFrame();
    auto player = load(movie);
    const QImage image = renderFrame(*player);
    QCOMPARE_PIXEL(image, at.x(), at.y(), expected);
    QCOMPARE_PIXEL(image, empty.x(), empty.y(), kWhite);
    if (ratio == 65535)
        QCOMPARE_PIXEL(image, 70, 27, kBlue); // inside the bulge of the curved edge
}

void TestSwfRender::gradientAlphaStops_data() {
    QTest::addColumn<int>("variant");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<double>("t"); // the place of the pixel's centre along the gradient
    QTest::newRow("radial") << 0 << QPoint(75, 50) << std::hypot(25.5, 0.5) / 50;
    QTest::newRow("radial under a mask") << 1 << QPoint(75, 50) << std::hypot(25.5, 0.5) / 50;
    QTest::newRow("linear") << 2 << QPoint(40, 50) << 0.405;
    QTest::newRow("morph") << 3 << QPoint(60, 50) << 0.605;
    QTest::newRow("line") << 4 << QPoint(50, 50) << 0.505;
}

void TestSwfRender::gradientAlphaStops() {
    // White to transparent black on white: colour and alpha run apart, so half way the ramp is half-grey at
    // half alpha and shows darker than either end. Interpolated premultiplied it would stay white throughout.
    QFETCH(int, variant);
    QFETCH(QPoint, at);
    QFETCH(double, t);
    Gradient fade;
    fade.stops = {{0, kWhite}, {255, QColor(0, 0, 0, 0)}};
    const Fill linear = Fill::gradientFill(Fill::Linear, gradientOver(0, 2000), fade);
    std::unique_ptr<SwfPlayer> player;
    if (variant <= 1) {
        Shape s;
        s.fills = {Fill::gradientFill(Fill::Radial, gradientOver(0, 2000), fade)};
        s.fill1(1).rect(QRect(0, 0, 2000, 2000));
        player = shown(s, variant == 1);
    } else if (variant == 2) {
        Shape s;
        s.fills = {linear};
        s.fill1(1).rect(QRect(0, 0, 2000, 2000));
        player = shown(s, false, 3);
    } else if (variant == 3) {
        Movie movie;
        movie.background(kWhite);
        MorphShape m;
        m.fills = {{linear, linear}};
        m.start.fill1(1).moveTo(0, 0).lineTo(2000, 0).lineTo(2000, 2000).lineTo(0, 2000).lineTo(0, 0);
        m.end.moveTo(0, 0).lineTo(2000, 0).lineTo(2000, 2000).lineTo(0, 2000).lineTo(0, 0);
        Place p;
        p.characterId = movie.defineMorph(m);
        p.ratio = 32768;
        movie.place(p).showFrame();
        player = load(movie);
    } else {
        Line wide = line(600, kBlack);
        wide.fill = linear;
        Shape s;
        s.lines = {wide};
        s.moveTo(0, 1000).line(1).lineTo(2000, 1000);
        player = shown(s, false);
    }
    const double shade = 255 * (1 - t) * (1 - t) + 255 * t;
    const QImage image = renderFrame(*player);
    QCOMPARE_PIXEL(image, at.x(), at.y(), QColor::fromRgbF(shade / 255, shade / 255, shade / 255));
}

void TestSwfRender::degenerateGradientMatrix_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QTransform>("matrix");
    QTest::addColumn<bool>("masked");
    QTest::addColumn<bool>("asLine");
    const double scale = 2000 / 32768.0;
    const QTransform noX(0, 0, 0, scale, 1000, 1000), noY(scale, 0, 0, 0, 1000, 1000), none(0, 0, 0, 0, 0, 0);
    QTest::newRow("linear, zero x scale") << int(Fill::Linear) << noX << false << false;
    QTest::newRow("radial, zero y scale") << int(Fill::Radial) << noY << false << false;
    QTest::newRow("linear, all zero") << int(Fill::Linear) << none << false << false;
    QTest::newRow("radial, all zero, under a mask") << int(Fill::Radial) << none << true << false;
    QTest::newRow("linear, zero x scale, on a line") << int(Fill::Linear) << noX << false << true;
}

void TestSwfRender::degenerateGradientMatrix() {
    // A gradient square flattened onto a line or a point fills with the first stop's colour.
    QFETCH(int, type);
    QFETCH(QTransform, matrix);
    QFETCH(bool, masked);
    QFETCH(bool, asLine);
    Gradient g;
    g.stops = {{0, kRed}, {128, kGreen}, {255, kBlue}};
    const Fill fill = Fill::gradientFill(Fill::Type(type), matrix, g);
    Shape s;
    if (asLine) {
        Line wide = line(600, kBlack);
        wide.fill = fill;
        s.lines = {wide};
        s.moveTo(0, 1000).line(1).lineTo(2000, 1000);
    } else {
        s.fills = {fill};
        s.fill1(1).rect(QRect(0, 0, 2000, 2000));
    }
    auto player = shown(s, masked);
    const QImage image = renderFrame(*player);
    for (int x : {5, 50, 95})
        QCOMPARE_PIXEL(image, x, 50, kRed);
}

void TestSwfRender::linearRgbGradient_data() {
    QTest::addColumn<bool>("masked");
    QTest::newRow("scan converter") << false;
    QTest::newRow("under a mask") << true;
}

void TestSwfRender::linearRgbGradient() {
    // Eight stops in linear RGB: between two stops the colour runs in linear light. Each pixel shows the
    // exact colour of a place within a step of a 1024-entry table of its centre (ours rounds to the nearest
    // entry, Qt's may not): near a stop that goes to black the curve is too steep for any table to get
    // closer.
    QFETCH(bool, masked);
    Gradient g;
    g.interpolation = 1;
    g.stops = {{0, kBlack},
               {36, kRed},
               {73, QColor(0, 255, 40)},
               {109, kBlue},
               {146, kWhite},
               {182, QColor(20, 20, 20)},
               {219, QColor(255, 128, 0)},
               {255, QColor(0, 60, 255)}};
    Shape s;
    s.fills = {Fill::gradientFill(Fill::Linear, gradientOver(0, 2000), g)};
    s.fill1(1).rect(QRect(0, 0, 2000, 2000));
    auto player = shown(s, masked);
    const QImage image = renderFrame(*player);
    auto exact = [&](double t, int channel) {
        const double ratio = std::clamp(t, 0.0, 1.0) * 255;
        size_t i = 1;
        while (i + 1 < g.stops.size() && g.stops[i].ratio < ratio)
            ++i;
        const Gradient::Stop &a = g.stops[i - 1], &b = g.stops[i];
        const double f = (ratio - a.ratio) / (b.ratio - a.ratio);
        auto level = [channel](const QColor& c) {
            return srgbToLinear((channel == 0 ? c.red() : channel == 1 ? c.green() : c.blue()) / 255.0);
        };
        return linearToSrgb(level(a.color) * (1 - f) + level(b.color) * f) * 255;
    };
    constexpr double kStep = 1.0 / 1023;
    constexpr double kSlack = 2;
    for (int x = 0; x < 100; ++x) {
        const double t = (x + 0.5) / 100;
        const QRgb actual = image.pixel(x, 50);
        const int shown[] = {qRed(actual), qGreen(actual), qBlue(actual)};
        for (int channel = 0; channel < 3; ++channel) {
            double low = 255, high = 0;
            for (int k = -10; k <= 10; ++k) {
                const double v = exact(t + k * kStep / 10, channel);
                low = std::min(low, v);
                high = std::max(high, v);
            }
            QVERIFY2(shown[channel] >= low - kSlack && shown[channel] <= high + kSlack,
                     qPrintable(QStringLiteral("x %1: %2, channel %3 expected %4..%5")
                                    .arg(x)
                                    .arg(describe(actual))
                                    .arg(channel)
                                    .arg(low)
                                    .arg(high)));
        }
    }
}

void TestSwfRender::maskFillRule_data() {
    QTest::addColumn<int>("variant");
    QTest::addColumn<bool>("overlapCovered");
    QTest::newRow("even-odd: a hole where the circle and the bar overlap") << 0 << false;
    QTest::newRow("winding rule") << 1 << true;
    QTest::newRow("circle and bar in layers of their own") << 2 << true;
    QTest::newRow("even-odd, with a square in a layer apart") << 3 << false;
}

void TestSwfRender::maskFillRule() {
    // One fill made of a circle and a bar that overlap it. A mask covers what the shape covers when drawn.
    QFETCH(int, variant);
    QFETCH(bool, overlapCovered);
    Shape s;
    s.fills = {Fill::solid(kBlue)};
    s.fill1(1).circle(QPoint(800, 1000), 600);
    if (variant == 2)
        s.newStyles({Fill::solid(kBlue)}, {}).fill1(1);
    s.rect(QRect(1000, 800, 900, 400));
    if (variant == 3)
        s.newStyles({Fill::solid(kBlue)}, {}).fill1(1).rect(QRect(1500, 0, 400, 300));
    const bool winding = variant == 1;
    Movie masked;
    masked.background(kWhite);
    Shape content;
    content.fills = {Fill::solid(kRed)};
    content.fill1(1).rect(QRect(0, 0, 2000, 2000));
    Place mask;
    mask.depth = 1;
    mask.characterId = masked.defineShape(s, 4, winding);
    mask.clipDepth = 2;
    masked.place(mask).place(2, masked.defineShape(content)).showFrame();
    auto maskPlayer = load(masked);
    auto plainPlayer = single(s, 4, winding);
    const QImage throughMask = renderFrame(*maskPlayer), plain = renderFrame(*plainPlayer);
    const QPoint overlap(60, 50), circle(25, 50), bar(85, 50), outside(50, 10), square(85, 7);
    QCOMPARE_PIXEL(throughMask, overlap.x(), overlap.y(), overlapCovered ? kRed : kWhite);
    QCOMPARE_PIXEL(plain, overlap.x(), overlap.y(), overlapCovered ? kBlue : kWhite);
    for (const QPoint& p : {circle, bar}) {
        QCOMPARE_PIXEL(throughMask, p.x(), p.y(), kRed);
        QCOMPARE_PIXEL(plain, p.x(), p.y(), kBlue);
    }
    QCOMPARE_PIXEL(throughMask, outside.x(), outside.y(), kWhite);
    QCOMPARE_PIXEL(throughMask, square.x(), square.y(), variant == 3 ? kRed : kWhite);
}

void TestSwfRender::glyphText_data() {
    QTest::addColumn<int>("fontTag");
    QTest::addColumn<int>("textTag");
    QTest::newRow("DefineFont, DefineText") << 10 << 11;
    QTest::newRow("DefineFont2, DefineText2") << 48 << 33;
    QTest::newRow("DefineFont3, DefineText") << 75 << 11;
}

void TestSwfRender::glyphText() {
    QFETCH(int, fontTag);
    QFETCH(int, textTag);
    const int em = fontTag == 75 ? 20480 : 1024;
    // Glyph 0: a full em square above the baseline; glyph 1: its lower half.
    Shape square, lower;
    square.fill1(1).rect(QRect(0, -em, em, em));
    lower.fill1(1).rect(QRect(0, -em / 2, em, em / 2));
    Movie movie;
    movie.background(kWhite);
    const int font = movie.defineFont(fontTag, {square, lower}, "Test");
    // 400 twips high: 20 pixel glyphs. Baseline at y 60 px, first glyph at x 10 px, then 30 px further.
    TextRecord first{font, 400, QColor(kBlue), 200, 1200, {{0, 600}, {1, 600}}};
    TextRecord second{std::nullopt, 0, QColor(kRed), std::nullopt, 1800, {{0, 0}}};
    const int text = movie.defineText(textTag, QRect(0, 0, 2000, 2000), QTransform(), {first, second});
    movie.place(1, text).showFrame();
    auto player = load(movie);
    const QImage image = renderFrame(*player);
    QCOMPARE_PIXEL(image, 20, 45, kBlue);
    QCOMPARE_PIXEL(image, 50, 55, kBlue);
    QCOMPARE_PIXEL(image, 50, 45, kWhite); // upper half of the second glyph is empty
    QCOMPARE_PIXEL(image, 35, 50, kWhite); // between the glyphs
    QCOMPARE_PIXEL(image, 80, 80, kRed);   // next record: new colour and y, x goes on after the second glyph
    QCOMPARE_PIXEL(image, 20, 80, kWhite);
}

void TestSwfRender::editText() {
    auto inkColumns = [](const QImage& image, const QColor& colour) {
        int left = 0, right = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (near(image.pixel(x, y), colour.rgba(), 90))
                    (x < image.width() / 2 ? left : right)++;
        return std::make_pair(left, right);
    };
    for (int align : {0, 1}) {
        Movie movie(200, 60);
        movie.background(kWhite);
        EditText t;
        t.bounds = QRect(0, 0, 4000, 1200);
        t.height = 400;
        t.color = kBlue;
        t.align = align;
        t.text = "MMMM";
        movie.place(1, movie.defineEditText(t)).showFrame();
        auto player = load(movie);
        const auto [left, right] = inkColumns(renderFrame(*player), kBlue);
        QVERIFY2(left + right > 20, "no text drawn");
        if (align == 0)
            QVERIFY(left > 0 && right == 0);
        else
            QVERIFY(right > 0 && left == 0);
    }
    // Text is clipped to the field's bounds.
    Movie movie(200, 60);
    movie.background(kWhite);
    EditText t;
    t.bounds = QRect(0, 0, 600, 1200);
    t.height = 400;
    t.color = kBlue;
    t.text = "MMMMMMMMMMMMMMMMMMMM";
    movie.place(1, movie.defineEditText(t)).showFrame();
    auto player = load(movie);
    const QImage image = renderFrame(*player);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 31; x < image.width(); ++x)
            QVERIFY(image.pixel(x, y) == kWhite.rgba());
}

void TestSwfRender::htmlText_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("plain");
    QTest::newRow("tags") << "<p align=\"left\"><font face=\"Arial\" size=\"12\">Hi <b>there</b></font></p>"
                          << "Hi there";
    QTest::newRow("paragraphs and breaks") << "<p>one</p><p>two<br/>three</p>"
                                           << "one\ntwo\nthree";
    QTest::newRow("entities") << "a &lt;b&gt; &amp; &quot;c&quot; &#65;&#x42; &bogus;"
                              << "a <b> & \"c\" AB &bogus;";
    QTest::newRow("unclosed tag") << "text <b"
                                  << "text ";
}

void TestSwfRender::htmlText() {
    QFETCH(QString, html);
    QFETCH(QString, plain);
    QCOMPARE(SwfHtmlToPlainText(html), plain);
}

void TestSwfRender::buttons() {
    Movie movie;
    movie.background(kWhite);
    Shape red, blue;
    red.fills = {Fill::solid(kRed)};
    red.fill1(1).rect(QRect(0, 0, 400, 400));
    blue.fills = {Fill::solid(kBlue)};
    blue.fill1(1).rect(QRect(0, 0, 400, 400));
    const int redId = movie.defineShape(red), blueId = movie.defineShape(blue);
    CxForm green;
    green.mult[0] = 0;
    green.add[1] = 255;
    const int button2 =
        movie.defineButton(2, {ButtonRecord{1, redId, 1, QTransform(), green},
                               ButtonRecord{2 | 4 | 8, blueId, 2, QTransform::fromTranslate(500, 0), {}}});
    const int button1 =
        movie.defineButton(1, {ButtonRecord{8, blueId, 1, QTransform(), {}},
                               ButtonRecord{1 | 2, redId, 2, QTransform::fromTranslate(0, 500), {}}});
    movie.place(1, button2).place(2, button1, QTransform::fromTranslate(1000, 0)).showFrame();
    auto player = load(movie);
    const QImage image = renderFrame(*player);
    QCOMPARE_PIXEL(image, 10, 10, kGreen); // up state with its colour transform
    QCOMPARE_PIXEL(image, 35, 10, kWhite); // over/down/hit states are not drawn
    QCOMPARE_PIXEL(image, 60, 10, kWhite);
    QCOMPARE_PIXEL(image, 60, 35, kRed);
}

void TestSwfRender::deviceTransform() {
    Shape s;
    s.fills = {Fill::solid(kRed)};
    s.fill1(1).rect(QRect(0, 0, 400, 400));
    auto player = single(s, 3, false, QTransform::fromTranslate(200, 200));
    const QImage image = renderFrame(*player, 3.0); // 300 x 300 device pixels
    QCOMPARE(image.size(), QSize(300, 300));
    QCOMPARE_PIXEL(image, 35, 35, kRed);
    QCOMPARE_PIXEL(image, 85, 85, kRed);
    QCOMPARE_PIXEL(image, 95, 35, kWhite);
    QCOMPARE_PIXEL(image, 25, 35, kWhite);
}

void TestSwfRender::drawingBudget_data() {
    QTest::addColumn<QByteArray>("movie");
    QTest::addColumn<qint64>("workLeft");
    QTest::addColumn<int>("way"); // 1 as it is, 2 a coarser picture, 0 left out
    const qint64 all = SwfDrawWorkPerFrame();
    Movie box(550, 400);
    Shape s;
    s.fills = {Fill::solid(kRed)};
    s.lines = {line(20, kBlack)};
    s.fill1(1).line(1).rect(QRect(0, 0, 11000, 8000));
    box.place(1, box.defineShape(s)).showFrame();
    QTest::newRow("ordinary shape over the whole stage") << box.bytes() << all << 1;
    QTest::newRow("star of 200 edges") << OutlinedStar(200) << all << 1;
    QTest::newRow("star of 10,000 edges") << OutlinedStar(10'000) << all << 2;
    QTest::newRow("star of 100,000 edges") << OutlinedStar(100'000) << all << 2;
    QTest::newRow("star of 100,000 edges, budget nearly spent") << OutlinedStar(100'000) << all / 16 << 0;
}

void TestSwfRender::drawingBudget() {
    QFETCH(QByteArray, movie);
    QFETCH(qint64, workLeft);
    QFETCH(int, way);
    QString error;
    const auto parsed = SwfMovie::parse(movie, &error);
    QVERIFY2(parsed, qPrintable(error));
    const SwfShapeTag* tag = parsed->shape(1);
    QVERIFY(tag);
    const SwfShapeGeometry built = BuildShapeGeometry(*tag, kMaxShapeGeometryBytes);
    const SwfShapeGeometry* shape = &built;
    // Movie pixels onto a 550 x 400 device, the shape in the middle as the movie places it.
    const QTransform toDevice = QTransform::fromTranslate(5500, 4000) * QTransform::fromScale(0.05, 0.05);
    const SwfDrawChoice choice = SwfChooseDrawing(*shape, toDevice, QRect(0, 0, 550, 400), workLeft);
    QCOMPARE(choice.reduction == 1 ? 1 : choice.reduction > 1 ? 2 : 0, way);
    QVERIFY(choice.work <= workLeft);
}

// A star past the budget is drawn coarser, not left out: its middle shows the fill, its rim the outline.
void TestSwfRender::shapePastBudgetStillShows() {
    const auto player = SwfPlayer::fromBytes(OutlinedStar(10'000));
    QVERIFY(player);
    const QImage frame = renderFrame(*player);
    QCOMPARE_PIXEL(frame, 275, 200, QColor(255, 200, 0));
    QCOMPARE_PIXEL(frame, 275 + 100, 200, kBlack);
    QCOMPARE_PIXEL(frame, 5, 5, kWhite);
}

void TestSwfRender::regionsOfOneShapeShowNoSeams_data() {
    QTest::addColumn<std::vector<CutEdge>>("edges");
    QTest::addColumn<int>("regions");
    QTest::addColumn<bool>("gradient");
    QTest::addColumn<QTransform>("placed");
    const struct {
        const char* name;
        std::vector<CutEdge> edges;
        int regions;
    } shapes[] = {{"square cut along its diagonal", cutSquare(), 2},
                  {"pie of 12 wedges", pie(12), 12},
                  {"grid of 4 x 4 cells", grid(4), 16},
                  {"rectangle cut by a curve", rectangleCutByCurve(), 2}};
    const QTransform middle = QTransform::fromTranslate(5500, 4000);
    for (const auto& shape : shapes) {
        for (const bool gradient : {false, true}) {
            const char* paint = gradient ? "gradient" : "solid";
            QTest::addRow("%s, %s", shape.name, paint) << shape.edges << shape.regions << gradient << middle;
            QTest::addRow("%s, %s, turned and scaled", shape.name, paint)
                << shape.edges << shape.regions << gradient
                << QTransform().rotate(23).scale(1.3, 0.7) * middle;
        }
    }
}

// Where the regions of one shape meet, their edge pixels add up to the whole pixel: the shape looks as the
// same outline filled as one region does, within a level or two, with nothing of the stage showing through.
void TestSwfRender::regionsOfOneShapeShowNoSeams() {
    QFETCH(std::vector<CutEdge>, edges);
    QFETCH(int, regions);
    QFETCH(bool, gradient);
    QFETCH(QTransform, placed);
    Gradient across;
    across.stops = {{0, QColor(200, 30, 30)}, {255, QColor(30, 60, 220)}};
    const Fill fill = gradient ? Fill::gradientFill(Fill::Linear, gradientOver(-2400, 2400), across)
                               : Fill::solid(QColor(200, 30, 30));
    auto frameOf = [&](bool asOne) {
        Movie movie(550, 400);
        movie.background(kWhite);
        movie.place(1, movie.defineShape(cutShape(edges, regions, fill, asOne)), placed).showFrame();
        const auto player = load(movie);
        return player ? renderFrame(*player) : QImage();
    };
    const QImage cut = frameOf(false), whole = frameOf(true);
    QVERIFY(!cut.isNull() && !whole.isNull());
    int largest = 0, inside = 0;
    QPoint where;
    for (int y = 0; y < cut.height(); ++y) {
        for (int x = 0; x < cut.width(); ++x) {
            const QRgb a = cut.pixel(x, y), b = whole.pixel(x, y);
            inside += b != qRgb(255, 255, 255);
            const int d =
                std::max({qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b)), qAbs(qBlue(a) - qBlue(b))});
            if (d > largest) {
                largest = d;
                where = QPoint(x, y);
            }
        }
    }
    QVERIFY(inside > 10000);
    QVERIFY2(largest <= 2, qPrintable(QStringLiteral("%1 levels apart at (%2, %3): %4 against %5")
                                          .arg(largest)
                                          .arg(where.x())
                                          .arg(where.y())
                                          .arg(describe(cut.pixel(where)).constData())
                                          .arg(describe(whole.pixel(where)).constData())));
}

// A movie of 5,000 authored shapes was once refused for the room its shapes would take; now it loads, and its
// frames 0 and 40 look as the engine draws them from a movie of 3,600 shapes, which shows the same frames
// (drawn with the fills of each shape together). The limits leave room for a few edge pixels anti-aliased a
// little differently, some three times what such a change once made (mean 0.065, 12 pixels over 16); one
// shape in ten left out makes a mean difference of 4 and 4,500 pixels over 16.
void TestSwfRender::largeAuthoredMovieDrawsAsBefore() {
    QString error;
    const auto player = SwfPlayer::fromBytes(swfw::AuthoredMovie(5000), &error);
    QVERIFY2(player, qPrintable(error));
    QImage frames(275, 400, QImage::Format_RGB32);
    frames.fill(player->backgroundColor());
    QPainter painter(&frames);
    player->render(painter, QTransform::fromScale(0.5, 0.5));
    player->gotoFrame(40);
    player->render(painter, QTransform::fromScale(0.5, 0.5) * QTransform::fromTranslate(0, 200));
    painter.end();
    const QImage before(QStringLiteral(VELMORA_PLAYER_TEST_DATA "/authored-frames-0-and-40.png"));
    QCOMPARE(before.size(), frames.size());
    qint64 total = 0, edges = 0;
    for (int y = 0; y < frames.height(); ++y) {
        for (int x = 0; x < frames.width(); ++x) {
            const QRgb a = frames.pixel(x, y), b = before.pixel(x, y);
            const int d =
                std::max({qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b)), qAbs(qBlue(a) - qBlue(b))});
            total += d;
            edges += d > 16;
        }
    }
    const qint64 pixels = qint64(frames.width()) * frames.height();
    QVERIFY2(
        total <= pixels / 5 && edges <= 40,
        qPrintable(
            QStringLiteral("mean difference %1, %2 pixels over 16").arg(double(total) / pixels).arg(edges)));
}

// Shapes whose geometry was given up to keep within the cache are built again, the same.
void TestSwfRender::drawsTheSameAfterGeometryIsEvicted() {
    QString error;
    const auto movie = SwfMovie::parse(swfw::AuthoredMovie(300), &error);
    QVERIFY2(movie, qPrintable(error));
    SwfStage roomy(*movie), tight(*movie);
    SwfRenderer plenty(*movie), little(*movie, 64 * 1024); // some six shapes' geometry
    int builtOnce = 0, builtAgain = 0;
    for (int frame = 0; frame < 80; ++frame) {
        QImage expected(275, 200, QImage::Format_ARGB32_Premultiplied), actual = expected;
        expected.fill(Qt::white);
        actual.fill(Qt::white);
        QPainter p(&expected), q(&actual);
        plenty.render(p, roomy.root(), QTransform::fromScale(0.5, 0.5));
        little.render(q, tight.root(), QTransform::fromScale(0.5, 0.5));
        p.end();
        q.end();
        QVERIFY2(expected == actual,
                 qPrintable(QStringLiteral("step %1, frame %2").arg(frame).arg(roomy.root().frame)));
        builtOnce += plenty.lastReport().built;
        builtAgain += little.lastReport().built;
        // Back and forth: shapes drawn frames ago come back.
        const int next = frame % 10 == 9 ? frame - 8 : frame + 1;
        roomy.gotoFrame(next);
        tight.gotoFrame(next);
    }
    // Each shape is built once where there is room; where there is not, many are built again.
    QVERIFY2(builtAgain > 2 * builtOnce,
             qPrintable(QStringLiteral("built %1 and %2").arg(builtOnce).arg(builtAgain)));
}

void TestSwfRender::hugePlacements_data() {
    QTest::addColumn<int>("nesting");
    QTest::addColumn<double>("deviceScale");
    QTest::addColumn<bool>("outlined");
    QTest::addColumn<bool>("shown");
    QTest::newRow("31 nested placements of 16383.99") << 31 << 1.0 << false << true;
    QTest::newRow("31 nested placements, outlined") << 31 << 1.0 << true << true;
    // Deeper than any display list is drawn.
    QTest::newRow("33 nested placements of 16383.99") << 33 << 1.0 << false << false;
    QTest::newRow("drawn at a scale of 1e150") << 0 << 1e150 << false << true;
    QTest::newRow("drawn at a scale of 1e150, outlined") << 0 << 1e150 << true << true;
}

// A rectangle at (50, 50) pixels on the device, scaled past any size (through sprites in sprites, each
// scaling by the most a file's matrix holds, or by the device transform), covers all right of and below that
// point and nothing else. Its outline is as wide as anything.
void TestSwfRender::hugePlacements() {
    QFETCH(int, nesting);
    QFETCH(double, deviceScale);
    QFETCH(bool, outlined);
    QFETCH(bool, shown);
    Movie movie;
    movie.background(kWhite);
    Shape shape;
    shape.fills = {Fill::solid(kRed)};
    if (outlined)
        shape.lines = {line(20, kBlack)};
    shape.fill1(1).line(outlined ? 1 : 0).rect(QRect(0, 0, 400, 200));
    int id = movie.defineShape(shape);
    const QTransform most = QTransform::fromScale(16383.99, 16383.99);
    for (int i = 0; i < nesting; ++i) {
        Timeline sprite;
        sprite.place(1, id, i == 0 ? QTransform() : most).showFrame();
        id = movie.defineSprite(sprite);
    }
    // The shape's corner is at the movie's (50, 50) pixels with nested placements, at its origin otherwise.
    movie.place(1, id, nesting > 0 ? most * QTransform::fromTranslate(1000, 1000) : QTransform()).showFrame();
    const auto player = load(movie);
    QVERIFY(player);
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    player->render(painter, QTransform::fromScale(deviceScale, deviceScale) *
                                QTransform::fromTranslate(nesting > 0 ? 0 : 50, nesting > 0 ? 0 : 50));
    painter.end();
    if (outlined)
        return; // what counts is that nothing undefined happens (the sanitizer build tells)
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            QCOMPARE_PIXEL(image, x, y, shown && x >= 50 && y >= 50 ? kRed : kWhite);
}

void TestSwfRender::reportsMorphShapesTooLargeToKeep_data() {
    QTest::addColumn<int>("edges");
    QTest::addColumn<int>("leftOut");
    QTest::newRow("2,000 edges") << 2000 << 0;
    QTest::newRow("200,000 edges") << 200'000 << 1;
}

// A morph shape too large to keep draws nothing, and the renderer's report counts it as left out.
void TestSwfRender::reportsMorphShapesTooLargeToKeep() {
    QFETCH(int, edges);
    QFETCH(int, leftOut);
    QString error;
    const auto parsed = SwfMovie::parse(ZigzagMorph(edges), &error);
    QVERIFY2(parsed, qPrintable(error));
    SwfStage stage(*parsed);
    SwfRenderer renderer(*parsed);
    QImage image(550, 400, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    renderer.render(painter, stage.root(), QTransform());
    QCOMPARE(renderer.lastReport().leftOut, leftOut);
}

QTEST_MAIN(TestSwfRender)
#include "tst_swfrender.moc"
