#pragma once

#include "player/SwfMovie.h"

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
    std::shared_ptr<int> liveCount; // counts sprite instances that exist, to bound them

    SwfInstance() = default;
    SwfInstance(const SwfInstance&) = delete;
    SwfInstance& operator=(const SwfInstance&) = delete;
    ~SwfInstance() {
        if (liveCount)
            --*liveCount;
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
    /// Shows main-timeline frame `frame` (clamped) and runs its actions.
    void gotoFrame(int frame);
    /// One frame period for the main timeline (when playing) and every sprite.
    void tick();

private:
    struct Pending {
        std::weak_ptr<SwfInstance> instance;
        const QByteArray* actions;
    };
    class Target;

    const SwfDisplayList& snapshot(const SwfTimeline& timeline, int index);
    SwfDisplayList listAt(const SwfTimeline& timeline, int frame);
    void enterFrame(const std::shared_ptr<SwfInstance>& inst, int frame);
    void sync(SwfInstance& inst, const SwfDisplayList& list);
    std::shared_ptr<SwfInstance> makeSprite(quint16 id, int level);
    void advance(const std::shared_ptr<SwfInstance>& inst);
    void runPending();

    const SwfMovie& m_movie;
    std::shared_ptr<SwfInstance> m_root;
    std::vector<Pending> m_pending;
    std::shared_ptr<int> m_liveSprites = std::make_shared<int>(0);
    std::unordered_map<const SwfTimeline*, std::vector<SwfDisplayList>> m_snapshots;
};
