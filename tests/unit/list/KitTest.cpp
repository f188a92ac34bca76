// The list kit in the account list: sorting by a column's heading, the heading menu, saved
// column layouts, the exports, and printing through the print preview.
#include "platform/core/IniFile.h"
#include "platform/core/Picture.h"
#include "platform/kits/listkit/Export.h"
#include "platform/kits/listkit/ListPrint.h"
#include "platform/kits/listkit/XploreList.h"
#include "platform/kits/preview/PageImage.h"
#include "platform/kits/preview/Preview.h"
#include "platform/kits/preview/Report.h"
#include "platform/os/File.h"
#include "platform/ui/Keys.h"
#include "tests/unit/list/ListFixture.h"
#include "tests/support/TempDir.h"

namespace listtest {
namespace {

using rt::test::WindowProbe;

// RFC 4180 records of a text (fields in quotes may hold commas, quotes and line breaks).
std::vector<std::vector<std::string>> ParseCsv(const std::string& text) {
  // Records are collected whole and returned together. A field, and with it a record, is completed
  // only by a comma or by CR LF outside quotes, so text after the last CR LF is not returned.
  std::vector<std::vector<std::string>> records;
  std::vector<std::string> record;
  std::string field;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (quoted) {
      // The doubled quote must be looked for before the closing one. In "a""b" the first inner
      // quote sees another behind it, adds one quote to the field and skips the second, giving
      // a"b. The last quote has no partner and ends the quoted part.
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') field += '"', ++i;
      else if (c == '"') quoted = false;
      else field += c;
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      record.push_back(field), field.clear();
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      // CR LF ends the last field of the record as well as the record itself, so a record of n
      // commas always has n + 1 fields, empty ones included.
      record.push_back(field), field.clear();
      records.push_back(record), record.clear();
      ++i;
    } else {
      // A CR without its LF, or an LF alone, comes here and stays in the field as plain text.
      field += c;
    }
  }
  return records;
}

class Kit : public ListTest {
 protected:
  // The three rows are chosen so that the orders differ. As inserted, the descriptions run
  // Savings, Mail, Current; by name Mail, Savings, Current; by description Current, Mail, Savings.
  // A sort that did nothing would show.
  void AddThree() {
    AddAccounts({{"Banking", "Savings", "mike", "pw1"}, {"Personal", "Mail", "alice", "pw2"},
                 {"Banking", "Current", "zoe", "pw3"}});
  }
  // The result tells only whether the click was posted. Settle comes before the return so that a
  // test can read the rows or the popup straight after the call.
  bool ClickHeading(int column, bool right = false) {
    bool posted = rt::XploreList::ClickHeading(listThread_, column, right);
    ui_->Settle();
    return posted;
  }
  // The message the list shows instead of a window, to say why a window did not open.
  std::string PendingText() const {
    auto m = ui_->PendingMessage(listThread_);
    return m ? m->text : std::string();
  }
  // Chooses an item of the kit's menu (Alt+M).
  void KitMenu(WindowProbe& w, const char* item) {
    // A fatal assertion in a helper leaves the helper and not the test, so after a failure here
    // the calling test goes on and reports at its next check too.
    ASSERT_TRUE(w.Key(rt::AltKey | 'M'));
    ASSERT_TRUE(ui_->AnswerPopup(item, listThread_)) << item;
  }
};

TEST_F(Kit, AClickOnAHeadingSortsByThatColumnAndASecondReverses) {
  AddThree();
  WindowProbe w = StartList();
  EXPECT_TRUE(w.Focus(AccountList));
  EXPECT_TRUE(ClickHeading(4));  // "Name"
  EXPECT_EQ(ColumnTexts(w, 4), (std::vector<std::string>{"alice", "mike", "zoe"}));
  // The heading carries the direction as a UTF-8 triangle after its text: the bytes E2 96 B2 are
  // the one pointing up, for ascending, and E2 96 BC the one pointing down, for descending.
  EXPECT_EQ(w.Raw()->Get(AccountList, rt::Prop::Heading, 4).ToText(), "Name \xE2\x96\xB2");
  EXPECT_TRUE(ClickHeading(4));
  EXPECT_EQ(ColumnTexts(w, 4), (std::vector<std::string>{"zoe", "mike", "alice"}));
  EXPECT_EQ(w.Raw()->Get(AccountList, rt::Prop::Heading, 4).ToText(), "Name \xE2\x96\xBC");
  // Alt+R reverses the column's order again.
  EXPECT_TRUE(w.Key(rt::AltKey | 'R'));
  EXPECT_EQ(ColumnTexts(w, 4), (std::vector<std::string>{"alice", "mike", "zoe"}));
  // The Name locator now finds in the column's order.
  EXPECT_TRUE(ClickHeading(3));  // "Description"
  // A newly clicked column starts ascending, although the column before it had been reversed
  // twice.
  EXPECT_EQ(ColumnTexts(w, 3), (std::vector<std::string>{"Current", "Mail", "Savings"}));
  // Only the column sorted by has the triangle, so the Name heading must be back to its bare text.
  EXPECT_EQ(w.Raw()->Get(AccountList, rt::Prop::Heading, 4).ToText(), "Name");
  // A change of tab returns to the tab's order.
  EXPECT_TRUE(w.Choose(SortSheet, 3));
  // Sorted by description the names would read zoe, alice, mike, so this order shows that the
  // tab's own order has replaced the clicked one.
  EXPECT_EQ(ColumnTexts(w, 4), (std::vector<std::string>{"alice", "mike", "zoe"}));
  EXPECT_EQ(w.Raw()->Get(AccountList, rt::Prop::Heading, 3).ToText(), "Description");
}

TEST_F(Kit, TheHeadingMenuChoosesKeyOrFileSequence) {
  AddThree();
  WindowProbe w = StartList();
  EXPECT_TRUE(w.Focus(AccountList));
  // With the right button the click opens a popup and leaves the rows as they are until an item is
  // answered.
  EXPECT_TRUE(ClickHeading(4, true));
  auto pending = ui_->Backend().Pending();
  ASSERT_EQ(pending.size(), 1u);
  ASSERT_EQ(pending[0].popup.size(), 3u);
  // The three texts are joined into one string so that a failure shows the whole menu at once.
  EXPECT_EQ(pending[0].popup[0].text + "|" + pending[0].popup[1].text + "|" + pending[0].popup[2].text,
            "Cancel|Key Sequence|File Sequence");
  EXPECT_TRUE(ui_->AnswerPopup("File Sequence", listThread_));
  // File sequence is the order in which AddThree inserted the records, whatever their names or
  // categories.
  EXPECT_EQ(ColumnTexts(w, 3), (std::vector<std::string>{"Savings", "Mail", "Current"}));
  EXPECT_TRUE(ClickHeading(4, true));
  EXPECT_TRUE(ui_->AnswerPopup("Key Sequence", listThread_));
  // Key sequence gives Banking/Current, Banking/Savings, Personal/Mail: by category, then by
  // description inside it.
  EXPECT_EQ(ColumnTexts(w, 3), (std::vector<std::string>{"Current", "Savings", "Mail"}));
  // Cancel changes nothing.
  EXPECT_TRUE(ClickHeading(4));
  EXPECT_TRUE(ClickHeading(4, true));
  EXPECT_TRUE(ui_->AnswerPopup("Cancel", listThread_));
  // The column was sorted by name before the menu opened. A Cancel that fell back to another order
  // would show: key sequence gives zoe, mike, alice and file sequence mike, alice, zoe.
  EXPECT_EQ(ColumnTexts(w, 4), (std::vector<std::string>{"alice", "mike", "zoe"}));
}

TEST_F(Kit, TheColumnLayoutIsSavedAndRestoredWhileTheColumnsStayTheSame) {
  AddThree();
  // This is a function and not a stored text because each run of the window writes the entry
  // again, and the test compares what stands there after each run.
  auto savedWidths = [] { return rt::IniFile("Orvalis.INI").GetText("BrowseOVPAS", "XploreColumnWidths-?Browse:1"); };
  // One run opens the list, fits the columns if asked, and closes it. The widths are saved on
  // closing, so nothing can be read from the settings until the run is over.
  auto runOnce = [this](bool bestFit) {
    WindowProbe w = StartList();
    if (bestFit) {
      EXPECT_TRUE(w.Key(rt::AltKey | rt::F11Key));
    }
    EXPECT_TRUE(w.Close());
    // The wait for the thread's end keeps the next read of the settings, and the next run, from
    // overtaking the save.
    EXPECT_TRUE(ui_->WaitThreadEnded(listThread_));
  };
  runOnce(false);
  const std::string declared = savedWidths();
  // Sixteen characters cover the first five widths with their commas. If the entry were empty,
  // substr from 0 would give an empty text and a failed comparison, not an exception.
  EXPECT_EQ(declared.substr(0, 16), "11,50,111,57,53,");
  runOnce(true);
  const std::string fitted = savedWidths();
  // The fitted widths have to differ from the declared ones, or the next run could not tell a
  // restored layout from a default one.
  EXPECT_NE(fitted, declared);
  runOnce(false);
  EXPECT_EQ(savedWidths(), fitted) << "restored when the window opened, saved again when it closed";
  // A layout saved for other columns is not used.
  rt::IniFile("Orvalis.INI").SetText("BrowseOVPAS", "XploreFormatString-?Browse:1", "1::11:@s1:");
  // The fitted widths are still in the settings, but the format text beside them now describes a
  // single column. The window has to notice the mismatch, open with its declared widths and save
  // those when it closes.
  runOnce(false);
  EXPECT_EQ(savedWidths(), declared);
}

TEST_F(Kit, ExportWritesTheRowsAsTheListShowsThem) {
  // The first description holds a comma, quotes, an ampersand and angle brackets, so one record
  // exercises the escaping of both export formats.
  AddAccounts({{"Banking", "Bank \"Main\", Inc & Co <b>", "jsmith", "s3cr3t"}, {"Personal", "Mail", "me", ""}});
  WindowProbe w = StartList();
  KitMenu(w, "Export to &CSV");
  auto done = ui_->PendingMessage(listThread_);
  ASSERT_TRUE(done);
  EXPECT_EQ(done->caption, "Export");
  EXPECT_NE(done->text.find("XPort.CSV"), std::string::npos);
  EXPECT_TRUE(ui_->Answer(rt::ButtonOk));

  const std::string csv = ReadAll("XPort.CSV");
  // The raw text is checked before it is parsed: the field must be in quotes with its inner quotes
  // doubled. The parse below then shows that a reader gets the original text back.
  EXPECT_NE(csv.find("\"Bank \"\"Main\"\", Inc & Co <b>\""), std::string::npos) << csv;
  const auto records = ParseCsv(csv);
  // One record for the headings and one for each of the two accounts.
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0], (std::vector<std::string>{"Category", "Description", "Name", "URL", "Password", "Last Change",
                                                  "Expires", "Custom 1", "Custom 2", "Custom 3", "Expiry Interval",
                                                  "Target Window", "Required text", "Action", "Watch", "Wait",
                                                  "Notes"}));
  const std::vector<std::string>& bank = records[1];
  // The count is asserted first because the lines below index the record up to 13. List columns
  // are numbered one higher than the place in the record: Description is list column 3 but the
  // second field, index 1.
  ASSERT_EQ(bank.size(), 17u);
  EXPECT_EQ(bank[0], "Banking");
  EXPECT_EQ(bank[1], "Bank \"Main\", Inc & Co <b>");
  EXPECT_EQ(bank[4], "******") << "the password goes out masked, as the list shows it";
  // Today() is the fixed day that SetUp also gives to the driver, so the expected date does not
  // depend on when the test runs.
  EXPECT_EQ(bank[5], rt::Format(rt::Value(Today()), "@d17"));
  // AddAccounts stores 0 for an account without an expiry day, and the list shows that as blank,
  // not as a date.
  EXPECT_EQ(bank[6], "");
  EXPECT_EQ(bank[10], "0 days");
  EXPECT_EQ(bank[13], "[name][tab][password][tab]");
  EXPECT_EQ(records[2][1], "Mail");

  KitMenu(w, "Export to &HTML");
  EXPECT_TRUE(ui_->Answer(rt::ButtonOk));
  const std::string html = ReadAll("XPort.HTM");
  // Calling rfind with position 0 can match only at the start, so this checks that the page begins
  // with the doctype.
  EXPECT_EQ(html.rfind("<!DOCTYPE html>", 0), 0u);
  EXPECT_NE(html.find("<td>Bank &quot;Main&quot;, Inc &amp; Co &lt;b&gt;</td>"), std::string::npos);
  EXPECT_EQ(html.find("<b>"), std::string::npos) << "nothing of the data becomes markup";
  EXPECT_NE(html.find("<title>Passwords</title>"), std::string::npos);
}

