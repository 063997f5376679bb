/*
 * Tests the steps that turn downloaded policy files into one policy. A file is unpacked and
 * checked to be a JSON object, an index names the document for a device, and documents are merged
 * by priority. These are plain functions without shared state, so the cases are independent.
 */
#include "report/policy/policy_document.h"

#include <gtest/gtest.h>

#include "commons/compression/compression.h"
#include "standins/services/policy_server.h"
#include "tests/support/hex.h"

namespace sorvan::test {
namespace {

using standin::policyFile;

constexpr uint8_t kScramble = 90;
constexpr char kJson[] = R"({"a":1})";
// Version 1, and kJson as another program compressed and scrambled it.
const std::string kFile = fromHex("15 02 18 0f 22 c6 f1 0c 10 0e e8 68 f6 5f 5a 52 70 58 53 00");

// Valid JSON of exactly the given size, which must be at least 2.
std::string objectOfSize(size_t size) { return '{' + std::string(size - 2, ' ') + '}'; }

TEST(PolicyDocumentTest, ReadsAFileUpToTheLargestSize) {
  // This file was not made by policyFile(), so reader and helper cannot agree on a mistake of
  // their own.
  EXPECT_EQ(parsePolicyDocument(kFile, kScramble), kJson);
  EXPECT_TRUE(parsePolicyDocument(policyFile(objectOfSize(kMaxUncompressedSize), kScramble), kScramble));
}

TEST(PolicyDocumentTest, RejectsDamageInAnyLayer) {
  // The scramble, size and JSON cases are well packed files, so that only the inner layer is at
  // fault. The deep nesting must lead to a refusal and not exhaust the stack.
  const std::pair<const char*, std::string> cases[] = {
      {"a web page", "<html>Please log in</html>"},
      {"no params", fromHex("15 02 00")},
      {"empty params", fromHex("15 02 18 00 00")},
      {"params that claim 2 GB", fromHex("15 02 18 ff ff ff ff 07 00")},
      {"another scramble", policyFile(kJson, kScramble + 1)},
      {"too large", policyFile(objectOfSize(kMaxUncompressedSize + 1), kScramble)},
      {"no JSON", policyFile(R"({"a":)", kScramble)},
      {"no object", policyFile("[1, 2]", kScramble)},
      {"bottomless JSON", policyFile(R"({"a":)" + std::string(60'000, '['), kScramble)},
  };
  for (const auto& [name, file] : cases) EXPECT_FALSE(parsePolicyDocument(file, kScramble)) << name;

  // Runs from an empty file to one that lacks only its last byte.
  for (size_t size = 0; size < kFile.size(); ++size) {
    EXPECT_FALSE(parsePolicyDocument(kFile.substr(0, size), kScramble)) << "cut to " << size;
  }
}

TEST(PolicyDocumentTest, FindsTheDocumentOfTheLongestPrefix) {
  const std::string index =
      R"({"Acme/": "acme", "Acme/Box": "box", "Acme/Box": "twin", "A": "a", "Acme/Odd": 7, "acme/box 2": "small"})";
  // "A", "Acme/" and "Acme/Box" all fit, and the longest wins. Of two equal keys the first counts,
  // and case matters.
  EXPECT_EQ(findDeviceDocument(index, "Acme/Box 2"), "box");
  EXPECT_EQ(findDeviceDocument(index, "Acme/Bo"), "acme");
  // The longest match has no text as its value; the search does not fall back to the shorter
  // "Acme/".
  EXPECT_EQ(findDeviceDocument(index, "Acme/Odd"), "");
  EXPECT_EQ(findDeviceDocument(index, "Other/Acme/Box"), "");
  EXPECT_EQ(findDeviceDocument(R"({"": "any"})", "Other"), "any");
}

TEST(PolicyDocumentTest, MergesMemberByMemberUnderAVersionOfItsOwn) {
  const PolicyTable documents = {
      {PolicyPriority::version, R"({"o": {"y": 4}, "policyVersion": "mine"})"},
      {PolicyPriority::vendor, R"({"configVersion": 7, "n": 3})"},
      {PolicyPriority::deviceType, "{}"},
      {PolicyPriority::global, R"({"configVersion": 5, "n": 1, "o": {"x": 1, "y": 1}})"},
  };
  // Here n comes from the vendor over the global 1, and o takes x and y from different documents.
  // The version lists global, device, vendor and version document in this order, with 0 where one
  // names none, and replaces the "mine" of the input.
  EXPECT_EQ(mergePolicies(documents), R"({"configVersion":7,"n":3,"o":{"x":1,"y":4},"policyVersion":"5.0.7.0"})");
}

}  // namespace
}  // namespace sorvan::test
