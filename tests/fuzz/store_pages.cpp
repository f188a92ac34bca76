// Feeds the store damaged page contents rather than damaged bytes: the input is a file's plain
// image (every page body and meta in clear, platform/store/indexed/PlainImage.h), which the target
// seals before the store opens it. So the mutations reach the decoders of metas, B+tree pages,
// run lists, catalog entries, records and keys, which sealed damage never reaches (it fails
// authentication first). Opening, reading every record in every order, views with filters and
// ranges, and a few writes (which read the free space and write it back) must end with an error
// code or a result, never a crash or a hang.
//
// Seeds: fuzz_store_pages -seed <folder> writes plain images of small files into the folder.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include "platform/core/Fields.h"
#include "platform/core/Layout.h"
#include "platform/store/Table.h"
#include "platform/store/View.h"
#include "platform/store/indexed/PlainImage.h"

namespace {

struct Record {
  rt::Long Id;
  rt::String<30> Name;
  rt::Date When;
  rt::String<200> Notes;
};

const rt::RecordLayout& Layout() {
  static const rt::RecordLayout layout(
      "REC", {RT_FIELD(Record, Id), RT_FIELD(Record, Name), RT_FIELD(Record, When), RT_FIELD(Record, Notes)},
      sizeof(Record));
  return layout;
}

rt::TableDecl Decl(const std::string& path, const char* table, bool create) {
  rt::TableDecl d;
  d.name = path + "\\!" + table;
  d.layout = &Layout();
  d.version = 1;
  d.create = create;
  d.blobs = 1;
  d.keys = {{"K_Id", {1}, rt::KeyUnique | rt::KeyAutoNumber, "Id"}, {"K_Name", {2, 3}, rt::KeyExcludesBlank, "Name"}};
  return d;
}

// Syncs are the slowest part of a write: a memory file system makes them cheap.
std::string Path() {
  static const std::string path =
      (std::filesystem::exists("/dev/shm") ? std::string("/dev/shm") : std::filesystem::temp_directory_path().string()) +
      "/fuzz_store_pages." + std::to_string(getpid()) + ".TPS";
  return path;
}

void ReadAll(rt::Table& t, Record& r) {
  for (int key = 0; key <= 2; ++key) {
    key == 0 ? t.SetFileOrder() : t.SetKeyOrder(key);
    for (int i = 0; i < 10000 && t.Next() == 0; ++i) (void)t.BlobSize(1);
    key == 0 ? t.SetFileOrder() : t.SetKeyOrder(key);
    for (int i = 0; i < 100 && t.Previous() == 0; ++i) {
    }
  }
  r.Id = 2;
  t.Get(1);
  r.Name = "name 3";
  r.When = 80003;
  t.Get(2);
  t.Records();
  rt::View view(t);
  view.SetFilter("REC:Id > 1 OR INSTRING('AME', UPPER(REC:Name), 1, 1)");
  for (int key = 0; key <= 2; ++key) {
    view.SetOrder(key);
    if (key == 2) view.SetRange({"name"}, {"name 3", 80003});
    for (int i = 0, rc = view.First(); i < 1000 && rc == 0; ++i, rc = view.Next()) {
    }
    for (int i = 0, rc = view.Last(); i < 100 && rc == 0; ++i, rc = view.Previous()) {
    }
    (void)view.Count();
    if (key == 2) view.SetPositionFromKey({"name 2"});
    (void)view.Next();
    (void)view.Reget(view.CurrentPosition());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string image(reinterpret_cast<const char*>(data), size);
  if (!rt::store::SealImage(image)) return 0;
  {
    std::ofstream out(Path(), std::ios::binary | std::ios::trunc);
    out << image;
  }
  // Each input stands alone: a journal that a writer over an earlier input left is not replayed.
  std::remove((Path() + "-journal").c_str());
  Record r;
  {
    rt::Table t(Decl(Path(), "Data", false));
    t.SetBuffer(&r);
    if (t.Open(rt::ReadOnlyDenyNone) == 0) ReadAll(t, r);
  }
  // Writes: they read the free space and the catalog, and write both back.
  {
    rt::Table t(Decl(Path(), "Data", false));
    t.SetBuffer(&r);
    if (t.Open() == 0) {
      Layout().Clear(&r);
      r.Name = "added";
      t.SetBlobSize(1, 1500);
      t.Add();
      t.SetKeyOrder(1);
      if (t.Next() == 0) {
        r.Notes = "changed";
        t.Put();
      }
      t.SetFileOrder();
      if (t.Next() == 0) t.Delete();
      ReadAll(t, r);
    }
  }
  {
    rt::Table other(Decl(Path(), "Other", true));
    other.SetBuffer(&r);
    if (other.Open() == 0) {
      Layout().Clear(&r);
      other.Add();
    }
  }
  return 0;
}

// Writes the seeds when asked: fuzz_store_pages -seed <folder>.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  rt::SetKeyDerivationIterations(1);
  if (*argc != 3 || std::string((*argv)[1]) != "-seed") return 0;
  const std::string folder = (*argv)[2];
  std::filesystem::create_directories(folder);
  auto save = [&](const std::string& name) {
    std::ifstream in(Path(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    if (!rt::store::OpenImage(bytes)) std::exit(1);
    std::ofstream(folder + "/" + name, std::ios::binary | std::ios::trunc) << bytes;
  };
  Record r;
  // A few records with BLOBs, one spread over several pages, each added by its own commit.
  std::remove(Path().c_str());
  {
    rt::Table t(Decl(Path(), "Data", true));
    t.SetBuffer(&r);
    if (t.Open() != 0) std::exit(1);
    for (int i = 0; i < 5; ++i) {
      Layout().Clear(&r);
      r.Name = "name " + std::to_string(i);
      r.When = 80000 + i;
      r.Notes = std::string(static_cast<std::size_t>(i * 40), 'a' + i);
      t.SetBlobSize(1, i == 4 ? 9000 : i * 10);
      t.Add();
    }
  }
  save("records");
  // Two tables, many records in one commit, some deleted: deeper trees and a free list.
  std::remove(Path().c_str());
  {
    rt::Table t(Decl(Path(), "Data", true)), u(Decl(Path(), "Other", true));
    t.SetBuffer(&r);
    u.SetBuffer(&r);
    if (t.Open() != 0 || u.Open() != 0) std::exit(1);
    rt::BeginTransaction({&t, &u}, 1);
    for (int i = 0; i < 300; ++i) {
      Layout().Clear(&r);
      r.Name = "name " + std::to_string(i % 37);
      r.When = 80000 + i;
      r.Notes = "note " + std::to_string(i);
      t.Add();
      if (i % 50 == 0) u.Add();
    }
    rt::CommitTransaction();
    t.SetFileOrder();
    for (int i = 0; i < 300 && t.Next() == 0; ++i)
      if (i % 3 == 0) t.Delete();
  }
  save("tables");
  // One commit that rewrites every record of a table, leaving its old pages free in the middle of
  // the file: the next write moves the pages above them down.
  std::remove(Path().c_str());
  {
    rt::Table t(Decl(Path(), "Data", true));
    t.SetBuffer(&r);
    if (t.Open() != 0) std::exit(1);
    auto notes = [](int i, int round) {
      std::string s(190, ' ');
      for (std::size_t k = 0; k < s.size(); ++k) s[k] = static_cast<char>('a' + (i * 7 + round * 3 + static_cast<int>(k * k)) % 26);
      return s;
    };
    rt::BeginTransaction({&t}, 1);
    for (int i = 0; i < 400; ++i) {
      Layout().Clear(&r);
      r.Name = "name " + std::to_string(i % 41);
      r.When = 80000 + i;
      r.Notes = notes(i, 0);
      t.Add();
    }
    rt::CommitTransaction();
    rt::BeginTransaction({&t}, 1);
    t.SetFileOrder();
    for (int i = 0; i < 400 && t.Next() == 0; ++i) {
      r.Notes = notes(i, 1);
      t.Put();
    }
    rt::CommitTransaction();
  }
  save("rewritten");
  std::remove(Path().c_str());
  std::exit(0);
}
