// Files and tables: names, owners and encryption, stored layouts, create/remove/rename, BLOBs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/store/indexed/IndexedDriver.h"
#include "tests/unit/store/StoreFixture.h"

using namespace storetest;

namespace {

class Files : public StoreTest {
 protected:
  std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(Files, NamesGetTheDefaultExtensionAndShareOneFile) {
  Account a;
  Category c;
  rt::Table accounts(AccountDecl(Path("Orvalis") + "\\!Passwords"));
  rt::Table cats(CategoryDecl(Path("Orvalis") + "\\!Category"));
  rt::Table words(CategoryDecl(Path("OVWRD")));
  rt::Table store(CategoryDecl(Path("doc.txt.ENC")));
  for (auto* t : {&accounts, &cats, &words, &store}) t->SetBuffer(t == &accounts ? static_cast<void*>(&a) : &c);
  for (auto* t : {&accounts, &cats, &words, &store}) ASSERT_EQ(t->Open(), 0) << t->Decl().name;
  EXPECT_TRUE(std::filesystem::exists(Path("Orvalis.TPS")));
  EXPECT_TRUE(std::filesystem::exists(Path("OVWRD.TPS")));
  EXPECT_TRUE(std::filesystem::exists(Path("doc.txt.ENC")));
  EXPECT_FALSE(std::filesystem::exists(Path("Orvalis")));
  c.Name = "one";
  ASSERT_EQ(cats.Add(), 0);
  EXPECT_EQ(accounts.Records(), 0);
  EXPECT_EQ(cats.Records(), 1);

  // Table names inside a file ignore case.
  rt::Table upper(CategoryDecl(Path("Orvalis") + "\\!CATEGORY"));
  upper.SetBuffer(&c);
  ASSERT_EQ(upper.Open(rt::ReadOnlyDenyNone), 0);
  EXPECT_EQ(upper.Records(), 1);
}

TEST_F(Files, ReadOnlyOpensNeverCreate) {
  Category c;
  rt::Table t(CategoryDecl(Path("missing")));
  t.SetBuffer(&c);
  for (int mode : {rt::ReadOnly, rt::ReadOnlyDenyNone}) EXPECT_EQ(t.Open(mode), rt::FileNotFound);
  EXPECT_FALSE(std::filesystem::exists(Path("missing.TPS")));
  auto decl = CategoryDecl(Path("missing"));
  decl.create = false;
  rt::Table noCreate(decl);
  noCreate.SetBuffer(&c);
  EXPECT_EQ(noCreate.Open(), rt::FileNotFound);
  EXPECT_FALSE(std::filesystem::exists(Path("missing.TPS")));
  // A missing table in an existing file is not created by a read-only open either.
  ASSERT_EQ(t.Open(), 0);
  t.Close();
  rt::Table inner(CategoryDecl(Path("missing") + "\\!Other"));
  inner.SetBuffer(&c);
  EXPECT_EQ(inner.Open(rt::ReadOnly), rt::FileNotFound);
}

TEST_F(Files, OwnerEncryptsAndOnlyTheOwnerOpens) {
  const std::string secret = "hunter2-very-secret-password";
  {
    Account a;
    rt::Table t(AccountDecl(Path("Orvalis") + "\\!Passwords", "owner key 40 characters long ..........."));
    t.SetBuffer(&a);
    ASSERT_EQ(t.Open(), 0);
    AccountLayout().Clear(&a);
    a.Password = secret;
    a.Description = "Mail";
    ASSERT_EQ(t.Add(), 0);
  }
  std::string bytes = Bytes(Path("Orvalis.TPS"));
  EXPECT_EQ(bytes.find(secret), std::string::npos);
  EXPECT_EQ(bytes.find("Mail"), std::string::npos);
  EXPECT_EQ(bytes.find("Passwords"), std::string::npos);

  struct Case {
    const char* owner;
    int want;
  };
  const Case cases[] = {
      {"owner key 40 characters long ...........", 0},
      {"owner key 40 characters long ...........   ", 0},  // trailing blanks do not count
      {"Owner key 40 characters long ...........", rt::BadOwner},
      {"", rt::BadOwner},
      {"x", rt::BadOwner},
  };
  for (const auto& c : cases) {
    Account a;
    rt::Table t(AccountDecl(Path("Orvalis") + "\\!Passwords", c.owner));
    t.SetBuffer(&a);
    EXPECT_EQ(t.Open(rt::ReadOnlyDenyNone), c.want) << '"' << c.owner << '"';
    if (c.want == 0) {
      a.PAS_ID = 1;
      ASSERT_EQ(t.Get(K_PAS_ID), 0);
      EXPECT_EQ(a.Password.Clip(), secret);
    }
  }
  // A file without owner cannot be opened with one.
  Category cat;
  rt::Table plain(CategoryDecl(Path("plain")));
  plain.SetBuffer(&cat);
  ASSERT_EQ(plain.Open(), 0);
  plain.Close();
  rt::Table owned(CategoryDecl(Path("plain"), "some owner"));
  owned.SetBuffer(&cat);
  EXPECT_EQ(owned.Open(), rt::BadOwner);
}

// A key drawn at random takes one HKDF step (the file records no iterations); a password keeps
// PBKDF2 at the program's count. Either way the file says which, and opens follow it.
TEST_F(Files, RandomKeysNeedNoStretchingAndPasswordsKeepIt) {
  const std::string key = "Xq3#vT9!mP2@wL7$kR5%nB8^cF4&hJ6*dS1(zG0)";
  auto header = [&](const std::string& file) {
    std::string b = Bytes(file);
    return std::pair{static_cast<unsigned char>(b[16]), static_cast<unsigned char>(b[20]) | (static_cast<unsigned char>(b[21]) << 8)};
  };
  Category c;
  {
    rt::TableDecl d = CategoryDecl(Path("random"), key);
    d.ownerKind = rt::OwnerKind::RandomKey;
    rt::Table t(d);
    t.SetBuffer(&c);
    ASSERT_EQ(t.Open(), 0);
    c.Name = "kept";
    ASSERT_EQ(t.Add(), 0);
  }
  rt::SetKeyDerivationIterations(1000);
  {
    rt::Table t(CategoryDecl(Path("typed"), key));
    t.SetBuffer(&c);
    ASSERT_EQ(t.Open(), 0);
  }
  EXPECT_EQ(header(Path("random.TPS")), (std::pair{static_cast<unsigned char>(3), 0}));    // owned, random key
  EXPECT_EQ(header(Path("typed.TPS")), (std::pair{static_cast<unsigned char>(1), 1000}));  // owned, 1000 rounds
  struct Case {
    const char* file;
    std::string owner;
    rt::OwnerKind kind;
    int want;
  };
  const Case cases[] = {
      {"random", key, rt::OwnerKind::RandomKey, 0},
      {"random", key, rt::OwnerKind::Password, 0},  // the file says how
      {"random", key.substr(1), rt::OwnerKind::RandomKey, rt::BadOwner},
      {"random", "", rt::OwnerKind::RandomKey, rt::BadOwner},
      {"typed", key, rt::OwnerKind::RandomKey, 0},
      {"typed", key + "x", rt::OwnerKind::Password, rt::BadOwner},
  };
  for (const auto& k : cases) {
    rt::TableDecl d = CategoryDecl(Path(k.file), k.owner);
    d.ownerKind = k.kind;
    rt::Table t(d);
    t.SetBuffer(&c);
    EXPECT_EQ(t.Open(rt::ReadOnlyDenyNone), k.want) << k.file << " " << k.owner;
    if (k.want == 0 && std::string(k.file) == "random") {
      t.SetFileOrder();
      ASSERT_EQ(t.Next(), 0);
      EXPECT_EQ(c.Name.Clip(), "kept");
    }
  }
}

// A header whose iteration count lies far beyond the program's setting is damage: the open says
// so at once instead of deriving for minutes and then blaming the owner.
TEST_F(Files, AnIterationCountFarBeyondTheSettingIsDamage) {
  Category c;
  {
    rt::Table t(CategoryDecl(Path("owned"), "owner"));
    t.SetBuffer(&c);
    ASSERT_EQ(t.Open(), 0);
  }
  std::string good = Bytes(Path("owned.TPS"));
  for (std::uint32_t count : {4u * rt::DefaultKeyDerivationIterations + 1, 0x7FFFFFFFu, 0u}) {
    std::string bad = good;
    for (int i = 0; i < 4; ++i) bad[20 + static_cast<std::size_t>(i)] = static_cast<char>(count >> (8 * i));
    std::ofstream(Path("owned.TPS"), std::ios::binary | std::ios::trunc) << bad;
    rt::Table t(CategoryDecl(Path("owned"), "owner"));
    t.SetBuffer(&c);
    EXPECT_EQ(t.Open(rt::ReadOnlyDenyNone), rt::InvalidFile) << count;
  }
}

// The tables of a new file named by a relative path share one file object from the start, so a
// transaction over two of them does not lock itself out.
TEST_F(Files, ANewFileByARelativePathTakesATransactionOverTwoTables) {
  struct InFolder {
    std::filesystem::path home = std::filesystem::current_path();
    explicit InFolder(const std::filesystem::path& dir) { std::filesystem::current_path(dir); }
    ~InFolder() { std::filesystem::current_path(home); }
  } inFolder(dir_);
  {
    Account a;
    Category c;
    rt::Table accounts(AccountDecl("Orvalis\\!Passwords")), cats(CategoryDecl("Orvalis\\!Category"));
    accounts.SetBuffer(&a);
    cats.SetBuffer(&c);
    ASSERT_EQ(accounts.Open(), 0);
    ASSERT_EQ(cats.Open(), 0);
    ASSERT_EQ(rt::BeginTransaction({&accounts, &cats}, 0), 0);
    c.Name = "Banking";
    EXPECT_EQ(cats.Add(), 0);
    AccountLayout().Clear(&a);
    a.Category = "Banking";
    EXPECT_EQ(accounts.Add(), 0);
    EXPECT_EQ(rt::CommitTransaction(), 0);
    EXPECT_EQ(accounts.Records(), 1);
    EXPECT_EQ(cats.Records(), 1);
  }
}

TEST_F(Files, OtherLayoutsAreRefusedUnlessOpenedAsStored) {
  Account a;
  {
    rt::Table t(AccountDecl(Path("Orvalis") + "\\!Passwords"));
    t.SetBuffer(&a);
    ASSERT_EQ(t.Open(), 0);
    AccountLayout().Clear(&a);
    a.Description = "kept";
    ASSERT_EQ(t.Add(), 0);
  }
  // Another version of the same fields, or other fields: 47, with the stored layout readable.
  auto newer = AccountDecl(Path("Orvalis") + "\\!Passwords");
  newer.version = 3;
  rt::Table t3(newer);
  t3.SetBuffer(&a);
  EXPECT_EQ(t3.Open(), rt::LayoutDiffers);
  EXPECT_FALSE(t3.IsOpen());
  EXPECT_EQ(t3.StoredVersion(), 2);
  ASSERT_NE(t3.StoredLayout(), nullptr);
  EXPECT_EQ(t3.StoredLayout()->Count(), 18);
  EXPECT_EQ(t3.StoredLayout()->Field(18).name, "Notes");
  EXPECT_EQ(t3.StoredLayout()->Length(), 5542u);

  auto categoryShaped = CategoryDecl(Path("Orvalis") + "\\!Passwords");
  categoryShaped.version = 2;
  rt::Table other(categoryShaped);
  Category c;
  other.SetBuffer(&c);
  EXPECT_EQ(other.Open(), rt::LayoutDiffers);

  // The upgrade kit reads the old table with its stored layout.
  std::vector<unsigned char> raw(5542);
  other.SetBuffer(raw.data());
  ASSERT_EQ(other.OpenAsStored(rt::ReadOnlyDenyNone), 0);
  EXPECT_EQ(other.Layout().Length(), 5542u);
  EXPECT_EQ(other.Keys().size(), 5u);
  ASSERT_EQ(other.SetFileOrder(), 0);
  ASSERT_EQ(other.Next(), 0);
  EXPECT_EQ(other.Layout().Get(raw.data(), other.Layout().Find("Description")).ToText().substr(0, 4), "kept");

  // Changed keys only: 46, and a key rebuild adopts them.
  auto rekeyed = AccountDecl(Path("Orvalis") + "\\!Passwords");
  rekeyed.keys.push_back({"K_Name", {4}, 0, "Name"});
  rt::Table tk(rekeyed);
  tk.SetBuffer(&a);
  EXPECT_EQ(tk.Open(), rt::KeysNeedRebuild);
  EXPECT_TRUE(tk.IsOpen());
  EXPECT_EQ(tk.Add(), rt::KeysNeedRebuild);
  std::vector<int> events;
  ASSERT_EQ(tk.BuildKeys([&](int event, int) {
    events.push_back(event);
    return true;
  }), 0);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front(), rt::BuildFileProgress);
  EXPECT_EQ(events.back(), rt::BuildDone);
  EXPECT_NE(std::find(events.begin(), events.end(), rt::BuildKeyProgress), events.end());
  tk.Close();
  ASSERT_EQ(tk.Open(), 0);
  ASSERT_EQ(tk.SetKeyOrder(6), 0);
  ASSERT_EQ(tk.Next(), 0);
  EXPECT_EQ(a.Description.Clip(), "kept");
}

TEST_F(Files, CreateRemoveAndRenameTables) {
  Category c;
  const std::string file = Path("QUERIES.TPS");
  rt::Table t(CategoryDecl(file + "\\!KQQW_Elements"));
  t.SetBuffer(&c);
  ASSERT_EQ(t.Open(), 0);
  c.Name = "old";
  ASSERT_EQ(t.Add(), 0);

  // While open it can be neither replaced, removed nor renamed.
  rt::Table same(CategoryDecl(file + "\\!KQQW_Elements"));
  same.SetBuffer(&c);
  EXPECT_EQ(same.Create(), rt::AccessDenied);
  EXPECT_EQ(same.Remove(), rt::AccessDenied);
  EXPECT_EQ(same.Rename("KQQW_ElementsTmp"), rt::AccessDenied);
  t.Close();

  // The conversion dance: a new table beside it, then swap the names.
  rt::Table tmp(CategoryDecl(file + "\\!KQQW_ElementsTmp"));
  tmp.SetBuffer(&c);
  EXPECT_EQ(tmp.Remove(), rt::FileNotFound);
  ASSERT_EQ(tmp.Create(), 0);
  ASSERT_EQ(tmp.Open(rt::ReadWriteDenyWrite), 0);
  c.Name = "new";
  ASSERT_EQ(tmp.Add(), 0);
  tmp.Close();
  ASSERT_EQ(same.Remove(), 0);
  EXPECT_EQ(same.Open(rt::ReadOnly), rt::FileNotFound);
  ASSERT_EQ(tmp.Rename(file + "\\!KQQW_Elements"), 0);
  ASSERT_EQ(same.Open(), 0);
  ASSERT_EQ(same.SetFileOrder(), 0);
  ASSERT_EQ(same.Next(), 0);
  EXPECT_EQ(c.Name.Clip(), "new");
  EXPECT_EQ(same.Records(), 1);
  same.Close();

  // Create over an existing table empties it.
  ASSERT_EQ(same.Create(), 0);
  ASSERT_EQ(same.Open(), 0);
  EXPECT_EQ(same.Records(), 0);
  same.Close();

  // Whole files.
  rt::Table single(CategoryDecl(Path("RWReport")));
  single.SetBuffer(&c);
  ASSERT_EQ(single.Open(), 0);
  EXPECT_EQ(single.Remove(), rt::AlreadyOpen);
  rt::Table other(CategoryDecl(Path("RWReport")));
  EXPECT_EQ(other.Remove(), rt::AccessDenied);
  single.Close();
  ASSERT_EQ(other.Rename(Path("Renamed")), 0);
  EXPECT_TRUE(std::filesystem::exists(Path("Renamed.TPS")));
  rt::Table renamed(CategoryDecl(Path("Renamed")));
  ASSERT_EQ(renamed.Remove(), 0);
  EXPECT_FALSE(std::filesystem::exists(Path("Renamed.TPS")));
}

struct EncryptedFile {
  rt::Byte ID;
  rt::String<128> Password;
  rt::String<80> Description;
  rt::String<255> OriginalFileName;
};

const rt::RecordLayout& EncryptedFileLayout() {
  static const rt::RecordLayout layout("EF",
                                       {RT_FIELD(EncryptedFile, ID), RT_FIELD(EncryptedFile, Password),
                                        RT_FIELD(EncryptedFile, Description), RT_FIELD(EncryptedFile, OriginalFileName)},
                                       sizeof(EncryptedFile));
  return layout;
}

TEST_F(Files, BlobsTravelWithTheirRecord) {
  rt::TableDecl d;
  d.label = "OVEF";
  d.name = Path("report.doc.ENC");
  d.owner = "owner";
  d.layout = &EncryptedFileLayout();
  d.version = 3;
  d.keys = {{"K_ID", {1}, rt::KeyUnique | rt::KeyPrimary | rt::KeyExcludesBlank | rt::KeyAutoNumber, "ID"}};
  d.blobs = 1;
  EncryptedFile r;
  std::string content;
  for (int i = 0; i < 200000; ++i) content += static_cast<char>((i * 131) ^ (i >> 8));
  {
    rt::Table t(d);
    t.SetBuffer(&r);
    ASSERT_EQ(t.Open(), 0);
    EncryptedFileLayout().Clear(&r);
    r.OriginalFileName = "C:\\docs\\report.doc";
    // Filled as the BLOB helper fills it: size first, then byte by byte.
    ASSERT_EQ(t.SetBlobSize(1, 70000), 0);
    for (int i = 0; i < 70000; ++i) ASSERT_EQ(t.SetBlobByte(1, i, static_cast<unsigned char>(content[static_cast<std::size_t>(i)])), 0);
    ASSERT_EQ(t.WriteBlob(1, 70000, content.data() + 70000, content.size() - 70000), 0);
    EXPECT_EQ(t.BlobSize(1), 200000);
    ASSERT_EQ(t.Add(), 0);
    EXPECT_EQ(r.ID, 1);
    // Sizes beyond 2 GiB are refused; the BLOB is unchanged.
    EXPECT_EQ(t.SetBlobSize(1, std::int64_t{1} << 31), rt::BlobTooBig);
    EXPECT_EQ(t.WriteBlob(1, 0x7FFFFFFF, "x", 1), rt::BlobTooBig);
    EXPECT_EQ(t.BlobSize(1), 200000);
    EXPECT_EQ(t.BlobByte(1, 200000), -1);
  }
  std::string bytes;
  {
    std::ifstream in(d.name, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  EXPECT_EQ(bytes.find(content.substr(1000, 64)), std::string::npos);
  rt::Table t(d);
  t.SetBuffer(&r);
  ASSERT_EQ(t.Open(rt::ReadOnly), 0);
  EXPECT_EQ(t.BlobSize(1), 0);
  r.ID = 1;
  ASSERT_EQ(t.Get(1), 0);
  ASSERT_EQ(t.BlobSize(1), 200000);
  std::string back(200000, '\0');
  EXPECT_EQ(t.ReadBlob(1, 0, back.data(), back.size() + 10), 200000);
  EXPECT_EQ(back, content);
  EXPECT_EQ(t.BlobByte(1, 65535), static_cast<unsigned char>(content[65535]));
  EXPECT_EQ(r.OriginalFileName.Clip(), "C:\\docs\\report.doc");
  t.Close();

  // Emptying the BLOB and putting the record back stores an empty BLOB.
  ASSERT_EQ(t.Open(), 0);
  r.ID = 1;
  ASSERT_EQ(t.Get(1), 0);
  ASSERT_EQ(t.SetBlobSize(1, 0), 0);
  ASSERT_EQ(t.Put(), 0);
  ASSERT_EQ(t.SetBlobSize(1, 5), 0);
  ASSERT_EQ(t.Get(1), 0);
  EXPECT_EQ(t.BlobSize(1), 0);
}

// Pack keeps every record (of the packed table and of the others in its file) and gives the space
// that deletes left back: the file then holds about its live data.
TEST_F(Files, PackKeepsEverythingAndGivesSpaceBack) {
  Account a;
  Category c;
  rt::Table t(AccountDecl(Path("packed") + "\\!Passwords")), cats(CategoryDecl(Path("packed") + "\\!Category"));
  t.SetBuffer(&a);
  cats.SetBuffer(&c);
  ASSERT_EQ(t.Open(rt::ReadWriteDenyAll), 0);
  ASSERT_EQ(cats.Open(), 0);
  for (const char* name : {"Banking", "Personal"}) {
    c.Name = name;
    ASSERT_EQ(cats.Add(), 0);
  }
  ASSERT_EQ(rt::BeginTransaction({&t}, 1), 0);
  for (int i = 0; i < 500; ++i) {
    AccountLayout().Clear(&a);
    a.Description = "acct" + std::to_string(i);
    a.Notes = std::string(static_cast<std::size_t>(i * 7 % 4096), 'q');
    ASSERT_EQ(t.Add(), 0);
  }
  ASSERT_EQ(rt::CommitTransaction(), 0);
  ASSERT_EQ(rt::BeginTransaction({&t}, 1), 0);
  t.SetFileOrder();
  int k = 0;
  while (t.Next() == 0)
    if (k++ % 2) {
      ASSERT_EQ(t.Delete(), 0);
    }
  ASSERT_EQ(rt::CommitTransaction(), 0);
  const auto before = std::filesystem::file_size(Path("packed.TPS"));
  ASSERT_EQ(t.Pack(), 0);
  rt::store::FileUsage usage;
  ASSERT_EQ(rt::store::ExamineFile(Path("packed.TPS"), "", usage), 0);
  EXPECT_EQ(usage.doubled, 0u);
  EXPECT_EQ(usage.lost, 0u);
  // The space is cut off at once where the system allows, else when the file's last opener in
  // the process closes it (Windows cuts no file that is mapped).
#ifndef _WIN32
  EXPECT_EQ(std::filesystem::file_size(Path("packed.TPS")), std::uintmax_t{usage.pages} * 4096)
      << "cut off while the file is open";
#endif
  t.Close();
  cats.Close();
  const auto after = std::filesystem::file_size(Path("packed.TPS"));
  EXPECT_LT(after, before * 3 / 5);
  EXPECT_LE(after, (usage.live + 1) * 4096 * 11 / 10) << usage.live << " live pages";
  ASSERT_EQ(t.Open(rt::ReadWriteDenyAll), 0);
  ASSERT_EQ(cats.Open(), 0);
  EXPECT_EQ(cats.Records(), 2);
  c.Name = "personal";
  EXPECT_EQ(cats.Get(1), 0);
  EXPECT_EQ(t.Records(), 250);
  t.SetKeyOrder(K_PAS_ID);
  int n = 0;
  while (t.Next() == 0) {
    EXPECT_EQ(a.PAS_ID % 2, 1);
    EXPECT_EQ(a.Notes.Clip().size(), static_cast<std::size_t>((a.PAS_ID - 1) * 7 % 4096));
    ++n;
  }
  EXPECT_EQ(n, 250);
}

// A commit that rewrites most of a table leaves its old pages free in the middle of the file; the
// next commit, however small, moves the pages above that space down into it, and the file ends
// after them. Every record and key reads as before, and every page is used once.
TEST_F(Files, ACommitAfterALargeRewriteMovesPagesDownAndTheFileEndsLower) {
  const std::string file = Path("moved.TPS");
  Account a;
  Category c;
  rt::Table t(AccountDecl(Path("moved") + "\\!Passwords")), cats(CategoryDecl(Path("moved") + "\\!Category"));
  t.SetBuffer(&a);
  cats.SetBuffer(&c);
  ASSERT_EQ(t.Open(rt::ReadWriteDenyAll), 0);
  ASSERT_EQ(cats.Open(), 0);
  ASSERT_EQ(rt::BeginTransaction({&t}, 1), 0);
  for (int i = 1; i <= 300; ++i) {
    AccountLayout().Clear(&a);
    a.Description = "acct" + std::to_string(1000 - i);
    a.Notes = UnpackableNotes(i, 0);
    ASSERT_EQ(t.Add(), 0);
  }
  ASSERT_EQ(rt::CommitTransaction(), 0);
  ASSERT_EQ(rt::BeginTransaction({&t}, 1), 0);
  t.SetFileOrder();
  while (t.Next() == 0) {
    a.Notes = UnpackableNotes(a.PAS_ID, 1);
    a.Description = "acct" + std::to_string(2000 - a.PAS_ID);
    ASSERT_EQ(t.Put(), 0);
  }
  ASSERT_EQ(rt::CommitTransaction(), 0);
  rt::store::FileUsage rewritten, moved;
  ASSERT_EQ(rt::store::ExamineFile(file, "", rewritten), 0);
  ASSERT_GE(rewritten.free * 3, rewritten.pages) << rewritten.free << " of " << rewritten.pages << " pages free";

  c.Name = "Banking";
  ASSERT_EQ(cats.Add(), 0);
  ASSERT_EQ(rt::store::ExamineFile(file, "", moved), 0);
  EXPECT_EQ(moved.doubled, 0u);
  EXPECT_EQ(moved.lost, 0u);
  EXPECT_LT(moved.free * 8, moved.pages) << moved.free << " of " << moved.pages << " pages free";
  EXPECT_LE(moved.pages, rewritten.live + rewritten.bookkeeping + 16);
#ifndef _WIN32
  EXPECT_EQ(std::filesystem::file_size(file), std::uintmax_t{moved.pages} * 4096) << "cut off while the file is open";
#endif
  c.Name = "Personal";
  ASSERT_EQ(cats.Add(), 0);
  rt::store::FileUsage after;
  ASSERT_EQ(rt::store::ExamineFile(file, "", after), 0);
  EXPECT_EQ(after.doubled + after.lost, 0u);
  EXPECT_LE(after.pages, moved.pages + 8) << "a small commit takes a few pages more at most";
  // Small commits keep the little free space they leave at the end of the file for the next
  // ones, rather than cutting the file and growing it again each time.
  std::uintmax_t size = std::filesystem::file_size(file);
  for (int i = 0; i < 12; ++i) {
    ASSERT_EQ(cats.Get(1), 0);
    c.Name = i % 2 ? "Personal" : "Personal and more";
    ASSERT_EQ(cats.Put(), 0);
    const std::uintmax_t now = std::filesystem::file_size(file);
    EXPECT_GE(now, size) << "cut after commit " << i;
    size = now;
  }
  ASSERT_EQ(rt::store::ExamineFile(file, "", after), 0);
  EXPECT_EQ(after.doubled + after.lost, 0u);
  t.Close();
  cats.Close();
  EXPECT_EQ(std::filesystem::file_size(file), std::uintmax_t{after.pages} * 4096);

  ASSERT_EQ(t.Open(), 0);
  ASSERT_EQ(cats.Open(), 0);
  EXPECT_EQ(cats.Records(), 2);
  for (int order : {int{K_PAS_ID}, int{K_Description}}) {
    t.SetKeyOrder(order);
    int n = 0, last = order == K_PAS_ID ? 0 : 301;
    while (t.Next() == 0) {
      ++n;
      EXPECT_EQ(a.PAS_ID, order == K_PAS_ID ? last + 1 : last - 1) << "order " << order;
      last = a.PAS_ID;
      EXPECT_EQ(a.Notes.Clip(), UnpackableNotes(a.PAS_ID, 1));
      EXPECT_EQ(a.Description.Clip(), "acct" + std::to_string(2000 - a.PAS_ID));
    }
    EXPECT_EQ(n, 300) << "order " << order;
  }
}

}  // namespace