TEST_F(Kit, ThePreviewTurnsThePagesOfALongList) {
  // The rows are inserted directly because there are many of them in one category. The category
  // goes in before the accounts that name it, as AddAccounts also does.
  ASSERT_EQ(OVCATRelations->Open(), 0);
  OVCATAccess->PrimeRecord();
  CAT->Category = "Many";
  ASSERT_EQ(OVCATAccess->Insert(), 0);
  for (int i = 1; i <= 90; ++i) {
    OVPASAccess->PrimeRecord();
    PAS->Category = "Many";
    // Adding 100 keeps every number at three digits, Account 101 to Account 190, so text order is
    // the same as number order and the first and last rows are known.
    PAS->Description = "Account " + std::to_string(100 + i);
    ASSERT_EQ(OVPASAccess->Insert(), 0);
  }
  OVCATRelations->Close();
  WindowProbe w = StartList();
  using rt::preview::PreviewControl;
  KitMenu(w, "Print &All...");
  // The preview runs on the list's own thread and is now its active window. After it closes, the
  // same call gives the list again, so a probe must be fetched for each preview.
  WindowProbe preview = ui_->ActiveWindow(listThread_);
  ASSERT_EQ(preview.Title(), "Print Preview") << PendingText();
  EXPECT_EQ(preview.Text(PreviewControl::PageString), "Page 1 of 2");
  EXPECT_FALSE(preview.Enabled(PreviewControl::PreviousButton));
  EXPECT_TRUE(preview.Press(PreviewControl::NextButton));
  EXPECT_EQ(preview.Text(PreviewControl::PageString), "Page 2 of 2");
  EXPECT_FALSE(preview.Enabled(PreviewControl::NextButton));
  EXPECT_TRUE(preview.Focus(PreviewControl::ZoomInButton));
  EXPECT_TRUE(preview.Key(rt::PgUpKey));
  EXPECT_EQ(preview.Text(PreviewControl::PageString), "Page 1 of 2") << "Page Up at the top turns back a page";
  EXPECT_TRUE(preview.Close());
  EXPECT_EQ(ui_->ActiveWindow(listThread_).Title(), "Passwords");
  // The pages were turned and the preview closed without its Print button, so the printer must
  // have received nothing.
  EXPECT_TRUE(printer_.Jobs().empty());

  // "Print Page" prints the rows the list shows now: one sheet, the first accounts, not the last.
  KitMenu(w, "Print &Page...");
  WindowProbe pagePreview = ui_->ActiveWindow(listThread_);
  ASSERT_EQ(pagePreview.Title(), "Print Preview") << PendingText();
  EXPECT_EQ(pagePreview.Text(PreviewControl::PageString), "Page 1 of 1");
  EXPECT_TRUE(pagePreview.Press(PreviewControl::PrintButton));
  const auto jobs = printer_.Jobs();
  ASSERT_EQ(jobs.size(), 1u);
  ASSERT_EQ(jobs[0].pages.size(), 1u);
  // Only text items are gathered, since a page may also hold lines and boxes.
  std::vector<std::string> texts;
  for (const rt::preview::PageItem& i : jobs[0].pages[0].items)
    if (i.kind == rt::preview::PageItem::Kind::Text) texts.push_back(i.text);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Account 101"), texts.end());
  // Ninety accounts took two pages under "Print All", so the absence of the last one shows that
  // the rest of the list was left out.
  EXPECT_EQ(std::find(texts.begin(), texts.end(), "Account 190"), texts.end());
  EXPECT_EQ(ui_->ActiveWindow(listThread_).Title(), "Passwords");

  // With the last account selected, the page is the one that holds it.
  EXPECT_TRUE(w.Choose(AccountList, 90));
  KitMenu(w, "Print &Page...");
  EXPECT_TRUE(ui_->ActiveWindow(listThread_).Press(PreviewControl::PrintButton));
  // The recording printer keeps earlier jobs, so the job just printed is the second one, at index
  // 1.
  const auto later = printer_.Jobs();
  ASSERT_EQ(later.size(), 2u);
  // Without this the texts of the first job would remain, and Account 101 would be found in the
  // check below.
  texts.clear();
  for (const rt::preview::PageItem& i : later[1].pages[0].items)
    if (i.kind == rt::preview::PageItem::Kind::Text) texts.push_back(i.text);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Account 190"), texts.end());
  EXPECT_EQ(std::find(texts.begin(), texts.end(), "Account 101"), texts.end());
}

