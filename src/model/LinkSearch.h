#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

class TTovTreeNode;
class TTovTreeNodes;

// Finding links by words of their address or description.
//
// A link matches when every word of the find text occurs in its address or in its description
// (each word in either, in any order), letters compared without regard to case by the
// program's own case rules, the bytes decoded as the program shows them (UTF-8, or
// Windows-1251 where they are not UTF-8). Words are separated by blanks; a text without words
// matches nothing. Links are found in tree order of their categories and list order within one.

// The letters of `text` in lower case, as UTF-8: the form in which words and links are compared.
std::string FoldedForSearch(std::string_view text);

// The folded words of a find text.
std::vector<std::string> SearchWords(std::string_view text);

// The first line of a description: up to its first line break.
std::string_view FirstLine(std::string_view description);

struct TFoundLink
{
    const TTovTreeNode* category = nullptr;
    int link = 0;

    bool operator==(const TFoundLink&) const = default;
};

struct TLinkSearchResult
{
    // The first links found, at most as many as asked for.
    std::vector<TFoundLink> links;
    // How many links match in all.
    std::size_t total = 0;
};

// Searches a collection, keeping each category's links in folded form between searches. A
// category is folded again only when one of its two lists has changed (or it is new), so a
// search after an edit costs the edited category and a walk over the others.
class TLinkSearch
{
public:
    TLinkSearchResult Find(const TTovTreeNodes& nodes, std::string_view text,
                           std::size_t keep = std::numeric_limits<std::size_t>::max());
    // Lets the folded text go, for when no search is expected for a while.
    void Forget();

    // The folded form of one category's links.
    struct Folded
    {
        std::uint64_t addresses = 0; // versions of the lists it was made from
        std::uint64_t descriptions = 0;
        // Link i is its folded address, a zero byte, its folded description and a zero byte,
        // ending at ends[i].
        std::string text;
        std::vector<std::size_t> ends;
    };

private:
    void regroup(const TTovTreeNodes& nodes, std::size_t from);

    struct Category
    {
        const TTovTreeNode* node;
        Folded folded;
    };
    // The categories in the tree order of the last search.
    std::vector<Category> m_categories;
};

// Every link that matches `text`, passed to `found` in order, without keeping anything folded:
// for a single search, such as one from the command line.
std::size_t FindLinks(const TTovTreeNodes& nodes, std::string_view text,
                      const std::function<void(const TTovTreeNode*, int)>& found);
