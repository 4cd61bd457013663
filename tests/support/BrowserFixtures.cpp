/*
 * Builds browser bookmark stores on disk for tests: places databases through SQLite, and Bookmarks
 * JSON files written as text. makePlaces creates the schema, commits the main content in one
 * transaction and truncates the write-ahead log into the main file. It then turns off the
 * checkpoint on close, so the final statement's rows live only in the -wal file. ChangePlaces and
 * RunningFirefox reopen the same database to add rows that stay in the log or to hold an exclusive
 * lock. PlacesReadable and BookmarksInMainFileAlone report what a separate reader then sees.
 */
#include "support/BrowserFixtures.h"

#include <sqlite3.h>

#include <fstream>
#include <stdexcept>
#include <vector>

namespace testing_support {

namespace {

// Firefox's tables as its places database has them (user_version 77), less the tables that
// the bookmarks never touch.
constexpr const char* kSchema = R"sql(
PRAGMA user_version = 77;
PRAGMA journal_mode = WAL;
CREATE TABLE moz_places (id INTEGER PRIMARY KEY, url LONGVARCHAR, title LONGVARCHAR, rev_host LONGVARCHAR,
  visit_count INTEGER DEFAULT 0, hidden INTEGER DEFAULT 0 NOT NULL, typed INTEGER DEFAULT 0 NOT NULL,
  frecency INTEGER DEFAULT -1 NOT NULL, last_visit_date INTEGER, guid TEXT,
  foreign_count INTEGER DEFAULT 0 NOT NULL, url_hash INTEGER DEFAULT 0 NOT NULL, description TEXT,
  preview_image_url TEXT, site_name TEXT, origin_id INTEGER, recalc_frecency INTEGER NOT NULL DEFAULT 0,
  alt_frecency REAL, recalc_alt_frecency INTEGER NOT NULL DEFAULT 0);
CREATE TABLE moz_bookmarks (id INTEGER PRIMARY KEY, type INTEGER, fk INTEGER DEFAULT NULL, parent INTEGER,
  position INTEGER, title LONGVARCHAR, keyword_id INTEGER, folder_type TEXT, dateAdded INTEGER,
  lastModified INTEGER, guid TEXT, syncStatus INTEGER NOT NULL DEFAULT 0,
  syncChangeCounter INTEGER NOT NULL DEFAULT 1);
CREATE INDEX moz_bookmarks_itemindex ON moz_bookmarks (fk, type);
CREATE INDEX moz_bookmarks_parentindex ON moz_bookmarks (parent, position);
CREATE UNIQUE INDEX moz_bookmarks_guid_uniqueindex ON moz_bookmarks (guid);
CREATE UNIQUE INDEX moz_places_url_hashindex ON moz_places (url_hash, url);
INSERT INTO moz_bookmarks (id, type, parent, position, title, guid) VALUES
  (1, 2, 0, 0, '', 'root________'),
  (2, 2, 1, 0, 'menu', 'menu________'),
  (3, 2, 1, 1, 'toolbar', 'toolbar_____'),
  (4, 2, 1, 2, 'tags', 'tags________'),
  (5, 2, 1, 3, 'unfiled', 'unfiled_____'),
  (6, 2, 1, 4, 'mobile', 'mobile______');
)sql";

// The user's bookmarks: ids of rows and places are fixed so that positions, not ids, give the
// order in "Reading".
constexpr const char* kBookmarks = R"sql(
INSERT INTO moz_places (id, url, title, guid) VALUES
  (1, 'https://www.mozilla.org/firefox/central/', 'Getting Started', 'place1'),
  (2, 'https://example.org/long-read?a=1&b=2', 'Long', 'place2'),
  (3, 'https://example.org/short', 'Short', 'place3'),
  (4, 'https://example.org/quantum', 'Quantum', 'place4'),
  (5, 'place:sort=8&maxResults=10', 'Recent', 'place5'),
  (6, 'https://developer.mozilla.org/', 'MDN', 'place6'),
  (7, 'https://example.org/wal', 'Wal', 'place7'),
  (8, 'https://example.org/while-running', 'Running', 'place8');
INSERT INTO moz_bookmarks (id, type, fk, parent, position, title, guid) VALUES
  (10, 1, 1, 2, 0, 'Getting Started', 'bm10'),
  (11, 2, NULL, 2, 1, 'Reading', 'bm11'),
  (12, 1, 2, 11, 4, 'A long read', 'bm12'),
  (13, 1, 3, 11, 3, 'A short read', 'bm13'),
  (14, 3, NULL, 11, 1, NULL, 'bm14'),
  (15, 2, NULL, 11, 0, 'Science', 'bm15'),
  (16, 2, NULL, 15, 0, 'Physics', 'bm16'),
  (17, 1, 4, 16, 0, 'Квантовая механика', 'bm17'),
  (18, 1, 5, 11, 2, 'Recently Bookmarked', 'bm18'),
  (19, 1, 6, 3, 0, 'MDN Web Docs', 'bm19'),
  (20, 2, NULL, 4, 0, 'physics', 'bm20'),
  (21, 1, 4, 20, 0, NULL, 'bm21');
)sql";

