#include "image/lz77.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

namespace tessaro::image {
namespace {

// Stream layout.
constexpr int kLengthBits = 4;
constexpr int kDistanceBits = 13;
constexpr int kMinMatch = 3;
constexpr int kMaxMatch = 17;
constexpr unsigned kEndLengthField = 15; // would mean length 18: marks the end instead
constexpr int kMaxTokenBits = 1 + kLengthBits + kDistanceBits;

// Encoder geometry. The window's tail mirrors its first bytes so that a
// comparison may run past position 8191 without wrapping; the padding after it
// only lets the comparison load whole words (its bytes never count).
constexpr int kWindowSize = 8192;
constexpr unsigned kWindowMask = kWindowSize - 1;
constexpr int kMirrorTail = 17;
constexpr int kComparePadding = 16;
constexpr int kBlockSize = 1024;
constexpr int kHashSize = 1024;
constexpr unsigned kHashMask = kHashSize - 1;
constexpr int kMaxChainSteps = 75;
constexpr std::int16_t kNone = -1;

inline std::uint64_t load64(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Number of equal leading bytes of a and b, at most kMaxMatch.
inline int equalPrefix(const std::uint8_t* a, const std::uint8_t* b) {
    if constexpr (std::endian::native == std::endian::little) {
        for (int i = 0; i < kMaxMatch; i += 8) {
            const std::uint64_t diff = load64(a + i) ^ load64(b + i);
            if (diff != 0) return std::min(kMaxMatch, i + std::countr_zero(diff) / 8);
        }
        return kMaxMatch;
    } else {
        int i = 0;
        while (i < kMaxMatch && a[i] == b[i]) ++i;
        return i;
    }
}

// Least-significant-bit-first packing into a buffer the caller sized for the
// whole stream.
class BitWriter {
public:
    explicit BitWriter(std::uint8_t* out) : out_(out) {}

    void put(std::uint32_t value, int n) {
        acc_ |= static_cast<std::uint64_t>(value) << count_;
        count_ += n;
        if (count_ >= 32) {
            const auto word = static_cast<std::uint32_t>(acc_);
            for (int k = 0; k < 4; ++k) out_[pos_++] = static_cast<std::uint8_t>(word >> (8 * k));
            acc_ >>= 32;
            count_ -= 32;
        }
    }

    // Pads with zero bits to a byte boundary; returns the bytes written.
    std::size_t finish() {
        while (count_ > 0) {
            out_[pos_++] = static_cast<std::uint8_t>(acc_);
            acc_ >>= 8;
            count_ -= 8;
        }
        return pos_;
    }

private:
    std::uint8_t* out_;
    std::size_t pos_ = 0;
    std::uint64_t acc_ = 0;
    int count_ = 0;
};

// The encoder's choices depend on every byte a comparison reads, including
// stale bytes after a block's end and the initial zeros, so the window is kept
// exactly as the stream format's reference encoder keeps it.
//
// Match candidates: the format's encoder walks the chain of earlier positions
// whose three bytes share a 10-bit hash, at most 75 of them. On varied data
// most of those are collisions that cannot make a match of 3, so this encoder
// chains positions by a wider hash of their three bytes instead, skips
// positions whose three bytes differ, and counts the 75 steps by each
// position's sequence number within its 10-bit bucket. That yields the same
// candidates in the same order, without walking the collisions.
class Encoder {
public:
    Encoder(std::string_view input, std::uint8_t* out) : input_(input), bits_(out) {
        std::fill(std::begin(head_), std::end(head_), kNone);
    }

    std::size_t run() {
        std::size_t remaining = input_.size();
        const char* next = input_.data();
        bool wrapped = false;
        for (int s = 0;;) {
            if (wrapped) forgetBlock(s);
            const int n = static_cast<int>(std::min<std::size_t>(kBlockSize, remaining));
            std::memcpy(window_ + s, next, static_cast<std::size_t>(n));
            if (s == 0) std::memcpy(window_ + kWindowSize, window_, kMirrorTail);
            if (n == 0) break;
            next += n;
            remaining -= static_cast<std::size_t>(n);
            indexBlock(s, n);
            encodeBlock(s, n);
            s += kBlockSize;
            if (s == kWindowSize) {
                s = 0;
                wrapped = true;
            }
        }
        bits_.put(1, 1);
        bits_.put(kEndLengthField, kLengthBits);
        bits_.put(0, kDistanceBits);
        return bits_.finish();
    }

private:
    static constexpr int kChainBits = 13;

    std::uint32_t trigramAt(int i) const {
        return window_[i] | static_cast<std::uint32_t>(window_[i + 1]) << 8 |
               static_cast<std::uint32_t>(window_[i + 2]) << 16;
    }
    static unsigned chainOf(std::uint32_t trigram) { return (trigram * 0x9E3779B1u) >> (32 - kChainBits); }

    // The block at s is about to be overwritten: no chain may lead into it.
    void forgetBlock(int s) {
        auto inBlock = [s](std::int16_t v) { return (v & ~(kBlockSize - 1)) == s; };
        for (auto& h : head_)
            if (inBlock(h)) h = kNone;
        for (auto& p : prev_)
            if (inBlock(p)) p = kNone;
    }

    // Chains every position of the block but its last two, which have no
    // three bytes of their own in the block.
    void indexBlock(int s, int n) {
        const int last = n > 2 ? s + n - 3 : s - 1;
        for (int i = last + 1; i < s + n; ++i) {
            prev_[i] = kNone;
            seq_[i] = 0;
        }
        // The 10-bit hash in its running form: each step shifts the oldest
        // byte out of the mask.
        unsigned h = n > 2 ? (static_cast<unsigned>(window_[s]) << 4) ^ window_[s + 1] : 0;
        for (int i = s; i <= last; ++i) {
            h = ((h << 4) ^ window_[i + 2]) & kHashMask;
            seq_[i] = ++bucketSeq_[h];
            const unsigned chain = chainOf(trigramAt(i));
            prev_[i] = head_[chain];
            head_[chain] = static_cast<std::int16_t>(i);
        }
    }

    void encodeBlock(int s, int n) {
        int p = s;
        int count = n;
        while (count > 0) {
            int q = 0;
            int length = search(p, 2, q);
            if (length <= 2) {
                literal(p, count);
                continue;
            }
            // One step of look-ahead: a longer match at the next position wins
            // and the current byte goes out as a literal.
            for (int q2 = q; length < kMaxMatch;) {
                const int next = search(p + 1, length, q2);
                if (next <= length) break;
                length = next;
                q = q2;
                literal(p, count);
            }
            // The comparison may have run past the block into stale bytes.
            if (length > count) {
                length = count;
                if (count <= 2) {
                    literal(p, count);
                    continue;
                }
            }
            bits_.put(1, 1);
            bits_.put(static_cast<std::uint32_t>(length - kMinMatch), kLengthBits);
            bits_.put(static_cast<std::uint32_t>(p - q) & kWindowMask, kDistanceBits);
            p += length;
            count -= length;
        }
    }

    void literal(int& p, int& count) {
        bits_.put(static_cast<std::uint32_t>(window_[p]) << 1, 9);
        ++p;
        --count;
    }

    // Longest match at p among its candidates that beats minimum; best
    // position is left untouched when none does.
    int search(int p, int minimum, int& bestPosition) const {
        int best = minimum;
        const std::uint8_t* here = window_ + p;
        std::uint8_t key = here[best];
        const std::uint32_t trigram = trigramAt(p);
        const std::uint16_t seq = seq_[p];
        for (int c = prev_[p]; c >= 0; c = prev_[c]) {
            if (trigramAt(c) != trigram) continue; // cannot reach 3, whatever its 10-bit hash
            // Sequence numbers wrap at 2^16, far beyond the window's 8192 positions.
            if (static_cast<std::uint16_t>(seq - seq_[c]) > kMaxChainSteps) break;
            const std::uint8_t* there = window_ + c;
            if (there[best] != key) continue;
            const int length = equalPrefix(here, there);
            if (length > best) {
                best = length;
                bestPosition = c;
                if (length == kMaxMatch) break;
                key = here[length];
            }
        }
        return best;
    }

    std::string_view input_;
    BitWriter bits_;
    std::uint8_t window_[kWindowSize + kMirrorTail + kComparePadding] = {};
    std::uint16_t bucketSeq_[kHashSize] = {}; // positions indexed so far per 10-bit hash
    std::uint16_t seq_[kWindowSize];          // a position's number within its 10-bit bucket
    std::int16_t head_[1 << kChainBits];      // newest position per wider hash of three bytes
    std::int16_t prev_[kWindowSize];          // next older position on the same wider chain
};

[[noreturn]] void fail(const char* what) { throw Lz77Error(what); }

} // namespace

std::string clsLZ77::Encode(std::string_view infile) {
    if (infile.empty()) fail("LZ77: nothing to encode");
    // Fewer than three bytes cost more than the two output bytes per input
    // byte that the stream may take.
    const std::size_t capacity = 2 * infile.size();
    std::string out(capacity + 8, '\0');
    Encoder encoder(infile, reinterpret_cast<std::uint8_t*>(out.data()));
    const std::size_t written = encoder.run();
    if (written > capacity) fail("LZ77: encoded stream exceeds twice the input length");
    out.resize(written);
    return out;
}

std::string clsLZ77::Decode(std::string_view infile, std::int32_t outfile_max_size) {
    if (outfile_max_size < 0) fail("LZ77: negative size hint");
    // A token of at least 9 bits yields at most 17 bytes per 18 bits, so a
    // stream can never decode to more than 8 bytes per input byte: the buffer
    // need not be larger even when the hint is.
    const std::size_t limit = 2 * static_cast<std::size_t>(outfile_max_size);
    const std::size_t capacity = std::min(limit, 8 * infile.size());
    constexpr std::size_t kCopySlack = 16; // a short copy may store a few bytes past its end
    std::string result(capacity + kCopySlack, '\0');
    auto* out = reinterpret_cast<std::uint8_t*>(result.data());
    std::size_t pos = 0;

    const auto* in = reinterpret_cast<const std::uint8_t*>(infile.data());
    const auto* const end = in + infile.size();
    std::uint64_t bits = 0;
    int count = 0;
    auto tooLong = [&]() {
        if (capacity < limit) fail("LZ77: truncated stream");
        fail("LZ77: stream decodes to more than twice the expected size");
    };

    for (;;) {
        if (count < kMaxTokenBits) {
            if (end - in >= 4) {
                std::uint32_t word;
                std::memcpy(&word, in, sizeof word);
                if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap32(word);
                bits |= static_cast<std::uint64_t>(word) << count;
                in += 4;
                count += 32;
            } else {
                while (count <= 56 && in < end) {
                    bits |= static_cast<std::uint64_t>(*in++) << count;
                    count += 8;
                }
            }
        }
        if (count < 1) fail("LZ77: truncated stream");
        if ((bits & 1) == 0) {
            if (count < 9) fail("LZ77: truncated stream");
            if (pos >= capacity) tooLong();
            out[pos++] = static_cast<std::uint8_t>(bits >> 1);
            bits >>= 9;
            count -= 9;
            continue;
        }
        if (count < 1 + kLengthBits) fail("LZ77: truncated stream");
        const auto lengthField = static_cast<unsigned>(bits >> 1) & 0xF;
        if (lengthField == kEndLengthField) break; // what follows is never read
        if (count < kMaxTokenBits) fail("LZ77: truncated stream");
        const std::size_t distance = static_cast<std::size_t>(bits >> 5) & kWindowMask;
        bits >>= kMaxTokenBits;
        count -= kMaxTokenBits;
        const std::size_t length = lengthField + kMinMatch;
        if (length > capacity - pos) tooLong();

        // Window positions are output offsets modulo 8192, so distance 0 reads
        // the byte 8192 back; before the start the window holds zeros.
        const std::size_t back = distance != 0 ? distance : kWindowSize;
        std::uint8_t* dst = out + pos;
        if (back <= pos) {
            const std::uint8_t* src = dst - back;
            if (back >= 8) {
                std::memcpy(dst, src, 8);
                std::memcpy(dst + 8, src + 8, 8);
                dst[16] = src[16];
            } else {
                for (std::size_t k = 0; k < length; ++k) dst[k] = src[k];
            }
        } else {
            for (std::size_t k = 0; k < length; ++k) dst[k] = pos + k >= back ? out[pos + k - back] : 0;
        }
        pos += length;
    }
    result.resize(pos);
    return result;
}

} // namespace tessaro::image
