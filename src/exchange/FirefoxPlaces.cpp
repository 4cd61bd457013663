#include "exchange/FirefoxPlaces.h"

#include "exchange/ExchangeText.h"
#include "exchange/PrivateCopy.h"
#include "platform/Errors.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <unordered_map>
#include <vector>

namespace exchange {

namespace {

constexpr std::string_view kSqliteMagic{"SQLite format 3\0", 16};

struct CloseDatabase
{
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Database = std::unique_ptr<sqlite3, CloseDatabase>;

struct FinalizeStatement
{
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

// One row of moz_bookmarks with the address of its place.
struct Row
{
    std::int64_t id = 0;
    std::int64_t parent = 0;
    std::int64_t position = 0;
    int type = 0;
    std::string title;
    std::string guid;
    std::string url;
};

enum RowType { kBookmark = 1, kFolder = 2, kSeparator = 3 };

// The browser's roots by their fixed identifiers, and the names the browser shows for them.
struct Root
{
    std::string_view guid;
    const char* caption;
};
constexpr Root kUserRoots[] = {
    {"menu________", "Bookmarks Menu"},
    {"toolbar_____", "Bookmarks Toolbar"},
    {"unfiled_____", "Other Bookmarks"},
    {"mobile______", "Mobile Bookmarks"},
};
constexpr std::string_view kRootGuid = "root________";
constexpr std::string_view kTagsGuid = "tags________";

// A damaged database can make SQLite walk its pages for long; the reads of a sound one take far
// fewer steps than this many per byte of the file.
constexpr std::uint64_t kStepsPerByte = 64;
constexpr std::uint64_t kLeastSteps = 64'000'000;
constexpr int kStepsPerCall = 10'000;

struct StepBudget
{
    std::uint64_t left = 0;
};

int spendSteps(void* data)
{
    auto& budget = *static_cast<StepBudget*>(data);
    if (budget.left < kStepsPerCall)
        return 1;
    budget.left -= kStepsPerCall;
    return 0;
}

std::string columnText(sqlite3_stmt* statement, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)))
                : std::string();
}

class PlacesReader
{
public:
    PlacesReader(sqlite3* db, const std::string& name, std::uint64_t size) : m_db(db), m_name(name)
    {
        m_budget.left = std::max<std::uint64_t>(kLeastSteps, size * kStepsPerByte);
        sqlite3_progress_handler(m_db, kStepsPerCall, spendSteps, &m_budget);
        // The database is outside input: its schema may not run functions with side effects,
        // and nothing may change it.
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
        sqlite3_limit(m_db, SQLITE_LIMIT_ATTACHED, 0);
    }

    BookmarkTree read()
    {
        checkSchema();
        readRows();
        return buildTree();
    }

private:
    [[noreturn]] void damaged()
    {
        std::string reason = sqlite3_errmsg(m_db);
        if (sqlite3_errcode(m_db) == SQLITE_INTERRUPT)
            reason = "reading it takes too long";
        throw EReadError(formatMessage("%s is damaged", m_name) + ": " + reason);
    }
    [[noreturn]] void foreign()
    {
        throw EReadError(formatMessage("%s is not a Firefox bookmark database (places.sqlite)", m_name));
    }

