#include "platform/store/indexed/BTree.h"

#include <algorithm>

#include "platform/core/Errors.h"

namespace rt::store {

namespace {

constexpr int MaxDepth = 40;

// The child of a branch that holds key: the number of keys <= key.
std::size_t ChildIndex(const Node& n, std::string_view key) {
  std::size_t lo = 0, hi = n.Count();
  while (lo < hi) {
    std::size_t mid = (lo + hi) / 2;
    if (key < n.Key(mid)) hi = mid;
    else lo = mid + 1;
  }
  return lo;
}

// The first entry of a leaf >= key.
std::size_t LeafIndex(const Node& n, std::string_view key) {
  std::size_t lo = 0, hi = n.Count();
  while (lo < hi) {
    std::size_t mid = (lo + hi) / 2;
    if (n.Key(mid) < key) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

// Descends to the leftmost (or rightmost) leaf below the cursor's last node: the cursor steps onto
// it in order.
int DescendEdge(PageSource& src, Cursor& c, bool left) {
  while (!c.path.back().first->leaf) {
    if (c.path.size() > MaxDepth) return InvalidFile;
    const Node& n = *c.path.back().first;
    PageRef kid = n.kids[static_cast<std::size_t>(c.path.back().second)];
    NodePtr child;
    int rc = src.LoadPassing(kid, child);
    if (rc) return rc;
    if (child->leaf ? child->Count() == 0 : child->kids.empty()) return InvalidFile;
    int at = left ? 0 : static_cast<int>(child->leaf ? child->Count() - 1 : child->kids.size() - 1);
    c.path.emplace_back(child, at);
  }
  c.valid = true;
  return 0;
}

int SeekEdge(PageSource& src, PageRef root, Cursor& c, bool left) {
  c.path.clear();
  c.valid = false;
  if (root.null()) return 0;
  NodePtr n;
  int rc = src.Load(root, n);
  if (rc) return rc;
  if (n->leaf && n->Count() == 0) return 0;
  if (!n->leaf && n->kids.empty()) return InvalidFile;
  c.path.emplace_back(n, left ? 0 : static_cast<int>(n->leaf ? n->Count() - 1 : n->kids.size() - 1));
  return DescendEdge(src, c, left);
}

}  // namespace

int SeekFirst(PageSource& src, PageRef root, Cursor& c) { return SeekEdge(src, root, c, true); }
int SeekLast(PageSource& src, PageRef root, Cursor& c) { return SeekEdge(src, root, c, false); }

int SeekGE(PageSource& src, PageRef root, std::string_view key, Cursor& c) {
  c.path.clear();
  c.valid = false;
  if (root.null()) return 0;
  PageRef at = root;
  for (;;) {
    if (c.path.size() > MaxDepth) return InvalidFile;
    NodePtr n;
    int rc = src.Load(at, n);
    if (rc) return rc;
    if (n->leaf) {
      std::size_t i = LeafIndex(*n, key);
      if (i < n->Count()) {
        c.path.emplace_back(n, static_cast<int>(i));
        c.valid = true;
        return 0;
      }
      if (n->Count() == 0) return 0;
      c.path.emplace_back(n, static_cast<int>(n->Count() - 1));
      c.valid = true;
      return CursorNext(src, c);
    }
    std::size_t i = ChildIndex(*n, key);
    c.path.emplace_back(n, static_cast<int>(i));
    at = n->kids[i];
  }
}

int SeekLE(PageSource& src, PageRef root, std::string_view key, Cursor& c) {
  int rc = SeekGE(src, root, key, c);
  if (rc) return rc;
  if (c.valid && c.key() == key) return 0;
  if (c.valid) return CursorPrev(src, c);
  return SeekLast(src, root, c);
}

int SeekBelow(PageSource& src, PageRef root, std::string_view limit, Cursor& c) {
  if (limit.empty()) return SeekLast(src, root, c);
  int rc = SeekGE(src, root, limit, c);
  if (rc) return rc;
  return c.valid ? CursorPrev(src, c) : SeekLast(src, root, c);
}

std::string PrefixSuccessor(std::string_view prefix) {
  std::string s(prefix);
  while (!s.empty() && static_cast<unsigned char>(s.back()) == 0xFF) s.pop_back();
  if (!s.empty()) s.back() = static_cast<char>(static_cast<unsigned char>(s.back()) + 1);
  return s;
}

int CursorNext(PageSource& src, Cursor& c) {
  if (!c.valid) return 0;
  // Climb to the first node that has something to the right, then go down its left edge.
  for (std::size_t depth = c.path.size(); depth-- > 0;) {
    auto& [n, i] = c.path[depth];
    std::size_t size = n->leaf ? n->Count() : n->kids.size();
    if (static_cast<std::size_t>(i) + 1 < size) {
      ++i;
      c.path.resize(depth + 1);
      return DescendEdge(src, c, true);
    }
  }
  c.valid = false;
  return 0;
}

int CursorPrev(PageSource& src, Cursor& c) {
  if (!c.valid) return 0;
  for (std::size_t depth = c.path.size(); depth-- > 0;) {
    auto& [n, i] = c.path[depth];
    if (i > 0) {
      --i;
      c.path.resize(depth + 1);
      return DescendEdge(src, c, false);
    }
  }
  c.valid = false;
  return 0;
}

namespace {

struct Split {
  bool happened = false;
  std::string sep;
  PageRef right;
};

// The shortest key that lies above `left` and at or below `right` (left < right): all a branch
// needs to tell the two pages apart. Key images are padded to their full width, so this keeps
// branches small and trees shallow.
std::string Separator(std::string_view left, std::string_view right) {
  std::size_t i = 0;
  while (i < left.size() && i < right.size() && left[i] == right[i]) ++i;
  return std::string(right.substr(0, std::min(i + 1, right.size())));
}

// Splits an overfull node: the upper part moves to a new page. A leaf that overflowed by an entry
// added at the end of the tree (ascending record numbers, auto-numbers) keeps everything but
// that entry, so that trees filled in order end up with full pages rather than half-full ones.
void SplitNode(WriteTxn& t, Node& n, Split& out, bool appended) {
  auto right = std::make_shared<Node>();
  right->leaf = n.leaf;
  right->Recount();
  std::size_t total = n.bytes;
  if (n.leaf) {
    std::size_t acc = 3, i = 0;
    if (appended) {
      i = n.Count() - 1;
    } else {
      while (i + 1 < n.Count() && acc + n.EntrySize(i) <= total / 2) acc += n.EntrySize(i++);
    }
    if (i == 0) i = 1;
    n.MoveTail(i, *right);
    out.sep = Separator(n.Key(n.Count() - 1), right->Key(0));
  } else {
    std::size_t acc = 15, m = 0;
    while (m + 2 < n.Count() && acc + n.EntrySize(m) <= total / 2) acc += n.EntrySize(m++);
    // Key(m) moves up; kids 0..m stay, kids m+1.. move right.
    out.sep = std::string(n.Key(m));
    n.MoveTail(m + 1, *right);
    n.Erase(m);
    right->kids.assign(n.kids.begin() + static_cast<std::ptrdiff_t>(m + 1), n.kids.end());
    n.kids.resize(m + 1);
  }
  n.Recount();
  right->Recount();
  out.happened = true;
  out.right = t.NewNode(right, appended);
}

// rightmost: ref is the last page of its level (every branch above chose its last child).
int PutRec(WriteTxn& t, PageRef& ref, std::string_view key, std::string_view val, Split& split, int depth,
           bool rightmost) {
  if (depth > MaxDepth) return InvalidFile;
  Node* n = nullptr;
  int rc = t.Mutable(ref, n, rightmost);
  if (rc) return rc;
  bool appended = false;
  if (n->leaf) {
    std::size_t i = LeafIndex(*n, key);
    appended = rightmost && i == n->Count();
    if (i < n->Count() && n->Key(i) == key) n->SetVal(i, val);
    else n->Insert(i, key, val);
  } else {
    std::size_t i = ChildIndex(*n, key);
    Split below;
    rc = PutRec(t, n->kids[i], key, val, below, depth + 1, rightmost && i + 1 == n->kids.size());
    if (rc) return rc;
    if (below.happened) {
      n->Insert(i, below.sep);
      n->kids.insert(n->kids.begin() + static_cast<std::ptrdiff_t>(i + 1), below.right);
    }
  }
  if (n->bytes > PageBodySize) SplitNode(t, *n, split, appended);
  return 0;
}

int EraseRec(WriteTxn& t, PageRef& ref, std::string_view key, bool& found, bool& empty, int depth) {
  if (depth > MaxDepth) return InvalidFile;
  NodePtr peek;
  int rc = t.Load(ref, peek);
  if (rc) return rc;
  if (peek->leaf) {
    std::size_t i = LeafIndex(*peek, key);
    if (i >= peek->Count() || peek->Key(i) != key) return 0;
    Node* n = nullptr;
    if ((rc = t.Mutable(ref, n))) return rc;
    n->Erase(i);
    found = true;
    empty = n->Count() == 0;
    return 0;
  }
  std::size_t i = ChildIndex(*peek, key);
  bool kidEmpty = false;
  Node* n = nullptr;
  if ((rc = t.Mutable(ref, n))) return rc;
  rc = EraseRec(t, n->kids[i], key, found, kidEmpty, depth + 1);
  if (rc) return rc;
  if (kidEmpty) {
    t.Free(n->kids[i]);
    n->kids.erase(n->kids.begin() + static_cast<std::ptrdiff_t>(i));
    if (n->Count() > 0) n->Erase(i == 0 ? 0 : i - 1);
  }
  empty = n->kids.empty();
  return 0;
}

}  // namespace

int TreePut(WriteTxn& t, PageRef& root, std::string_view key, std::string_view val) {
  t.Touch();
  if (root.null()) {
    auto n = std::make_shared<Node>();
    n->leaf = true;
    n->Insert(0, key, val);
    n->Recount();
    root = t.NewNode(n);
    return 0;
  }
  Split split;
  int rc = PutRec(t, root, key, val, split, 0, true);
  if (rc) return rc;
  if (split.happened) {
    auto n = std::make_shared<Node>();
    n->leaf = false;
    n->kids = {root, split.right};
    n->Insert(0, split.sep);
    n->Recount();
    root = t.NewNode(n);
  }
  return 0;
}

int TreeErase(WriteTxn& t, PageRef& root, std::string_view key, bool* foundOut) {
  bool found = false, empty = false;
  if (foundOut) *foundOut = false;
  if (root.null()) return 0;
  // Only copy pages when the key is there.
  Cursor c;
  int rc = SeekGE(t, root, key, c);
  if (rc) return rc;
  if (!c.valid || c.key() != key) return 0;
  t.Touch();
  rc = EraseRec(t, root, key, found, empty, 0);
  if (rc) return rc;
  if (foundOut) *foundOut = found;
  // Collapse an empty root and roots with a single child.
  for (;;) {
    NodePtr n;
    if ((rc = t.Load(root, n))) return rc;
    if (n->leaf) {
      if (n->Count() == 0) {
        t.Free(root);
        root = {};
      }
      return 0;
    }
    if (n->kids.empty()) {
      t.Free(root);
      root = {};
      return 0;
    }
    if (n->kids.size() > 1) return 0;
    PageRef only = n->kids[0];
    t.Free(root);
    root = only;
  }
}

void TreeFree(WriteTxn& t, PageRef root) {
  if (root.null()) return;
  std::vector<std::pair<PageRef, int>> stack{{root, 0}};
  while (!stack.empty()) {
    auto [ref, depth] = stack.back();
    stack.pop_back();
    NodePtr n;
    if (depth > MaxDepth || t.Load(ref, n)) continue;
    if (!n->leaf)
      for (const auto& k : n->kids) stack.emplace_back(k, depth + 1);
    t.Free(ref);
  }
}

int VisitTree(PageSource& src, PageRef root, const std::function<void(PageRef)>& page) {
  if (root.null()) return 0;
  std::vector<std::pair<PageRef, int>> stack{{root, 0}};
  while (!stack.empty()) {
    auto [ref, depth] = stack.back();
    stack.pop_back();
    if (depth > MaxDepth) return InvalidFile;
    NodePtr n;
    if (int rc = src.Load(ref, n)) return rc;
    page(ref);
    if (!n->leaf)
      for (auto it = n->kids.rbegin(); it != n->kids.rend(); ++it) stack.emplace_back(*it, depth + 1);
  }
  return 0;
}

namespace {

int RelocateRec(WriteTxn& t, PageRef& ref, int depth) {
  if (depth > MaxDepth) return InvalidFile;
  NodePtr n;
  if (int rc = t.Load(ref, n)) return rc;
  auto copy = std::make_shared<Node>(*n);
  if (!copy->leaf)
    for (auto& kid : copy->kids)
      if (int rc = RelocateRec(t, kid, depth + 1)) return rc;
  t.Free(ref);
  ref = t.NewNode(std::move(copy));
  return 0;
}

int RelocateAboveRec(WriteTxn& t, PageRef& ref, std::uint32_t limit, int depth) {
  if (depth > MaxDepth) return InvalidFile;
  NodePtr n;
  if (int rc = t.Load(ref, n)) return rc;
  Node* m = nullptr;
  if (ref.gen != t.txn() && ref.pgno >= limit) m = t.MutableLoaded(ref, n);
  if (n->leaf) return 0;
  for (std::size_t i = 0; i < n->kids.size(); ++i) {
    PageRef kid = n->kids[i];
    // A child that moved is named by its parent even when a page below it could not be read, so
    // that the tree stays whole and what moved so far may be committed.
    int rc = RelocateAboveRec(t, kid, limit, depth + 1);
    if (!(kid == n->kids[i])) {
      if (!m) m = t.MutableLoaded(ref, n);
      m->kids[i] = kid;
    }
    if (rc) return rc;
  }
  return 0;
}

}  // namespace

int RelocateAbove(WriteTxn& t, PageRef& root, std::uint32_t limit) {
  if (root.null()) return 0;
  return RelocateAboveRec(t, root, limit, 0);
}

int RelocateTree(WriteTxn& t, PageRef& root) {
  if (root.null()) return 0;
  return RelocateRec(t, root, 0);
}

int TreeBuild(WriteTxn& t, const std::vector<std::pair<std::string, std::string>>& entries, PageRef& root) {
  root = {};
  if (entries.empty()) return 0;
  // Leaves filled to about 90 %, so that the next inserts do not split at once.
  const std::size_t fill = PageBodySize * 9 / 10;
  std::vector<std::pair<std::string, PageRef>> level;  // lowest key, page
  auto leaf = std::make_shared<Node>();
  leaf->Recount();
  std::string low;  // the separator below the current leaf (none for the first)
  for (const auto& [k, v] : entries) {
    std::size_t add = leaf->AppendedSize(k, v);
    if (leaf->Count() > 0 && leaf->bytes + add > fill) {
      std::string next = Separator(leaf->Key(leaf->Count() - 1), k);
      level.emplace_back(std::move(low), t.NewNode(leaf));
      low = std::move(next);
      leaf = std::make_shared<Node>();
      leaf->Recount();
    }
    leaf->Insert(leaf->Count(), k, v);
  }
  level.emplace_back(std::move(low), t.NewNode(leaf));
  while (level.size() > 1) {
    std::vector<std::pair<std::string, PageRef>> up;
    auto branch = std::make_shared<Node>();
    branch->leaf = false;
    low.clear();
    for (auto& [k, ref] : level) {
      if (branch->kids.empty()) {
        branch->kids.push_back(ref);
        branch->Recount();
        low = k;
        continue;
      }
      std::size_t add = branch->AppendedSize(k, {});
      if (branch->bytes + add > fill) {
        up.emplace_back(low, t.NewNode(branch));
        branch = std::make_shared<Node>();
        branch->leaf = false;
        branch->kids.push_back(ref);
        branch->Recount();
        low = k;
        continue;
      }
      branch->Insert(branch->Count(), k);
      branch->kids.push_back(ref);
    }
    up.emplace_back(low, t.NewNode(branch));
    level = std::move(up);
  }
  root = level.front().second;
  return 0;
}

}  // namespace rt::store
