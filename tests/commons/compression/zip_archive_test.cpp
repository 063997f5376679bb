/*
 * Exercises an archive on disk through calls that each take its path: entries are added from
 * memory or from a file and read back into a string or a file. The tests also cover what a refused
 * call leaves behind and what a damaged archive yields.
 */
#include "commons/compression/zip_archive.h"

#include <gtest/gtest.h>

#include "sorvan/error_code.h"
#include "tests/support/temp_folder.h"

namespace sorvan::test {
namespace {

class ZipArchiveTest : public testing::Test {
 protected:
  // The word "failed" stands in for an untouched output, so the result code and the output are
  // checked against each other. No entry may therefore hold just that word.
  std::string extract(const std::string& name) const {
    std::string bytes = "failed";
    const int result = zip_extract_to_string(archive_, name, bytes);
    EXPECT_EQ(result, bytes == "failed" ? -kErrFailed : kOk);
    return bytes;
  }

  TempFolder folder_;
  // Built from folder_, which must stay declared before it.
  const std::string archive_ = folder_.path("archive.zip");
};

TEST_F(ZipArchiveTest, KeepsEarlierEntriesAsMoreAreAdded) {
  const std::string large(100'000, 'x');
  folder_.write("source", large);
  // The explicit length carries the zero byte in the middle, where a plain C string would end. The
  // entry is later found as "FIRST", so case does not matter in a lookup.
  ASSERT_EQ(zip_add_buffer(archive_, "first", "a\0b", 3), kOk);
  ASSERT_EQ(zip_add_file(archive_, "logs/second", folder_.path("source")), kOk);

  EXPECT_EQ(extract("FIRST"), std::string("a\0b", 3));
  EXPECT_EQ(extract("logs/second"), large);
  EXPECT_EQ(extract("third"), "failed");
}

TEST_F(ZipArchiveTest, AddsNothingEmptyAndLeavesAForeignFileAlone) {
  folder_.write("empty", "");
  EXPECT_EQ(zip_add_file(archive_, "name", folder_.path("empty")), -kErrFailed);
  EXPECT_EQ(zip_add_file(archive_, "name", folder_.path()), -kErrFailed);
  EXPECT_EQ(zip_add_buffer(archive_, "", "data"), -kErrFailed);
  EXPECT_EQ(zip_add_buffer(archive_, "name", nullptr, 1), -kErrFailed);
  EXPECT_FALSE(folder_.contains("archive.zip"));

  const std::string foreign(64, '\0');
  folder_.write("archive.zip", foreign);
  EXPECT_EQ(zip_add_buffer(archive_, "name", "data"), -kErrFailed);
  EXPECT_EQ(folder_.read("archive.zip"), foreign);
}

TEST_F(ZipArchiveTest, NeverPassesOffADamagedEntryAsWhole) {
  const std::string data = "the quick brown fox jumps over the lazy dog";
  ASSERT_EQ(zip_add_buffer(archive_, "name", data), kOk);
  const std::string sound = folder_.read("archive.zip");
  for (size_t i = 0; i < sound.size(); ++i) {
    std::string damaged = sound;
    // One bit is flipped in each byte in turn. Some bytes do not affect the entry, so the right
    // data is as good an answer as a failure, but altered data is not.
    damaged[i] ^= 1;
    folder_.write("archive.zip", damaged);
    const std::string extracted = extract("name");
    EXPECT_TRUE(extracted == "failed" || extracted == data) << "byte " << i << ": " << extracted;
  }
}

TEST_F(ZipArchiveTest, ExtractingToAFileTellsWhetherTheFileWasWritten) {
  // The entry's name doubles as the path that it is extracted to, hence full paths as names.
  const std::string writable = folder_.path("out");
  const std::string unwritable = folder_.path("no such folder/out");
  ASSERT_EQ(zip_add_buffer(archive_, writable, "data"), kOk);
  ASSERT_EQ(zip_add_buffer(archive_, unwritable, "data"), kOk);

  EXPECT_EQ(zip_extract_to_file(archive_, writable), kOk);
  EXPECT_EQ(folder_.read("out"), "data");
  EXPECT_EQ(zip_extract_to_file(archive_, unwritable), -kErrFailed);
  EXPECT_EQ(zip_extract_to_file(archive_, folder_.path("absent")), -kErrFailed);
  EXPECT_FALSE(folder_.contains("absent"));
}

}  // namespace
}  // namespace sorvan::test
