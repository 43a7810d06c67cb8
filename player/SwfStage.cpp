#include "player/SwfStage.h"

#include "player/SwfActions.h"

#include <algorithm>

namespace {

// Every this many frames a timeline keeps a copy of its display list, so jumps need not replay from 0.
constexpr int kSnapshotStep = 32;
// Bounds for movies whose sprites place themselves or multiply without end.
constexpr int kMaxSpriteLevel = 32;
constexpr int kMaxLiveSprites = 5000;
// Per step (one tick or goto): action blocks queued and run, actions run, and display-list entries that
// frame changes may touch before frame actions can no longer jump. Frames that keep jumping stop here.
constexpr size_t kMaxActionBlocks = 1000;
constexpr qint64 kMaxActionsPerStep = 200000;
constexpr qint64 kMaxStepWork = 100000;
// Objects on all display lists together, and kept in jump snapshots together; more are left off.
constexpr qint64 kMaxLiveObjects = 1 << 17;
constexpr qint64 kMaxSnapshotObjects = 1 << 17;

quint64 serialOf(int frame, size_t op) {
    return (quint64(quint32(frame)) << 32) | quint64(op + 1);
}

void applyOp(SwfDisplayList& list, const SwfPlaceOp& op, quint64 serial) {
    if (op.kind == SwfPlaceOp::Remove) {
        list.erase(op.depth);
        return;
    }
    auto it = list.find(op.depth);
    SwfPlaced* target = nullptr;
    if (op.move) {
        if (it == list.end() && !op.hasCharacter)
            return; // nothing there to change
        if (it == list.end())
            it = list.emplace(op.depth, SwfPlaced()).first;
        target = &it->second;
        if (op.hasCharacter) {
            target->characterId = op.characterId;
            target->serial = serial;
        }
    } else {
        if (!op.hasCharacter)
            return;
        SwfPlaced& p = list[op.depth];
        p = SwfPlaced();
        p.characterId = op.characterId;
        p.serial = serial;
        target = &p;
    }
    if (op.hasMatrix)
        target->matrix = op.matrix;
    if (op.hasCxForm)
        target->cxform = op.cxform;
    if (op.hasRatio)
        target->ratio = op.ratio;
    if (op.hasClipDepth)
        target->clipDepth = op.clipDepth;
}

void applyFrame(SwfDisplayList& list, const SwfTimeline& timeline, int frame) {
    if (frame < 0 || size_t(frame) >= timeline.frames.size())
        return;
    const std::vector<SwfPlaceOp>& ops = timeline.frames[size_t(frame)].ops;
    for (size_t i = 0; i < ops.size(); ++i)
        applyOp(list, ops[i], serialOf(frame, i));
}

// Frames past the last one that has tags all show that frame's list.
int lastChangingFrame(const SwfTimeline& timeline, int frame) {
    return std::clamp(frame, 0, std::max(0, int(timeline.frames.size()) - 1));
}

} // namespace

SwfDisplayList SwfDisplayListAt(const SwfTimeline& timeline, int frame) {
    SwfDisplayList list;
    const int last = lastChangingFrame(timeline, frame);
    for (int f = 0; f <= last; ++f)
        applyFrame(list, timeline, f);
    return list;
}

SwfDisplayList SwfInstance::displayList() const {
    SwfDisplayList list;
    for (const auto& [depth, object] : objects)
        list.emplace_hint(list.end(), depth, object.placed);
    return list;
}

class SwfStage::Target : public SwfActionTarget {
public:
    Target(SwfStage& stage, std::shared_ptr<SwfInstance> inst) : m_stage(stage), m_inst(std::move(inst)) {}

