// The engine's own scan converter against QPainter, and its lines against the exact area of the points within
// half a line width of the line, measured by sampling.
#include "player/SwfRaster.h"

#include <QGradient>
#include <QPainter>
#include <QTest>

#include <cmath>
#include <limits>

namespace {

constexpr int kSize = 160;

QImage blank(QImage::Format format = QImage::Format_ARGB32_Premultiplied) {
    QImage image(kSize, kSize, format);
    image.fill(Qt::white);
    return image;
}

// The largest difference of any channel of any pixel, and how many pixels differ by more than `over`.
int largestDifference(const QImage& a, const QImage& b, QPoint* where = nullptr, int over = 255,
                      int* pixelsOver = nullptr) {
    int largest = 0;
    if (pixelsOver)
        *pixelsOver = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                    std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            if (d > largest) {
                largest = d;
                if (where)
                    *where = QPoint(x, y);
            }
            if (pixelsOver && d > over)
                ++*pixelsOver;
        }
    }
    return largest;
}

QPainterPath star(const QPointF& centre, double radius, Qt::FillRule rule) {
    QPainterPath path;
    path.setFillRule(rule);
    for (int i = 0; i < 5; ++i) {
        const double angle = M_PI / 2 + i * 4 * M_PI / 5;
        const QPointF p = centre + radius * QPointF(std::cos(angle), -std::sin(angle));
        i == 0 ? path.moveTo(p) : path.lineTo(p);
    }
    path.closeSubpath();
    return path;
}

QPainterPath polyline(std::initializer_list<QPointF> points, bool closed = false) {
    QPainterPath path;
    for (const QPointF& p : points)
        path.elementCount() == 0 ? path.moveTo(p) : path.lineTo(p);
    if (closed)
        path.closeSubpath();
    return path;
}

double distanceToSegment(const QPointF& p, const QPointF& a, const QPointF& b) {
    const QPointF d = b - a;
    const double length2 = QPointF::dotProduct(d, d);
    const double t = length2 > 0 ? std::clamp(QPointF::dotProduct(p - a, d) / length2, 0.0, 1.0) : 0.0;
    const QPointF q = a + t * d - p;
    return std::sqrt(QPointF::dotProduct(q, q));
}

// A line with round joins and ends covers the points within half its width of it: each pixel's share of
// them, sampled 16 x 16 times.
QPainterPath polylinePath(const std::vector<QPointF>& points, bool closed) {
    QPainterPath path;
    path.moveTo(points[0]);
    for (size_t i = 1; i < points.size(); ++i)
        path.lineTo(points[i]);
    if (closed)
        path.closeSubpath();
    return path;
}

QImage sampledStroke(const std::vector<QPointF>& points, double width) {
    QImage image = blank();
    constexpr int kSamples = 16;
    auto distance = [&](const QPointF& p) {
        double nearest = std::numeric_limits<double>::max();
        for (size_t k = 0; k + 1 < points.size(); ++k)
            nearest = std::min(nearest, distanceToSegment(p, points[k], points[k + 1]));
        return nearest;
    };
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            // Only pixels the line's edge passes through need sampling.
            const double centre = distance(QPointF(x + 0.5, y + 0.5));
            int inside = centre <= width / 2 - 0.75 ? kSamples * kSamples : 0;
            if (std::abs(centre - width / 2) < 0.75)
                for (int i = 0; i < kSamples; ++i)
                    for (int j = 0; j < kSamples; ++j)
                        inside += distance(QPointF(x + (i + 0.5) / kSamples, y + (j + 0.5) / kSamples)) <=
                                  width / 2;
            const int ink = 255 - int(std::lround(255.0 * inside / (kSamples * kSamples)));
            image.setPixel(x, y, qRgb(ink, ink, ink));
        }
    }
    return image;
}

// Whether `p` lies inside the convex polygon `corners` (either way round).
bool insideConvex(const std::vector<QPointF>& corners, const QPointF& p) {
    int sign = 0;
    for (size_t i = 0; i < corners.size(); ++i) {
        const QPointF a = corners[i], b = corners[(i + 1) % corners.size()];
        const double cross = (b.x() - a.x()) * (p.y() - a.y()) - (b.y() - a.y()) * (p.x() - a.x());
        const int s = cross > 0 ? 1 : cross < 0 ? -1 : 0;
        if (s != 0 && sign != 0 && s != sign)
            return false;
        if (s != 0)
            sign = s;
    }
    return true;
}

