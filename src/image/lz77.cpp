#include "image/lz77.h"
#include "image/lz77_cpu.h"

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

// The bit-extract instruction (BMI2 PEXT), where it exists and is fast; it is
// microcoded and slow on older AMD cores, which take the portable path.
bool bitExtractAllowed = true;

#if defined(__x86_64__) && defined(__GNUC__)
bool havePext() {
    static const bool have = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("bmi2") && !__builtin_cpu_is("amdfam15h") && !__builtin_cpu_is("amdfam17h");
    }();
    return have && bitExtractAllowed;
}

inline std::uint64_t extractBits(std::uint64_t value, std::uint64_t mask) {
    std::uint64_t out;
    asm("pextq %2, %1, %0" : "=r"(out) : "r"(value), "rm"(mask));
    return out;
}
#else
constexpr bool havePext() { return false; }

inline std::uint64_t extractBits(std::uint64_t, std::uint64_t) { return 0; } // never called
#endif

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


// Reads tokens into an output buffer of fixed capacity plus kSlack bytes.
// While plenty of input and room remain it reads without per-token checks,
// several tokens per load; near either end it checks every bit and byte.
class Decoder {
public:
    static constexpr std::size_t kSlack = 16; // a short copy may store a few bytes past its end

    // out holds capacity + kSlack bytes; limit is the size the caller allows.
    Decoder(std::string_view input, std::uint8_t* out, std::size_t capacity, std::size_t limit)
        : in_(reinterpret_cast<const std::uint8_t*>(input.data())), inBits_(8 * input.size()), out_(out),
          capacity_(capacity), capacityBelowLimit_(capacity < limit) {}

    // Decoded length; throws Lz77Error for a truncated or oversized stream.
    std::size_t run() {
        const bool ended = havePext() ? fastLoop<true>() : fastLoop<false>();
        if (!ended) carefulLoop();
        return pos_;
    }

private:
    static constexpr std::size_t kFastRoom = 64;
    // A load yields at least 57 bits: room for three tokens or six literals.
    static constexpr int kTokensPerLoad = 57 / kMaxTokenBits;
    static constexpr int kSixLiteralBits = 6 * 9;
    // Flags of six literals in a row (bits 0, 9, ... 45).
    static constexpr std::uint64_t kSixLiteralFlags = 0x0000'2010'0804'0201ull;

    // At least 57 unread bits starting at bit position at; 8 bytes must exist there.
    std::uint64_t load(std::size_t at) const {
        std::uint64_t v = load64(in_ + at / 8);
        if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
        return v >> (at % 8);
    }

    // Returns true when the end token was read. Runs of literals, as in
    // data that does not compress, go twelve or six at a time.
    template <bool kPext>
    bool fastLoop() {
        while (bit_ + 2 * 64 <= inBits_ && capacity_ - pos_ >= kFastRoom) {
            std::uint64_t bits = load(bit_);
            if ((bits & kSixLiteralFlags) == 0) {
                const std::uint64_t more = load(bit_ + kSixLiteralBits);
                storeSixLiterals<kPext>(bits);
                bit_ += kSixLiteralBits;
                if ((more & kSixLiteralFlags) == 0) {
                    storeSixLiterals<kPext>(more);
                    bit_ += kSixLiteralBits;
                }
                continue;
            }
            for (int t = 0; t < kTokensPerLoad; ++t) {
                if ((bits & 1) == 0) {
                    out_[pos_++] = static_cast<std::uint8_t>(bits >> 1);
                    bits >>= 9;
                    bit_ += 9;
                    continue;
                }
                const auto lengthField = static_cast<unsigned>(bits >> 1) & 0xF;
                if (lengthField == kEndLengthField) return true;
                const auto distance = static_cast<std::size_t>(bits >> 5) & kWindowMask;
                bits >>= kMaxTokenBits;
                bit_ += kMaxTokenBits;
                copyMatch(lengthField + kMinMatch, distance);
            }
        }
        return false;
    }

    void carefulLoop() {
        for (;;) {
            const std::uint32_t bits = peek(1);
            if ((bits & 1) == 0) {
                const std::uint32_t literal = peek(9) >> 1;
                if (pos_ >= capacity_) tooLong();
                out_[pos_++] = static_cast<std::uint8_t>(literal);
                bit_ += 9;
                continue;
            }
            const auto lengthField = (peek(1 + kLengthBits) >> 1) & 0xF;
            if (lengthField == kEndLengthField) return; // what follows is never read
            const auto distance = static_cast<std::size_t>(peek(kMaxTokenBits) >> 5) & kWindowMask;
            bit_ += kMaxTokenBits;
            const std::size_t length = lengthField + kMinMatch;
            if (length > capacity_ - pos_) tooLong();
            copyMatch(length, distance);
        }
    }