TEST(KitExport, CsvFieldsAndHtmlTextAreEscaped) {
  // A field is put in quotes when it holds a comma, a quote or a line break. Empty text and outer
  // spaces go out as they are.
  struct Case {
    const char* text;
    const char* csv;
  } cases[] = {{"plain", "plain"},       {"a,b", "\"a,b\""},     {"say \"hi\"", "\"say \"\"hi\"\"\""},
               {"two\r\nlines", "\"two\r\nlines\""}, {"", ""}, {" spaced ", " spaced "}};
  for (const Case& c : cases) EXPECT_EQ(rt::listkit::CsvField(c.text), c.csv) << c.text;
  // The ampersands of the entities themselves must not be escaped again: replacing & after < would
  // turn &lt; into &amp;lt;.
  EXPECT_EQ(rt::listkit::HtmlEscape("<a href='x'>&\"</a>"), "&lt;a href=&#39;x&#39;&gt;&amp;&quot;&lt;/a&gt;");
  rt::listkit::ExportTable t{"T", {"A", "B"}, {{"1", "x,y"}}};
  // The headings come first as an ordinary record, and every record ends with CR LF, the last one
  // too, which is what ParseCsv needs in order to return it.
  EXPECT_EQ(rt::listkit::CsvText(t), "A,B\r\n1,\"x,y\"\r\n");
}

