#pragma once

#include <QtGlobal>

class QIODevice;

/// True when the `length` bytes at `offset` of `file` hold one whole movie: they begin with a movie header
/// ("FWS", "CWS" or "ZWS") whose stated length agrees with what the bytes hold. That length is the movie's
/// uncompressed size, which authoring tools may state one byte larger than it is. A compressed movie is
/// decompressed in small pieces, never held whole, to learn its size; its stream has to end within the
/// bytes. Reads nothing outside them.
bool IsWholeMovie(QIODevice& file, qint64 offset, qint64 length);
