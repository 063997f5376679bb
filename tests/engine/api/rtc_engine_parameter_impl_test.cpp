#include "engine/api/rtc_string.h"
#include "tests/engine/api/scripted_engine.h"

namespace sorvan::test {
namespace {

using ParameterObjectTest = ScriptedEngineTest;

TEST_F(ParameterObjectTest, SendsEachTypeAsJson) {
  serve("a.b");
  parameters.setBool("a.b", true);
  parameters.setInt("a.b", -7);
  parameters.setUInt("a.b", 4'000'000'000);
  parameters.setNumber("a.b", 0.5);
  parameters.setString("a.b", "");
  parameters.setObject("a.b", R"( [1, {"c": null}] )");
  EXPECT_EQ(requests(),
            (Texts{"a.b=true", "a.b=-7", "a.b=4000000000", "a.b=0.5", R"(a.b="")", R"(a.b=[1,{"c":null}])"}));
}

TEST_F(ParameterObjectTest, NeitherKeyNorValueCanBringAnotherMemberAlong) {
  serve("a.b");
  serve("smuggled.in");
  EXPECT_EQ(parameters.setObject("a.b", R"(1, "smuggled.in": 2)"), -kErrInvalidArgument);
  EXPECT_EQ(parameters.setObject("a.b", "{"), -kErrInvalidArgument);
  EXPECT_EQ(parameters.setObject(R"(a.b": 1, "smuggled.in)", "2"), kOk);
  EXPECT_EQ(requests(), Texts{});
}

TEST_F(ParameterObjectTest, ReadsAValueOnlyAsItsOwnType) {
  serve("a.number", "4000000000.5");
  serve("a.string", R"("12")");
  serve("an.object", R"({"a": [1, 2]})");

  uint32_t whole = 0;
  double exact = 0;
  EXPECT_EQ(parameters.getUInt("a.number", whole), kOk);
  EXPECT_EQ(parameters.getNumber("a.number", exact), kOk);
  EXPECT_EQ(whole, 4'000'000'000);
  EXPECT_EQ(exact, 4'000'000'000.5);

  int number = 7;
  bool flag = true;
  EXPECT_EQ(parameters.getInt("a.string", number), -kErrInvalidArgument);
  EXPECT_EQ(parameters.getInt("no.such_key", number), -kErrFailed);
  EXPECT_EQ(parameters.getBool("a.number", flag), -kErrInvalidArgument);
  EXPECT_EQ(number, 7);
  EXPECT_TRUE(flag);

  ScopedString text;
  EXPECT_EQ(parameters.getString("a.string", text.out()), kOk);
  EXPECT_EQ(parameters.getArray("an.object", text.out()), -kErrInvalidArgument);
  EXPECT_STREQ(text.c_str(), "12");
  EXPECT_EQ(parameters.getObject("an.object", text.out()), kOk);
  EXPECT_STREQ(text.c_str(), R"({"a":[1,2]})");
}

}  // namespace
}  // namespace sorvan::test
