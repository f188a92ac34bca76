// The library as an outside caller meets it: Tamsel.dll loaded by name, each operation and
// variable found by its exported name and driven through it.

#include <windows.h>

#include "tests/unit/querywiz/QueryFixture.h"

namespace querytest {
namespace {

// Holds the loaded library for as long as the object lives. Pointers got from it must not be used
// after it is destroyed, so the tests declare it before the pointers and keep it to the end.
class Library {
 public:
  Library() : module_(LoadLibraryW(L"Tamsel.dll")) {}
  ~Library() {
    if (module_) FreeLibrary(module_);
  }
  explicit operator bool() const { return module_ != nullptr; }
  template <class T>
  T Get(const char* name) const {
    // The step through void* lets one function serve both operations and variables. A name that
    // isn't exported gives a null pointer.
    return reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
  }

 private:
  HMODULE module_;
};

using ExportsTest = QueryTest;

TEST_F(ExportsTest, EveryOperationAndVariableIsFoundByItsName) {
  Library lib;
  ASSERT_TRUE(lib);
  // EXPECT rather than ASSERT, so that one run lists all the names that are not found. The names
  // of variables begin with a dollar sign.
  for (const char* name : {"KQ_SETQWDISPLAYTEXT", "KQ_SETQWOWNER", "KQ_ADDFIELDSQUEUEDATA", "KQ_INITFIELDSQUEUE",
                           "KQ_SETQWFILEPATHS", "KQ_GETQUERY", "KQ_DELETEQUERY", "KQ_FILLQWQUEUE", "KQ_QWPARSE",
                           "KQ_QWNAVIGATE", "KQ_CHILDQUERY", "KQ_QWIZARD", "KQ_QWPREACTION", "$KQQW:Response",
                           "$KQQW:FilePath", "$KQQW:FileName"})
    EXPECT_NE(lib.Get<void*>(name), nullptr) << name;
  // The variables a caller's code names are the ones exported under the library's names.
  EXPECT_EQ(lib.Get<std::int32_t*>("$KQQW:Response"), &KQQW_Response);
  // Addresses are compared, not values: equal values could also come from two separate copies.
  // Casting to void* avoids spelling out the types.
  EXPECT_EQ(lib.Get<void*>("$KQQW:FilePath"), static_cast<void*>(&KQQW_FilePath));
  EXPECT_EQ(lib.Get<void*>("$KQQW:FileName"), static_cast<void*>(&KQQW_FileName));
}

TEST_F(ExportsTest, ACallerBuildsAFieldListAndReadsSavedQueriesByName) {
  rt::test::UiDriver ui;
  Library lib;
  ASSERT_TRUE(lib);
  // The signatures are written by hand and the compiler can't check them against the library. When
  // an operation's parameters change, its type here must change too, or the call passes the wrong
  // arguments.
  auto setText = lib.Get<void (*)(std::int32_t, const char*)>("KQ_SETQWDISPLAYTEXT");
  auto add = lib.Get<void (*)(KQQW_FieldsQueue*, std::int32_t*, const char*)>("KQ_ADDFIELDSQUEUEDATA");
  auto init = lib.Get<void (*)(KQQW_FieldsQueue*, const char*)>("KQ_INITFIELDSQUEUE");
  auto paths = lib.Get<void (*)(const std::uint8_t*, rt::TextRef*, rt::TextRef*)>("KQ_SETQWFILEPATHS");
  auto get = lib.Get<void (*)(std::int32_t, rt::TextRef*)>("KQ_GETQUERY");
  auto fill = lib.Get<void (*)(KQQW_QueriesQueue*, const char*, const std::uint8_t*)>("KQ_FILLQWQUEUE");
  auto parse = lib.Get<void (*)(const char*, const char*, rt::TextRef*)>("KQ_QWPARSE");
  auto fileName = lib.Get<rt::String<12>*>("$KQQW:FileName");

  setText(302, "Every Record");
  *fileName = "MINE.TPS";
  // Called after the file name has been set through the exported variable; the check further down
  // that MINE.TPS exists shows that the library took that name.
  paths(nullptr, nullptr, nullptr);
  KQQW_FieldsQueue fields;
  std::int32_t err = 0;
  const std::string block = Block({TextField("Beta", "X:B"), TextField("Alpha", "X:A")});
  add(&fields, &err, block.c_str());
  init(&fields, "Mine");
  ASSERT_EQ(fields.Records(), 2);
  fields.Get(1);
  // Beta was given first, yet Alpha is the first record after the list has been set up, and its
  // pointer is 1.
  EXPECT_EQ(fields->QWFLDDESC.Clip(), "Alpha");
  EXPECT_EQ(fields->QWFLDFIELDPOINTER, 1);
  EXPECT_TRUE(std::filesystem::exists("MINE.TPS"));

  AddAll<QueryRow>(QueriesDecl("MINE.TPS"), {SavedQuery(4, "MINE", "Beta is b", "X:B = 'b'")});
  KQQW_QueriesQueue queries;
  fill(&queries, "mine", nullptr);
  // One saved query gives two records: the text set as number 302 stands in front of it. Asking
  // for "mine" finds what was saved under "MINE".
  ASSERT_EQ(queries.Records(), 2);
  queries.Get(1);
  EXPECT_EQ(queries->QWQRYDESC.Clip(), "Every Record");
  rt::String<1024> query;
  rt::TextRef ref(query);
  get(4, &ref);
  EXPECT_EQ(query.Clip(), "X:B = 'b'");
  query = "X:B = %B%";
  // The same string is read and written through the reference. The placeholder matches without
  // regard to case, and the quote in the value is doubled to keep the filter valid.
  parse("%b%", "it's", &ref);
  EXPECT_EQ(query.Clip(), "X:B = 'it''s'");
  EXPECT_TRUE(ui.Messages().empty());
}

}  // namespace
}  // namespace querytest
