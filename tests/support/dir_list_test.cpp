/*
 * Checks cDirList, an ordered list of directory entries that Add builds from an attribute bit
 * mask, three timestamps, a size and a name. Lookup is by 1-based position or by a name compared
 * without regard to case, non-ASCII letters included. A name already present is not added again,
 * and the first entry's data is kept. Iteration follows insertion order, and Clear empties the
 * list so it can be refilled.
 */
#include "support/dir_list.h"

#include <gtest/gtest.h>

using namespace tessaro;

namespace {

// A fixed base instant; the other two times are offset from it by one and two hours so each time
// field can be told apart.
const DirTime kCreated = DirTime(std::chrono::seconds(1'700'000'000));
const DirTime kAccessed = kCreated + std::chrono::hours(1);
const DirTime kWritten = kCreated + std::chrono::hours(2);

TEST(cDirList, AddSetsFlagsAndFields) {
    cDirList list;
    namespace a = dir_attribute;
    list.Add(a::kDirectory | a::kHidden | a::kOffline, kCreated, kAccessed, kWritten, 4096, "Apps");
    // The size is above the 32-bit signed range, so the test also shows that FileSize keeps it
    // whole.
    list.Add(a::kReadOnly | a::kSystem | a::kArchive | a::kNormal | a::kTemporary | a::kCompressed, kCreated,
             kAccessed, kWritten, 3'000'000'000, "big.bin");
    ASSERT_EQ(list.Count(), 2u);
    const cDirItem& dir = *list.item(1);
    EXPECT_TRUE(dir.Directory && dir.Hidden && dir.Offline);
    EXPECT_FALSE(dir.ReadOnly || dir.System || dir.Archive || dir.Normal || dir.Temporary || dir.Compressed);
    EXPECT_EQ(dir.CreationTime, kCreated);
    EXPECT_EQ(dir.LastAccessTime, kAccessed);
    EXPECT_EQ(dir.LastWriteTime, kWritten);
    EXPECT_EQ(dir.Filename, "Apps");
    const cDirItem& file = *list.item(2);
    EXPECT_TRUE(file.ReadOnly && file.System && file.Archive && file.Normal && file.Temporary && file.Compressed);
    EXPECT_FALSE(file.Directory || file.Hidden || file.Offline);
    EXPECT_EQ(file.FileSize, 3'000'000'000);
}

TEST(cDirList, NamesCompareWithoutRegardToCase) {
    cDirList list;
    list.Add(0, {}, {}, {}, 1, "a.txt");
    list.Add(0, {}, {}, {}, 2, "A.TXT");
    list.Add(0, {}, {}, {}, 3, "Città");
    ASSERT_EQ(list.Count(), 2u);
    ASSERT_NE(list.item("A.TXT"), nullptr);
    EXPECT_EQ(list.item("A.TXT")->FileSize, 1);
    EXPECT_EQ(list.item("A.TXT")->Filename, "a.txt");
    EXPECT_EQ(list.item("CITTÀ")->FileSize, 3);
    EXPECT_EQ(list.item("b.txt"), nullptr);
    EXPECT_EQ(list.item(0), nullptr);
    EXPECT_EQ(list.item(3), nullptr);
}

TEST(cDirList, IteratesInOrderAndClears) {
    cDirList list;
    for (const char* name : {"e", "d", "c", "b", "a"}) list.Add(0, {}, {}, {}, 0, name);
    std::string order;
    for (const cDirItem& entry : list) order += entry.Filename;
    EXPECT_EQ(order, "edcba");
    list.Clear();
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_EQ(list.item("a"), nullptr);
    list.Add(0, {}, {}, {}, 0, "a");
    EXPECT_EQ(list.Count(), 1u);
}

} // namespace
