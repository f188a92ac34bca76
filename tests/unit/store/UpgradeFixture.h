#pragma once
// The accounts of tests/unit/store/data/Padded.TPS, a file written by the store before keys were
// stored without their trailing blanks: the same function made them and tells the tests what the
// file holds.

#include <string>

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

}  // namespace storetest
