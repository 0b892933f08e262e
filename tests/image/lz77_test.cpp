/*
 * Tests clsLZ77, a codec whose stream is read least significant bit first: a 0 flag bit plus an
 * 8-bit literal, or a 1 flag bit plus a 4-bit length field holding length minus 3 and a 13-bit
 * distance, with length field 15 as the end token. tokenize and StreamBuilder read and write that
 * layout without the codec's code, and referenceEncode restates the encoder step by step so
 * encoded bytes can be compared exactly. The tests cover fixed example streams, round trips, the
 * decoder's window rules, trailing bytes, and the rejection of short input, truncated streams and
 * undersized length hints.
 */
#include "image/lz77.h"
#include "image/lz77_cpu.h"

#include "testkit/testkit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

using tessaro::image::clsLZ77;
using tessaro::image::Lz77Error;

namespace {

// Data that compresses the way firmware does: stretches of code-like random
// bytes, repeated instruction patterns, runs of fill and text.
std::string firmwareLike(std::size_t size, unsigned seed) {
    std::mt19937 rng(seed);
    std::string out;
    while (out.size() < size) {
        const unsigned kind = rng() % 4;
        // Each chunk is 1 to 200 bytes; kind 1 needs more than 16 bytes of history before it
        // copies.
        const std::size_t n = 1 + rng() % 200;
        if (kind == 0) {
            for (std::size_t i = 0; i < n; ++i) out += static_cast<char>(rng());
        } else if (kind == 1 && out.size() > 16) {
            // from is 1 to 9000 bytes back, sometimes beyond the 8192-byte window; out grows by
            // one byte per copy, so from + i is always below out.size(), and a short distance
            // repeats freshly copied bytes like an overlapping match.
            const std::size_t from = out.size() - 1 - rng() % std::min<std::size_t>(out.size() - 1, 9000);
            for (std::size_t i = 0; i < n; ++i) out += out[from + i];
        } else if (kind == 2) {
            out.append(n, static_cast<char>(rng() % 2 ? 0xFF : 0x00));
        } else {
            out += "MOV R1, #0x20; CALL init_uart; ";
        }
    }
    // The last chunk can overshoot, so the result is cut to exactly size bytes.
    out.resize(size);
    return out;
}

std::string randomBytes(std::size_t size, unsigned seed) {
    std::mt19937 rng(seed);
    std::string out(size, '\0');
    for (auto& c : out) c = static_cast<char>(rng());
    return out;
}

// Reads a stream back into tokens, least significant bit first, without the
// codec's own code.
struct Token {
    bool match;
    unsigned value;    // literal byte, or length field of a match / end token
    unsigned distance; // match only
};

struct Tokens {
    std::vector<Token> list;
    std::size_t endBit = 0; // bit position just after the end token
};

Tokens tokenize(const std::string& stream) {
    std::size_t bit = 0;
    // Reads n bits, each taken from bit % 8 of byte bit / 8, assembling them low bit first.
    auto get = [&](int n) {
        unsigned v = 0;
        for (int i = 0; i < n; ++i, ++bit) {
            if (bit / 8 >= stream.size()) throw std::runtime_error("stream ends inside a token");
            v |= ((static_cast<unsigned char>(stream[bit / 8]) >> (bit % 8)) & 1u) << i;
        }
        return v;
    };
    Tokens t;
    for (;;) {
        if (get(1) == 0) {
            t.list.push_back({false, get(8), 0});
            continue;
        }
        const unsigned length = get(4);
        const unsigned distance = get(13);
        t.list.push_back({true, length, distance});
        // Length field 15 is the end token; its distance is read as well, so endBit lands after
        // its 13 distance bits.
        if (length == 15) break;
    }
    t.endBit = bit;
    return t;
}

// Builds hand-made streams for the decoder.
class StreamBuilder {
public:
    StreamBuilder& literal(unsigned char b) { return put(0, 1).put(b, 8); }
    // The 4-bit field holds length minus 3, so lengths 3 to 17 map to fields 0 to 14 and 15 stays
    // free for end().
    StreamBuilder& match(unsigned length, unsigned distance) { return put(1, 1).put(length - 3, 4).put(distance, 13); }
    StreamBuilder& end() { return put(1, 1).put(15, 4).put(0, 13); }
    StreamBuilder& put(unsigned value, int n) {
        for (int i = 0; i < n; ++i, ++bits_) {
            // A new zero byte starts at every eighth bit, so bits can be OR-ed into place; bits_
            // counts the bits written so far.
            if (bits_ % 8 == 0) bytes_ += '\0';
            bytes_.back() = static_cast<char>(bytes_.back() | (((value >> i) & 1u) << (bits_ % 8)));
        }
        return *this;
    }
    const std::string& bytes() const { return bytes_; }

private:
    std::string bytes_;
    std::size_t bits_ = 0;
};

// A plain transcription of the encoding algorithm, one step after the other,
// kept deliberately naive so that the tuned codec can be checked against it.
std::string referenceEncode(const std::string& input) {
    // 8192 window bytes plus 17 that mirror the first 17, so a 17-byte comparison near the end
    // reads the wrapped start instead of leaving the buffer.
    std::vector<std::uint8_t> window(8209, 0);
    // head maps each 10-bit hash of three bytes to the newest position having it, and prev links
    // each position to the previous one with the same hash; -1 means none.
    std::vector<std::int32_t> head(1024, -1), prev(8192, -1);
    std::string out;
    std::int32_t buffer = 0, count = 0;
    auto put = [&](std::int32_t value, std::int32_t n) {
        const std::int32_t old = count;
        buffer |= value << count;
        count += n;
        // count stays below 8 between calls, so old < 8 and value >> (8 - old) equals the bits of
        // buffer above its first byte; at most 7 + 13 = 20 bits are pending.
        if (count > 16) {
            out += static_cast<char>(buffer & 0xFF);
            buffer = value >> (8 - old);
            count -= 8;
        }
        while (count >= 8) {
            out += static_cast<char>(buffer & 0xFF);
            buffer >>= 8;
            count -= 8;
        }
    };
    int bestLength = 0, bestPosition = 0;
    // Walks the hash chain from p for up to 75 earlier positions and keeps only matches strictly
    // longer than minimum, capped at 17 bytes, in bestLength and bestPosition.
    auto search = [&](int p, int minimum) {
        bestLength = minimum;
        std::uint8_t key = window[p + minimum];
        int current = p;
        for (int steps = 75; steps > 0; --steps) {
            const int c = prev[current];
            if (c == -1) break;
            current = c;
            // A candidate cannot beat bestLength unless it agrees at offset bestLength, so that
            // single byte is checked before the full comparison.
            if (window[c + bestLength] != key) continue;
            int i = 0;
            while (i < 17 && window[p + i] == window[c + i]) ++i;
            if (i > bestLength) {
                bestLength = i;
                bestPosition = c;
                if (i == 17) break;
                key = window[p + i];
            }
        }
    };
    std::size_t in = 0;
    bool wrapped = false;
    for (int s = 0;;) {
        if (wrapped) {
            // Once the window has wrapped, block s is about to be overwritten, so chain entries
            // inside s to s + 1023 are cleared; -1 masks to -1024 and never matches.
            for (auto& v : head) if ((v & ~0x3FF) == s) v = -1;
            for (auto& v : prev) if ((v & ~0x3FF) == s) v = -1;
        }
        const int n = static_cast<int>(std::min<std::size_t>(1024, input.size() - in));
        for (int i = 0; i < n; ++i) window[s + i] = static_cast<std::uint8_t>(input[in++]);
        // Block 0 is mirrored into the 17 spare bytes each time it is refilled, before the n == 0
        // exit.
        if (s == 0) std::copy(window.begin(), window.begin() + 17, window.begin() + 8192);
        if (n == 0) break;
        if (n > 2) {
            // The last two positions of the block have no three bytes to hash, so their links are
            // cleared rather than left over from an earlier lap.
            prev[s + n - 2] = prev[s + n - 1] = -1;
            for (int i = s; i <= s + n - 3; ++i) {
                // For abc: 97 * 16 = 1552, ^ 98 = 1650, * 16 = 26400, & 0x3FF = 800, ^ 99 = 835;
                // the result is always below 1024.
                const int h = ((((window[i] * 16) ^ window[i + 1]) * 16) & 0x3FF) ^ window[i + 2];
                prev[i] = head[h];
                head[h] = i;
            }
        } else {
            for (int i = s; i < s + n; ++i) prev[i] = -1;
        }
        int p = s, left = n;
        auto literal = [&] { put(0, 1); put(window[p], 8); ++p; --left; };
        while (left > 0) {
            search(p, 2);
            // A match must be at least 3 bytes, the shortest length the 4-bit field can carry.
            if (bestLength <= 2) { literal(); continue; }
            int length = bestLength, q = bestPosition;
            // Lazy matching: while the next position offers a strictly longer match, the current
            // byte goes out as a literal and that longer match is taken instead.
            for (search(p + 1, length); bestLength > length; search(p + 1, length)) {
                length = bestLength;
                q = bestPosition;
                literal();
            }
            // Matches never run past the bytes read into this block; if fewer than 3 remain, a
            // literal is written instead.
            if (length > left) {
                length = left;
                if (left <= 2) { literal(); continue; }
            }
            put(1, 1);
            put(length - 3, 4);
            // q can lie in an older lap above p; masking takes the difference modulo 8192, so p =
            // 100, q = 8000 gives 292, and a full 8192 back gives 0.
            put((p - q) & 0x1FFF, 13);
            p += length;
            left -= length;
        }
        s += 1024;
        if (s == 8192) { s = 0; wrapped = true; }
    }
    // End token: flag 1, length field 15, distance 0, then zero bits up to the next byte boundary.
    put(1, 1);
    put(15, 4);
    put(0, 13);
    if (count != 0) put(0, 8 - count);
    return out;
}

std::int32_t sizeOf(const std::string& s) { return static_cast<std::int32_t>(s.size()); }

} // namespace