// What an open line with miter joins and square ends covers, built from the format's description as convex
// pieces: each segment's rectangle (the first and last lengthened by half the width for the square ends),
// and outside each corner the miter, cut off square across its middle at `limit` widths from the corner.
// Each pixel's share, sampled 16 x 16 times where its corners and middle disagree.
QImage sampledMiterStroke(const std::vector<QPointF>& points, double width, double limit) {
    const double half = width / 2;
    std::vector<std::vector<QPointF>> pieces;
    auto unitOf = [](const QPointF& v) { return v / std::sqrt(QPointF::dotProduct(v, v)); };
    for (size_t k = 0; k + 1 < points.size(); ++k) {
        const QPointF d = unitOf(points[k + 1] - points[k]), n(-d.y(), d.x());
        const QPointF a = points[k] - (k == 0 ? half * d : QPointF());
        const QPointF b = points[k + 1] + (k + 2 == points.size() ? half * d : QPointF());
        pieces.push_back({a + half * n, b + half * n, b - half * n, a - half * n});
    }
    for (size_t k = 1; k + 1 < points.size(); ++k) {
        const QPointF v = points[k];
        const QPointF d0 = unitOf(v - points[k - 1]), d1 = unitOf(points[k + 1] - v);
        // Outside the turn.
        const double cross = d0.x() * d1.y() - d0.y() * d1.x();
        const QPointF n0 = cross < 0 ? QPointF(-d0.y(), d0.x()) : QPointF(d0.y(), -d0.x());
        const QPointF n1 = cross < 0 ? QPointF(-d1.y(), d1.x()) : QPointF(d1.y(), -d1.x());
        const QPointF a = v + half * n0, b = v + half * n1;
        const QPointF u = unitOf(n0 + n1);
        const double cosHalf = QPointF::dotProduct(n0, u), sinHalf = QPointF::dotProduct(d0, u);
        const double reach = limit * width;
        if (half / cosHalf <= reach) {
            pieces.push_back({v, a, v + half / cosHalf * u, b});
        } else {
            const double t = (reach - half * cosHalf) / sinHalf;
            pieces.push_back({v, a, a + t * d0, b - t * d1, b});
        }
    }
    auto inside = [&](const QPointF& p) {
        return std::any_of(pieces.begin(), pieces.end(),
                           [&](const std::vector<QPointF>& piece) { return insideConvex(piece, p); });
    };
    // Pixels no piece's edge passes near are inside or outside whole; the others are sampled.
    auto nearAnEdge = [&](const QPointF& p) {
        for (const std::vector<QPointF>& piece : pieces)
            for (size_t i = 0; i < piece.size(); ++i)
                if (distanceToSegment(p, piece[i], piece[(i + 1) % piece.size()]) < 0.75)
                    return true;
        return false;
    };
    QImage image = blank();
    constexpr int kSamples = 16;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const bool centre = inside(QPointF(x + 0.5, y + 0.5));
            const bool same = !nearAnEdge(QPointF(x + 0.5, y + 0.5));
            int covered = centre ? kSamples * kSamples : 0;
            if (!same) {
                covered = 0;
                for (int i = 0; i < kSamples; ++i)
                    for (int j = 0; j < kSamples; ++j)
                        covered += inside(QPointF(x + (i + 0.5) / kSamples, y + (j + 0.5) / kSamples));
            }
            const int ink = 255 - int(std::lround(255.0 * covered / (kSamples * kSamples)));
            image.setPixel(x, y, qRgb(ink, ink, ink));
        }
    }
    return image;
}

} // namespace

class TestSwfRaster : public QObject {
    Q_OBJECT
private slots:
    void fillsAsPainterDoes_data();
    void fillsAsPainterDoes();
    void strokesCoverWhatIsNearTheLine_data();
    void strokesCoverWhatIsNearTheLine();
    void miterJoinsAndSquareEnds_data();
    void miterJoinsAndSquareEnds();
    void lineOverItselfBlendsPerLayer();
    void gradientsAsPainterDoes_data();
    void gradientsAsPainterDoes();
    void gradientTables_data();
    void gradientTables();
    void degenerateGradientFillsWithFirstColour();
    void drawsOnlyInsideTheClip();
    void keepsOpaqueImagesOpaque();
    void ignoresPointsThatAreNotNumbers();
    void hugeCoordinates_data();
    void hugeCoordinates();
    void rowOfManyCellsInAnyOrder_data();
    void rowOfManyCellsInAnyOrder();
    void fillsOfOneShapeMeetWithoutSeams_data();
    void fillsOfOneShapeMeetWithoutSeams();
};

