/*
 * Interprets an SWF action byte stream just far enough to drive a timeline. Each action is a code
 * byte, followed from 0x80 up by a 16-bit length and its payload, and only the movie-control
 * actions call SwfActionTarget. A small value stack and a constant pool are kept so that
 * GotoFrame2 can take its frame number or label from Push. SetTarget and SetTarget2 switch later
 * control actions off while another clip is targeted. A zero code, a short read or an exhausted
 * budget ends the block.
 */
#include "player/SwfActions.h"

#include "player/SwfReader.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

enum Action {
    NextFrame = 0x04,
    PreviousFrame = 0x05,
    Play = 0x06,
    Stop = 0x07,
    Pop = 0x17,
    SetTarget2 = 0x20,
    GotoFrame = 0x81,
    ConstantPool = 0x88,
    SetTarget = 0x8B,
    GotoLabel = 0x8C,
    Push = 0x96,
    GotoFrame2 = 0x9F,
};

// Only numbers and strings are kept; any other pushed kind becomes Other, which GotoFrame2
// ignores.
struct Value {
    enum Type { Other, Number, String };
    Type type = Other;
    double number = 0;
    QByteArray string;
    static Value of(double d) { return {Number, d, {}}; }
    static Value of(const QByteArray& s) { return {String, 0, s}; }
};

// The stack only has to serve GotoFrame2; values of other actions are not modelled.
constexpr size_t kMaxStack = 4096;

double readDouble(SwfReader& r) {
    // SWF stores a double as two little-endian 32-bit halves, the high half first.
    const quint64 hi = r.u32();
    const quint64 lo = r.u32();
    // Example: halves 0x3FF00000 then 0x00000000 give bits 0x3FF0000000000000, which is 1.0.
    const quint64 bits = (hi << 32) | lo;
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

void readPush(SwfReader& r, const std::vector<QByteArray>& pool, std::vector<Value>& stack) {
    // Reads typed values until the payload ends; an unknown type byte or a short read stops at
    // once.
    while (r.ok() && !r.atEnd()) {
        Value v;
        const quint8 type = r.u8();
        switch (type) {
        case 0:
            v = Value::of(r.string());
            break;
        case 1: {
            const quint32 bits = r.u32();
            float f;
            std::memcpy(&f, &bits, sizeof f);
            v = Value::of(double(f));
            break;
        }
        // Types 2 and 3 carry no data and push an Other value.
        case 2:
        case 3:
            break;
        case 4:
        case 5:
            r.u8(); // register number or boolean
            break;
        case 6:
            v = Value::of(readDouble(r));
            break;
        case 7:
            v = Value::of(double(qint32(r.u32())));
            break;
        case 8:   // constant pool entry, 8-bit index
        case 9: { // 16-bit index
            // An index past the pool still pushes an Other value, so one value is pushed per entry
            // read.
            const size_t index = type == 8 ? r.u8() : r.u16();
            if (index < pool.size())
                v = Value::of(pool[index]);
            break;
        }
        default:
            r.setBad();
            break;
        }
        if (!r.ok())
            return;
        // Values beyond kMaxStack are read but dropped, which bounds memory on long Push runs.
        if (stack.size() < kMaxStack)
            stack.push_back(std::move(v));
    }
}

} // namespace

void RunSwfActions(QByteArrayView actions, SwfActionTarget& target, qint64* budget) {
    SwfReader r(actions);
    std::vector<Value> stack;
    std::vector<QByteArray> pool;
    bool otherTarget = false;
    while (r.ok() && !r.atEnd()) {
        // Each action costs one unit, checked before it is read: with *budget at 2, two actions
        // run and the third check leaves it at -1.
        if (budget && (*budget)-- <= 0)
            break;
        const quint8 code = r.u8();
        if (code == 0)
            break;
        QByteArrayView payload;
        // Codes below 0x80 are a single byte with an empty payload.
        if (code >= 0x80) {
            const quint16 length = r.u16();
            payload = r.bytes(length);
            if (!r.ok())
                break;
        }
        // Payload reads go through their own reader, so a malformed payload cannot move the outer
        // position past its length.
        SwfReader p(payload);
        switch (code) {
        case SetTarget:
            // An empty target name returns to this timeline; any other name aims later actions
            // elsewhere.
            otherTarget = !p.string().isEmpty();
            break;
        case SetTarget2: {
            const Value v = stack.empty() ? Value() : stack.back();
            if (!stack.empty())
                stack.pop_back();
            // Only an empty string returns to this timeline; a number, another value or an empty
            // stack counts as another target.
            otherTarget = !(v.type == Value::String && v.string.isEmpty());
            break;
        }
        case Pop:
            if (!stack.empty())
                stack.pop_back();
            break;
        case ConstantPool: {
            // A new pool replaces the old one; entries stop at the count or at the payload's end.
            pool.clear();
            const int count = p.u16();
            for (int i = 0; i < count && p.ok() && !p.atEnd(); ++i)
                pool.push_back(p.string());
            break;
        }
        case Push:
            readPush(p, pool, stack);
            break;
        default:
            break;
        }
        // Stack and pool actions have already run above, so a later return to this timeline sees
        // their values.
        if (otherTarget)
            continue;
        switch (code) {
        case Play:
            target.play();
            break;
        case Stop:
            target.stop();
            break;
        case NextFrame:
            target.nextFrame();
            break;
        case PreviousFrame:
            target.previousFrame();
            break;
        case GotoFrame: {
            const int frame = p.u16();
            if (p.ok())
                target.gotoFrame(frame, GotoPlay::Keep);
            break;
        }
        case GotoLabel: {
            const QByteArray label = p.string();
            if (p.ok())
                target.gotoLabel(label, GotoPlay::Keep);
            break;
        }
        case GotoFrame2: {
            const quint8 flags = p.u8();
            // Bit 1 adds a 16-bit frame bias; bit 0 chooses play over stop.
            const int bias = (flags & 2) ? p.u16() : 0;
            const GotoPlay play = (flags & 1) ? GotoPlay::Play : GotoPlay::Stop;
            // The value is popped even when the payload turns out short.
            const Value v = stack.empty() ? Value() : stack.back();
            if (!stack.empty())
                stack.pop_back();
            if (!p.ok())
                break;
            // A number is a 1-based frame; a string is a label or such a number.
            QByteArray label;
            // NaN stands for no frame number and fails the isfinite check below.
            double number = std::nan("");
            if (v.type == Value::Number) {
                number = v.number;
            } else if (v.type == Value::String) {
                if (v.string.contains(':') || v.string.contains('/') || v.string.contains('.'))
                    break; // a path into another clip
                bool ok = false;
                // A string such as " 12 " becomes frame 12; any other string is used as a label.
                const int n = v.string.trimmed().toInt(&ok);
                if (ok)
                    number = n;
                else
                    label = v.string;
            } else {
                break;
            }
            if (!label.isEmpty()) {
                target.gotoLabel(label, play);
            } else if (std::isfinite(number) && number == std::floor(number)) {
                // Frame numbers that are not whole go nowhere, as in Flash.
                const double frame = number - 1 + bias;
                // Example: number 3 with bias 10 gives 0-based frame 12; values beyond ±1e9 are
                // dropped before the int conversion could overflow.
                if (frame >= -1e9 && frame <= 1e9)
                    target.gotoFrame(int(frame), play);
            }
            break;
        }
        default:
            break;
        }
    }
}
