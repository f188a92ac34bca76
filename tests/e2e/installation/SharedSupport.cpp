// The real-window test driver (for its screenshots), compiled into this test program as well.
#include "tests/gui/ui/NativeDriver.cpp"