void TestSwfRaster::fillsAsPainterDoes_data() {
    QTest::addColumn<QPainterPath>("path");
    QTest::addColumn<QTransform>("transform");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<int>("tolerance");
    QPainterPath rect;
    rect.addRect(20.3, 30.6, 100.5, 50.2);
    QPainterPath ellipse;
    ellipse.addEllipse(QPointF(80, 80), 60.3, 40.7);
    QPainterPath ring;
    ring.addEllipse(QPointF(80, 80), 60, 60);
    ring.addEllipse(QPointF(80, 80), 30, 30);
    QPainterPath quads;
    quads.moveTo(10, 80);
    quads.quadTo(80, -20, 150, 80);
    quads.quadTo(80, 180, 10, 80);
    const QColor half(200, 40, 40, 128);
    // Polygons come out as QPainter fills them but for its coarser fixed point; curves are flattened a little
    // differently, so edge pixels may differ by a few percent.
    QTest::newRow("rectangle between pixels") << rect << QTransform() << QColor(Qt::black) << 4;
    QTest::newRow("star, winding") << star({80, 80}, 70, Qt::WindingFill) << QTransform() << QColor(Qt::blue)
                                   << 4;
    QTest::newRow("star, odd-even") << star({80, 80}, 70, Qt::OddEvenFill) << QTransform() << QColor(Qt::blue)
                                    << 4;
    QTest::newRow("translucent star") << star({80, 80}, 70, Qt::WindingFill) << QTransform() << half << 4;
    QTest::newRow("turned and scaled star")
        << star({0, 0}, 35, Qt::WindingFill)
        << QTransform().rotate(17).scale(2, 1.5) * QTransform::fromTranslate(80, 80) << QColor(Qt::darkGreen)
        << 4;
    QTest::newRow("ellipse") << ellipse << QTransform() << QColor(Qt::black) << 32;
    QTest::newRow("ring, odd-even") << ring << QTransform() << QColor(Qt::black) << 32;
    QTest::newRow("quadratic curves") << quads << QTransform() << QColor(Qt::magenta) << 32;
    QTest::newRow("over every side of the image")
        << star({80, 80}, 70, Qt::WindingFill)
        << QTransform::fromScale(2.5, 2.5) * QTransform::fromTranslate(-120, -120) << QColor(Qt::black) << 4;
    QTest::newRow("far outside on the left")
        << rect << QTransform::fromTranslate(-1e7, 0) * QTransform::fromScale(1, 1) << QColor(Qt::black) << 0;
}

void TestSwfRaster::fillsAsPainterDoes() {
    QFETCH(QPainterPath, path);
    QFETCH(QTransform, transform);
    QFETCH(QColor, colour);
    QFETCH(int, tolerance);
    QImage expected = blank(), actual = blank();
    {
        QPainter painter(&expected);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setTransform(transform);
        painter.fillPath(path, colour);
    }
    SwfRaster raster;
    raster.begin(&actual, actual.rect());
    raster.fill(path, transform, qPremultiply(colour.rgba()));
    QPoint where;
    const int difference = largestDifference(expected, actual, &where);
    QVERIFY2(difference <= tolerance,
             qPrintable(QStringLiteral("%1 at (%2, %3)").arg(difference).arg(where.x()).arg(where.y())));
}

void TestSwfRaster::strokesCoverWhatIsNearTheLine_data() {
    QTest::addColumn<std::vector<QPointF>>("points");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<double>("width");
    const std::vector<QPointF> zigzag{{20, 30}, {140, 50}, {30, 80}, {130, 140}};
    const std::vector<QPointF> square{{30, 30}, {130, 30}, {130, 130}, {30, 130}, {30, 30}};
    std::vector<QPointF> ellipse;
    for (int i = 0; i <= 48; ++i)
        ellipse.push_back(
            QPointF(80 + 60 * std::cos(2 * M_PI * i / 48), 80 + 40 * std::sin(2 * M_PI * i / 48)));
    // Sharp turns, both ways; a closed loop; many shallow turns; a line thinner than a pixel's diagonal.
    QTest::newRow("zigzag, 1.5 px") << zigzag << false << 1.5;
    QTest::newRow("zigzag, 6 px") << zigzag << false << 6.0;
    QTest::newRow("square, 4 px") << square << true << 4.0;
    QTest::newRow("polygon of 48 sides, 4 px") << ellipse << true << 4.0;
    QTest::newRow("polygon of 48 sides, 1 px") << ellipse << true << 1.0;
    QTest::newRow("one segment between pixels, 2.5 px")
        << std::vector<QPointF>{{10.3, 20.7}, {150.6, 133.1}} << false << 2.5;
}

