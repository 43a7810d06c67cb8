#pragma once
// Movies of the size people's collections hold, built the way authoring tools and vector exporters write
// them. Real movies of several megabytes are mostly vector art; these stand in for them in tests and
// benchmarks.

#include <QByteArray>

namespace swfw {

/// A 550 x 400 movie at 24 frames a second, compressed (CWS), built like an authored cartoon: `shapes` blob
/// shapes, each of 40 quadratic curves (an outer contour with a 1.5 px outline and an inner contour with a
/// fill on each side), defined in the frame where they first show. Twenty objects are on the stage in every
/// frame, each turning; every object shows one shape for eight frames, then the next. About 400 bytes of
/// body a shape: 2,000 shapes make a movie of some 0.5 MB, 30,000 one of some 7 MB.
QByteArray AuthoredMovie(int shapes);

/// A 550 x 400 movie at 24 frames a second, compressed, as a vector exporter writes animation: every frame
/// removes everything and defines and places `shapesPerFrame` fresh shapes, each outline written as a
/// filled shape of its own beside the shape it outlines. Some 45 KB of file a frame at 200 shapes.
QByteArray ExportedMovie(int frames, int shapesPerFrame = 200);

} // namespace swfw
