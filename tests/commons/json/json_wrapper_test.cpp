/*
 * Pins down how JsonWrapper reads, changes, merges and stores JSON. A wrapper either owns its tree
 * or borrows a node in another one's, as firstChild() and getObject() return, and much depends on
 * which: what a setter may change, what detach() gives, and whether a merge takes nodes or copies
 * them. Getters with a fallback, getters that report presence, and file access each have their own
 * rules for a missing or unsuitable value.
 */
#include "sorvan/json_wrapper.h"

#include <climits>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"

namespace sorvan::test {
namespace {

TEST(JsonWrapperTest, AnEmptyWrapperAnswersEverythingAndStaysEmpty) {
  // Null, empty and broken text all give the same invalid wrapper, which no setter brings to life.
  for (const char* text : {static_cast<const char*>(nullptr), "", "{\"a\":"}) {
    JsonWrapper json(text);
    json.setIntValue("a", 1);
    json.setStringValue("a", "text");
    json.setStringValue(nullptr);
    json.setObjectValue("a", JsonWrapper("{}"));
    EXPECT_FALSE(json.addStringItem("text") || json.removeItem("a"));
    EXPECT_FALSE(json.firstChild().isValid() || json.next().isValid() || json.previous().isValid());
    // Three fallbacks of 7 make 21, one each by name, by index and for the value itself.
    EXPECT_EQ(json.getIntValue("a", 7) + json.getIntValue(0, 7) + json.getIntValue(7), 21);
    EXPECT_EQ(json.toString(), "");
  }
}

TEST(JsonWrapperTest, GettersDifferInWhatTheyMakeOfAnotherType) {
  const JsonWrapper json(R"({"k":"text","on":true,"":1,"list":["text",2.5]})");
  EXPECT_TRUE(json.getBooleanValue("ON", false));
  // The fallback is not for every mismatch: the signed getter makes 0 of a text, while the
  // unsigned one gives the fallback for a name but 0 for an index.
  EXPECT_EQ(json.getIntValue("k", 7), 0);
  EXPECT_EQ(json.getUintValue("k", 7), 7U);
  EXPECT_STREQ(json.getStringValue("on", "fallback"), "fallback");
  EXPECT_FALSE(json.hasKey("") || json.hasKey(nullptr) || json.getObject("list").isValid());

  const JsonWrapper list = json.getArray("list");
  EXPECT_EQ(list.getUintValue(0, 7), 0U);
  // By index a number read as text gives null, not the fallback, so callers have to check.
  EXPECT_EQ(list.getStringValue(1, "fallback"), nullptr);
  EXPECT_EQ(list.getDoubleValue(1, 0), 2.5);
  EXPECT_EQ(list.getUintValue(2, 7) + list.getUintValue(-1, 7), 14U);
}

TEST(JsonWrapperTest, PresenceGettersWriteOnlyFromTheirOwnType) {
  const JsonWrapper json(R"({"k":"text","on":true,"n":5})");
  bool flag = false;
  unsigned number = 0;
  std::string text;
  EXPECT_TRUE(json.getBooleanValue("on", &flag) && json.getUintValue("n", &number) && json.getStringValue("k", &text));
  // The boolean getter returns true for a text that is present, yet must not write; flag is
  // already true, so a stray false would show below.
  EXPECT_TRUE(json.getBooleanValue("k", &flag));
  EXPECT_FALSE(json.getBooleanValue("x", &flag) || json.getUintValue("k", &number) || json.getStringValue("n", &text));
  EXPECT_EQ(std::tie(flag, number, text), std::tuple(true, 5U, "text"));
}

TEST(JsonWrapperTest, ANumberOutOfRangeBecomesTheNearestThatFits) {
  const struct {
    const char* text;
    int asInt;
    unsigned asUnsigned;
  } cases[] = {{"-1", -1, 0}, {"4000000000", INT_MAX, 4000000000}, {"1e999", INT_MAX, UINT_MAX}, {"-1e30", INT_MIN, 0}};
  for (const auto& [text, asInt, asUnsigned] : cases) {
    EXPECT_EQ(JsonWrapper(text).getIntValue(7), asInt) << text;
    EXPECT_EQ(JsonWrapper(text).getUintValue(7), asUnsigned) << text;
  }
}

TEST(JsonWrapperTest, SettersKeepAMembersPlaceAndBothFormsOfANumber) {
  JsonWrapper json(R"({"n":3,"s":1,"b":"x","gone":0})");
  json.setUintValue("n", 7);
  EXPECT_EQ(json.getIntValue("n", 0), 7);
  json.setDoubleValue("n", 2.5);
  // Whole and fractional forms are kept in step, so 2.5 reads as 2 and not as the 7 set before.
  EXPECT_EQ(json.getIntValue("n", 0), 2);

  // The name matches whatever its case, and the member takes the new spelling without moving.
  json.setStringValue("S", "text");
  json.setBooleanValue("b", true);
  // A null text removes a member that exists and adds none that does not.
  json.setStringValue("gone", nullptr);
  json.setStringValue("absent", nullptr);
  json.setIntValue(nullptr, 1);
  json.setObjectValue("new", JsonWrapper("[1]"));
  EXPECT_EQ(json.toString(), R"({"n":2.5,"S":"text","b":true,"new":[1]})");
}

TEST(JsonWrapperTest, ABorrowedValueChangesItsTreeOnlyInPlace) {
  const JsonWrapper json("[3,false,3]");
  json.firstChild().setUintValue(7);
  // Turning false into true keeps the node's place in the tree, whereas the number below cannot
  // become a boolean in place: only the wrapper last changes, and the tree keeps its 3.
  json.firstChild().next().setBooleanValue(true);
  JsonWrapper last = json.firstChild().next().next();
  last.setBooleanValue(true);

  EXPECT_EQ(json.toString(), "[7,true,3]");
  EXPECT_EQ(json.getIntValue(0, 0), 7);
  EXPECT_EQ(last.toString(), "true");
}

TEST(JsonWrapperTest, AFirstChildHasNoPrevious) {
  const JsonWrapper json(R"({"a":[1],"b":2})");
  EXPECT_STREQ(json.firstChild().next().previous().name(), "a");
  EXPECT_FALSE(json.firstChild().previous().isValid());
  EXPECT_FALSE(json.getArray("a").firstChild().previous().isValid());
}

TEST(JsonWrapperTest, WhatIsMadeFromABorrowedNodeOutlivesItsTree) {
  JsonWrapper tree(R"({"part":{"x":1}})");
  JsonWrapper part = tree.getObject("part");
  // A borrowed node cannot be detached, since it belongs to the tree.
  EXPECT_EQ(part.detach(), nullptr);
  const JsonWrapper copy = part;
  const auto released = part.release();
  JsonWrapper merged;
  merged.merge(part);
  JsonWrapper defaulted;
  defaulted.mergeDefaults(part);
  JsonWrapper overriding(R"({"x":2})");
  overriding.mergeDefaults(part);

  // Merging from a borrowed part has copied it, so the tree is still whole.
  EXPECT_EQ(tree.toString(), R"({"part":{"x":1}})");
  // The failed parse discards the old tree, and with it the node behind part. From here on only
  // the copies may be used.
  EXPECT_FALSE(parse(tree, "nonsense"));
  for (const auto& json : {copy, *released, merged, defaulted}) EXPECT_EQ(json.toString(), R"({"x":1})");
  EXPECT_EQ(overriding.toString(), R"({"x":2})");
}

TEST(JsonWrapperTest, MergesMemberByMember) {
  const struct {
    // merge() moves what it takes, and leftOver is what remains in the source. Objects merge in
    // depth and lists are joined, but an empty object or another type replaces the old member. If
    // the outer types differ nothing happens, and an empty destination takes a copy.
    const char *destination, *source, *merged, *leftOver;
  } cases[] = {
      {R"({"a":1,"b":{"x":1,"y":2}})", R"({"b":{"y":3,"z":4},"c":5})", R"({"a":1,"b":{"x":1,"y":3,"z":4},"c":5})",
       R"({"b":{}})"},
      {R"({"list":[1,2]})", R"({"list":[3]})", R"({"list":[1,2,3]})", R"({"list":[]})"},
      {R"({"b":{"x":1}})", R"({"b":{}})", R"({"b":{}})", "{}"},
      {R"({"b":{"x":1}})", R"({"b":[1]})", R"({"b":[1]})", "{}"},
      {R"({"A":1})", R"({"a":2,"b":3})", R"({"a":2,"b":3})", "{}"},
      {R"({"a":1})", "[1]", R"({"a":1})", "[1]"},
      {"", "[1]", "[1]", "[1]"},
      {"[1]", "nonsense", "[1]", ""},
  };
  for (const auto& [destination, source, merged, leftOver] : cases) {
    JsonWrapper json(destination);
    JsonWrapper other(source);
    json.merge(other);
    EXPECT_EQ(json.toString(), merged);
    EXPECT_EQ(other.toString(), leftOver) << merged;
  }
}

TEST(JsonWrapperTest, DefaultsOnlyFillTheGaps) {
  JsonWrapper json(R"({"a":1})");
  json.mergeDefaults(R"({"a":0,"b":0})");
  json.mergeDefaults("nonsense");
  EXPECT_EQ(json.toString(), R"({"a":1,"b":0})");
}

TEST(JsonWrapperTest, ReadsWhatItWroteAndReportsWhatWentWrong) {
  const TempFolder folder;
  const std::string path = folder.path("value.json");
  JsonWrapper json;
  EXPECT_FALSE(json.writeToFile(path));
  // Opening /dev/full works and only the writing fails, so this catches a write error that goes
  // unnoticed.
  EXPECT_FALSE(JsonWrapper("[1]").writeToFile("/dev/full"));
  ASSERT_TRUE(JsonWrapper("[1]").writeToFile(path));
  ASSERT_TRUE(json.readFromFile(path));

  folder.write("value.json", "");
  EXPECT_FALSE(json.readFromFile(path));
  EXPECT_FALSE(json.readFromFile(folder.path("missing.json")));
  EXPECT_EQ(json.toString(), "[1]");

  // The two brackets and the blanks make one byte more than kMaxFileSize. Unlike an empty or
  // missing file, this one costs the wrapper its earlier value.
  folder.write("value.json", "[" + std::string(JsonWrapper::kMaxFileSize - 1, ' ') + "]");
  EXPECT_FALSE(json.readFromFile(path));
  EXPECT_FALSE(json.isValid());
}

}  // namespace
}  // namespace sorvan::test