TEST_F(Kit, PrintShowsThePreviewAndPrintsOnlyWhenAsked) {
  AddThree();
  WindowProbe w = StartList();
  using rt::preview::PageItem;
  using rt::preview::PrinterCopies;
  using rt::preview::PreviewControl;
  KitMenu(w, "Print &All...");
  WindowProbe preview = ui_->ActiveWindow(listThread_);
  ASSERT_EQ(preview.Title(), "Print Preview") << PendingText();
  EXPECT_EQ(preview.Text(PreviewControl::PageString), "Page 1 of 1");
  // A single page is both the first and the last, so neither button has anywhere to turn.
  EXPECT_FALSE(preview.Enabled(PreviewControl::NextButton));
  EXPECT_FALSE(preview.Enabled(PreviewControl::PreviousButton));
  EXPECT_EQ(preview.Text(PreviewControl::ZoomString), "Whole page");
  EXPECT_TRUE(preview.Press(PreviewControl::ZoomInButton));
  EXPECT_NE(preview.Text(PreviewControl::ZoomString), "Whole page");
  EXPECT_TRUE(preview.Press(PreviewControl::ZoomOutButton));
  EXPECT_TRUE(preview.Press(PreviewControl::CloseButton));
  EXPECT_EQ(ui_->ActiveWindow(listThread_).Title(), "Passwords");
  EXPECT_TRUE(printer_.Jobs().empty()) << "closed without printing";

  KitMenu(w, "Print &All...");
  EXPECT_TRUE(ui_->ActiveWindow(listThread_).Press(PreviewControl::PrintButton));
  const auto jobs = printer_.Jobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].title, "Passwords");
  ASSERT_EQ(jobs[0].pages.size(), 1u);
  std::vector<std::string> texts;
  for (const PageItem& i : jobs[0].pages[0].items)
    if (i.kind == PageItem::Kind::Text) texts.push_back(i.text);
  // The list covers each part of the sheet: title, column headings, rows, the mask for a
  // three-letter password, and the page number.
  for (const char* expected : {"Passwords", "Category", "Description", "Savings", "Mail", "Current", "***", "Page 1 of 1"})
    EXPECT_NE(std::find(texts.begin(), texts.end(), expected), texts.end()) << expected;
  EXPECT_EQ(std::find(texts.begin(), texts.end(), "pw1"), texts.end()) << "the printout shows the mask";
  EXPECT_EQ(PrinterCopies(), 1);
}

