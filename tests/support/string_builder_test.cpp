/*
 * Checks cStringBuilder: capacity grows in whole chunks (8192 by default), appending, inserting
 * and removing text. It also covers Find with positions counted from 1 and its compare modes, and
 * how TheString, Clear and HeapMinimize change the capacity.
 */
#include "support/string_builder.h"

#include <gtest/gtest.h>

using namespace tessaro;

namespace {

cStringBuilder builderWith(std::string_view text) {
    cStringBuilder b;
    b.Append(text);
    return b;
}

TEST(cStringBuilder, GrowsByWholeChunks) {
    cStringBuilder b;
    EXPECT_EQ(b.Capacity(), 0u);
    EXPECT_EQ(b.toString(), "");
    b.Append(std::string(20000, 'x'));
    // 20000 characters need three 8192-byte chunks: 3 × 8192 = 24576.
    EXPECT_EQ(b.Capacity(), 24576u);
    EXPECT_EQ(b.Length(), 20000u);
    EXPECT_EQ(b.toString(), std::string(20000, 'x'));
    b.AppendByVal("y");
    b.AppendNL("z");
    // AppendNL adds its text and then CRLF. substr(19999) starts at the last x.
    EXPECT_EQ(b.toString().substr(19999), "xyz\r\n");
}

TEST(cStringBuilder, ManySmallAppendsStayLinear) {
    // Growth by at least half the allocation keeps the number of regrowths logarithmic.
    cStringBuilder b;
    std::size_t regrowths = 0, capacity = 0;
    for (int i = 0; i < 1'000'000; ++i) {
        b.Append("0123456789");
        if (b.Capacity() != capacity) {
            ++regrowths;
            capacity = b.Capacity();
        }
    }
    EXPECT_EQ(b.Length(), 10'000'000u);
    EXPECT_EQ(b.Capacity() % b.ChunkSize(), 0u);
    // 10 million characters in 8192-byte steps would take about 1221 regrowths. Fewer than 40
    // means each growth adds at least half of what is held.
    EXPECT_LT(regrowths, 40u);
}

TEST(cStringBuilder, InsertAndRemove) {
    cStringBuilder b = builderWith("abc");
    // Insert takes an offset from 0. An offset equal to the length appends, and one past it
    // throws.
    b.Insert(0, "x");
    EXPECT_EQ(b.toString(), "xabc");
    b.InsertByVal(4, "!");
    EXPECT_EQ(b.toString(), "xabc!");
    // The inserted text is the builder's text from before the insert, so "xa" goes in whole even
    // though the buffer shifts under it.
    b.Insert(2, b.view().substr(0, 2));   // from its own text
    EXPECT_EQ(b.toString(), "xaxabc!");
    EXPECT_THROW(builderWith("abc").Insert(4, "x"), SubscriptOutOfRange);

    cStringBuilder r = builderWith("abc");
    r.Remove(1, 1);
    EXPECT_EQ(r.toString(), "ac");
    // Remove(start, count) takes an offset from 0. Start 3 on a two-character text throws, while
    // start 2 with count 0 is allowed.
    r.Remove(1, 5);   // past the end: nothing
    EXPECT_EQ(r.toString(), "ac");
    r.Remove(2, 0);
    EXPECT_EQ(r.toString(), "ac");
    EXPECT_THROW(r.Remove(3, 0), SubscriptOutOfRange);
    EXPECT_EQ(SubscriptOutOfRange::kErrorNumber, 9);
}

TEST(cStringBuilder, Find) {
    const cStringBuilder b = builderWith("abcABCabc");
    // Positions count from 1, and 0 means not found. The default compare is binary, so "bc" from 3
    // skips "BC" and finds 8. A negative start searches from the beginning.
    EXPECT_EQ(b.Find("bc"), 2u);
    EXPECT_EQ(b.Find("bc", 3), 8u);
    EXPECT_EQ(b.Find("bc", -5), 2u);
    EXPECT_EQ(b.Find("BC", 3, CompareMode::Binary), 5u);
    EXPECT_EQ(b.Find("Bc", 3, CompareMode::Text), 5u);
    EXPECT_EQ(b.Find("zz"), 0u);
    EXPECT_EQ(b.Find("c", 10), 0u);
    cStringBuilder padded = builderWith("ab");   // padding is never searched
    EXPECT_EQ(padded.Find(std::string(1, '\0')), 0u);
}

TEST(cStringBuilder, TheStringClearAndHeapMinimize) {
    cStringBuilder b;
    b.TheString(std::string(20000, 'a'));
    EXPECT_EQ(b.Capacity(), 24576u);
    b.Remove(100, 19900);
    // After removal 100 characters remain. HeapMinimize keeps the fewest whole chunks that hold
    // them: one, 8192.
    b.HeapMinimize();
    EXPECT_EQ(b.Capacity(), 8192u);
    EXPECT_EQ(b.toString(), std::string(100, 'a'));
    // 100 + 8092 = 8192 fills the one chunk exactly, so minimizing keeps it.
    b.Append(std::string(8092, 'b'));   // exactly full: no padding left
    b.HeapMinimize();
    EXPECT_EQ(b.Capacity(), 8192u);
    // Setting empty text releases all capacity, as Clear does below.
    b.TheString("");
    EXPECT_EQ(b.Capacity(), 0u);
    EXPECT_EQ(b.Length(), 0u);
    b.Append("abc");
    b.Clear();
    EXPECT_EQ(b.Capacity(), 0u);
    EXPECT_EQ(b.toString(), "");
}

TEST(cStringBuilder, ChunkSize) {
    cStringBuilder b;
    EXPECT_EQ(b.ChunkSize(), 8192u);
    // With a chunk of 10, 11 characters need two chunks: 20. A chunk size of 0 is stored as 1.
    b.ChunkSize(10);
    b.Append("0123456789a");
    EXPECT_EQ(b.Capacity(), 20u);
    b.ChunkSize(0);
    EXPECT_EQ(b.ChunkSize(), 1u);
}

} // namespace
