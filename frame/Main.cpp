#include "frame/Main.h"

// Until the frame is built, the program starts and ends at once.
void Main() {}
