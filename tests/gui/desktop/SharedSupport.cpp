// The real-window test driver of the window runtime's GUI tests, compiled into this test program
// as well (the calendar runs on it).
#include "tests/gui/ui/NativeDriver.cpp"
