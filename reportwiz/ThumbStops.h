#pragma once
// The thumb stops of the custom reports list: 100 key values of 15 characters between the first
// and the last report name of a class, for a scroll thumb that moves through the names evenly.

#include <string>
#include <string_view>
#include <vector>

// Stop 1 holds the first name's leading characters, stop 100 the last name's, the others lie
// evenly between them (read as numbers over the letters A to Z).
std::vector<std::string> ReportThumbStops(std::string_view first, std::string_view last);