    Statement prepare(const char* sql)
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) != SQLITE_OK) {
            sqlite3_finalize(statement);
            const int code = sqlite3_errcode(m_db);
            if (code == SQLITE_NOTADB)
                foreign();
            damaged();
        }
        return Statement(statement);
    }

    // Both tables must be plain tables of the database: no view or virtual table stands in for
    // them, so reading runs no code of the file's.
    void checkSchema()
    {
        Statement schema = prepare("SELECT name, sql FROM sqlite_schema WHERE type = 'table' AND name IN "
                                   "('moz_bookmarks', 'moz_places')");
        int tables = 0;
        int result;
        while ((result = sqlite3_step(schema.get())) == SQLITE_ROW) {
            const std::string sql = columnText(schema.get(), 1);
            if (sql.size() >= 14 && sql.compare(0, 14, "CREATE VIRTUAL") == 0)
                foreign();
            ++tables;
        }
        if (result != SQLITE_DONE)
            damaged();
        if (tables != 2)
            foreign();
        Statement version = prepare("PRAGMA user_version");
        if (sqlite3_step(version.get()) != SQLITE_ROW)
            damaged();
        const std::int64_t number = sqlite3_column_int64(version.get(), 0);
        if (number < kOldestPlacesVersion || number > kNewestPlacesVersion)
            throw EReadError(
                formatMessage("%s is a Firefox bookmark database of an unknown version", m_name) + " (" +
                std::to_string(number) + ")");
    }

    // The rows come unsorted: sorting 100,000 of them in SQL costs far more than in memory.
    void readRows()
    {
        Statement rows = prepare("SELECT b.id, b.type, b.parent, b.position, b.title, b.guid, p.url "
                                 "FROM moz_bookmarks b LEFT JOIN moz_places p ON p.id = b.fk");
        int result;
        while ((result = sqlite3_step(rows.get())) == SQLITE_ROW) {
            sqlite3_stmt* s = rows.get();
            Row row;
            row.id = sqlite3_column_int64(s, 0);
            row.type = sqlite3_column_int(s, 1);
            row.parent = sqlite3_column_int64(s, 2);
            row.position = sqlite3_column_int64(s, 3);
            row.title = columnText(s, 4);
            row.guid = columnText(s, 5);
            row.url = columnText(s, 6);
            m_rows.push_back(std::move(row));
        }
        if (result != SQLITE_DONE)
            damaged();
    }

    BookmarkTree buildTree()
    {
        const std::size_t count = m_rows.size();
        std::unordered_map<std::int64_t, std::size_t> byId;
        byId.reserve(count);
        for (std::size_t i = 0; i < count; ++i)
            byId.emplace(m_rows[i].id, i);
        std::size_t root = count;
        for (std::size_t i = 0; i < count && root == count; ++i)
            if (m_rows[i].guid == kRootGuid)
                root = i;
        if (root == count)
            throw EReadError(formatMessage("%s is damaged", m_name) + ": it has no root of the bookmarks");

        // Each folder's children, in the browser's order, as one sorted list of (parent, row).
        struct Child
        {
            std::size_t parent;
            std::int64_t position;
            std::size_t row;
        };
        std::vector<Child> children;
        children.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            const auto parent = byId.find(m_rows[i].parent);
            if (i != root && parent != byId.end())
                children.push_back({parent->second, m_rows[i].position, i});
        }
        std::sort(children.begin(), children.end(), [&](const Child& a, const Child& b) {
            if (a.parent != b.parent)
                return a.parent < b.parent;
            if (a.position != b.position)
                return a.position < b.position;
            return m_rows[a.row].id < m_rows[b.row].id;
        });
        std::vector<std::size_t> first(count + 1, 0); // children of row r: [first[r], first[r + 1])
        for (const Child& child : children)
            ++first[child.parent + 1];
        for (std::size_t i = 0; i < count; ++i)
            first[i + 1] += first[i];

        BookmarkTree tree;
        tree.title = "Firefox";
        std::vector<bool> seen(count, false);
        seen[root] = true;
        std::size_t reached = 1;
        // Pre-order with an explicit stack of rows with the folder of the tree they go to,
        // children pushed last first; the root's own children are the browser's roots.
        struct Pending
        {
            std::size_t row;
            std::size_t folder;
            bool isRoot;
        };
        std::vector<Pending> pending;
        const auto pushChildren = [&](std::size_t row, std::size_t folder, bool isRoot) {
            for (std::size_t c = first[row + 1]; c-- > first[row];)
                pending.push_back({children[c].row, folder, isRoot});
        };
        pushChildren(root, 0, true);
        while (!pending.empty()) {
            const Pending next = pending.back();
            pending.pop_back();
            if (seen[next.row])
                continue;
            seen[next.row] = true;
            ++reached;
            const Row& r = m_rows[next.row];
            const bool empty = first[next.row] == first[next.row + 1];
            if (r.type == kFolder && next.isRoot && (r.guid == kTagsGuid || empty)) {
                ++tree.summary.roots;
                if (r.guid == kTagsGuid)
                    reached += countTags(next.row, first, children, seen, tree.summary);
            } else if (r.type == kFolder) {
                std::string caption = OnOneLine(FromUtf8(r.title));
                const auto known = std::find_if(std::begin(kUserRoots), std::end(kUserRoots),
                                                [&](const Root& root) { return root.guid == r.guid; });
                if (next.isRoot && known != std::end(kUserRoots))
                    caption = known->caption;
                pushChildren(next.row, tree.addFolder(next.folder, std::move(caption)), false);
            } else if (r.type == kSeparator) {
                ++tree.summary.separators;
            } else if (r.type != kBookmark || r.url.empty()) {
                ++tree.summary.others;
            } else if (r.url.compare(0, 6, "place:") == 0) {
                ++tree.summary.queries;
            } else {
                const std::size_t link = tree.addLink(next.folder, FromUtf8(r.url));
                tree.folder(next.folder).links[link].description = OnOneLine(FromUtf8(r.title));
            }
        }
        // Rows that no root reaches: left behind by a crash of the browser, or damage.
        tree.summary.others += static_cast<int>(count - reached);
        return tree;
    }

    // The tags folder holds one folder per tag, and in it one row per bookmark so tagged.
    template <typename Children>
    std::size_t countTags(std::size_t tags, const std::vector<std::size_t>& first, const Children& children,
                          std::vector<bool>& seen, ImportSummary& summary)
    {
        std::size_t reached = 0;
        for (std::size_t c = first[tags]; c < first[tags + 1]; ++c) {
            const std::size_t tag = children[c].row;
            if (seen[tag])
                continue;
            seen[tag] = true;
            ++reached;
            for (std::size_t t = first[tag]; t < first[tag + 1]; ++t) {
                const std::size_t row = children[t].row;
                if (seen[row] || m_rows[row].type == kFolder)
                    continue; // a folder in a tag, which Firefox never makes, is left to the rest
                seen[row] = true;
                ++reached;
                ++summary.tags;
            }
        }
        return reached;
    }

    sqlite3* m_db;
    const std::string& m_name;
    StepBudget m_budget;
    std::vector<Row> m_rows;
};

