// No printer where there is no window system: nothing is printed.
#include "platform/kits/preview/Printer.h"

namespace rt::preview {

namespace {
class NoPrinter : public PrintTarget {
 public:
  bool PrintPages(const std::string&, const std::vector<const Page*>&) override { return false; }
};
}  // namespace

PrintTarget& SystemPrintTarget() {
  static NoPrinter none;
  return none;
}

}  // namespace rt::preview
