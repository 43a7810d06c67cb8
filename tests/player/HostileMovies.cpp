#include "HostileMovies.h"

#include "SwfWriter.h"

#include <QBuffer>
#include <QImage>

#include <cmath>

namespace swfw {

namespace {

// A 20 x 20 pixel red square.
int defineSquare(Movie& m) {
    Shape s;
    s.fills = {Fill::solid(Qt::red)};
    s.fill1(1).rect(QRect(0, 0, 400, 400));
    return m.defineShape(s);
}

// A shape filled with bitmap `id`, scaled into `twips`.
int definePictureShape(Movie& m, int id, const QRect& twips, const QSize& pixels) {
    Shape s;
    const QTransform fit = QTransform::fromScale(double(twips.width()) / pixels.width(),
                                                 double(twips.height()) / pixels.height()) *
                           QTransform::fromTranslate(twips.x(), twips.y());
    s.fills = {Fill::bitmap(id, fit)};
    s.fill1(1).rect(twips);
    return m.defineShape(s);
}

QByteArray repeated(const QByteArray& part, int times) {
    return part.repeated(times);
}

QByteArray stepsBackAndForth() {
    Movie m;
    const int square = defineSquare(m);
    m.place(1, square);
    m.doAction(repeated(actions::nextFrame() + actions::previousFrame(), 5000)).showFrame();
    m.doAction(repeated(actions::previousFrame() + actions::nextFrame(), 5000)).showFrame();
    return m.bytes(Movie::Cws);
}

QByteArray gotoLoopOverManyObjects() {
    Movie m;
    const int square = defineSquare(m);
    for (int depth = 1; depth <= 65535; ++depth)
        m.place(depth, square, QTransform::fromTranslate((depth % 100) * 20, (depth / 100 % 100) * 20));
    m.doAction(actions::gotoFrame(1)).showFrame();
    m.doAction(actions::gotoFrame(0)).showFrame();
    return m.bytes(Movie::Cws);
}

QByteArray placementBomb() {
    Movie m;
    const int square = defineSquare(m);
    BitWriter tag; // PlaceObject of the square at depth 1 with an empty matrix: 7 bytes
    tag.u16((4 << 6) | 5);
    tag.u16(square);
    tag.u16(1);
    tag.u8(0);
    m.raw(repeated(tag.data(), 3'000'000)).showFrame();
    return m.bytes(Movie::Cws);
}

QByteArray millionCurves() {
    Movie m;
    BitWriter w;
    w.rect(QRect(0, 0, 20, 20));
    w.u8(1); // one solid fill
    w.u8(0);
    w.rgb(Qt::blue);
    w.u8(0); // no lines
    w.ub(1, 4);
    w.ub(0, 4);
    w.ub(0, 1); // style change: move to (0, 0), fill 1
    w.ub(5, 5);
    w.ub(2, 5);
    w.sb(0, 2);
    w.sb(0, 2);
    w.ub(1, 1);
    for (int i = 0; i < 1'000'000; ++i) {
        w.ub(1, 1); // edge
        w.ub(0, 1); // curve
        w.ub(0, 4); // 2-bit fields
        w.sb(1, 2);
        w.sb(i % 2 ? 1 : -1, 2);
        w.sb(1, 2);
        w.sb(0, 2);
    }
    w.ub(0, 6); // end of shape
    w.align();
    m.place(1, m.defineTag(2, w.data())).showFrame();
    return m.bytes(Movie::Cws);
}

// Pictures side by side across a 100 x 100 pixel stage.
QByteArray picturesOnStage(const QByteArray& body, const QSize& size, int count) {
    Movie m;
    for (int i = 0; i < count; ++i) {
        const int bitmap = m.defineTag(20, body);
        const int width = 2000 / count;
        m.place(i + 1, definePictureShape(m, bitmap, QRect(i * width, 0, width, 2000), size));
    }
    m.showFrame();
    return m.bytes(Movie::Cws);
}

QByteArray hugeLosslessBitmaps() {
    return picturesOnStage(FlatLosslessBody(16384, 4096, Qt::green), QSize(16384, 4096), 6);
}

QByteArray manyLargePictures() {
    return picturesOnStage(FlatLosslessBody(4096, 4096, Qt::green), QSize(4096, 4096), 4);
}

QByteArray tallPngsInJpegTags() {
    QImage image(2628, 11519, QImage::Format_Grayscale8);
    image.fill(128);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    Movie m;
    for (int i = 0; i < 20; ++i)
        m.place(i + 1, definePictureShape(m, m.defineJpeg(png), QRect(i * 100, 0, 100, 2000), image.size()));
    m.showFrame();
    return m.bytes(Movie::Cws);
}

QByteArray starOf10kEdges() {
    return OutlinedStar(10'000);
}

QByteArray starOf100kEdges() {
    return OutlinedStar(100'000);
}

// One line 65,535 twips wide with miter joins at a limit of 255.99, round some 200 near-parallel spikes,
// placed with a skew: every miter reaches as far as the limit lets it, and the skew leaves the width uneven.
QByteArray skewedWideMiterLine() {
    Line wide;
    wide.width = 65535;
    wide.join = 2;
    wide.miterLimit = 255.99;
    Shape s;
    s.lines = {wide};
    s.moveTo(0, 0).line(1);
    for (int i = 1; i <= 200; ++i)
        s.lineTo(i * 20, i % 2 ? 6000 : 0);
    Movie m(550, 400, 12);
    const int line = m.defineShape(s, 4);
    m.place(1, line, QTransform(1, 0.3, -0.2, 1, 3000, 1000));
    for (int frame = 0; frame < 10; ++frame)
        m.showFrame();
    return m.bytes(Movie::Cws);
}

// A ring of 20,000 spikes (40,000 edges) drawn with a 10 px line, turned 27 degrees: its sides cross the
// pixels at a slant, which makes more cells than the same length level.
QByteArray ringOfSpikesTurned() {
    constexpr int kSpikes = 20'000;
    constexpr double kOuter = 3800, kInner = 3000;
    Line line;
    line.width = 200;
    Shape s;
    s.lines = {line};
    const double step = M_PI / kSpikes;
    s.moveTo(int(kOuter), 0).line(1);
    for (int i = 1; i <= 2 * kSpikes; ++i) {
        const double radius = i % 2 ? kInner : kOuter;
        s.lineTo(int(std::lround(radius * std::cos(i * step))),
                 int(std::lround(radius * std::sin(i * step))));
    }
    Movie m(550, 400, 12);
    m.place(1, m.defineShape(s), QTransform().rotate(27) * QTransform::fromTranslate(5500, 4000));
    for (int frame = 0; frame < 10; ++frame)
        m.showFrame();
    return m.bytes(Movie::Cws);
}

// A morph shape of 20,000 edges, a filled star with a 2 px outline whose points grow, at a new ratio every
// frame: its geometry is built anew for each.
QByteArray morphOf20kEdges() {
    constexpr int kEdges = 20'000;
    MorphShape morph;
    Line outline;
    outline.width = 40;
    morph.fills = {{Fill::solid(QColor(255, 200, 0)), Fill::solid(QColor(0, 120, 255))}};
    morph.lines = {{outline, outline}};
    const double step = 2 * M_PI / kEdges;
    auto star = [&](Shape& shape, double outer, bool styles) {
        shape.moveTo(int(outer), 0);
        if (styles)
            shape.fill1(1).line(1);
        for (int i = 1; i <= kEdges; ++i) {
            const double radius = i % 2 ? 400 : outer;
            shape.lineTo(int(std::lround(radius * std::cos(i * step))),
                         int(std::lround(radius * std::sin(i * step))));
        }
    };
    star(morph.start, 2000, true);
    star(morph.end, 3800, false);
    Movie m(550, 400, 12);
    const int id = m.defineMorph(morph);
    for (int frame = 0; frame < 10; ++frame) {
        Place place;
        place.characterId = frame == 0 ? id : -1;
        place.move = frame > 0;
        place.matrix = QTransform::fromTranslate(5500, 4000);
        place.ratio = frame * 65535 / 9;
        m.place(place).showFrame();
    }
    return m.bytes(Movie::Cws);
}


} // namespace

// A filled star of `edges` straight edges with a one-pixel outline, its points alternating between two radii
// round the middle of a 550 x 400 stage: every row it covers crosses most of its edges. Each frame turns it 7
// degrees further, as the file's fixed-point matrix gives that rotation.
QByteArray OutlinedStar(int edges) {
    constexpr double kOuter = 3800, kInner = 400; // twips
    Shape s;
    s.fills = {Fill::solid(QColor(255, 200, 0))};
    Line outline;
    outline.width = 20;
    s.lines = {outline};
    const double step = 2 * M_PI / edges;
    s.moveTo(int(kOuter), 0).fill1(1).line(1);
    for (int i = 1; i <= edges; ++i) {
        const double radius = i % 2 ? kInner : kOuter;
        s.lineTo(int(std::lround(radius * std::cos(i * step))),
                 int(std::lround(radius * std::sin(i * step))));
    }
    Movie m(550, 400, 12);
    const int star = m.defineShape(s);
    for (int frame = 0; frame < 10; ++frame) {
        const QTransform turn = QTransform().rotate(7 * frame) * QTransform::fromTranslate(5500, 4000);
        if (frame == 0)
            m.place(1, star, turn);
        else
            m.move(1, turn);
        m.showFrame();
    }
    return m.bytes(Movie::Cws);
}

QByteArray FlatLosslessBody(int width, int height, const QColor& color) {
    BitWriter w;
    w.u8(3); // colour-mapped, 8 bits a pixel
    w.u16(width);
    w.u16(height);
    w.u8(0); // one colour
    BitWriter pixels;
    pixels.rgb(color);
    pixels.bytes(QByteArray(qsizetype((width + 3) / 4 * 4) * height, '\0'));
    w.bytes(ZlibOf(pixels.data()));
    return w.data();
}

// A morph shape whose records alone take more than a shape may keep: it is drawn as nothing, and reported so.
QByteArray ZigzagMorph(int edges) {
    Movie m(550, 400);
    MorphShape morph;
    morph.fills = {{Fill::solid(Qt::red), Fill::solid(Qt::blue)}};
    morph.start.fill1(1).moveTo(0, 0);
    morph.end.moveTo(0, 0);
    for (int i = 1; i < edges; ++i) {
        morph.start.lineTo(int(qint64(i) * 4000 / edges), (i % 2) * 2000);
        morph.end.lineTo(int(qint64(i) * 4000 / edges), (i % 2) * 3000);
    }
    morph.start.lineTo(0, 0);
    morph.end.lineTo(0, 0);
    Place p;
    p.characterId = m.defineMorph(morph);
    p.ratio = 30000;
    m.place(p).showFrame();
    return m.bytes(Movie::Cws);
}

const std::vector<HostileFixture>& HostileFixtures() {
    static const std::vector<HostileFixture> fixtures{
        {"frame actions stepping back and forth", stepsBackAndForth, true},
        {"goto loop over 65535 objects", gotoLoopOverManyObjects, true},
        {"3 million placements (zlib bomb)", placementBomb, false},
        {"shape of a million curves", millionCurves, true},
        {"six 16384 x 4096 bitmaps", hugeLosslessBitmaps, true},
        {"four 4096 x 4096 bitmaps", manyLargePictures, true},
        {"twenty 2628 x 11519 PNGs in JPEG tags", tallPngsInJpegTags, true},
        {"outlined star of 10,000 edges, turning", starOf10kEdges, true},
        {"outlined star of 100,000 edges, turning", starOf100kEdges, true},
        {"skewed line 65,535 twips wide, miters", skewedWideMiterLine, true},
        {"ring of 20,000 spikes, 10 px line, 27 deg", ringOfSpikesTurned, true},
        {"morph of 20,000 edges, new ratio a frame", morphOf20kEdges, true},
        {"morph shape of 200,000 edges", [] { return ZigzagMorph(200'000); }, true},
    };
    return fixtures;
}

} // namespace swfw