// abc needs three 9-bit literals and an 18-bit end token, 45 bits, which round up to the six bytes
// given.
TEST(Lz77, EncodesTheReferenceExamples) {
    struct Case { std::string input; std::string stream; };
    const Case cases[] = {
        {"abc", testkit::fromHex("C2 88 19 FB 00 00")},
        {"abcabcabcabc", testkit::fromHex("C2 88 19 6B 03 E0 03 00")},
    };
    clsLZ77 codec;
    for (const auto& c : cases) {
        EXPECT_TRUE(testkit::sameBytes(codec.Encode(c.input), c.stream)) << c.input;
        EXPECT_EQ(codec.Decode(c.stream, sizeOf(c.input)), c.input);
    }
}

TEST(Lz77, RoundTripsAcrossBlockAndWindowBoundaries) {
    clsLZ77 codec; // one object for every call: calls share no state
    // Sizes sit on either side of the 1024-byte block and the 8192-byte window, and 70001 wraps
    // the window several times.
    for (std::size_t size : {3u, 17u, 1023u, 1024u, 1025u, 2048u, 8192u, 8193u, 16384u, 70001u}) {
        for (const auto& input : {firmwareLike(size, static_cast<unsigned>(size)), randomBytes(size, 3)}) {
            const std::string stream = codec.Encode(input);
            // The hint is exactly the decoded length, as containers pass it.
            EXPECT_TRUE(testkit::sameBytes(codec.Decode(stream, sizeOf(input)), input)) << "size " << size;
        }
    }
}

