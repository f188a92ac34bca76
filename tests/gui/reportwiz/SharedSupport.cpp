// The real-window test driver of the window runtime's GUI tests, compiled into this program too.
#include "tests/gui/ui/NativeDriver.cpp"