TEST(KitPrint, ManyRowsMakeNumberedPagesAndWideListsTurnTheSheet) {
  std::vector<std::vector<std::string>> rows;
  for (int i = 1; i <= 130; ++i) rows.push_back({"row " + std::to_string(i), "x"});
  rt::preview::Report narrow;
  // The two columns ask for 60 + 40 = 100 units of width, which fits an upright sheet. The twelve
  // columns further down ask for 12 x 80 = 960 and need the sheet turned.
  rt::listkit::LayOutListReport("T", "today", {{"A", 60, 'L'}, {"B", 40, 'R'}}, rows, narrow);
  ASSERT_GE(narrow.pages.size(), 2u);
  EXPECT_EQ(narrow.pages[0].width, 8500) << "portrait";
  // The number of pages depends on the row height, so the expected text is built from the report's
  // own count and looked for on its last page.
  const std::string last = "Page " + std::to_string(narrow.pages.size()) + " of " + std::to_string(narrow.pages.size());
  bool found = false;
  for (const auto& i : narrow.pages.back().items) found = found || i.text == last;
  EXPECT_TRUE(found) << last;
  // Only the first column's texts begin with "row ", so headings, page numbers and the "x" column
  // are not counted. A row dropped or repeated at a page break would move the total away from 130.
  std::size_t shown = 0;
  for (const auto& p : narrow.pages)
    for (const auto& i : p.items) shown += i.text.rfind("row ", 0) == 0 ? 1 : 0;
  EXPECT_EQ(shown, rows.size()) << "every row on exactly one page";

  rt::preview::Report wide;
  rt::listkit::LayOutListReport("T", "today", std::vector<rt::listkit::PrintColumn>(12, {"C", 80, 'L'}), rows, wide);
  EXPECT_EQ(wide.pages[0].width, 11000) << "landscape";
  for (const auto& i : wide.pages[0].items)
    if (i.kind == rt::preview::PageItem::Kind::Text) {
      // Each text's right edge may reach 10501: 500 units in from the sheet's edge at 11000, with
      // one unit of tolerance.
      EXPECT_LE(i.x + i.width, 11000 - 500 + 1);
    }
}