// sqlite3_exec runs every statement in the text in turn. The error message it allocates is copied
// and freed before the throw, and "?" stands in when SQLite gave none.
void run(sqlite3* db, const char* sql)
{
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string text = message ? message : "?";
        sqlite3_free(message);
        throw std::runtime_error("sqlite: " + text);
    }
}

sqlite3* open(const std::string& path, int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)
{
    sqlite3* db = nullptr;
    // A failed open can still hand back a connection handle, so it is closed before throwing;
    // closing a null handle does nothing.
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        throw std::runtime_error("sqlite: cannot open " + path);
    }
    return db;
}

std::string makePlaces(const std::filesystem::path& folder, const std::vector<std::string>& main,
                       const char* walOnly)
{
    const std::string path = (folder / "places.sqlite").string();
    // The old database is removed first, so a rerun in the same folder starts from an empty file.
    std::filesystem::remove(path);
    sqlite3* db = open(path);
    run(db, kSchema);
    // All main statements share one transaction, which keeps the large variants from committing
    // row by row.
    run(db, "BEGIN");
    for (const std::string& sql : main)
        run(db, sql.c_str());
    run(db, "COMMIT");
    // TRUNCATE copies every committed row into places.sqlite and empties the -wal, so an immutable
    // open of the main file alone sees the main content.
    run(db, "PRAGMA wal_checkpoint(TRUNCATE)");
    // What comes now stays in the -wal: Firefox checkpoints rarely, and not when it ends.
    int off = 1;
    // From here on, closing does not checkpoint. The int receives the setting as it stands after
    // the call.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, &off);
    // The journal mode set by the schema is WAL and stays with the file, so these rows are written
    // only to the -wal.
    run(db, walOnly);
    sqlite3_close(db);
    return path;
}

} // namespace

std::string MakeFirefoxPlaces(const std::filesystem::path& folder)
{
    // Row 22 is a link to place 7 under root 5, the unfiled folder, at position 0. It is the one
    // row a reader finds only through the log.
    return makePlaces(folder, {kBookmarks},
                      "INSERT INTO moz_bookmarks (id, type, fk, parent, position, title, guid) VALUES "
                      "(22, 1, 7, 5, 0, 'Written last', 'bm22')");
}

std::string MakeLargeFirefoxPlaces(const std::filesystem::path& folder, int count)
{
    std::string places = "INSERT INTO moz_places (id, url, title, guid) VALUES ";
    std::string bookmarks = "INSERT INTO moz_bookmarks (id, type, fk, parent, position, title, guid) VALUES ";
    // Folders are the count divided by a hundred, rounded up: 250 links give 3 folders, ids 100 to
    // 102, at positions 0 to 2 under the menu root.
    const int folders = (count + 99) / 100;
    for (int f = 0; f < folders; ++f) {
        const int id = 100 + f;
        bookmarks += (f ? ",(" : "(") + std::to_string(id) + ",2,NULL,2," + std::to_string(f) + ",'Folder " +
                     std::to_string(f) + "','f" + std::to_string(f) + "')";
    }
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        places += (i ? ",(" : "(") + std::to_string(i + 1) + ",'https://example.org/pages/" + n +
                  "/index.html?from=bookmarks','Page " + n + "','p" + n + "')";
        // Link i points at place i+1, sits in folder 100 + i/100 at position i%100, and has id
        // 1,000,000 + i, clear of the folder ids. For example, i = 250 goes into folder 102 at
        // position 50. Each link row starts with a comma because at least one folder row comes
        // before it whenever count is positive.
        bookmarks += ",(" + std::to_string(1'000'000 + i) + ",1," + std::to_string(i + 1) + "," +
                     std::to_string(100 + i / 100) + "," + std::to_string(i % 100) +
                     ",'A page of the site, number " + n + "','b" + n + "')";
    }
    // "SELECT 1" writes nothing, so everything in the large store sits in the main file.
    return makePlaces(folder, {places, bookmarks}, "SELECT 1");
}