    void play() override { m_inst->playing = true; }
    void stop() override { m_inst->playing = false; }
    void nextFrame() override {
        if (m_inst->frame + 1 < m_inst->timeline->frameCount && m_stage.mayJump(*m_inst))
            m_stage.enterFrame(m_inst, m_inst->frame + 1);
        m_inst->playing = false;
    }
    void previousFrame() override {
        if (m_inst->frame > 0 && m_stage.mayJump(*m_inst))
            m_stage.enterFrame(m_inst, m_inst->frame - 1);
        m_inst->playing = false;
    }
    void gotoFrame(int frame, GotoPlay play) override {
        frame = std::clamp(frame, 0, m_inst->timeline->frameCount - 1);
        // Going to the frame on show changes nothing, as in Flash; it also keeps self-jumps from looping.
        if (frame != m_inst->frame && m_stage.mayJump(*m_inst))
            m_stage.enterFrame(m_inst, frame);
        if (play != GotoPlay::Keep)
            m_inst->playing = play == GotoPlay::Play;
    }
    void gotoLabel(const QByteArray& label, GotoPlay play) override {
        const int frame = m_inst->timeline->frameOfLabel(label);
        if (frame >= 0)
            gotoFrame(frame, play);
    }

private:
    SwfStage& m_stage;
    std::shared_ptr<SwfInstance> m_inst;
};

SwfStage::SwfStage(const SwfMovie& movie) : m_movie(movie), m_root(std::make_shared<SwfInstance>()) {
    m_root->timeline = &movie.mainTimeline();
    m_root->live = m_live;
    ++m_live->sprites;
    m_root->frame = -1;
    beginStep();
    enterFrame(m_root, 0);
    runPending();
}

void SwfStage::beginStep() {
    m_stepWork = kMaxStepWork;
    m_stepActions = kMaxActionsPerStep;
    m_changed = false;
}

const SwfDisplayList& SwfStage::listAt(const SwfTimeline& timeline, int frame, SwfDisplayList& scratch) {
    const int last = lastChangingFrame(timeline, frame);
    const int index = last / kSnapshotStep;
    std::deque<SwfDisplayList>& snaps = m_snapshots[&timeline];
    // Snapshot k holds the list at frame k * kSnapshotStep; they stop where their budget ends, and jumps
    // past the last one replay from it.
    while (int(snaps.size()) <= index) {
        const qint64 size = snaps.empty() ? 0 : qint64(snaps.back().size());
        if (m_snapshotObjects + size > kMaxSnapshotObjects)
            break;
        const int upTo = int(snaps.size()) * kSnapshotStep;
        SwfDisplayList list = snaps.empty() ? SwfDisplayList() : snaps.back();
        for (int f = snaps.empty() ? 0 : upTo - kSnapshotStep + 1; f <= upTo; ++f)
            applyFrame(list, timeline, f);
        m_snapshotObjects += qint64(list.size());
        snaps.push_back(std::move(list));
    }
    const int from = std::min(index, int(snaps.size()) - 1);
    if (from >= 0 && from * kSnapshotStep == last)
        return snaps[size_t(from)]; // synced from directly: copying a large list costs more than the jump
    scratch = from >= 0 ? snaps[size_t(from)] : SwfDisplayList();
    for (int f = from >= 0 ? from * kSnapshotStep + 1 : 0; f <= last; ++f)
        applyFrame(scratch, timeline, f);
    return scratch;
}

void SwfStage::enterFrame(const std::shared_ptr<SwfInstance>& inst, int frame) {
    const SwfTimeline& timeline = *inst->timeline;
    const bool next = frame == inst->frame + 1;
    // The next frame without display-list tags changes nothing on the list.
    const bool unchanged =
        next && (size_t(frame) >= timeline.frames.size() || timeline.frames[size_t(frame)].ops.empty());
    inst->frame = frame;
    if (frame >= 0 && size_t(frame) < timeline.frames.size())
        for (const QByteArray& actions : timeline.frames[size_t(frame)].actions)
            if (m_pending.size() < kMaxActionBlocks)
                m_pending.push_back({inst, &actions});
    --m_stepWork;
    if (unchanged)
        return;
    SwfDisplayList scratch;
    if (next) {
        scratch = inst->displayList();
        applyFrame(scratch, timeline, frame);
    }
    const SwfDisplayList& list = next ? scratch : listAt(timeline, frame, scratch);
    m_stepWork -= qint64(list.size());
    sync(*inst, list);
}