void TestSwfRaster::strokesCoverWhatIsNearTheLine() {
    QFETCH(std::vector<QPointF>, points);
    QFETCH(bool, closed);
    QFETCH(double, width);
    const QPainterPath path = polylinePath(points, closed);
    QImage actual = blank();
    SwfRaster raster;
    raster.begin(&actual, actual.rect());
    SwfStroke stroke;
    stroke.width = width;
    raster.stroke(path, QTransform(), stroke, 0xff000000);
    QPoint where;
    // Arcs are flattened: a round corner or end may be off by a tenth of a pixel.
    const int difference = largestDifference(sampledStroke(points, width), actual, &where);
    QVERIFY2(difference <= 28,
             qPrintable(QStringLiteral("%1 at (%2, %3)").arg(difference).arg(where.x()).arg(where.y())));
}

void TestSwfRaster::miterJoinsAndSquareEnds_data() {
    QTest::addColumn<std::vector<QPointF>>("points");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("limit");
    const std::vector<QPointF> zigzag{{20, 30}, {140, 50}, {30, 80}, {130, 140}};
    const std::vector<QPointF> steps{{20.5, 140.2}, {60.3, 100.6}, {100.1, 130.4}, {140.7, 20.9}};
    // Corners of 1/sin(half angle) 1.2 to 6: all kept at a limit of 3, the sharp ones cut off at 1.
    QTest::newRow("zigzag, 6 px, limit 3") << zigzag << 6.0 << 3.0;
    QTest::newRow("zigzag, 6 px, limit 1: miters cut off") << zigzag << 6.0 << 1.0;
    QTest::newRow("zigzag, 1.5 px, limit 2") << zigzag << 1.5 << 2.0;
    QTest::newRow("steps between pixels, 9 px, limit 1.5") << steps << 9.0 << 1.5;
    QTest::newRow("one segment, 12 px") << std::vector<QPointF>{{30.3, 40.7}, {120.6, 110.1}} << 12.0 << 3.0;
}

void TestSwfRaster::miterJoinsAndSquareEnds() {
    QFETCH(std::vector<QPointF>, points);
    QFETCH(double, width);
    QFETCH(double, limit);
    const QPainterPath path = polylinePath(points, false);
    QImage actual = blank();
    SwfRaster raster;
    raster.begin(&actual, actual.rect());
    SwfStroke stroke;
    stroke.width = width;
    stroke.startCap = stroke.endCap = Qt::SquareCap;
    stroke.join = Qt::MiterJoin;
    stroke.miterLimit = limit;
    raster.stroke(path, QTransform(), stroke, 0xff000000);
    QPoint where;
    // Nothing is flattened: only the scan converter's fixed point is off.
    const int difference = largestDifference(sampledMiterStroke(points, width, limit), actual, &where);
    QVERIFY2(difference <= 8,
             qPrintable(QStringLiteral("%1 at (%2, %3)").arg(difference).arg(where.x()).arg(where.y())));
}

// Where a translucent line crosses itself the colour is blended twice; along the line and at its corners,
// once.
void TestSwfRaster::lineOverItselfBlendsPerLayer() {
    QImage image = blank();
    SwfRaster raster;
    raster.begin(&image, image.rect());
    SwfStroke stroke;
    stroke.width = 20;
    raster.stroke(polyline({{20, 20}, {140, 140}, {140, 20}, {20, 140}}), QTransform(), stroke,
                  qPremultiply(qRgba(0, 0, 255, 128)));
    const QRgb once = image.pixel(40, 40), twice = image.pixel(80, 80), corner = image.pixel(135, 125);
    QVERIFY2(std::abs(qRed(once) - 127) <= 2, qPrintable(QString::number(qRed(once))));
    QVERIFY2(std::abs(qRed(twice) - 64) <= 2, qPrintable(QString::number(qRed(twice))));
    QCOMPARE(corner, once);
}