TEST(Lz77, PortableDecodePathGivesTheSameBytes) {
    struct PortableOnly {
        // Turns the bit-extract decode path off for this test and back on in the destructor, even
        // when an assertion returns early.
        PortableOnly() { tessaro::image::detail::allowLz77BitExtract(false); }
        ~PortableOnly() { tessaro::image::detail::allowLz77BitExtract(true); }
    } portable;
    clsLZ77 codec;
    for (const auto& input : {randomBytes(9000, 12), firmwareLike(9000, 13), std::string(100, 'q')}) {
        const std::string stream = codec.Encode(input);
        EXPECT_TRUE(testkit::sameBytes(codec.Decode(stream, sizeOf(input)), input)) << "size " << input.size();
        // The end token's last 13 bits span at most two bytes, so dropping three bytes always cuts
        // into its length field or earlier, which must throw.
        EXPECT_THROW(codec.Decode(stream.substr(0, stream.size() - 3), sizeOf(input)), Lz77Error);
    }
}

TEST(Lz77, MatchesAPlainTranscriptionOfTheAlgorithm) {
    // Window wraps, repetitive data whose comparisons run past block ends into
    // stale bytes, runs that hit the 17-byte cap, chains longer than 75 steps.
    std::vector<std::string> inputs = {
        firmwareLike(4096, 1), firmwareLike(40000, 2), randomBytes(5000, 4),
        std::string(20000, 'x'), std::string(3, '\0'), std::string(4, '\0'),
    };
    std::string periodic;
    // A 20-character cycle whose bytes flip low bits every 997 positions, so long repeats break at
    // points unrelated to the block size.
    for (int i = 0; i < 30000; ++i) periodic += static_cast<char>("0123456789abcdefghij"[i % 20] ^ (i / 997 % 3));
    inputs.push_back(periodic);
    std::string fourSymbols = randomBytes(20000, 9); // chains longer than the step budget
    // Only four distinct bytes make three-byte hashes repeat constantly, building chains longer
    // than the 75-step search limit.
    for (auto& c : fourSymbols) c = static_cast<char>('A' + (c & 3));
    inputs.push_back(fourSymbols);
    clsLZ77 codec;
    for (const auto& input : inputs)
        EXPECT_TRUE(testkit::sameBytes(codec.Encode(input), referenceEncode(input))) << "size " << input.size();
}

