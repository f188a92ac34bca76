// Feeds arbitrary bytes to the store's reader as a file: opening and reading every record in
// file and key order, directly and through views with filters and ranges, must end with an error
// code or the records, never a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include <unistd.h>

#include "platform/core/Fields.h"
#include "platform/core/Layout.h"
#include "platform/store/Table.h"
#include "platform/store/View.h"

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

rt::TableDecl Decl(const std::string& path) {
  rt::TableDecl d;
  d.name = path + "\\!Data";
  d.layout = &Layout();
  d.version = 1;
  d.create = false;
  d.blobs = 1;
  d.keys = {{"K_Id", {1}, rt::KeyUnique | rt::KeyAutoNumber, "Id"}, {"K_Name", {2, 3}, rt::KeyExcludesBlank, "Name"}};
  return d;
}

std::string Path() {
  static const std::string path = "/tmp/fuzz_store_reader." + std::to_string(getpid()) + ".TPS";
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  {
    std::ofstream out(Path(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  Record r;
  rt::Table t(Decl(Path()));
  t.SetBuffer(&r);
  if (t.Open(rt::ReadOnlyDenyNone) != 0) return 0;
  for (int key = 0; key <= 2; ++key) {
    key == 0 ? t.SetFileOrder() : t.SetKeyOrder(key);
    for (int i = 0; i < 10000 && t.Next() == 0; ++i) (void)t.BlobSize(1);
    key == 0 ? t.SetFileOrder() : t.SetKeyOrder(key);
    for (int i = 0; i < 100 && t.Previous() == 0; ++i) {
    }
  }
  r.Id = 1;
  t.Get(1);
  t.Records();
  rt::View view(t);
  view.SetFilter("REC:Id > 1 OR UPPER(REC:Name) = 'NAME 0'");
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
  return 0;
}

// Writes a small valid file as a seed for the corpus when asked: fuzz_store_reader -seed <path>.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  rt::SetKeyDerivationIterations(1);
  if (*argc == 3 && std::string((*argv)[1]) == "-seed") {
    std::string target = (*argv)[2];
    std::remove(target.c_str());
    Record r;
    rt::TableDecl d = Decl(target);
    d.create = true;
    rt::Table t(d);
    t.SetBuffer(&r);
    if (t.Open() == 0) {
      for (int i = 0; i < 5; ++i) {
        Layout().Clear(&r);
        r.Name = "name " + std::to_string(i);
        r.When = 80000 + i;
        t.SetBlobSize(1, i * 10);
        t.Add();
      }
    }
    std::exit(0);
  }
  return 0;
}
