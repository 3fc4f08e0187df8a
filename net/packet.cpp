/*
 * Converts messages to packet bytes and back. EncodeMessage writes the kind byte and lets
 * WriteBody add the fields of that kind through a CWriter; ParseMessage checks the size and the
 * kind, then lets ReadBody take the same fields through a CReader and asks whether the packet was
 * used up exactly. The write and read halves must list their fields in the same order and widths,
 * because nothing in the bytes names a field. Range checks are made while reading, so a value out
 * of bounds makes the whole parse fail.
 */
#include "net/packet.h"

#include <cmath>
#include <cstring>

#include "machine/system.h"

namespace net {

namespace {

// One bit for each key below Key::Count; ReadInput refuses a record with a bit outside this mask.
constexpr std::uint16_t kKnownKeys = (1u << static_cast<int>(platform::Key::Count)) - 1;
constexpr std::uint8_t kMaxInputDelay = 8;

/// Appends little-endian fields.
class CWriter {
public:
    // No capacity is kept, so the caller's buffer must hold the whole message. A full Mouse
    // message takes 1 + 4 + 256 + 16 + 1 + 16 * 10 = 438 bytes, and a full Inputs message 150.
    explicit CWriter(std::uint8_t* out) : out_(out) {}
    void U8(std::uint8_t v) { out_[size_++] = v; }
    // The low byte goes first by shifting, whatever the machine's own byte order: 0x1234 becomes
    // 34 12. The wider writers build on this one.
    void U16(std::uint16_t v) {
        U8(static_cast<std::uint8_t>(v));
        U8(static_cast<std::uint8_t>(v >> 8));
    }
    void U32(std::uint32_t v) {
        U16(static_cast<std::uint16_t>(v));
        U16(static_cast<std::uint16_t>(v >> 16));
    }
    void U64(std::uint64_t v) {
        U32(static_cast<std::uint32_t>(v));
        U32(static_cast<std::uint32_t>(v >> 32));
    }
    void Float(float f) {
        std::uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        U32(bits);
    }
    void Text(const std::string& s) {
        // Longer text is cut to the limit, as Text in the reader refuses a length above it. The
        // length byte always matches the bytes that follow.
        const std::size_t n = s.size() < kVersionBytes ? s.size() : kVersionBytes;
        U8(static_cast<std::uint8_t>(n));
        std::memcpy(out_ + size_, s.data(), n);
        size_ += n;
    }
    std::size_t Size() const { return size_; }

private:
    std::uint8_t* out_;
    std::size_t size_ = 0;
};

/// Takes little-endian fields; once anything is missing every later read fails too.
class CReader {
public:
    CReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool U8(std::uint8_t& v) {
        // A failed read leaves v as it was and clears ok_ for good, so a later, shorter field
        // cannot succeed by accident.
        if (!ok_ || at_ + 1 > size_) return ok_ = false;
        v = data_[at_++];
        return true;
    }
    bool U16(std::uint16_t& v) {
        std::uint8_t lo = 0, hi = 0;
        if (!U8(lo) || !U8(hi)) return false;
        v = static_cast<std::uint16_t>(lo | (hi << 8));
        return true;
    }
    bool U32(std::uint32_t& v) {
        std::uint16_t lo = 0, hi = 0;
        if (!U16(lo) || !U16(hi)) return false;
        v = lo | (static_cast<std::uint32_t>(hi) << 16);
        return true;
    }
    bool U64(std::uint64_t& v) {
        std::uint32_t lo = 0, hi = 0;
        if (!U32(lo) || !U32(hi)) return false;
        v = lo | (static_cast<std::uint64_t>(hi) << 32);
        return true;
    }
    bool Float(float& f) {
        std::uint32_t bits = 0;
        if (!U32(bits)) return false;
        std::memcpy(&f, &bits, sizeof f);
        return true;
    }
    bool Bool(bool& b) {
        std::uint8_t v = 0;
        // Only 0 and 1 are accepted, so each truth value has a single encoding.
        if (!U8(v) || v > 1) return ok_ = false;
        b = v == 1;
        return true;
    }
    /// Printable ASCII only: a version is shown in messages.
    bool Text(std::string& s) {
        std::uint8_t n = 0;
        // The length is held against both the text limit and the bytes left before any are copied.
        // An empty text passes.
        if (!U8(n) || n > kVersionBytes || at_ + n > size_) return ok_ = false;
        s.assign(reinterpret_cast<const char*>(data_ + at_), n);
        at_ += n;
        for (char c : s) {
            // Bytes from 0x80 up are refused whether char is signed or not: they are either
            // negative or above 0x7e.
            if (c < 0x20 || c > 0x7e) return ok_ = false;
        }
        return true;
    }
    /// Every byte read, none left over.
    bool Done() const { return ok_ && at_ == size_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

void WriteInput(CWriter& w, const CPlayerInput& in) {
    w.U16(in.keys);
    for (std::uint16_t a : in.axes) w.U16(a);
    w.U8(in.buttons);
    w.U8(in.mouseEvents);
}

bool ReadInput(CReader& r, CPlayerInput& in) {
    // A range failure returns false without clearing the reader's ok_, so each caller has to pass
    // the false on. The same holds for the other Read functions below.
    if (!r.U16(in.keys) || (in.keys & ~kKnownKeys) != 0) return false;
    for (std::uint16_t& a : in.axes) {
        if (!r.U16(a)) return false;
    }
    return r.U8(in.buttons) && r.U8(in.mouseEvents);
}

/// A pointer this far outside any window is no pointer of ours.
constexpr std::int32_t kFarthestPixel = 1 << 20;

void WriteMouse(CWriter& w, const CMouseEvent& e) {
    w.U8(e.type);
    w.U32(static_cast<std::uint32_t>(e.x));
    w.U32(static_cast<std::uint32_t>(e.y));
    // Ctrl is bit 0 and Shift bit 1, so both together are 3, the highest value ReadMouse takes.
    w.U8(static_cast<std::uint8_t>((e.ctrl ? 1 : 0) | (e.shift ? 2 : 0)));
}

bool ReadPixel(CReader& r, std::int32_t& v) {
    std::uint32_t bits = 0;
    if (!r.U32(bits)) return false;
    // Undoes the cast made when writing: -5 travels as 0xFFFFFFFB and comes back as -5. Both
    // limits are exclusive, so 1048575 passes and 1048576 does not.
    v = static_cast<std::int32_t>(bits);
    return v > -kFarthestPixel && v < kFarthestPixel;
}

bool ReadMouse(CReader& r, CMouseEvent& e) {
    std::uint8_t type = 0, flags = 0;
    if (!r.U8(type) || type > CMouseEvent::Up || !ReadPixel(r, e.x) || !ReadPixel(r, e.y)) return false;
    if (!r.U8(flags) || flags > 3) return false;
    e.type = static_cast<CMouseEvent::Type>(type);
    e.ctrl = flags & 1;
    e.shift = flags & 2;
    return true;
}

void WriteDouble(CWriter& w, double d) {
    std::uint64_t bits;
    // The bits travel unchanged, so both sides work with exactly the same matrix entries.
    std::memcpy(&bits, &d, sizeof bits);
    w.U64(bits);
}

/// A matrix entry must be a number: picking divides by what it makes.
bool ReadDouble(CReader& r, double& d) {
    std::uint64_t bits = 0;
    if (!r.U64(bits)) return false;
    std::memcpy(&d, &bits, sizeof d);
    return std::isfinite(d);
}

void WriteView(CWriter& w, const CMouseView& v) {
    for (double d : v.modelView) WriteDouble(w, d);
    for (double d : v.projection) WriteDouble(w, d);
    for (std::int32_t i : v.viewport) w.U32(static_cast<std::uint32_t>(i));
}

bool ReadView(CReader& r, CMouseView& v) {
    for (double& d : v.modelView) {
        if (!ReadDouble(r, d)) return false;
    }
    for (double& d : v.projection) {
        if (!ReadDouble(r, d)) return false;
    }
    for (std::int32_t& i : v.viewport) {
        // The viewport shares the pointer's pixel limits, negative values included.
        if (!ReadPixel(r, i)) return false;
    }
    return true;
}

// The order of the writes in each case is the packet layout. A change here needs the same change
// in ReadBody, and a new kProtocol.
void WriteBody(CWriter& w, const CMessage& m) {
    switch (m.kind) {
    case MessageKind::Hello:
        w.U8(m.protocol);
        w.Text(m.version);
        w.U64(m.worldHash);
        break;
    case MessageKind::Welcome:
        w.U8(m.inputDelay);
        w.U8(m.gravity ? 1 : 0);
        w.U8(m.fastForward ? 1 : 0);
        w.U64(m.worldHash);
        w.U32(m.clock);
        break;
    case MessageKind::Refuse:
        w.U8(static_cast<std::uint8_t>(m.refuse));
        w.Text(m.version);
        break;
    case MessageKind::Ping:
    case MessageKind::Pong:
        w.U32(m.sequence);
        w.U32(m.clock);
        break;
    case MessageKind::Inputs:
        w.U32(m.firstTick);
        w.U8(static_cast<std::uint8_t>(m.count));
        for (int i = 0; i < m.count; ++i) WriteInput(w, m.inputs[i]);
        w.U32(m.ackTick);
        w.U32(m.hashTick);
        w.U64(m.worldHash);
        break;
    case MessageKind::Mouse:
        w.U32(m.firstTick);
        WriteView(w, m.view);
        w.U8(static_cast<std::uint8_t>(m.count));
        for (int i = 0; i < m.count; ++i) WriteMouse(w, m.mouse[i]);
        break;
    case MessageKind::End:
        w.U8(static_cast<std::uint8_t>(m.end));
        w.U32(m.firstTick);
        break;
    }
}

bool ReadCount(CReader& r, int most, int& count) {
    std::uint8_t n = 0;
    // Zero is refused along with anything above most, so the loops that follow stay inside the
    // message's fixed arrays.
    if (!r.U8(n) || n < 1 || n > most) return false;
    count = n;
    return true;
}

bool ReadBody(CReader& r, CMessage& m) {
    // Holds a raw enum value until its range is checked; only then is it cast into the message.
    std::uint8_t byte = 0;
    switch (m.kind) {
    case MessageKind::Hello: return r.U8(m.protocol) && r.Text(m.version) && r.U64(m.worldHash);
    case MessageKind::Welcome:
        // The && chain reads from left to right and stops at the first failure, so its order must
        // match WriteBody.
        return r.U8(m.inputDelay) && m.inputDelay >= 1 && m.inputDelay <= kMaxInputDelay && r.Bool(m.gravity) &&
               r.Bool(m.fastForward) && r.U64(m.worldHash) && r.U32(m.clock);
    case MessageKind::Refuse:
        if (!r.U8(byte) || byte < 1 || byte > static_cast<std::uint8_t>(RefuseReason::Busy)) return false;
        m.refuse = static_cast<RefuseReason>(byte);
        return r.Text(m.version);
    case MessageKind::Ping:
    case MessageKind::Pong: return r.U32(m.sequence) && r.U32(m.clock);
    case MessageKind::Inputs:
        // Ticks count from 1, so 0 is refused. A firstTick of 100 with a count of 3 covers ticks
        // 100, 101 and 102.
        if (!r.U32(m.firstTick) || m.firstTick < 1 || !ReadCount(r, kInputsPerPacket, m.count)) return false;
        // The last tick must still be a tick: no wrapping past 2^32.
        if (m.firstTick > UINT32_MAX - static_cast<std::uint32_t>(m.count)) return false;
        for (int i = 0; i < m.count; ++i) {
            if (!ReadInput(r, m.inputs[i])) return false;
        }
        return r.U32(m.ackTick) && r.U32(m.hashTick) && r.U64(m.worldHash);
    case MessageKind::Mouse:
        if (!r.U32(m.firstTick) || m.firstTick < 1 || !ReadView(r, m.view)) return false;
        if (!ReadCount(r, kMouseEventsPerMessage, m.count)) return false;
        for (int i = 0; i < m.count; ++i) {
            if (!ReadMouse(r, m.mouse[i])) return false;
        }
        return true;
    case MessageKind::End:
        if (!r.U8(byte) || byte < 1 || byte > static_cast<std::uint8_t>(EndReason::Quit)) return false;
        m.end = static_cast<EndReason>(byte);
        return r.U32(m.firstTick);
    }
    return false;
}

}  // namespace

bool CPlayerInput::operator==(const CPlayerInput& o) const {
    // The mouse event count is part of the comparison: equal controls with different counts are
    // different inputs.
    if (keys != o.keys || buttons != o.buttons || mouseEvents != o.mouseEvents) return false;
    for (int a = 0; a < 6; ++a) {
        if (axes[a] != o.axes[a]) return false;
    }
    return true;
}

std::size_t EncodeMessage(const CMessage& message, std::uint8_t* out) {
    CWriter w(out);
    w.U8(static_cast<std::uint8_t>(message.kind));
    WriteBody(w, message);
    return w.Size();
}

bool ParseMessage(const std::uint8_t* data, std::size_t size, CMessage& message) {
    if (size == 0 || size > kMaxPacketBytes) return false;
    CReader r(data, size);
    std::uint8_t kind = 0;
    // The result can be ignored because size is at least 1 here.
    r.U8(kind);
    if (kind < static_cast<std::uint8_t>(MessageKind::Hello) || kind > static_cast<std::uint8_t>(MessageKind::End)) {
        return false;
    }
    message.kind = static_cast<MessageKind>(kind);
    // Fields are stored as they are read, so a failure may leave the message partly filled. Done
    // also turns down a good body with bytes after it.
    return ReadBody(r, message) && r.Done();
}

const char* MessageKindName(MessageKind kind) {
    switch (kind) {
    case MessageKind::Hello: return "hello";
    case MessageKind::Welcome: return "welcome";
    case MessageKind::Refuse: return "refuse";
    case MessageKind::Ping: return "ping";
    case MessageKind::Pong: return "pong";
    case MessageKind::Inputs: return "inputs";
    case MessageKind::Mouse: return "mouse";
    case MessageKind::End: return "end";
    }
    // Reached only by a value that is none of the named kinds.
    return "?";
}

}  // namespace net
