// The sample themes that ship beside the program: a data file without themes gets one for each
// picture found in the folder "Themes" beside the program, with a cell map of its own; the
// pictures are found from any working folder, so the picture windows can show them.
#include <filesystem>
#include <fstream>

#include "logon/SampleThemes.h"
#include "platform/os/ProgramFolder.h"
#include "platform/ui/ImageSize.h"
#include "tests/unit/themes/ThemesFixture.h"

namespace themestest {
namespace {

namespace list = themelist;

class SampleThemesTest : public ThemesTest {
 protected:
  void TearDown() override {
    rt::os::UseProgramFolder("");
    ThemesTest::TearDown();
  }
};

// The test program lies beside the program, so the pictures the build ships are in its folder.
TEST_F(SampleThemesTest, ANewDataFileGetsTheShippedThemesOnce) {
  rt::os::UseProgramFolder("");  // the real one
  ASSERT_FALSE(rt::os::ProgramFolder().empty());
  EXPECT_EQ(AddSampleThemes(), static_cast<int>(SampleThemes().size()));
  const std::vector<ThemeRecord> themes = Stored();
  ASSERT_EQ(themes.size(), SampleThemes().size());
  for (const SampleTheme& sample : SampleThemes()) {
    SCOPED_TRACE(sample.description);
    const ThemeRecord t = StoredTheme(sample.description);
    EXPECT_EQ(t.Image.Clip(), SampleThemePicture(sample));
    EXPECT_EQ(t.Basis.Clip(), sample.basis);
    EXPECT_EQ(t.Columns, sample.columns);
    EXPECT_EQ(t.Rows, sample.rows);
    EXPECT_EQ(t.Password.Clip().size(), 128u);
    // Relative to the program's folder, found from the scratch folder the test works in.
    EXPECT_FALSE(std::filesystem::exists(t.Image.Clip()));
    const rt::ImageSize size = rt::ReadImageSize(t.Image.Clip());
    EXPECT_TRUE(size.known());
    // Every cell of the grid is at least 60 pixels wide and high: room for a thing of its own.
    EXPECT_GE(size.width / sample.columns, 60);
    EXPECT_GE(size.height / sample.rows, 60);
  }
  EXPECT_NE(themes[0].Password, themes[1].Password) << "each theme draws its own cell map";

  // The list shows them; a second run adds nothing to a table that has themes.
  EXPECT_EQ(AddSampleThemes(), 0);
  WindowProbe w = StartList();
  ASSERT_TRUE(w);
  EXPECT_EQ(Column(w, list::List, 1), (std::vector<std::string>{"Fruit Bowl", "Harbour", "Night Sky"}));
}

// The user's own themes, or the samples renamed: nothing is added to them.
TEST_F(SampleThemesTest, AFileThatHasThemesGetsNoSamples) {
  AddTheme(Theme{});
  EXPECT_EQ(AddSampleThemes(), 0);
  EXPECT_EQ(Stored().size(), 1u);
}

TEST_F(SampleThemesTest, OnlyThePicturesThatLieBesideTheProgramBecomeThemes) {
  std::filesystem::create_directories("program/Themes");
  std::ofstream("program/Themes/" + std::string(SampleThemes()[1].file)) << "a picture";
  rt::os::UseProgramFolder((std::filesystem::current_path() / "program" / "").string());
  EXPECT_EQ(AddSampleThemes(), 1);
  const std::vector<ThemeRecord> themes = Stored();
  ASSERT_EQ(themes.size(), 1u);
  EXPECT_EQ(themes[0].Description.Clip(), SampleThemes()[1].description);
}

}  // namespace
}  // namespace themestest