void TestSwfRaster::gradientsAsPainterDoes_data() {
    QTest::addColumn<int>("kind"); // SwfRasterGradient::Kind
    QTest::addColumn<double>("focal");
    QTest::addColumn<int>("spread");
    QTest::addColumn<int>("alpha"); // of the middle stop
    QTest::addRow("linear, pad") << int(SwfRasterGradient::Linear) << 0.0 << 0 << 160;
    QTest::addRow("linear, reflect") << int(SwfRasterGradient::Linear) << 0.0 << 1 << 160;
    QTest::addRow("linear, repeat") << int(SwfRasterGradient::Linear) << 0.0 << 2 << 160;
    QTest::addRow("radial, pad") << int(SwfRasterGradient::Radial) << 0.0 << 0 << 160;
    QTest::addRow("radial, repeat") << int(SwfRasterGradient::Radial) << 0.0 << 2 << 160;
    QTest::addRow("radial with a focal point") << int(SwfRasterGradient::Radial) << 0.6 << 0 << 160;
    // Opaque and padded: fully covered pixels take the table's colour as it stands.
    QTest::addRow("linear, pad, opaque") << int(SwfRasterGradient::Linear) << 0.0 << 0 << 255;
    QTest::addRow("linear, reflect, opaque") << int(SwfRasterGradient::Linear) << 0.0 << 1 << 255;
}

void TestSwfRaster::gradientsAsPainterDoes() {
    QFETCH(int, kind);
    QFETCH(double, focal);
    QFETCH(int, spread);
    QFETCH(int, alpha);
    constexpr double kHalf = 16384;
    // The gradient square, turned, scaled to some 50 pixels across and put in the middle.
    const QTransform toDevice =
        QTransform().rotate(30).scale(25 / kHalf, 20 / kHalf) * QTransform::fromTranslate(80, 80);
    QGradient gradient = kind == SwfRasterGradient::Linear
                             ? QGradient(QLinearGradient(-kHalf, 0, kHalf, 0))
                             : QGradient(QRadialGradient(QPointF(0, 0), kHalf, QPointF(focal * kHalf, 0)));
    const QGradientStops stops{
        {0, QColor(255, 0, 0)}, {0.4, QColor(0, 0, 255, alpha)}, {1, QColor(0, 200, 0)}};
    gradient.setStops(stops);
    // Qt's component mode interpolates colour and alpha apart, as the engine's table does.
    gradient.setInterpolationMode(QGradient::ComponentInterpolation);
    gradient.setSpread(spread == 1   ? QGradient::ReflectSpread
                       : spread == 2 ? QGradient::RepeatSpread
                                     : QGradient::PadSpread);
    QPainterPath area;
    area.addRect(5, 5, 150, 150);
    QImage expected = blank(), actual = blank();
    {
        QPainter painter(&expected);
        painter.setRenderHint(QPainter::Antialiasing);
        QBrush brush(gradient);
        brush.setTransform(toDevice);
        painter.fillPath(area, brush);
    }
    SwfRasterGradient paint;
    paint.kind = SwfRasterGradient::Kind(kind);
    paint.focal = focal;
    paint.spread = SwfSpreadFromFile(spread);
    paint.toDevice = toDevice;
    SwfGradientTable(stops, paint.table);
    SwfRaster raster;
    raster.begin(&actual, actual.rect());
    raster.fill(area, QTransform(), paint);
    QPoint where;
    // QPainter's table and arithmetic are its own: a few levels apart, but for single pixels on the seams
    // where a repeated gradient starts over.
    int seams = 0;
    const int difference = largestDifference(expected, actual, &where, 6, &seams);
    QVERIFY2(spread == 0 ? difference <= 6 : seams < kSize * kSize / 100,
             qPrintable(QStringLiteral("%1 at (%2, %3), %4 pixels over 6")
                            .arg(difference)
                            .arg(where.x())
                            .arg(where.y())
                            .arg(seams)));
}

