#pragma once
// The name of the library's report-definition file (RWReport), read each time it is opened.

#include <string>

// The current name, at most 1024 bytes; "RWReport" until REPWIZINIT names another.
std::string ReportFileName();
