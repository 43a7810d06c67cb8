#pragma once

#include "player/SwfMovie.h"

#include <deque>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

/// One object on a display list, as the timeline's tags put it there.
struct SwfPlaced {
    quint16 characterId = 0;
    QTransform matrix;
    SwfCxForm cxform;
    quint16 ratio = 0;
    quint16 clipDepth = 0;
    /// Which PlaceObject tag created the object: an object survives a jump when it is the same placement.
    quint64 serial = 0;
    bool operator==(const SwfPlaced&) const = default;
};
using SwfDisplayList = std::map<int, SwfPlaced>;

/// Display list of `timeline` at `frame`, rebuilt from frame 0.
SwfDisplayList SwfDisplayListAt(const SwfTimeline& timeline, int frame);

/// What exists on a stage, to bound it: sprite instances and objects on their display lists.
struct SwfLiveCounts {
    int sprites = 0;
    qint64 objects = 0;
};

/// A playing timeline: the main movie or a sprite instance, with its objects and their own sprites.
struct SwfInstance {
    struct Object {
        SwfPlaced placed;
        std::shared_ptr<SwfInstance> sprite; // for sprite characters, when the instance limits allowed one
    };
    const SwfTimeline* timeline = nullptr;
    int frame = 0;
    bool playing = true;
    int level = 0; // nesting depth below the main timeline
    std::map<int, Object> objects;
    std::shared_ptr<SwfLiveCounts> live; // the stage's counts, which this instance is part of

    SwfInstance() = default;
    SwfInstance(const SwfInstance&) = delete;
    SwfInstance& operator=(const SwfInstance&) = delete;
    ~SwfInstance() {
        if (live) {
            --live->sprites;
            live->objects -= qint64(objects.size());
        }
    }
    SwfDisplayList displayList() const;
};

/// Runs a movie: the main timeline, sprite instances, frame actions.
class SwfStage {
public:
    explicit SwfStage(const SwfMovie& movie);

    const SwfInstance& root() const { return *m_root; }
    bool isPlaying() const { return m_root->playing; }
    void setPlaying(bool playing) { m_root->playing = playing; }
    /// Shows main-timeline frame `frame` (clamped) and runs its actions. True when an object on any display
    /// list came, went or changed.
    bool gotoFrame(int frame);
    /// One frame period for the main timeline (when playing) and every sprite; true as gotoFrame().
    bool tick();
    /// Whether a tick could change anything: the main timeline or a sprite plays, and has frames to go to.
    bool isAnimating() const;

private:
    struct Pending {
        std::weak_ptr<SwfInstance> instance;
        const QByteArray* actions;
    };
    class Target;

    /// The list at `frame`: a kept snapshot when one holds it, else built in `scratch`.
    const SwfDisplayList& listAt(const SwfTimeline& timeline, int frame, SwfDisplayList& scratch);
    void enterFrame(const std::shared_ptr<SwfInstance>& inst, int frame);
    void sync(SwfInstance& inst, const SwfDisplayList& list);
    std::shared_ptr<SwfInstance> makeSprite(quint16 id, int level);
    void advance(const std::shared_ptr<SwfInstance>& inst);
    void runPending();
    /// Starts a step's budgets afresh: gotoFrame(), tick() and loading are one step each.
    void beginStep();
    /// Whether frame actions may still jump in this step: a jump costs about as much as the list on show.
    bool mayJump(const SwfInstance& inst) const { return m_stepWork > qint64(inst.objects.size()); }

    const SwfMovie& m_movie;
    std::shared_ptr<SwfInstance> m_root;
    std::vector<Pending> m_pending;
    std::shared_ptr<SwfLiveCounts> m_live = std::make_shared<SwfLiveCounts>();
    qint64 m_stepWork = 0;    // display-list entries that frame changes may still touch in this step
    qint64 m_stepActions = 0; // actions that may still run in this step
    qint64 m_snapshotObjects = 0;
    bool m_changed = false; // in this step, an object came, went or changed
    // A deque: a list being synced from stays put while sprites placed by that sync add snapshots.
    std::unordered_map<const SwfTimeline*, std::deque<SwfDisplayList>> m_snapshots;
};