    // The next n (at most 25) bits, touching only bytes of the input.
    std::uint32_t peek(int n) const {
        if (bit_ + static_cast<std::size_t>(n) > inBits_) fail(kTruncated);
        const std::size_t first = bit_ / 8;
        const std::size_t last = (bit_ + static_cast<std::size_t>(n) - 1) / 8;
        std::uint32_t v = 0;
        for (std::size_t i = first; i <= last; ++i) v |= static_cast<std::uint32_t>(in_[i]) << (8 * (i - first));
        return (v >> (bit_ % 8)) & ((1u << n) - 1);
    }

    // Six 9-bit literals become six bytes by dropping their flag bits: one
    // bit-extract instruction where the processor has a fast one, else three
    // shift steps closing the gaps (by 1, 2 and 4 bits). Stores eight bytes,
    // two into room that later tokens overwrite.
    template <bool kPext>
    void storeSixLiterals(std::uint64_t bits) {
        std::uint64_t x;
        if constexpr (kPext) {
            x = extractBits(bits, 0x003F'DFEF'F7FB'FDFEull);
        } else {
            x = (bits >> 1) & ((1ull << 53) - 1);
            constexpr std::uint64_t kOdd = 0xFFull << 9 | 0xFFull << 27 | 0xFFull << 45;
            x = (x & ~kOdd) | ((x & kOdd) >> 1);
            constexpr std::uint64_t kSecondPair = 0xFFFFull << 18;
            x = (x & ~kSecondPair) | ((x & kSecondPair) >> 2);
            constexpr std::uint64_t kThirdPair = 0xFFFFull << 36;
            x = (x & ~kThirdPair) | ((x & kThirdPair) >> 4);
        }
        if constexpr (std::endian::native == std::endian::big) x = __builtin_bswap64(x);
        std::memcpy(out_ + pos_, &x, sizeof x);
        pos_ += 6;
    }

    // Window positions are output offsets modulo 8192, so distance 0 reads
    // the byte 8192 back; before the start the window holds zeros. Overlapping
    // copies repeat a run.
    void copyMatch(std::size_t length, std::size_t distance) {
        const std::size_t back = distance != 0 ? distance : kWindowSize;
        std::uint8_t* dst = out_ + pos_;
        if (back <= pos_) {
            const std::uint8_t* src = dst - back;
            if (back >= 8) {
                std::memcpy(dst, src, 8);
                std::memcpy(dst + 8, src + 8, 8);
                dst[16] = src[16];
            } else {
                for (std::size_t k = 0; k < length; ++k) dst[k] = src[k];
            }
        } else {
            for (std::size_t k = 0; k < length; ++k) dst[k] = pos_ + k >= back ? out_[pos_ + k - back] : 0;
        }
        pos_ += length;
    }

    [[noreturn]] void tooLong() const {
        // The capacity is below twice the hint only when the input could not
        // hold that much: the stream must then be cut short.
        fail(capacityBelowLimit_ ? kTruncated : "LZ77: stream decodes to more than twice the expected size");
    }

    static constexpr const char* kTruncated = "LZ77: truncated stream";

    const std::uint8_t* const in_;
    const std::size_t inBits_;
    std::uint8_t* const out_;
    const std::size_t capacity_;
    const bool capacityBelowLimit_;
    std::size_t bit_ = 0; // next bit to read, counted from the first input byte
    std::size_t pos_ = 0;
};

} // namespace

std::string clsLZ77::Encode(std::string_view infile) {
    if (infile.empty()) fail("LZ77: nothing to encode");
    // Fewer than three bytes cost more than the two output bytes per input
    // byte that the stream may take.
    const std::size_t capacity = 2 * infile.size();
    std::string out(capacity + 8, '\0'); // room for the few bytes by which such a stream overshoots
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
    std::string result(capacity + Decoder::kSlack, '\0');
    Decoder decoder(infile, reinterpret_cast<std::uint8_t*>(result.data()), capacity, limit);
    result.resize(decoder.run());
    return result;
}

void detail::allowLz77BitExtract(bool allowed) { bitExtractAllowed = allowed; }

} // namespace tessaro::image
