// Writes the word list that ships with the program: the words of a text file (one a line, "#"
// starts a comment) into the table OVWRD under the word list's default password, numbered from
// 1 in the file's order.
//
//   MakeWordList words.txt <folder>/OVWRD      (the store adds ".TPS")

#include <cstdio>
#include <fstream>
#include <string>

#include "data/Settings.h"
#include "data/Tables.h"
#include "platform/core/Text.h"
#include "platform/os/File.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: MakeWordList <words.txt> <table name>\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  rt::TableDecl decl = OVWRD.CurrentDecl();
  decl.name = argv[2];
  decl.owner = DefaultWordListPassword;
  decl.create = true;
  rt::os::RemoveFile(decl.name + ".TPS");
  rt::Table table(decl);
  WordRecord word;
  table.SetBuffer(&word);
  if (int rc = table.Open(rt::ReadWriteDenyAll); rc != 0) {
    std::fprintf(stderr, "cannot create %s: error %d\n", argv[2], rc);
    return 1;
  }
  if (int rc = rt::BeginTransaction({&table}, 5); rc != 0) return 1;
  int count = 0;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string_view w = rt::Clip(line);
    while (!w.empty() && w.front() == ' ') w.remove_prefix(1);
    if (w.empty() || w.front() == '#') continue;
    if (w.size() > 20) {
      std::fprintf(stderr, "longer than 20 characters: %s\n", line.c_str());
      rt::RollbackTransaction();
      return 1;
    }
    word.WRD_ID = 0;
    word.Word = w;
    if (int rc = table.Add(); rc != 0) {
      std::fprintf(stderr, "cannot add \"%s\": error %d\n", line.c_str(), rc);
      rt::RollbackTransaction();
      return 1;
    }
    ++count;
  }
  if (rt::CommitTransaction() != 0) return 1;
  table.Close();
  std::printf("%d words written to %s\n", count, argv[2]);
  return 0;
}