std::string MakeChromiumBookmarks(const std::filesystem::path& folder)
{
    const std::string path = (folder / "Bookmarks").string();
    std::ofstream(path, std::ios::binary) << R"json({
   "checksum": "0123456789abcdef0123456789abcdef",
   "roots": {
      "bookmark_bar": {
         "children": [ {
            "date_added": "13300000000000000", "guid": "a1", "id": "5", "name": "The Chromium Projects",
            "type": "url", "url": "https://www.chromium.org/"
         }, {
            "children": [ {
               "children": [ {
                  "guid": "a4", "id": "8", "name": "Квантовая механика", "type": "url",
                  "url": "https://example.org/quantum"
               } ],
               "guid": "a3", "id": "7", "name": "Physics", "type": "folder"
            }, {
               "guid": "a5", "id": "9", "name": "Tracker", "type": "url",
               "url": "https://example.com/tracker?id=1&view=board"
            } ],
            "guid": "a2", "id": "6", "name": "Work", "type": "folder"
         } ],
         "guid": "0bc5d13f-2cba-5d74-951f-3f233fe6c908", "id": "1", "name": "Bookmarks bar", "type": "folder"
      },
      "other": {
         "children": [ {
            "guid": "a6", "id": "10", "name": "Files", "type": "url", "url": "ftp://ftp.example.com/pub/"
         } ],
         "guid": "82b081ec-3dd3-529c-8475-ab6c344590dd", "id": "2", "name": "Other bookmarks", "type": "folder"
      },
      "synced": {
         "children": [ ],
         "guid": "4cf2e351-0e85-532b-bb37-df045d8f8d0f", "id": "3", "name": "Mobile bookmarks", "type": "folder"
      }
   },
   "version": 1
}
)json";
    return path;
}

std::string MakeLargeChromiumBookmarks(const std::filesystem::path& folder, int count)
{
    const std::string path = (folder / "Bookmarks").string();
    std::string json = R"({"checksum": "", "roots": {"bookmark_bar": {"children": [)";
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        // Every hundredth link opens a new folder, and each folder after the first closes the
        // previous one's children array and object with "]},". Link 0 opens Folder 0 with nothing
        // before it, and link 100 closes it and opens Folder 1. Other links are joined with a
        // comma.
        if (i % 100 == 0)
            json += std::string(i ? "]}," : "") + R"({"type": "folder", "name": "Folder )" +
                    std::to_string(i / 100) +
                    R"(", "date_added": "13300000000000000", "guid": "00000000-0000-4000-8000-)" + n +
                    R"(", "children": [)";
        else
            json += ",";
        json +=
            R"({"date_added": "13300000000000000", "date_last_used": "0", "guid": "00000000-0000-4000-8000-)" +
            n + R"(", "id": ")" + n +
            R"(", "meta_info": {"power_bookmark_meta": ""}, "name": "A page of the site, number )" + n +
            R"(", "type": "url", "url": "https://example.org/pages/)" + n + R"(/index.html?from=bookmarks"})";
    }
    // The last folder is closed only if one was opened; with a count of 0 the bar's children stay
    // an empty array.
    json += count ? "]}" : "";
    json +=
        R"(], "name": "Bookmarks bar", "type": "folder"}, "other": {"children": [], "name": "Other bookmarks", "type": "folder"}}, "version": 1})";
    std::ofstream(path, std::ios::binary) << json;
    return path;
}

void ChangePlaces(const std::string& places, const char* sql)
{
    sqlite3* db = open(places);
    int off = 1;
    // As in makePlaces, checkpointing on close is off, so what the SQL writes stays in the -wal
    // for readers to find there.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, &off);
    run(db, sql);
    sqlite3_close(db);
}

RunningFirefox::RunningFirefox(const std::string& places)
{
    m_db = open(places);
    // In WAL mode, exclusive locking keeps the lock from the first write until the connection
    // closes. The insert below takes it, and PlacesReadable is false while this object lives.
    run(m_db, "PRAGMA locking_mode = EXCLUSIVE");
    run(m_db, "INSERT INTO moz_bookmarks (id, type, fk, parent, position, title, guid) VALUES "
              "(23, 1, 8, 5, 1, 'Added while running', 'bm23')");
}

RunningFirefox::~RunningFirefox()
{
    // This connection keeps the default close behaviour, so closing releases the lock and may
    // checkpoint the -wal into the main file.
    sqlite3_close(m_db);
}

bool PlacesReadable(const std::string& places)
{
    sqlite3* db = open(places, SQLITE_OPEN_READONLY);
    // Any error, such as the database being busy under another connection's exclusive lock, counts
    // as not readable. A file that cannot be opened throws from open instead.
    const int result = sqlite3_exec(db, "SELECT count(*) FROM moz_bookmarks", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return result == SQLITE_OK;
}

int BookmarksInMainFileAlone(const std::string& places)
{
    // immutable=1 makes SQLite read the main file without locks and without the -wal, so rows held
    // only in the log are not counted.
    sqlite3* db = open("file:" + places + "?immutable=1", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
    sqlite3_stmt* statement = nullptr;
    int count = -1;
    // Only rows of type 1 (links) are counted. The result stays -1 when preparing or stepping
    // fails.
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM moz_bookmarks WHERE type = 1", -1, &statement,
                           nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        count = sqlite3_column_int(statement, 0);
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return count;
}

} // namespace testing_support