void TestSwfRaster::gradientTables_data() {
    QTest::addColumn<QGradientStops>("stops");
    QTest::addColumn<int>("mode"); // SwfInterpolation
    QTest::addColumn<double>("t");
    QTest::addColumn<QRgb>("expected"); // premultiplied
    const QGradientStops fade{{0, QColor(255, 255, 255)}, {1, QColor(0, 0, 0, 0)}};
    const QGradientStops blackToWhite{{0, QColor(0, 0, 0)}, {1, QColor(255, 255, 255)}};
    const QGradientStops steps{
        {0.2, QColor(255, 0, 0)}, {0.5, QColor(0, 0, 255, 51)}, {0.5, QColor(0, 255, 0)}};
    const int rgb = int(SwfInterpolation::Rgb), linear = int(SwfInterpolation::LinearRgb);
    // Half way from white to transparent black: half-grey at half alpha, premultiplied only then.
    QTest::newRow("alpha stop, half way") << fade << rgb << 0.5 << qRgba(64, 64, 64, 128);
    QTest::newRow("alpha stop, a quarter") << fade << rgb << 0.25 << qRgba(143, 143, 143, 191);
    QTest::newRow("alpha stop, end") << fade << rgb << 1.0 << qRgba(0, 0, 0, 0);
    // Linear light half way between black and white is sRGB level 188.
    QTest::newRow("linear RGB, half way") << blackToWhite << linear << 0.5 << qRgb(188, 188, 188);
    QTest::newRow("linear RGB, near black") << blackToWhite << linear << 0.01 << qRgb(25, 25, 25);
    QTest::newRow("linear RGB, near white") << blackToWhite << linear << 0.99 << qRgb(254, 254, 254);
    QTest::newRow("RGB, half way") << blackToWhite << rgb << 0.5 << qRgb(128, 128, 128);
    // Before the first stop and after the last the ends pad; two stops at one place make a step.
    QTest::newRow("before the first stop") << steps << rgb << 0.1 << qRgb(255, 0, 0);
    QTest::newRow("just before a step") << steps << rgb << 0.49 << qPremultiply(qRgba(8, 0, 247, 58));
    QTest::newRow("just after a step") << steps << rgb << 0.51 << qRgb(0, 255, 0);
}

void TestSwfRaster::gradientTables() {
    QFETCH(QGradientStops, stops);
    QFETCH(int, mode);
    QFETCH(double, t);
    QFETCH(QRgb, expected);
    std::vector<QRgb> table(SwfRasterGradient::kTableSize);
    SwfGradientTable(stops, table, SwfInterpolation(mode));
    const QRgb actual = table[size_t(std::lround(t * (SwfRasterGradient::kTableSize - 1)))];
    auto text = [](QRgb c) {
        return QStringLiteral("%1,%2,%3,%4").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c)).arg(qAlpha(c));
    };
    const int d =
        std::max({std::abs(qRed(actual) - qRed(expected)), std::abs(qGreen(actual) - qGreen(expected)),
                  std::abs(qBlue(actual) - qBlue(expected)), std::abs(qAlpha(actual) - qAlpha(expected))});
    QVERIFY2(d <= 1, qPrintable(text(actual) + " expected " + text(expected)));
}

void TestSwfRaster::degenerateGradientFillsWithFirstColour() {
    // A gradient square flattened onto a line: every pixel takes the table's first colour.
    for (const QTransform& toDevice : {QTransform(0, 0, 0, 0.01, 80, 80), QTransform(0, 0, 0, 0, 0, 0)}) {
        QImage image = blank();
        SwfRasterGradient gradient;
        gradient.toDevice = toDevice;
        SwfGradientTable({{0, QColor(255, 0, 0)}, {1, QColor(0, 0, 255)}}, gradient.table);
        SwfRaster raster;
        raster.begin(&image, image.rect());
        QPainterPath area;
        area.addRect(10, 10, 100, 100);
        raster.fill(area, QTransform(), gradient);
        QCOMPARE(image.pixel(50, 50), qRgb(255, 0, 0));
        QCOMPARE(image.pixel(11, 108), qRgb(255, 0, 0));
        QCOMPARE(image.pixel(120, 50), qRgb(255, 255, 255));
    }
}

void TestSwfRaster::drawsOnlyInsideTheClip() {
    QImage image = blank();
    SwfRaster raster;
    const QRect clip(40, 50, 60, 30);
    raster.begin(&image, clip);
    QPainterPath all;
    all.addEllipse(QPointF(80, 80), 100, 100);
    raster.fill(all, QTransform(), 0xff000000);
    SwfStroke stroke;
    stroke.width = 9;
    raster.stroke(polyline({{-50, 65}, {300, 65}}), QTransform(), stroke, 0xff0000ff);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            QCOMPARE(image.pixel(x, y) == qRgb(255, 255, 255), !clip.contains(x, y));
}

