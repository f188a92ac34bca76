// The real-window test driver of the window runtime's GUI tests and the report wizard's test
// caller, compiled into this program too.
#include "tests/gui/ui/NativeDriver.cpp"
#include "tools/reportcaller/ReportCaller.cpp"
