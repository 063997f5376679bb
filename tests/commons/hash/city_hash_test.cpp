/*
 * Compares CityHash64WithSeed with fixed values for two seeds, over inputs that a formula
 * generates. A changed result at any length fails the test.
 */
#include "commons/hash/city_hash.h"

#include <vector>

#include <gtest/gtest.h>

namespace sorvan::test {
namespace {

TEST(CityHashTest, MatchesKnownValuesAtEveryLengthBoundary) {
  // The lengths come in pairs on either side of a limit, such as 16 and 17 or 64 and 65, so that a
  // slip in choosing the branch for a length shows up. Length 0 covers empty input.
  const struct {
    size_t length;
    uint64_t withSeed7;
    uint64_t withSeed17;
  } cases[] = {
      {0, 201449996665515469U, 4529640008672798895U},     {1, 8590460501195639120U, 5095705612865402634U},
      {3, 5148463849039386547U, 9266625678820993316U},    {4, 1008348061503203946U, 17725001085796137339U},
      {7, 16201287369252758556U, 6659282684584058078U},   {8, 2297888534124614691U, 10330943463165318713U},
      {16, 6533629946572575432U, 16204144499899935574U},  {17, 13605749042914722637U, 2672884844468955519U},
      {32, 9181243347095003995U, 10926978310104626211U},  {33, 5768786282312689639U, 13509076380437310136U},
      {64, 4065580296413127688U, 14468086133140859271U},  {65, 4618091785078681620U, 4539183437335246919U},
      {128, 11725007346894502705U, 5354107080879495296U}, {129, 14157224131848014754U, 9657941072455243513U},
      {200, 10031772856739827940U, 3722809598171048333U},
  };
  for (const auto& [length, withSeed7, withSeed17] : cases) {
    // Exactly as long as the input, so that the sanitizer sees a read beyond it.
    std::vector<char> bytes(length);
    // As 37 is odd, the bytes repeat only after 256 steps, so within these lengths no two
    // positions hold the same value and a misplaced read changes the hash.
    for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>(37 * i + 11);
    EXPECT_EQ(CityHash64WithSeed(bytes.data(), length, 7), withSeed7) << length;
    EXPECT_EQ(CityHash64WithSeed(bytes.data(), length, 17), withSeed17) << length;
  }
}

}  // namespace
}  // namespace sorvan::test
