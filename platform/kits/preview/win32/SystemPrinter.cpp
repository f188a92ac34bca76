// Printing on Windows: the print dialog chooses the printer (and its copies), then each page is
// drawn on the printer with GDI.
#include <windows.h>
#include <commdlg.h>

#include "platform/kits/preview/Printer.h"
#include "platform/kits/preview/win32/DrawPage.h"
#include "platform/ui/Dialogs.h"

namespace rt::preview {

namespace {

class WindowsPrinter : public PrintTarget {
 public:
  // True only when every page was started and ended. A cancelled dialog returns false without a
  // further message; a failure after it is reported here.
  bool PrintPages(const std::string& title, const std::vector<const Page*>& pages) override {
    if (pages.empty()) return false;
    PRINTDLGW pd{};
    pd.lStructSize = sizeof pd;
    pd.hwndOwner = GetActiveWindow();
    // PD_RETURNDC hands over a device context that this method must delete. The copies and
    // collation are left to the printer driver, so the pages are sent once.
    pd.Flags = PD_RETURNDC | PD_NOPAGENUMS | PD_NOSELECTION | PD_USEDEVMODECOPIESANDCOLLATE;
    pd.nCopies = static_cast<WORD>(PrinterCopies());
    if (!PrintDlgW(&pd)) {
      // Cancelled, or no printer (the dialog has told the user).
      FreeSettings(pd);
      return false;
    }
    HDC dc = pd.hDC;
    bool printed = false;
    if (dc) {
      std::wstring name = win32::Wide(title);
      DOCINFOW di{};
      di.cbSize = sizeof di;
      di.lpszDocName = name.c_str();
      if (StartDocW(dc, &di) > 0) {
        const int dpiX = GetDeviceCaps(dc, LOGPIXELSX), dpiY = GetDeviceCaps(dc, LOGPIXELSY);
        // Device pixel (0, 0) is the corner of the printable area, not of the paper, hence the
        // negative origin below: with an offset of 100 pixels at 600 dpi, an item one inch from
        // the paper's edge is drawn at pixel 500.
        const int offsetX = GetDeviceCaps(dc, PHYSICALOFFSETX), offsetY = GetDeviceCaps(dc, PHYSICALOFFSETY);
        printed = true;
        for (const Page* p : pages) {
          if (StartPage(dc) <= 0) {
            printed = false;
            break;
          }
          win32::DrawPage(dc, *p, dpiX, dpiY, -offsetX, -offsetY);
          if (EndPage(dc) <= 0) {
            printed = false;
            break;
          }
        }
        // A job that broke off is cancelled instead of being finished with some of its pages.
        if (printed) EndDoc(dc);
        else AbortDoc(dc);
      }
      DeleteDC(dc);
    }
    FreeSettings(pd);
    if (!printed) Message("The report could not be printed.", "Print", MessageIcon::Exclamation);
    return printed;
  }

 private:
  // The dialog allocates these two blocks and the caller owns them; either may be null.
  static void FreeSettings(PRINTDLGW& pd) {
    if (pd.hDevMode) GlobalFree(pd.hDevMode);
    if (pd.hDevNames) GlobalFree(pd.hDevNames);
  }
};

}  // namespace

PrintTarget& SystemPrintTarget() {
  static WindowsPrinter printer;
  return printer;
}

}  // namespace rt::preview
