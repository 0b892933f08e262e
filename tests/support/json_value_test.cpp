/*
 * Checks JsonValue on a parsed tree: lookup by key and by item number, and strict accessors that
 * throw JsonKindError on another kind. It also covers lenient text and number conversions and
 * containers shared between copies. Further checks cover JsonDictionary's rejection of a repeated
 * key and formatJsonTree's indented output.
 */
#include "support/json_format.h"
#include "support/json_parse.h"
#include "support/json_value.h"

#include <gtest/gtest.h>

using namespace tessaro;

namespace {

class JsonValueTest : public ::testing::Test {
protected:
    // One document serves every test: a list holding one dictionary of each scalar kind, a number
    // written as padded text, a text that is not a number and an empty dictionary.
    const JsonValue root = JsonParse(
        "{\"DOMINI\": [{\"id\": \"7\", \"porta\": 8080, \"k\": 2.5, \"on\": true, \"nil\": null}],"
        " \"size\": \" 512 \", \"bad\": \"12x\", \"empty\": {}}");
};

TEST_F(JsonValueTest, WalksTheTree) {
    ASSERT_TRUE(root.isDictionary());
    // Keys come back in the order they were inserted.
    EXPECT_EQ(root.dictionary().keys(), (std::vector<std::string>{"DOMINI", "size", "bad", "empty"}));
    const JsonValue& entry = root["DOMINI"].item(1);
    EXPECT_EQ(entry["id"].text(), "7");
    EXPECT_EQ(entry["porta"].int32(), 8080);
    EXPECT_EQ(entry["k"].number(), 2.5);
    EXPECT_TRUE(entry["on"].boolean());
    EXPECT_TRUE(entry["nil"].isNull());
    EXPECT_TRUE(entry.contains("nil"));
    EXPECT_FALSE(entry.contains("NIL"));
    EXPECT_TRUE(entry["missing"].isEmpty());
    // Items are numbered from 1, so item(0) and item(2) of this one-item list are empty. So are a
    // missing key and a key looked up in a text value.
    EXPECT_TRUE(root["DOMINI"].item(0).isEmpty());
    EXPECT_TRUE(root["DOMINI"].item(2).isEmpty());
    EXPECT_TRUE(root["size"]["x"].isEmpty());
    EXPECT_EQ(root["DOMINI"].collection().count(), 1u);
}

TEST_F(JsonValueTest, StrictAccessorsThrowOnAnotherKind) {
    EXPECT_THROW(root["size"].int32(), JsonKindError);
    // A missing value is empty, so a strict accessor throws for it too.
    EXPECT_THROW(root["missing"].text(), JsonKindError);
    EXPECT_THROW(root["DOMINI"].dictionary(), JsonKindError);
    EXPECT_THROW(root.collection(), JsonKindError);
}

TEST_F(JsonValueTest, LenientConversions) {
    const JsonValue& entry = root["DOMINI"].item(1);
    EXPECT_EQ(entry["porta"].toText(), "8080");
    EXPECT_EQ(entry["k"].toText(), "2.5");
    // A boolean turns into capitalised text. A missing value turns into "", but null and
    // containers have no text.
    EXPECT_EQ(entry["on"].toText(), "True");
    EXPECT_EQ(entry["missing"].toText(), "");
    EXPECT_EQ(entry["nil"].toText(), std::nullopt);
    EXPECT_EQ(root["DOMINI"].toText(), std::nullopt);
    // Blanks around a number are allowed ("512" padded). A trailing letter or "inf" gives no
    // number.
    EXPECT_EQ(root["size"].toNumber(), 512.0);
    EXPECT_EQ(entry["k"].toNumber(), 2.5);
    EXPECT_EQ(root["bad"].toNumber(), std::nullopt);
    EXPECT_EQ(JsonValue("inf").toNumber(), std::nullopt);
    EXPECT_EQ(root["missing"].toNumber(), std::nullopt);
}

TEST_F(JsonValueTest, CopiesShareContainers) {
    // The pointer shares the container inside root, so an item added through it appears in the
    // const fixture. A value that is not a list gives nullptr.
    const auto list = root["DOMINI"].collectionPtr();
    list->add(JsonValue(3));
    EXPECT_EQ(root["DOMINI"].item(2).int32(), 3);
    EXPECT_EQ(root["size"].collectionPtr(), nullptr);
}

TEST(JsonDictionary, SecondInsertionOfAKeyFails) {
    JsonDictionary d;
    EXPECT_TRUE(d.add("a", JsonValue(1)));
    // A second add of a key returns false and keeps the first value. Keys compare with case, so
    // "A" is a new key.
    EXPECT_FALSE(d.add("a", JsonValue(2)));
    EXPECT_TRUE(d.add("A", JsonValue(3)));
    EXPECT_EQ(d["a"].int32(), 1);
    EXPECT_EQ(d.count(), 2u);
}

TEST(JsonFormat, IndentedTreeShowsKinds) {
    const JsonValue v = JsonParse("{\"a\": [1, 1.0, \"t\\n\"], \"b\": {}, \"c\": null, \"d\": {\"e\": false}}");
    // The default indent is two blanks per level. Integer 1 and double 1.0 print differently, and
    // empty containers stay on one line.
    EXPECT_EQ(formatJsonTree(v),
              "{\n"
              "  \"a\": [\n"
              "    1,\n"
              "    1.0,\n"
              "    \"t\\n\"\n"
              "  ],\n"
              "  \"b\": {},\n"
              "  \"c\": null,\n"
              "  \"d\": {\n"
              "    \"e\": false\n"
              "  }\n"
              "}");
    EXPECT_EQ(formatJsonTree(JsonValue(1e20), 0), "1e+20");
    EXPECT_EQ(formatJsonTree(JsonValue(std::string("\x01")), 0), "\"\\u0001\"");
}

} // namespace
