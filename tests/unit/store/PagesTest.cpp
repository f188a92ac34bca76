// Tree pages as bytes: a branch that a commit copies to change its children is written from the
// image it was read or last written with, and that must give exactly the bytes that encoding it
// entry by entry gives.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/store/indexed/Pager.h"

namespace {

using rt::store::Node;
using rt::store::PageBodySize;
using rt::store::PageRef;

// The body that encoding the node entry by entry gives: a node built afresh from its keys and
// children, which has no image.
std::vector<unsigned char> FullEncoding(const Node& n) {
  Node fresh;
  fresh.leaf = n.leaf;
  for (std::size_t i = 0; i < n.Count(); ++i) fresh.Insert(i, n.Key(i), n.leaf ? n.Val(i) : std::string_view());
  fresh.kids = n.kids;
  fresh.Recount();
  std::vector<unsigned char> body(PageBodySize);
  fresh.Encode(body.data());
  return body;
}

std::vector<unsigned char> Encoding(const Node& n) {
  std::vector<unsigned char> body(PageBodySize, 0xEE);
  n.Encode(body.data());
  return body;
}

// A branch of a key tree: 180 keys that share long prefixes, 181 children.
std::shared_ptr<Node> Branch() {
  auto n = std::make_shared<Node>();
  n->leaf = false;
  for (std::size_t i = 0; i < 180; ++i) {
    std::string key = "ACCOUNT " + std::to_string(100000 + i * 37);
    n->Insert(i, key);
  }
  for (std::uint32_t i = 0; i <= 180; ++i) n->kids.push_back(PageRef{100 + i, 5000 + i});
  n->Recount();
  return n;
}

TEST(Pages, ABranchWrittenAgainFromItsImageIsWhatAFullEncodingGives) {
  auto written = Branch();
  const std::vector<unsigned char> first = Encoding(*written);
  ASSERT_EQ(first, FullEncoding(*written));
  Node read;
  ASSERT_EQ(read.Decode(first.data()), 0);

  struct Case {
    const char* what;
    std::function<void(Node&)> change;
  } cases[] = {
      {"a child replaced", [](Node& n) { n.kids[77] = PageRef{9999, 123456789012ull}; }},
      {"every child replaced", [](Node& n) { for (auto& k : n.kids) k = PageRef{k.pgno + 40000, k.gen + (1ull << 40)}; }},
      {"a key added", [](Node& n) {
         n.Insert(50, "ACCOUNT 101849");
         n.kids.insert(n.kids.begin() + 51, PageRef{7, 7});
       }},
      {"a key replaced, the children as they were", [](Node& n) {
         n.Erase(90);
         n.Insert(90, "ACCOUNT 103329");
       }},
      {"a key and its child dropped", [](Node& n) {
         n.Erase(0);
         n.kids.erase(n.kids.begin());
       }},
  };
  for (const Node* from : {static_cast<const Node*>(written.get()), static_cast<const Node*>(&read)}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (from == &read ? ", from the page read" : ", from the node written"));
      auto copy = from->EditableCopy();
      c.change(*copy);
      EXPECT_EQ(Encoding(*copy), FullEncoding(*copy));
      // Written once more after another change of a child: from the image that write made.
      copy->kids[3] = PageRef{31337, 424242};
      EXPECT_EQ(Encoding(*copy), FullEncoding(*copy));
    }
  }
}

// A leaf's keys must come in ascending order; a page whose keys do not is damage, however each
// key shares its first bytes with the one before.
TEST(Pages, ALeafWhoseKeysAreOutOfOrderIsDamage) {
  // A packed leaf by hand: [type 6][count 2], then per entry [shared][rest length][rest][value
  // length][value], here with empty values.
  auto leaf = [](std::vector<std::pair<int, std::string>> entries) {
    std::vector<unsigned char> body(PageBodySize, 0);
    std::size_t at = 0;
    body[at++] = 6;
    body[at++] = static_cast<unsigned char>(entries.size());
    body[at++] = 0;
    for (const auto& [shared, rest] : entries) {
      body[at++] = static_cast<unsigned char>(shared);
      body[at++] = static_cast<unsigned char>(rest.size());
      std::memcpy(body.data() + at, rest.data(), rest.size());
      at += rest.size();
      body[at++] = 0;
    }
    return body;
  };
  struct Case {
    const char* what;
    std::vector<std::pair<int, std::string>> entries;
    bool valid;
  } cases[] = {
      {"ascending", {{0, "abc"}, {2, "d"}, {3, "x"}}, true},
      {"a key that goes on from the one before", {{0, "abc"}, {3, "d"}}, true},
      {"a byte above the byte before, after fewer shared bytes than could be", {{0, "abc"}, {1, "bd"}}, true},
      {"a byte below", {{0, "abc"}, {2, "a"}}, false},
      {"a byte below, after fewer shared bytes than could be", {{0, "abc"}, {1, "ba"}}, false},
      {"the same key twice", {{0, "abc"}, {3, ""}}, false},
      {"a key that the one before goes on from", {{0, "abc"}, {2, ""}}, false},
      {"above the first, below the second", {{0, "abc"}, {2, "e"}, {1, "bd"}}, false},
      {"bytes above 7Fh", {{0, "a\x7f"}, {1, "\x80"}, {1, "\xff"}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Node n;
    EXPECT_EQ(n.Decode(leaf(c.entries).data()) == 0, c.valid);
  }
}

}  // namespace
