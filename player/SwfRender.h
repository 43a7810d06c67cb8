#pragma once

#include "player/SwfStage.h"

class QPainter;

/// Draws a running movie's display lists with QPainter.
void RenderSwf(QPainter& painter, const SwfMovie& movie, const SwfInstance& root,
               const QTransform& movieToDevice);