TEST(Lz77, RunOfEqualBytesIsOneLiteralAndOverlappingCopies) {
    const std::string run(40, 'Z');
    clsLZ77 codec;
    const std::string stream = codec.Encode(run);
    const Tokens t = tokenize(stream);
    ASSERT_GE(t.list.size(), 3u);
    EXPECT_FALSE(t.list.front().match);
    EXPECT_EQ(t.list.front().value, static_cast<unsigned>('Z'));
    // covered starts at 1 for the literal, and each match adds its length field plus 3.
    unsigned covered = 1;
    // The bound i + 1 < size skips the end token at the back.
    for (std::size_t i = 1; i + 1 < t.list.size(); ++i) {
        ASSERT_TRUE(t.list[i].match) << "token " << i;
        EXPECT_EQ(t.list[i].distance, 1u);
        covered += t.list[i].value + 3;
    }
    EXPECT_EQ(covered, 40u);
    EXPECT_EQ(codec.Decode(stream, 40), run);
}

TEST(Lz77, StreamsHoldOnlyValidTokensAndAZeroFilledEnd) {
    clsLZ77 codec;
    for (const auto& input : {firmwareLike(9000, 5), randomBytes(3000, 6), std::string(5000, '\x55')}) {
        const std::string stream = codec.Encode(input);
        const Tokens t = tokenize(stream);
        std::size_t decoded = 0;
        for (std::size_t i = 0; i + 1 < t.list.size(); ++i) {
            const Token& k = t.list[i];
            if (!k.match) { ++decoded; continue; }
            // The encoder never emits distance 0, though the decoder accepts it as 8192 back.
            EXPECT_NE(k.value, 15u) << "length field 15 before the end, token " << i;
            EXPECT_NE(k.distance, 0u) << "distance 0, token " << i;
            decoded += k.value + 3;
        }
        EXPECT_EQ(t.list.back().distance, 0u);
        EXPECT_EQ(decoded, input.size());
        // (endBit + 7) / 8 is endBit rounded up to whole bytes, so nothing may follow the byte
        // holding the end token.
        EXPECT_EQ(stream.size(), (t.endBit + 7) / 8) << "bytes after the end token";
        if (t.endBit % 8 != 0) {
            // Shifting out the used bits leaves only the padding, which must be zero.
            EXPECT_EQ(static_cast<unsigned char>(stream.back()) >> (t.endBit % 8), 0u);
        }
    }
}

TEST(Lz77, DecoderIgnoresEverythingAfterTheEndToken) {
    clsLZ77 codec;
    std::string stream = codec.Encode("abc"); // end token ends at bit 45
    // Bit 45 is bit 5 of byte 5, so 0xE0 sets exactly the three padding bits of the last byte.
    stream.back() = static_cast<char>(stream.back() | 0xE0);
    stream += "\xFF\x13garbage";
    EXPECT_EQ(codec.Decode(stream, 3), "abc");
}

