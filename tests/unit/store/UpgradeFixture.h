#pragma once
// The accounts of tests/unit/store/data/Padded.TPS, a file written by the store before keys were
// stored without their trailing blanks: the same function made them and tells the tests what the
// file holds.

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/core/Text.h"

#include "tests/unit/store/StoreFixture.h"

namespace storetest {

constexpr const char* PaddedOwner = "fixture owner";
constexpr int PaddedAccounts = 150;

// Account i (1..150) as it was added; every fifth account's password was changed afterwards and
// every ninth account deleted.
inline void PaddedAccount(int i, Account& a) {
  static const char* const categories[] = {"Banking", "banking  ", "Personal", "Work\tStuff", "ZZ top", "Work"};
  AccountLayout().Clear(&a);
  a.Category = categories[i % 6];
  a.Description = (i % 4 == 0 ? "account  " : i % 4 == 1 ? "Account " : i % 4 == 2 ? "Acc\x01" : "ACCOUNT\t") +
                  std::to_string(i % 40);
  a.Name = "user" + std::to_string(i * 7 % 13);
  a.Password = "pw " + std::to_string(i) + (i % 5 == 0 ? " changed" : "");
  a.URL = i % 3 == 0 ? std::string() : "https://example.org/" + std::to_string(i);
  a.LastChange = i % 10 == 0 ? 0 : 80000 + i % 30;
  a.Expires = i % 2 == 0 ? 0 : 81000 - i;
  a.Watch = static_cast<std::uint8_t>(i % 7 == 0);
  a.Notes = i % 25 == 0 ? std::string(3000, static_cast<char>('a' + i % 26)) : "notes " + std::to_string(i);
}
inline bool PaddedKept(int i) { return i % 9 != 0; }

// The accounts that the file holds, by PAS_ID.
inline std::map<int, Account> PaddedKept() {
  std::map<int, Account> kept;
  for (int i = 1; i <= PaddedAccounts; ++i)
    if (PaddedKept(i)) {
      PaddedAccount(i, kept[i]);
      kept[i].PAS_ID = i;
    }
  return kept;
}

// The key order that files have always had: each text component upper-cased, cut to its field's
// width and padded there with blanks, numbers in their order, then the record number.
inline std::string PaddedImage(const Account& a, int key) {
  auto text = [](std::string_view v) {
    std::string up = rt::Upper(rt::Clip(v));
    up.resize(v.size(), ' ');
    return up;
  };
  auto number = [](std::int64_t v) {  // as unsigned with the sign bit flipped, in hex digits
    std::string s;
    for (int i = 28; i >= 0; i -= 4) s += "0123456789abcdef"[((static_cast<std::uint64_t>(v) + 0x80000000ull) >> i) & 15];
    return s;
  };
  switch (key) {
    case K_PAS_ID: return number(a.PAS_ID);
    case K_Category: return text(a.Category.Raw()) + text(a.Description.Raw());
    case K_Description: return text(a.Description.Raw());
    case K_LastChangeDate: return number(a.LastChange);
    default: return number(a.Watch);
  }
}

// The PAS_IDs of `kept` in the order of a key.
inline std::vector<int> PaddedOrder(const std::map<int, Account>& kept, int key) {
  std::vector<std::pair<std::string, int>> entries;
  for (const auto& [id, a] : kept) {
    if ((key == K_LastChangeDate && a.LastChange == 0) || (key == K_Watch && a.Watch == 0)) continue;
    entries.emplace_back(PaddedImage(a, key), id);
  }
  std::sort(entries.begin(), entries.end());
  std::vector<int> ids;
  for (const auto& e : entries) ids.push_back(e.second);
  return ids;
}

// An open table holds exactly `kept`, in every key's order, forwards and backwards, and finds
// each of them by key.
inline void CheckPaddedAccounts(rt::Table& t, const std::map<int, Account>& kept, const std::string& when) {
  Account a;
  t.SetBuffer(&a);
  EXPECT_EQ(t.Records(), static_cast<std::int64_t>(kept.size())) << when;
  for (int key = K_PAS_ID; key <= K_Watch; ++key) {
    std::vector<int> ids;
    t.SetKeyOrder(key);
    while (t.Next() == 0) {
      ids.push_back(a.PAS_ID);
      auto it = kept.find(a.PAS_ID);
      EXPECT_TRUE(it != kept.end() && std::memcmp(&a, &it->second, sizeof a) == 0) << when << ": account " << a.PAS_ID;
    }
    EXPECT_EQ(ids, PaddedOrder(kept, key)) << when << ": key " << key;
    std::vector<int> back;
    t.SetKeyOrder(key);
    while (t.Previous() == 0) back.push_back(a.PAS_ID);
    std::reverse(back.begin(), back.end());
    EXPECT_EQ(back, ids) << when << ": key " << key << " backwards";
  }
  for (const auto& [id, k] : kept) {
    a = k;
    EXPECT_EQ(t.Get(K_Category), 0) << when << ": account " << id;
  }
}

}  // namespace storetest