TEST(KitPrint, CopiesAreListedCollatedAndThePrinterPrintsOne) {
  rt::preview::Report report;
  report.title = "R";
  report.pages.resize(2);
  report.pages[0].Text(100, 100, 1000, 200, "first", 8);
  report.pages[1].Text(100, 100, 1000, 200, "second", 8);
  rt::preview::PreviewQueue pages;
  ASSERT_TRUE(report.RenderImages(pages));
  // Rendering adds one record to the queue for each page of the report.
  ASSERT_EQ(pages.Records(), 2);
  rt::preview::SetPrinterCopies(3);
  // The copies are made by repeating the pages in the queue, 2 x 3 = 6, and the printer's own
  // setting goes back to 1. Left at 3, it would print each repeated set three times.
  rt::HANDLECOPIES(pages, 3);
  EXPECT_EQ(pages.Records(), 6);
  EXPECT_EQ(rt::preview::PrinterCopies(), 1);
  rt::preview::RecordingPrintTarget printer;
  rt::preview::UsePrintTarget(&printer);
  EXPECT_TRUE(report.SendToPrinter(pages));
  // The target is a local object, so the pointer to it must be taken back before the test returns.
  // The send above is checked with EXPECT, which does not leave early and skip this line.
  rt::preview::UsePrintTarget(nullptr);
  const auto jobs = printer.Jobs();
  ASSERT_EQ(jobs.size(), 1u);
  std::vector<std::string> order;
  for (const auto& p : jobs[0].pages) order.push_back(p.items[0].text);
  // Whole sets follow each other, first and second, three times over. Uncollated copies would read
  // first, first, first and then second.
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "first", "second", "first", "second"}));
  // The names are taken before the images are removed, so that each file can still be looked for
  // afterwards.
  const std::vector<std::string> files = report.ImageFiles();
  report.RemoveImages();
  for (const auto& f : files) EXPECT_FALSE(rt::os::FileExists(f)) << f;
}

