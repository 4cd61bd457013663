#include "platform/FileIdentity.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>

namespace {

using testing_support::TempDir;
using testing_support::WriteFile;

// What another program does to a file after the program has read it, and whether the file
// then still counts as the one read.
struct OutsideChange
{
    const char* name;
    std::function<void(const std::string& path)> change;
    bool same;
};

void moveTime(const std::string& path)
{
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::seconds(5));
}

const OutsideChange kChanges[] = {
    {"Nothing", [](const std::string&) {}, true},
    {"TouchedOnly", [](const std::string& path) { moveTime(path); }, true},
    {"WrittenAgainWithTheSameBytes",
     [](const std::string& path) {
         WriteFile(path, "PLVOR one");
         moveTime(path);
     },
     true},
    // The same size and, on a coarse clock, the same time: only the content tells.
    {"SameSizeOtherBytes",
     [](const std::string& path) {
         const auto time = std::filesystem::last_write_time(path);
         WriteFile(path, "PLVOR two");
         std::filesystem::last_write_time(path, time);
     },
     false},
    {"OtherSize", [](const std::string& path) { WriteFile(path, "PLVOR three"); }, false},
    {"Deleted", [](const std::string& path) { std::filesystem::remove(path); }, false},
    {"ReplacedByAFolder",
     [](const std::string& path) {
         std::filesystem::remove(path);
         std::filesystem::create_directory(path);
     },
     false},
};

class FileChangedOutside : public testing::TestWithParam<OutsideChange>
{
};

TEST_P(FileChangedOutside, IsSeenByContentNotByTimeAlone)
{
    TempDir folder;
    const std::string path = folder.file("links.plv");
    WriteFile(path, "PLVOR one");
    std::optional<platform::FileIdentity> known = platform::IdentifyFile(path);
    ASSERT_TRUE(known);
    GetParam().change(path);
    EXPECT_EQ(platform::SameFileOnDisk(path, known), GetParam().same);
    if (GetParam().same) {
        // A time brought up to date: the next look needs no reading.
        EXPECT_EQ(known, platform::IdentifyFile(path));
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, FileChangedOutside, testing::ValuesIn(kChanges),
                         [](const testing::TestParamInfo<OutsideChange>& info) { return info.param.name; });

TEST(FileIdentity, AFileThatWasMissingCountsAsChangedOnceItIsThere)
{
    TempDir folder;
    const std::string path = folder.file("new.plv");
    std::optional<platform::FileIdentity> known = platform::IdentifyFile(path);
    EXPECT_FALSE(known);
    EXPECT_TRUE(platform::SameFileOnDisk(path, known));
    WriteFile(path, "PLVOR");
    EXPECT_FALSE(platform::SameFileOnDisk(path, known));
}

// The content is read in blocks and taken eight bytes at a time in several lanes: one byte
// changed anywhere (in any lane, across a block of the read, in the last bytes) is a change,
// and the same bytes read again are none.
TEST(FileIdentity, OneByteChangedAnywhereInALargeFileIsSeen)
{
    TempDir folder;
    const std::string path = folder.file("large.plv");
    std::string content(2 * 65536 + 45, '\0');
    for (std::size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>('a' + i * 7 % 26);
    WriteFile(path, content);
    std::optional<platform::FileIdentity> known = platform::IdentifyFile(path);
    ASSERT_TRUE(known);
    EXPECT_EQ(known->size, content.size());
    EXPECT_TRUE(platform::SameFileOnDisk(path, known));

    const std::size_t last = content.size() - 1;
    for (const std::size_t at :
         {std::size_t{0}, std::size_t{7}, std::size_t{8}, std::size_t{31}, std::size_t{32},
          std::size_t{65535}, std::size_t{65536}, std::size_t{65537}, last - 13, last}) {
        SCOPED_TRACE(at);
        std::string changed = content;
        changed[at] = static_cast<char>(changed[at] ^ 0x20);
        WriteFile(path, changed);
        std::optional<platform::FileIdentity> before = known;
        EXPECT_FALSE(platform::SameFileOnDisk(path, before));
    }
    // Two eight-byte words of the same block swapped.
    std::string swapped = content;
    std::swap_ranges(swapped.begin(), swapped.begin() + 8, swapped.begin() + 8);
    ASSERT_NE(swapped, content);
    WriteFile(path, swapped);
    std::optional<platform::FileIdentity> before = known;
    EXPECT_FALSE(platform::SameFileOnDisk(path, before));
}

// A reader that feeds the bytes it reads in pieces of any size gets the identity that reading the
// file gives; a file whose size changed since it was read is read again.
TEST(FileIdentity, BytesFedAsReadGiveTheFilesOwnIdentity)
{
    TempDir folder;
    const std::string path = folder.file("read.plv");
    std::string content(1000, '\0');
    for (std::size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i * 13 % 251);
    WriteFile(path, content);
    const std::optional<platform::FileIdentity> onDisk = platform::IdentifyFile(path);
    ASSERT_TRUE(onDisk);
    for (const std::size_t piece : {1, 7, 31, 32, 33, 100, 1000}) {
        SCOPED_TRACE(piece);
        platform::ContentHasher hasher;
        for (std::size_t at = 0; at < content.size(); at += piece)
            hasher.Add(content.data() + at, std::min(piece, content.size() - at));
        EXPECT_EQ(platform::IdentifyFileRead(path, hasher), onDisk);
    }
    platform::ContentHasher partOnly;
    partOnly.Add(content.data(), 500);
    EXPECT_EQ(platform::IdentifyFileRead(path, partOnly), onDisk);
    std::filesystem::remove(path);
    EXPECT_FALSE(platform::IdentifyFileRead(path, partOnly));
}

} // namespace