TEST(Lz77, DecoderFollowsTheWindowRules) {
    struct Case { const char* what; std::string stream; std::string decoded; };
    const Case cases[] = {
        // The window starts as zeros, and distance 0 reaches 8192 bytes back.
        {"match before the start", StreamBuilder().literal('a').match(4, 100).end().bytes(), std::string("a\0\0\0\0", 5)},
        {"distance 0 at the start", StreamBuilder().match(3, 0).end().bytes(), std::string(3, '\0')},
        {"overlapping copy", StreamBuilder().literal('a').literal('b').match(7, 2).end().bytes(), "ababababa"},
        {"early end", StreamBuilder().end().bytes(), ""},
    };
    clsLZ77 codec;
    // The hint of 100 only bounds the output; each stream stops at its own end token.
    for (const auto& c : cases) EXPECT_TRUE(testkit::sameBytes(codec.Decode(c.stream, 100), c.decoded)) << c.what;

    // Distance 0 after a full window copies the byte 8192 back.
    StreamBuilder b;
    // 8192 literals fill the window once, so distance 0 after them reaches back to the first three
    // bytes.
    for (int i = 0; i < 8192; ++i) b.literal(static_cast<unsigned char>(i % 251));
    b.match(3, 0).end();
    const std::string out = codec.Decode(b.bytes(), 8195);
    ASSERT_EQ(out.size(), 8195u);
    EXPECT_EQ(out.substr(8192), out.substr(0, 3));
}

TEST(Lz77, RejectsWhatCannotBeEncoded) {
    clsLZ77 codec;
    // Inputs shorter than 3 bytes throw instead of producing a stream.
    for (const std::string input : {"", "a", "ab"}) EXPECT_THROW(codec.Encode(input), Lz77Error) << input.size() << " bytes";
}

TEST(Lz77, RejectsTruncatedOversizedAndInvalidStreams) {
    clsLZ77 codec;
    const std::string input = firmwareLike(3000, 8);
    const std::string stream = codec.Encode(input);
    const Tokens t = tokenize(stream);
    // Subtracting the 13 distance bits and rounding up gives the bytes that reach through the end
    // token's length field, where decoding stops.
    const std::size_t needed = (t.endBit - 13 + 7) / 8; // through the length field of the end token
    for (std::size_t n = 0; n < needed; ++n)
        EXPECT_THROW(codec.Decode(stream.substr(0, n), sizeOf(input)), Lz77Error) << "truncated to " << n;
    EXPECT_EQ(codec.Decode(stream.substr(0, needed), sizeOf(input)), input);

    // The hint bounds the output at twice its value: for 3000 bytes half is 1500, and 2 * 1500 =
    // 3000 fits while 2 * 1499 = 2998 does not.
    const std::int32_t half = (sizeOf(input) + 1) / 2;
    EXPECT_EQ(codec.Decode(stream, half).size(), input.size());
    EXPECT_THROW(codec.Decode(stream, half - 1), Lz77Error);
    EXPECT_THROW(codec.Decode(stream, -1), Lz77Error);
    EXPECT_THROW(codec.Decode("", 10), Lz77Error);
}

TEST(Lz77, GarbageFailsCleanlyOrStaysWithinTheLimit) {
    std::mt19937 rng(11);
    clsLZ77 codec;
    for (int round = 0; round < 3000; ++round) {
        std::string garbage;
        if (round % 2 == 0) {
            garbage = randomBytes(rng() % 300, rng());
        } else { // a valid stream with one corrupted byte
            garbage = codec.Encode(firmwareLike(600, rng()));
            garbage[rng() % garbage.size()] ^= static_cast<char>(1 + rng() % 255);
        }
        // Each round either throws Lz77Error or stays within twice the hint; any other exception
        // escapes and fails the test.
        const auto hint = static_cast<std::int32_t>(rng() % 2000);
        try {
            EXPECT_LE(codec.Decode(garbage, hint).size(), 2u * static_cast<std::size_t>(hint));
        } catch (const Lz77Error&) {
        }
    }
}
