#pragma once
// The program's tables and settings in a folder of the test's own, as the program has them once
// it has started, for tests that open the program's windows in the test's process; and a frame
// that stands in for the program's.
//
//   std::optional<rt::test::ProgramFolder> folder_;
//   folder_.emplace("listgui");            // in SetUp: the folder made current, the tables made
//   ...
//   folder_.reset();                       // in TearDown, once the windows are gone

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace rt::test {

class ProgramFolder {
 public:
  // Starts the runtime (quick key derivation), makes a fresh folder named after `name` and the
  // running test and makes it current, then starts the settings ("Orvalis.INI"), the error
  // reporter (a fatal message ends nothing), the INI store, the data file's key and the tables.
  explicit ProgramFolder(std::string_view name);
  // Releases the tables and the rest in reverse order, makes the test's own folder current again
  // and removes the folder.
  ~ProgramFolder();
  ProgramFolder(const ProgramFolder&) = delete;
  ProgramFolder& operator=(const ProgramFolder&) = delete;

  const std::filesystem::path& Path() const { return dir_; }

 private:
  std::filesystem::path home_, dir_;
};

// An account as a test stores it; the fields not named stay blank.
struct TestAccount {
  std::string category, description, name, password, url;
  std::string pattern;  // the target window
  std::string action;
  int expires = 0;
  int watch = 0;
};

// Stores the accounts in the program's tables, and each of their categories that is not stored
// yet; false when a record could not be stored.
bool AddAccounts(const std::vector<TestAccount>& accounts);

// Copies a file of the sources (`relative`: its folder in them) into the current folder; false
// when the sources are out of reach (the test command names them in ORVALIS_SOURCE_DIR).
bool CopyFromSources(const std::string& relative, const std::string& file);

// A frame of the program's title and the given size on the calling thread, until it is closed;
// closing it closes the windows of every other thread, as the program's frame does.
void StandInFrame(int width, int height);

}  // namespace rt::test
