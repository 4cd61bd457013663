#pragma once

#include <filesystem>
#include <string>

struct sqlite3;

// Browser bookmark stores made for tests: a places.sqlite with Firefox's schema and a Chromium
// Bookmarks file, small ones of known content and large ones for speed.
namespace testing_support {

// A places.sqlite in `folder` with the tables, roots and version of Firefox's: under the menu
// a link and the folder "Reading" (three deep, with a separator, a `place:` query, links in
// another order than their rows, one with a Cyrillic title), a link on the toolbar, a tag on
// the Cyrillic link, and one more link under "Other Bookmarks" whose row is only in
// places.sqlite-wal. Returns the database's file name.
std::string MakeFirefoxPlaces(const std::filesystem::path& folder);

// A places.sqlite in `folder` with `count` links spread over folders of a hundred each.
std::string MakeLargeFirefoxPlaces(const std::filesystem::path& folder, int count);

// A Chromium Bookmarks file in `folder`: the bar with a link and a folder two deep, a link with
// a Cyrillic title, "other" with one link, empty mobile bookmarks. Returns the file name.
std::string MakeChromiumBookmarks(const std::filesystem::path& folder);

// A Bookmarks file in `folder` with `count` links spread over folders of a hundred each.
std::string MakeLargeChromiumBookmarks(const std::filesystem::path& folder, int count);

// Runs SQL on a places.sqlite, keeping what it writes in the -wal.
void ChangePlaces(const std::string& places, const char* sql);

// Holds a places.sqlite as the running browser does: its own connection in exclusive locking
// mode, with one more link written while the lock is held.
class RunningFirefox
{
public:
    explicit RunningFirefox(const std::string& places);
    ~RunningFirefox();
    RunningFirefox(const RunningFirefox&) = delete;
    RunningFirefox& operator=(const RunningFirefox&) = delete;

private:
    sqlite3* m_db = nullptr;
};

// Whether another connection can read the database now (false while it is locked), and how
// many bookmarks it sees when it opens the main file alone, as an immutable open does.
bool PlacesReadable(const std::string& places);
int BookmarksInMainFileAlone(const std::string& places);

} // namespace testing_support
