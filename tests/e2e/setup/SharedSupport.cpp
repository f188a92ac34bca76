// The real-window test driver of the window runtime's GUI tests (its screenshots), compiled into
// this test program as well.
#include "tests/gui/ui/NativeDriver.cpp"