void SwfStage::sync(SwfInstance& inst, const SwfDisplayList& list) {
    // Updated in place: most objects stay from one frame to the next.
    std::map<int, SwfInstance::Object>& objects = inst.objects;
    m_live->objects -= qint64(objects.size());
    qint64 kept = 0;
    auto it = objects.begin();
    for (const auto& [depth, placed] : list) {
        if (m_live->objects + kept >= kMaxLiveObjects)
            break; // the objects at the highest depths are left off
        while (it != objects.end() && it->first < depth) {
            it = objects.erase(it);
            m_changed = true;
        }
        // Named by copy: clang before 16 cannot capture a structured binding.
        const int characterId = placed.characterId;
        auto isSprite = [&] { return m_movie.kind(characterId) == SwfMovie::Kind::Sprite; };
        if (it != objects.end() && it->first == depth) {
            SwfInstance::Object& object = it->second;
            const bool same =
                object.placed.serial == placed.serial && object.placed.characterId == placed.characterId;
            if (!(object.placed == placed))
                m_changed = true;
            object.placed = placed;
            if (!same)
                object.sprite = isSprite() ? makeSprite(placed.characterId, inst.level + 1) : nullptr;
            ++it;
        } else {
            SwfInstance::Object object;
            object.placed = placed;
            if (isSprite())
                object.sprite = makeSprite(placed.characterId, inst.level + 1);
            objects.emplace_hint(it, depth, std::move(object));
            m_changed = true;
        }
        ++kept;
    }
    if (it != objects.end())
        m_changed = true;
    objects.erase(it, objects.end());
    m_live->objects += kept;
}

std::shared_ptr<SwfInstance> SwfStage::makeSprite(quint16 id, int level) {
    const SwfTimeline* timeline = m_movie.sprite(id);
    if (!timeline || level > kMaxSpriteLevel || m_live->sprites >= kMaxLiveSprites)
        return nullptr;
    auto inst = std::make_shared<SwfInstance>();
    inst->timeline = timeline;
    inst->level = level;
    inst->frame = -1;
    inst->live = m_live;
    ++m_live->sprites;
    enterFrame(inst, 0);
    return inst;
}

void SwfStage::advance(const std::shared_ptr<SwfInstance>& inst) {
    const int count = inst->timeline->frameCount;
    if (!inst->playing || count <= 1)
        return;
    enterFrame(inst, inst->frame + 1 >= count ? 0 : inst->frame + 1);
}

void SwfStage::runPending() {
    for (size_t i = 0; i < m_pending.size() && i < kMaxActionBlocks; ++i) {
        const Pending entry = m_pending[i]; // running may add entries
        if (std::shared_ptr<SwfInstance> inst = entry.instance.lock()) {
            Target target(*this, inst);
            RunSwfActions(*entry.actions, target, &m_stepActions);
        }
    }
    m_pending.clear();
}

bool SwfStage::gotoFrame(int frame) {
    beginStep();
    enterFrame(m_root, std::clamp(frame, 0, m_root->timeline->frameCount - 1));
    runPending();
    return m_changed;
}

bool SwfStage::tick() {
    beginStep();
    // Sprites that exist before this step advance; those placed during it start on their first frame.
    std::vector<std::weak_ptr<SwfInstance>> sprites;
    std::vector<const SwfInstance*> todo{m_root.get()};
    while (!todo.empty()) {
        const SwfInstance* inst = todo.back();
        todo.pop_back();
        for (const auto& [depth, object] : inst->objects) {
            if (object.sprite) {
                sprites.push_back(object.sprite);
                todo.push_back(object.sprite.get());
            }
        }
    }
    advance(m_root);
    for (const std::weak_ptr<SwfInstance>& weak : sprites)
        if (std::shared_ptr<SwfInstance> inst = weak.lock())
            advance(inst);
    runPending();
    return m_changed;
}

bool SwfStage::isAnimating() const {
    std::vector<const SwfInstance*> todo{m_root.get()};
    while (!todo.empty()) {
        const SwfInstance* inst = todo.back();
        todo.pop_back();
        if (inst->playing && inst->timeline->frameCount > 1)
            return true;
        for (const auto& [depth, object] : inst->objects)
            if (object.sprite)
                todo.push_back(object.sprite.get());
    }
    return false;
}
