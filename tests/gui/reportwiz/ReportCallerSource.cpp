// The report wizard's test caller, compiled into this test program.
#include "tools/reportcaller/ReportCaller.cpp"
