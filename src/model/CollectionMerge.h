#pragma once

#include <iosfwd>
#include <string>
#include <vector>

class TTovTreeNodes;

// The three-way merge of collections: the version both sides started from (the base), this
// computer's version (mine) and another's (theirs) give one collection that holds both sides'
// work. Without a base (an empty base collection) the merge is two-way: nothing is deleted,
// and what the two sides hold differently is kept twice and reported.
//
// The rules, one per kind of change; "a side" is mine or theirs, "changed" means changed from
// the base.
//
// Matching
// - Texts are compared as the program shows them: a caption or description in Windows-1251
//   and the same text in UTF-8 are the same text.
// - A category is the same category on both sides when it stands at the same place: the same
//   captions from the top level down (the k-th of equal captions under one parent matches the
//   k-th). A category that one side renamed or moved is still found: by its links (it holds more
//   than half of the links of a base category that found no match), by its caption
//   (a moved category whose caption no other unmatched category has), or by its place (a
//   renamed category at the same position under the same parent).
// - A link is the same link when it has the same address, letter case ignored, in the same
//   category (the k-th of equal addresses matches the k-th); a link that one side moved to
//   another category is still the same link when no other category keeps that address.
//
// Changes
// - A change made on one side only is taken: an addition, a deletion, a new caption, icon,
//   address spelling or description, a move to another parent or category, a new order.
// - Order among the categories of a parent and among the links of a category follows the side
//   that changed it (mine when both did); what the other side added keeps its place after
//   the same neighbour it follows there (at the front when it has none).
// - The same link added on both sides into the same category appears once; the same
//   category (same caption under the same parent) added on both sides appears once. The same
//   link added on both sides into different categories appears once too, where mine put it:
//   MovedBoth.
//
// Matching: a category is found by its place (caption under its parent), unless most of the
// base category's links (two or more) are in a category of that side that no place of the base
// accounts for; then by its links, by the caption the other side gave it, or by its place when
// it is empty. Two categories of one caption under one parent, one that mine alone shows under
// that caption (new there, or renamed to it) and one that theirs alone does, are one: theirs'
// goes into mine's.
//
// Conflicts: nothing that either side added or edited is lost, and each case is reported.
// - A link deleted on one side and edited (description, address spelling, category) on the
//   other is kept, edited: DeletedAndEdited.
// - A description changed differently on both sides, or the same link added on both sides
//   with different descriptions, keeps both texts: mine's, a separating line, theirs:
//   BothDescriptions.
// - A category deleted on one side and renamed, moved or given another icon on the other is
//   kept, changed: CategoryDeletedAndChanged.
// - A category that one side deleted while the other added or edited something inside it (a
//   link, a category) is kept, holding only that: AddedIntoDeleted.
// - A category moved to different parents on both sides goes where mine put it; so does a
//   link moved to different categories: MovedBoth. A move that would put a category inside
//   itself keeps mine's place, or the top level.
// - A caption or icon changed differently on both sides takes mine's: RenamedBoth, IconBoth.

enum class MergeConflictKind {
    DeletedAndEdited,
    BothDescriptions,
    CategoryDeletedAndChanged,
    AddedIntoDeleted,
    MovedBoth,
    RenamedBoth,
    IconBoth,
};

struct MergeConflict
{
    MergeConflictKind kind;
    // The captions from the top level down to the category concerned, in the result.
    std::vector<std::string> path;
    // The link concerned; empty when the conflict is about the category itself.
    std::string address;
};

// What the merge changed in mine, items being links and categories alike.
struct MergeCounts
{
    int added = 0;   // in the result, not in mine
    int deleted = 0; // in mine, not in the result
    int moved = 0;   // in another category or under another parent than in mine
    int changed = 0; // another caption, icon, address spelling or description than in mine
    // The base's links, and how many of them the result no longer holds.
    int baseLinks = 0;
    int baseLinksDeleted = 0;
};

struct MergeResult
{
    MergeCounts counts;
    std::vector<MergeConflict> conflicts;
};

// The separating line between mine's and theirs' description when both changed it.
inline constexpr const char* kMergeDescriptionSeparator = "\r\n----------\r\n";

// Fills `out` (emptied first) with the merge of `mine` and `theirs` against `base`. `out` must
// be none of the three.
MergeResult MergeCollections(const TTovTreeNodes& base, const TTovTreeNodes& mine,
                             const TTovTreeNodes& theirs, TTovTreeNodes& out);
// The same merge written to `out` as a collection file, the bytes SaveToStream would write of
// `out` above, without building the merged collection.
MergeResult MergeCollectionsToStream(const TTovTreeNodes& base, const TTovTreeNodes& mine,
                                     const TTovTreeNodes& theirs, std::ostream& out);

// The conflict's category path as UTF-8, each caption decoded on its own, joined by "\".
std::string MergeConflictPath(const MergeConflict& conflict);
// A short English word for the kind, for command-line output: "deleted-and-edited", ...
const char* MergeConflictKindName(MergeConflictKind kind);
