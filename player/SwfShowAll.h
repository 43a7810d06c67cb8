#pragma once

#include <QSize>

class QPainter;
class SwfPlayer;

/// Draws the player's current frame into `area` (from the painter's origin) the way the player widget shows
/// it with scale "show all": the background colour over the whole area, and the visible part of the movie
/// (`viewScale` of its width and height; 1 is all of it) centred and fitted with its aspect kept. Without a
/// player the area is white. The painter's transform is taken into account, so a scaled painter works too.
/// Safe on any thread for a player that thread alone uses.
void PaintShowAll(QPainter& painter, const SwfPlayer* player, const QSize& area, double viewScale = 1);
