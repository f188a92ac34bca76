// The real-window test driver and its test files, compiled into this test program as well.
#include "tests/gui/ui/NativeDriver.cpp"
#include "tests/gui/ui/TestFiles.cpp"
