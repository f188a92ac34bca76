#pragma once
// Copy-on-write B+trees over the pages of a store file: the catalog, each table's records and
// BLOBs, and each key. Keys are byte strings in memcmp order; values are short byte strings.

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/store/indexed/Pager.h"

namespace rt::store {

// A place in a tree: the nodes from the root down to a leaf entry.
struct Cursor {
  std::vector<std::pair<NodePtr, int>> path;
  bool valid = false;
  std::string_view key() const { return path.back().first->Key(static_cast<std::size_t>(path.back().second)); }
  std::string_view val() const { return path.back().first->Val(static_cast<std::size_t>(path.back().second)); }
};

// Reading. Each returns 0 (cursor.valid tells whether an entry was found), Stale or an error.
int SeekFirst(PageSource& src, PageRef root, Cursor& c);
int SeekLast(PageSource& src, PageRef root, Cursor& c);
int SeekGE(PageSource& src, PageRef root, std::string_view key, Cursor& c);   // first entry >= key
int SeekLE(PageSource& src, PageRef root, std::string_view key, Cursor& c);   // last entry <= key
int SeekBelow(PageSource& src, PageRef root, std::string_view limit, Cursor& c);  // last < limit ("": last)
// The lowest string above every string that starts with `prefix`; "" when there is none (all of
// its bytes are FFh). With SeekBelow: the last entry that starts with `prefix` or less.
std::string PrefixSuccessor(std::string_view prefix);
int CursorNext(PageSource& src, Cursor& c);
int CursorPrev(PageSource& src, Cursor& c);

// Writing (root changes as pages are copied).
int TreePut(WriteTxn& t, PageRef& root, std::string_view key, std::string_view val);
int TreeErase(WriteTxn& t, PageRef& root, std::string_view key, bool* found = nullptr);
// Frees every page of a tree; pages that cannot be read are left (they only cost space).
void TreeFree(WriteTxn& t, PageRef root);
// Calls `page` for every page of a tree, parents before their children.
int VisitTree(PageSource& src, PageRef root, const std::function<void(PageRef)>& page);
// Copies every page of a tree to new pages (taken as the transaction takes them), children before
// their parents, and frees the old ones; root then names the copy.
int RelocateTree(WriteTxn& t, PageRef& root);
// Copies the pages of a tree that lie at or above page `limit` to new pages (and the pages on their
// paths, whose children change), taken as the transaction takes them, and frees the old ones;
// pages that this transaction wrote stay where they are. Root then names the new tree.
int RelocateAbove(WriteTxn& t, PageRef& root, std::uint32_t limit);
// Builds a compact tree from entries in ascending key order.
int TreeBuild(WriteTxn& t, const std::vector<std::pair<std::string, std::string>>& entries, PageRef& root);

}  // namespace rt::store
