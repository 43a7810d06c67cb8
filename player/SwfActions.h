#pragma once

#include <QByteArray>
#include <QByteArrayView>

/// What a go-to action does to the play state.
enum class GotoPlay { Keep, Stop, Play };

/// The timeline that frame actions control.
class SwfActionTarget {
public:
    virtual ~SwfActionTarget() = default;
    virtual void play() = 0;
    virtual void stop() = 0;
    virtual void nextFrame() = 0;
    virtual void previousFrame() = 0;
    /// Goes to 0-based `frame`, then keeps, stops or starts playing.
    virtual void gotoFrame(int frame, GotoPlay play) = 0;
    /// Goes to the labelled frame; nothing when no frame has that label.
    virtual void gotoLabel(const QByteArray& label, GotoPlay play) = 0;
};

/// Runs the movie-control actions of an action block (DoAction body): Stop, Play, NextFrame,
/// PreviousFrame, GotoFrame, GotoLabel and GotoFrame2 with a pushed frame number or label. Every other
/// action is stepped over by its length; actions aimed at another clip (SetTarget) are left out.
/// `budget`, when given, is the number of actions that may still run: each one takes one, and the block
/// stops when none are left.
void RunSwfActions(QByteArrayView actions, SwfActionTarget& target, qint64* budget = nullptr);
