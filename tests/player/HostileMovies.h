#pragma once
// Small movies that ask the engine for much: many jumps, many objects, placements or edges by the million,
// large pictures. Each is at most a few hundred KB.

#include <QByteArray>
#include <QColor>
#include <vector>

namespace swfw {

struct HostileFixture {
    const char* name;
    QByteArray (*build)();
    bool loads; // plays with the excess left off; false: refused as holding no movie
};

const std::vector<HostileFixture>& HostileFixtures();

/// A 550 x 400 movie of ten frames: a filled star of `edges` (even) straight edges with a one-pixel outline,
/// its points alternating between two radii round the middle, turned 7 degrees further each frame.
QByteArray OutlinedStar(int edges);

/// A 550 x 400 movie of one frame: a morph shape filled red to blue whose outline zigzags along `edges`
/// edges, drawn at a third of the way.
QByteArray ZigzagMorph(int edges);

/// A colour-mapped DefineBitsLossless body (after the id) of one colour.
QByteArray FlatLosslessBody(int width, int height, const QColor& color);

} // namespace swfw
