// The report wizard library as real windows under Wine, driven by a small caller of our own
// (ReportCaller): the custom reports list, the name form, the wizard's pages and the Sort
// Designer; then a report built at run time over the caller's ledger, its first page rendered to
// an image and shown in the print preview. Screenshots go to build/win64/screenshots.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <memory>

#include "platform/core/Date.h"
#include "platform/Runtime.h"
#include "platform/kits/preview/PageImage.h"
#include "platform/kits/preview/Preview.h"
#include "platform/kits/preview/Report.h"
#include "platform/kits/report/ReportPreview.h"
#include "platform/os/win32/Utf16.h"
#include "platform/ui/Keys.h"
#include "platform/store/Table.h"
#include "reportwiz/ReportControls.h"
#include "tools/reportcaller/ReportCaller.h"
#include "tests/gui/reportwiz/CallerWindows.h"
#include "tests/support/win32/NativeDriver.h"
#include "tests/support/TempDir.h"
#include "tests/unit/reportwiz/ReportFixture.h"

namespace {

using rt::test::NativeDriver;
using rt::test::NativeProbe;
using rt::test::TextFits;

// Tests that run the caller's Browse or Wizard on a driver thread and work its windows from the
// test's own thread. result_ starts at -1, so a 1 or a 0 seen at the end was returned by the call
// itself. A test reads caller_ after WaitThreadEnded, because its fields are plain data which the
// window thread fills.
class ReportGui : public rwtest::CallerWindows {
 protected:
  ReportGui() : CallerWindows("reportwizgui") {}

  // A failed screenshot is reported under its file name but does not stop the test, since the
  // steps that follow don't depend on the picture.
  static void Shot(HWND window, const char* name) { EXPECT_TRUE(rt::test::Shot(name, window)) << name; }

  // A definition as another program of the class would have stored it.
  void Store(const rwtest::Definition& d) {
    // The table is created in the caller's own folder, so this has to run before Browse starts and
    // opens its list. The steps keep an order: the buffer is attached first, then the file is
    // created and opened, and Add writes whatever the record holds at that moment.
    rt::Table t(rwtest::StoredDecl(dir_.File("RWReport")));
    rwtest::StoredRecord r{};
    t.SetBuffer(&r);
    ASSERT_EQ(t.Create(), 0);
    ASSERT_EQ(t.Open(rt::ReadWriteDenyNone), 0);
    r.SYSID = 1;
    r.VIEWCLASS = d.viewClass;
    r.SetDescription(d.description);
    r.FORMATSTR = d.format;
    r.SORTORDER = d.order;
    r.Breaks = d.breaks;
    ASSERT_EQ(t.Add(), 0);
  }

