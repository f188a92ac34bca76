#pragma once
// Calendar: a modal date picker on the calling thread's window. It opens on the month of the
// start date (today's for 0) and returns the day chosen, today after "&Today", or the start date
// exactly as passed (0 when 0 was passed) when it is cancelled or closed. A blank caption shows
// "Select Date". The year buttons keep to 1801..2099 (past one end they go to the other); so do
// the month buttons.

#include <string_view>

int Calendar(int startDate, std::string_view caption);
