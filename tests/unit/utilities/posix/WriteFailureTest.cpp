// An export whose records cannot all be written (the file may not grow past a limit of the
// process) reports failure and leaves the export file as it was.
#include <signal.h>
#include <sys/resource.h>

#include "tests/unit/utilities/UtilityFixture.h"
#include "utilities/ExportPasswords.h"

namespace {

using utiltest::Account;
using utiltest::UtilityTest;

class ExportWriteFailure : public UtilityTest {};

// Files may not grow past `bytes` while it lives; a write past it fails (EFBIG) instead of
// raising SIGXFSZ.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, previous_);
  }

 private:
  rlimit saved_{};
  sighandler_t previous_ = SIG_DFL;
};

TEST_F(ExportWriteFailure, ARecordThatCouldNotBeWrittenMakesTheExportFail) {
  AddCategories({"Web"});
  AddAccounts({Account{.description = "short"}, Account{.description = "long", .notes = std::string(3000, 'n')}});
  const std::string before = "1,\"Web\",\"Old\"\r\n";
  WriteAll("ExPas.BAS", before);
  std::vector<std::string> shown;
  {
    FileSizeLimit limit(2048);
    shown = RunToEnd(ui_->Start(ExportPasswords, 25000));
  }
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].rfind("Export Failed: The passwords could not be exported to ExPas.BAS.\n1 of 2 records could "
                           "not be written.\nError: ", 0),
            0u)
      << shown[0];
  EXPECT_NE(shown[0].find("\nExPas.BAS was left as it was."), std::string::npos) << shown[0];
  EXPECT_EQ(ReadAll("ExPas.BAS"), before);
  for (const auto& e : std::filesystem::directory_iterator(dir_))
    EXPECT_NE(e.path().extension(), ".tmp") << "left behind: " << e.path();
}

}  // namespace