  // The texts of a page by their lines (top to bottom), each line's texts joined by "|".
  static std::vector<std::string> Lines(const rt::preview::Page& page, int fromY) {
    // The map is keyed by height on the page, so its order gives the lines from top to bottom,
    // whatever order the items were added in. Texts share a line when their y is exactly equal,
    // and within it they keep the order of the page's items. Texts above fromY, or at 10000 and
    // below, are left out.
    std::map<int, std::string> byY;
    for (const rt::preview::PageItem& i : page.items)
      if (i.kind == rt::preview::PageItem::Kind::Text && i.y >= fromY && i.y < 10000)
        byY[i.y] += (byY[i.y].empty() ? "" : "|") + i.text;
    std::vector<std::string> out;
    for (auto& [y, line] : byY) out.push_back(line);
    return out;
  }

};

// The visible controls of a window that overlap one another (group boxes, which frame others,
// left out), as "a / b" by their texts.
std::vector<std::string> Overlapping(HWND window) {
  struct Box {
    RECT r;
    std::string text;
  };
  std::vector<Box> boxes;
  for (HWND c = GetWindow(window, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (!IsWindowVisible(c)) continue;
    wchar_t cls[32] = {};
    GetClassNameW(c, cls, 32);
    // The button type is a number held in the low bits of the style, not a set of flags, so it has
    // to be masked out and compared whole. Testing the bits of BS_GROUPBOX alone would also match
    // other kinds of button.
    if (lstrcmpiW(cls, L"Button") == 0 && (GetWindowLongW(c, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX) continue;
    Box b;
    // Screen coordinates give all the boxes one common origin, so they can be compared directly.
    GetWindowRect(c, &b.r);
    wchar_t text[128] = {};
    GetWindowTextW(c, text, 128);
    b.text = rt::win32::Utf8(text);
    boxes.push_back(b);
  }
  std::vector<std::string> out;
  for (std::size_t i = 0; i < boxes.size(); ++i)
    for (std::size_t j = i + 1; j < boxes.size(); ++j) {
      RECT both{};
      // IntersectRect reports an overlap when the shared area is not empty, so controls that
      // merely touch along an edge are not listed.
      if (IntersectRect(&both, &boxes[i].r, &boxes[j].r)) out.push_back(boxes[i].text + " / " + boxes[j].text);
    }
  return out;
}

TEST_F(ReportGui, TheListAndTheWizardAsRealWindows) {
  int t = ui_.Start([this] { result_ = caller_->Browse(); });
  NativeProbe list = Shown(t, "Custom Reports");
  EXPECT_FALSE(list.NativeEnabled(urbrowse::SelectButton)) << "nothing to select yet";
  ASSERT_TRUE(list.Press(urbrowse::NewButton));

  NativeProbe form = Shown(t, "New Report");
  ASSERT_TRUE(form.Type(nameform::DescriptionEntry, "Logins by user"));
  Shot(form.Handle(), "report-name-form.png");
  ASSERT_TRUE(form.Press(nameform::OkButton));

  NativeProbe wizard = Shown(t, "Modify Report Format (Logins by user)");
  // Fields are chosen by text, not by row, because a field that becomes a column leaves the
  // available list and the rows below it move up. The order here is the column order expected
  // later.
  for (const char* field : {"User Name", "Description", "Logins"}) {
    ASSERT_TRUE(wizard.ChooseText(reportwizard::AvailableList, field)) << field;
    ASSERT_TRUE(wizard.Press(reportwizard::AddButton)) << field;
  }
  // The check box acts on the column just added, Logins, which is why the list later shows
  // "+Logins" and no mark on the other two.
  ASSERT_TRUE(wizard.Press(reportwizard::TotalCheck));
  EXPECT_EQ(wizard.NativeText(reportwizard::TotalCheck), "Total");
  Shot(wizard.Handle(), "report-wizard-layout.png");

  ASSERT_TRUE(wizard.Press(reportwizard::NextButton));
  ASSERT_TRUE(wizard.Press(reportwizard::CustomRadio));
  ASSERT_TRUE(wizard.Press(reportwizard::DefineSortButton));
  NativeProbe designer = Shown(t, "Sort Designer");
  ASSERT_TRUE(designer.ChooseText(sortdesigner::FieldList1, "User Name"));
  ASSERT_TRUE(designer.ChooseText(sortdesigner::FieldList2, "Logins"));
  ASSERT_TRUE(designer.ChooseText(sortdesigner::Direction2, "Descending"));
  Shot(designer.Handle(), "report-sort-designer.png");
  EXPECT_EQ(Overlapping(designer.Handle()), std::vector<std::string>{}) << "each level's prompt and lists apart";
  ASSERT_TRUE(designer.Press(sortdesigner::OkButton));
  // Angle brackets mark a descending field. The same order reaches the caller as
  // "UPPER(LED:Name),-LED:Logins", where a minus sign marks it instead and the name is compared in
  // upper case.
  EXPECT_EQ(wizard.Text(reportwizard::SortText), "User Name, <Logins>");
  Shot(wizard.Handle(), "report-wizard-sort.png");

  ASSERT_TRUE(wizard.Press(reportwizard::NextButton));
  // The first group level takes its field from the first field of the sort order, so the sort has
  // to be defined before this page is reached.
  EXPECT_EQ(wizard.Text(reportwizard::FirstLevelField), "User Name");
  ASSERT_TRUE(wizard.Press(reportwizard::FirstHeadCheck));
  ASSERT_TRUE(wizard.Press(reportwizard::FirstTotalCheck));
  Shot(wizard.Handle(), "report-wizard-grouping.png");
  ASSERT_TRUE(wizard.Press(reportwizard::OkButton));

  list = Shown(t, "Custom Reports");
  EXPECT_EQ(list.Cell(urbrowse::ReportList, 1, 1), "Logins by user");
  EXPECT_EQ(list.Text(urbrowse::ColumnsText), "User Name, Description, +Logins");
  EXPECT_EQ(list.Text(urbrowse::SortText), "User Name, <Logins>");
  Shot(list.Handle(), "custom-reports.png");
  ASSERT_TRUE(list.Press(urbrowse::SelectButton));
  ASSERT_TRUE(ui_.WaitThreadEnded(t));
  EXPECT_EQ(result_, 1);
  EXPECT_EQ(std::string(caller_->sortOrder.View()), "UPPER(LED:Name),-LED:Logins");
  EXPECT_EQ(caller_->reportName.Clip(), "Logins by user");
  // The breaks count levels from 0, so index 0 is the first level ticked in the wizard, while the
  // columns queue is read from 1.
  EXPECT_EQ(caller_->breaks.GHEAD[0], 1);
  EXPECT_EQ(caller_->breaks.GTOTAL[0], 1);
  EXPECT_EQ(caller_->columns.Records(), 3);
  caller_->columns.Get(1);
  EXPECT_EQ(caller_->columns->TOTAL, 1) << "the first sort field breaks the groups";
}

TEST_F(ReportGui, TheNameFormShowsItsWholeTexts) {
  Store({"Ledger", "Copy of Ledger by account", "~Logins~", "", {}});
  int t = ui_.Start([this] { result_ = caller_->Browse(); });
  NativeProbe list = Shown(t, "Custom Reports");
  ASSERT_TRUE(list.Press(urbrowse::RenameButton));
  NativeProbe form = Shown(t, "Rename Report");
  Shot(form.Handle(), "report-rename-form.png");
  EXPECT_EQ(form.NativeText(nameform::PromptLine),
            "Enter a new Name for the Report or press OK to accept the current Name.");
  EXPECT_TRUE(TextFits(form.ControlWindow(nameform::PromptLine), false)) << "the whole prompt shows";
  EXPECT_TRUE(TextFits(form.ControlWindow(nameform::DescriptionEntry), true)) << "the name is not cut";
  ASSERT_TRUE(form.Press(nameform::CancelButton));
  list = Shown(t, "Custom Reports");
  ASSERT_TRUE(list.Press(urbrowse::CloseButton));
  ASSERT_TRUE(ui_.WaitThreadEnded(t));
  EXPECT_EQ(result_, 0);
}

TEST_F(ReportGui, ABuiltReportShowsItsColumnsBreaksAndTotals) {
  // In the format string a field's name stands between tildes and an optional mark between bars
  // follows it: "+" totals the column, "@" averages it. Category and Description carry no mark.
  Store({"Ledger", "Amounts by category", "~Category~~Description~~Amount~|+|~Logins~|@|", "UPPER(LED:Category)",
         rwtest::Breaks({1, 0, 0, 0, 0, 0, 1, 0, 0})});
  int t = ui_.Start([this] { result_ = caller_->Browse(); });
  NativeProbe list = Shown(t, "Custom Reports");
  EXPECT_EQ(list.Text(urbrowse::ColumnsText), "Category, Description, +Amount, @Logins");
  ASSERT_TRUE(list.Key(rt::EnterKey));
  ASSERT_TRUE(ui_.WaitThreadEnded(t));
  ASSERT_EQ(result_, 1);

  // The columns as a format string gives them back (the break field is marked on Select).
  TQRPTFIELD again;
  // The string is parsed into a fresh queue because caller_->columns already carries the break
  // mark, which would hide what the string alone gives.
  BUILDCQ("~Category~~Description~~Amount~|+|~Logins~|@|", caller_->all, again);
  ASSERT_EQ(again.Records(), 4);
  again.Get(3);
  EXPECT_EQ(again->TOTAL, -2);

  rt::report::ReportObject report;
  caller_->BuildReport(report);
  // This has to stop the test on failure, since the first page is taken by index next.
  ASSERT_EQ(report.Pages().size(), 1u);
  const rt::preview::Page& page = report.Pages()[0];
  EXPECT_EQ(page.width, 8500) << "four columns fit a portrait page";
  // Amounts are summed and Logins averaged to a whole number. Banking gives 1250.50 + 320.00 +
  // 8400.00 = 9970.50 and (14 + 6 + 2) / 3 = 7.33, printed as 7. The last line averages the seven
  // rows, 277 / 7 = 39.57, printed as 40, and not the three group averages.
  EXPECT_EQ(Lines(page, 1700), (std::vector<std::string>{
                                   "Banking",  // the group's heading
                                   "Banking|Savings account|1250.50|14", "Banking|Credit card|320.00|6",
                                   "Banking|Brokerage|8400.00|2", "9970.50|7",  // the group's totals
                                   "Personal", "Personal|Mail|12.99|120", "Personal|Forum|0.00|35", "12.99|78",
                                   "Work", "Work|Timesheets|0.00|40", "Work|Intranet|45.00|60", "45.00|50",
                                   "10028.49|40"}))  // the report's totals
      << "Lines as printed";

  // The first page as an image, and the report in the print preview.
  rt::preview::Report printable;
  rt::report::ToPrintable(report, "Amounts by category", printable);
  rt::preview::PreviewQueue images;
  ASSERT_TRUE(printable.RenderImages(images));
  // Page images live in memory only: the copy for a person to look at is written here.
  rt::preview::Raster raster(1, 1);
  ASSERT_TRUE(rt::preview::ReadBmp(printable.ImageFiles()[0], raster));
  ASSERT_TRUE(rt::preview::WriteBmp(rt::test::ScreenshotFolder() + "\\report-page-1.bmp", raster));
  // Counts the pixels darker than middle grey. An empty white page would give 0, so the threshold
  // shows that something was really drawn without depending on exact glyph shapes.
  int dark = 0;
  for (int y = 0; y < raster.height; ++y)
    for (int x = 0; x < raster.width; ++x) dark += raster.Grey(x, y) < 128 ? 1 : 0;
  EXPECT_GT(dark, 2000) << "the page shows its texts and rules";

  // The thread uses the local images queue by reference, so the preview is closed and its thread
  // waited for before the test returns and the queue goes away.
  int p = ui_.Start([&] { rt::PRINTPREVIEW(images, {}, {}, {}, {}, "Amounts by category", "", "", ""); });
  NativeProbe preview = Shown(p, "Amounts by category");
  Shot(nullptr, "report-preview.png");
  ASSERT_TRUE(preview.Press(rt::preview::CloseButton));
  EXPECT_TRUE(ui_.WaitThreadEnded(p));
}

TEST_F(ReportGui, TheWizardSavesANewDefinitionOnItsOwn) {
  // With the first argument given, the wizard is titled "Define Report Format", its OK button
  // reads "&Apply" and Save As is disabled.
  int t = ui_.Start([this] { result_ = caller_->Wizard(RWGiven(1), RWOmitted()); });
  NativeProbe wizard = Shown(t, "Define Report Format");
  EXPECT_EQ(wizard.NativeText(reportwizard::OkButton), "&Apply");
  EXPECT_FALSE(wizard.NativeEnabled(reportwizard::SaveAsButton));
  ASSERT_TRUE(wizard.ChooseText(reportwizard::AvailableList, "Amount"));
  ASSERT_TRUE(wizard.Press(reportwizard::AddButton));
  ASSERT_TRUE(wizard.Press(reportwizard::NextButton));
  ASSERT_TRUE(wizard.Press(reportwizard::PredefinedRadio));
  ASSERT_TRUE(wizard.Choose(reportwizard::PredefinedList, 2));
  Shot(wizard.Handle(), "report-wizard-predefined.png");
  ASSERT_TRUE(wizard.Press(reportwizard::SaveButton));
  NativeProbe form = Shown(t, "New Report");
  ASSERT_TRUE(form.Type(nameform::DescriptionEntry, "Largest first"));
  ASSERT_TRUE(form.Press(nameform::OkButton));
  // Accepting the name ends the wizard too: no other button is pressed, and the thread finishes
  // with 1.
  ASSERT_TRUE(ui_.WaitThreadEnded(t));
  EXPECT_EQ(result_, 1);
  // The second predefined order sorts by Amount descending, hence the leading minus.
  EXPECT_EQ(std::string(caller_->sortOrder.View()), "-LED:Amount");
}

}  // namespace