void TestSwfRaster::keepsOpaqueImagesOpaque() {
    QImage image = blank(QImage::Format_RGB32);
    SwfRaster raster;
    raster.begin(&image, image.rect());
    raster.fill(star({80, 80}, 70, Qt::WindingFill), QTransform(), qPremultiply(qRgba(0, 0, 255, 100)));
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            QCOMPARE(qAlpha(reinterpret_cast<const QRgb*>(image.constScanLine(y))[x]), 255);
    QVERIFY(image.pixel(80, 80) != qRgb(255, 255, 255));
}

void TestSwfRaster::ignoresPointsThatAreNotNumbers() {
    QImage image = blank();
    SwfRaster raster;
    raster.begin(&image, image.rect());
    const double nan = std::numeric_limits<double>::quiet_NaN(),
                 inf = std::numeric_limits<double>::infinity();
    raster.fill(polyline({{10, 10}, {nan, 50}, {inf, 100}, {10, 100}}, true), QTransform(), 0xff000000);
    SwfStroke stroke;
    stroke.width = nan;
    raster.stroke(polyline({{10, 10}, {100, 100}}), QTransform(), stroke, 0xff000000);
    stroke.width = 3;
    raster.stroke(polyline({{10, 10}, {nan, nan}}), QTransform(), stroke, 0xff000000);
    // Nothing to check but that it neither crashes nor hangs; what finite parts there are may be drawn.
    QVERIFY(!image.isNull());
}

void TestSwfRaster::hugeCoordinates_data() {
    QTest::addColumn<QPainterPath>("path");
    QTest::addColumn<QTransform>("transform");
    QTest::addColumn<QRect>("covered"); // what the shape covers of the image; the rest stays white
    QPainterPath rightHalf;             // the right half plane, after the transforms below
    rightHalf.addRect(0, -1, 1, 2);
    QPainterPath square;
    square.addRect(-1, -1, 2, 2);
    QPainterPath curved;
    curved.moveTo(0, -1);
    curved.cubicTo(1, -1, 1, 1, 0, 1);
    curved.closeSubpath();
    const QTransform middle = QTransform::fromTranslate(80, 80);
    const QRect all(0, 0, kSize, kSize), right(80, 0, kSize - 80, kSize);
    // Placements in placements, each scaling by the largest factor a file's matrix holds.
    QTransform nested;
    for (int i = 0; i < 33; ++i)
        nested *= QTransform::fromScale(16383.99, 16383.99);
    QTest::newRow("scaled by 1e150") << rightHalf << QTransform::fromScale(1e150, 1e150) * middle << right;
    QTest::newRow("33 nested placements") << rightHalf << nested * middle << right;
    QTest::newRow("turned, scaled by 1e150")
        << square << QTransform().rotate(30).scale(1e150, 1e150) * middle << all;
    QTest::newRow("skewed, scaled by 1e300")
        << square << QTransform(1e300, 3e299, -2e299, 1e300, 80, 80) << all;
    QTest::newRow("curve scaled by 1e150") << curved << QTransform::fromScale(1e150, 1e150) * middle << right;
    // Points that no double holds: left out whole.
    QTest::newRow("beyond any double")
        << square << QTransform::fromScale(1e300, 1e300) * QTransform::fromScale(1e300, 1e300) * middle
        << QRect();
}