Database openDatabase(const std::string& path, int flags)
{
    sqlite3* db = nullptr;
    const int result = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    Database owner(db);
    if (result != SQLITE_OK)
        throw EFOpenError(formatMessage("Cannot open file %s", path));
    return owner;
}

void checkMagic(std::string_view head, const std::string& name)
{
    if (head.substr(0, kSqliteMagic.size()) != kSqliteMagic)
        throw EReadError(formatMessage("%s is not a Firefox bookmark database (places.sqlite)", name));
}

} // namespace

BookmarkTree ReadFirefoxPlaces(const std::string& fileName)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(fileName, error);
    if (error || !std::filesystem::is_regular_file(fileName, error))
        throw EFOpenError(formatMessage("Cannot open file %s", fileName));
    const PrivateCopy copy({fileName, fileName + "-wal"});
    {
        std::FILE* file = std::fopen(copy.path().c_str(), "rb");
        if (!file)
            throw EFOpenError(formatMessage("Cannot open file %s", fileName));
        char head[16] = {};
        const std::size_t got = std::fread(head, 1, sizeof head, file);
        std::fclose(file);
        checkMagic(std::string_view(head, got), fileName);
    }
    // The copy is opened for writing so that SQLite can take in its `-wal`; it is ours alone.
    Database db = openDatabase(copy.path(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
    return PlacesReader(db.get(), fileName, size).read();
}

BookmarkTree ReadFirefoxPlacesFromMemory(std::string_view bytes, const std::string& name)
{
    checkMagic(bytes, name);
    // A database in write-ahead mode reads from memory as one in rollback mode: its file
    // format bytes say which.
    auto* buffer = static_cast<unsigned char*>(sqlite3_malloc64(bytes.size()));
    if (!buffer)
        throw EOutOfResources("Out of memory");
    std::memcpy(buffer, bytes.data(), bytes.size());
    if (bytes.size() > 19 && buffer[18] == 2 && buffer[19] == 2)
        buffer[18] = buffer[19] = 1;
    Database db = openDatabase(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY | SQLITE_OPEN_NOMUTEX);
    if (sqlite3_deserialize(db.get(), "main", buffer, static_cast<sqlite3_int64>(bytes.size()),
                            static_cast<sqlite3_int64>(bytes.size()),
                            SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY) != SQLITE_OK)
        throw EReadError(formatMessage("%s is damaged", name));
    return PlacesReader(db.get(), name, bytes.size()).read();
}

} // namespace exchange
