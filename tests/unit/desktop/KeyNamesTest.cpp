/*
 * Checks the key-name parsing shared by HotKeyClass and SendKeysClass, and the loading of the
 * packed name table behind it. Both parsers run over one list of cases, which brings out where
 * they differ: in their modifier bits and in how many table entries each knows. The other tests
 * load the tables directly and compare the rows with KeyNames, or cut a table short.
 */
#include <gtest/gtest.h>

#include "desktop/HotKeys.h"
#include "desktop/KeyNames.h"
#include "desktop/SendKeys.h"

namespace {

enum class Parser { Hot, Send };

// The low byte of a code is the key and the bits above it are modifiers; 0 means that the text
// names no key.
struct ParseCase {
  Parser parser;
  const char* text;
  int code;
};

// Control is 200h and Win 800h in both, but Shift and Alt change places: the sender has Shift 100h
// and Alt 400h, the hot keys the reverse. So "^%F1" is 200h + 400h + 70h = 670h for one and 200h +
// 100h + 70h = 370h for the other.
TEST(KeyNames, BothParsersFollowOneGrammarWithTheirOwnBitsAndTableLength) {
  SendKeysClass send;
  send.Init("[]");
  HotKeyClass hot;
  const auto table = HotKeyTable();
  // Loading the table directly lets ParseKey work without Init, and so without a window.
  hot.LoadKeyTable(table.size(), table.data());

  const ParseCase cases[] = {
      {Parser::Hot, "WinS", 0x853},        {Parser::Hot, "WinP", 0x850},
      {Parser::Send, "^%F1", 0x670},       {Parser::Hot, "^%F1", 0x370},
      {Parser::Send, "CtrlAltF1", 0x670},  {Parser::Send, "%CtrlF1", 0x670},
      {Parser::Send, "+*-a", 0x941},       {Parser::Hot, "ShiftCtrlA", 0x641},
      {Parser::Send, "Print", 0x2A},       {Parser::Hot, "Print", 0x2C},      // the later entry wins
      {Parser::Send, "Shift", 0x100},      {Parser::Hot, "Shift", 0x400},     // never the table's "Shift"
      {Parser::Send, "Ctrl", 0x200},       {Parser::Send, "Alt", 0x400},
      {Parser::Send, "Win", 0x800},        {Parser::Send, "+", 0x100},
      {Parser::Send, "LShift", 0xA0},      {Parser::Hot, "LShift", 0},        // entries 93 on: sender only
      {Parser::Send, "RCtrl", 0xA3},       {Parser::Hot, "RWin", 0},
      {Parser::Send, "LAlt", 0xA4},        {Parser::Hot, "Pad9", 0x69},       // entry 92: both
      {Parser::Send, "F1Key", 0x70},       {Parser::Send, "KeyF1", 0x70},
      {Parser::Send, "f1", 0x70},          {Parser::Send, "tab  ", 0x09},
      {Parser::Send, "", 0},               {Parser::Send, "foo", 0},
      {Parser::Send, " tab", 0},           {Parser::Send, "Pad5", 0x65},
      {Parser::Send, "MouseLeft2", 0x05},  {Parser::Send, "mouse", 0x01},
      {Parser::Send, "Shi", 0x100},        {Parser::Send, "Shiftx", 0x158},   // five characters dropped
  };
  for (const ParseCase& c : cases) {
    const int got = c.parser == Parser::Send ? send.ParseKey(c.text) : hot.ParseKey(c.text);
    EXPECT_EQ(got, c.code) << (c.parser == Parser::Send ? "send " : "hot ") << '"' << c.text << '"';
  }
}

TEST(KeyNames, StoredCopiesDifferOnlyInTheirCount) {
  KeyNameQueue hot, send;
  LoadKeyNames(hot, HotKeyTable().size(), HotKeyTable().data());
  LoadKeyNames(send, SendKeyTable().size(), SendKeyTable().data());
  ASSERT_EQ(hot.size(), 92u);
  ASSERT_EQ(send.size(), 105u);
  for (std::size_t i = 0; i < send.size(); ++i) {
    EXPECT_EQ(send[i].KEY, KeyNames[i].name);
    EXPECT_EQ(send[i].ID, KeyNames[i].code);
  }
  EXPECT_EQ(hot.back().KEY, "Pad9");
  // This form of std::equal reads as many rows from send as hot has, so send must not be the
  // shorter one; the sizes asserted above see to that.
  EXPECT_TRUE(std::equal(hot.begin(), hot.end(), send.begin(),
                         [](const KeyNameRow& a, const KeyNameRow& b) { return a.KEY == b.KEY && a.ID == b.ID; }));
}

TEST(KeyNames, ATableShorterThanItsCountGivesOnlyWholeEntries) {
  const auto table = SendKeyTable();
  KeyNameQueue rows;
  // count, then "A" 41h and "Ast" 6Ah, and the first bytes of "B".
  LoadKeyNames(rows, 2 + 3 + 5 + 2, table.data());
  // After the count and two whole entries, 2 of the 12 bytes are left, too few for the 3 that "B"
  // takes.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].KEY, "Ast");
  // One byte is less than the count itself, and loading also clears the rows of the call before.
  LoadKeyNames(rows, 1, table.data());
  EXPECT_TRUE(rows.empty());
}

}  // namespace