// However large the coordinates, nothing is drawn outside what the shape covers, and no arithmetic leaves
// the numbers it works in (the sanitizer build checks the latter).
void TestSwfRaster::hugeCoordinates() {
    QFETCH(QPainterPath, path);
    QFETCH(QTransform, transform);
    QFETCH(QRect, covered);
    QImage image = blank();
    SwfRaster raster;
    raster.begin(&image, image.rect());
    raster.fill(path, transform, 0xff000000);
    SwfRasterGradient gradient;
    gradient.toDevice = transform;
    std::fill(gradient.table.begin(), gradient.table.end(), 0xff000000);
    QImage shaded = blank();
    raster.begin(&shaded, shaded.rect());
    raster.fill(path, transform, gradient);
    for (const QImage& drawn : {image, shaded})
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                QCOMPARE(drawn.pixel(x, y), covered.contains(x, y) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
}

void TestSwfRaster::rowOfManyCellsInAnyOrder_data() {
    QTest::addColumn<bool>("rightToLeft");
    QTest::addColumn<bool>("asFillsOfOneShape");
    QTest::newRow("left to right") << false << false;
    QTest::newRow("right to left") << true << false;
    QTest::newRow("right to left, fills of one shape") << true << true;
}

// A row crossed by many edges (here 150) sorts its cells another way than a row of a few: in whatever order
// the edges come, the picture is QPainter's.
void TestSwfRaster::rowOfManyCellsInAnyOrder() {
    QFETCH(bool, rightToLeft);
    QFETCH(bool, asFillsOfOneShape);
    std::vector<QPainterPath> stripes;
    QPainterPath all;
    for (int i = 0; i < 75; ++i) {
        const int k = rightToLeft ? 74 - i : i;
        QPainterPath stripe;
        stripe.addRect(5.3 + k * 2, 10.4 + (k % 7), 0.9, 120.5 - (k % 5) * 3);
        all.addPath(stripe);
        stripes.push_back(stripe);
    }
    QImage expected = blank(), actual = blank();
    {
        QPainter painter(&expected);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(all, QColor(20, 90, 200));
    }
    SwfRaster raster;
    raster.begin(&actual, actual.rect());
    const QRgb colour = qPremultiply(qRgb(20, 90, 200));
    if (asFillsOfOneShape) {
        std::vector<SwfRasterFill> fills;
        for (const QPainterPath& stripe : stripes)
            fills.push_back({&stripe, colour, nullptr});
        raster.fill(fills, QTransform());
    } else {
        raster.fill(all, QTransform(), colour);
    }
    QPoint where;
    const int difference = largestDifference(expected, actual, &where);
    QVERIFY2(difference <= 4,
             qPrintable(QStringLiteral("%1 at (%2, %3)").arg(difference).arg(where.x()).arg(where.y())));
}

void TestSwfRaster::fillsOfOneShapeMeetWithoutSeams_data() {
    QTest::addColumn<QImage::Format>("format");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<bool>("overlap");
    QTest::newRow("opaque") << QImage::Format_ARGB32_Premultiplied << QColor(200, 30, 30) << false;
    QTest::newRow("translucent") << QImage::Format_ARGB32_Premultiplied << QColor(200, 30, 30, 100) << false;
    QTest::newRow("opaque image") << QImage::Format_RGB32 << QColor(200, 30, 30, 100) << false;
    QTest::newRow("fills that overlap") << QImage::Format_ARGB32_Premultiplied << QColor(200, 30, 30) << true;
}

// Fills of one shape that meet along edges look as one fill of their outline: their shares of each edge
// pixel add up to the whole of it. Where a bad shape's fills overlap, a pixel takes no more than the whole.
void TestSwfRaster::fillsOfOneShapeMeetWithoutSeams() {
    QFETCH(QImage::Format, format);
    QFETCH(QColor, colour);
    QFETCH(bool, overlap);
    // A square turned 20 degrees, cut into a fan of triangles round a point inside it, and a triangle that
    // overlaps them all when asked.
    const QTransform turn = QTransform().rotate(20) * QTransform::fromTranslate(80, 80);
    const QPointF corners[] = {{-50, -50}, {50, -50}, {50, 50}, {-50, 50}};
    const QPointF inside(13.7, -8.2);
    QPainterPath whole;
    whole.addPolygon(QPolygonF({corners[0], corners[1], corners[2], corners[3], corners[0]}));
    std::vector<QPainterPath> parts;
    for (int i = 0; i < 4; ++i)
        parts.push_back(polyline(
            {inside, corners[i], (corners[i] + corners[(i + 1) % 4]) / 2, corners[(i + 1) % 4]}, true));
    if (overlap)
        parts.push_back(polyline({{-30, -30}, {30, -30}, {0, 30}}, true));
    const QRgb premultiplied = qPremultiply(colour.rgba());
    std::vector<SwfRasterFill> fills;
    for (const QPainterPath& part : parts)
        fills.push_back({&part, premultiplied, nullptr});
    QImage expected(kSize, kSize, format), actual(kSize, kSize, format);
    expected.fill(Qt::white);
    actual.fill(Qt::white);
    SwfRaster raster;
    raster.begin(&expected, expected.rect());
    raster.fill(whole, turn, premultiplied);
    raster.begin(&actual, actual.rect());
    raster.fill(fills, turn);
    QPoint where;
    const int difference = largestDifference(expected, actual, &where);
    QVERIFY2(difference <= 2,
             qPrintable(QStringLiteral("%1 at (%2, %3)").arg(difference).arg(where.x()).arg(where.y())));
}

QTEST_MAIN(TestSwfRaster)
#include "tst_swfraster.moc"
