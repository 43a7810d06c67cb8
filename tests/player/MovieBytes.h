#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QRect>

/// Writes small uncompressed movies by hand for the widget and projector tests: a background colour,
/// solid rectangles placed on the first frame, and a number of frames.
struct MovieBytes {
    struct Box {
        QRect rect; // in pixels
        QColor colour;
    };
    int width = 200;
    int height = 100;
    double frameRate = 20;
    int frames = 1;
    QColor background = Qt::blue;
    QList<Box> boxes;

    QByteArray build() const;
};