TEST_F(Kit, APageRendersToAnImageOfItsSize) {
  rt::preview::Page page;
  // At resolution 100 ten page units make one pixel. This box covers pixels 100 to 300 across and
  // 100 to 200 down, the line lies at row 500, and the text area is 50 to 450 by 600 to 620; the
  // points sampled below come from these numbers.
  page.Box(1000, 1000, 2000, 1000, 0);
  page.Line(500, 5000, 8000, 5000);
  page.Text(500, 6000, 4000, 200, "Hello", 10);
  const std::string path = rt::test::UniqueTempPath("orvlist-page").string() + ".bmp";
  ASSERT_TRUE(rt::preview::RenderPageImage(page, path, 100));
  rt::preview::Raster image(1, 1);
  ASSERT_TRUE(rt::preview::ReadBmp(path, image));
  EXPECT_EQ(image.width, 850);
  EXPECT_EQ(image.height, 1100);
  EXPECT_EQ(image.Grey(5, 5), 255) << "white paper";
  EXPECT_LT(image.Grey(150, 150), 64) << "inside the filled box";
  EXPECT_LT(image.Grey(400, 500), 128) << "on the line";
  // Letter shapes depend on the font, so no single pixel is tested. The dark pixels in the text's
  // area are counted instead, and more than 20 are enough.
  int ink = 0;
  for (int x = 50; x < 450; ++x)
    for (int y = 600; y < 620; ++y) ink += image.Grey(x, y) < 200 ? 1 : 0;
  EXPECT_GT(ink, 20) << "the text leaves ink";

  // A page image that was cut short or claims another size is not read.
  std::string bytes = ReadAll(path);
  // Each damage changes one thing in a good file. In a BMP header bytes 18 to 21 hold the width,
  // low byte first, so 0x7F in byte 21 makes it over two billion pixels; byte 28 holds the bits
  // per pixel; 20 bytes end inside the header.
  struct Damage {
    const char* what;
    std::function<void(std::string&)> apply;
  } damages[] = {
      {"cut short", [](std::string& b) { b.resize(b.size() / 2); }},
      {"too wide", [](std::string& b) { b[21] = 0x7F; }},
      {"not 24 bits", [](std::string& b) { b[28] = 8; }},
      {"no header", [](std::string& b) { b.resize(20); }},
  };
  for (const Damage& d : damages) {
    // Every case starts from a fresh copy of the good bytes, so the damages do not add up.
    std::string damaged = bytes;
    d.apply(damaged);
    // The stream is a temporary, destroyed at the end of this statement. That flushes and closes
    // the file before ReadBmp opens it.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << damaged;
    rt::preview::Raster r(1, 1);
    EXPECT_FALSE(rt::preview::ReadBmp(path, r)) << d.what;
  }
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace listtest
