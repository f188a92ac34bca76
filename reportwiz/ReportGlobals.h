#pragma once
// The library's request and response: the request handed to the name form (1 insert, 2 change,
// 3 delete, 4 select) and the answer of the library's last window (1 completed, 2 cancelled).
// Each window copies the request as it starts and clears both.

#include <atomic>

extern std::atomic<int> ReportRequest;
extern std::atomic<int> ReportResponse;

// Does ReportRequest on the calling thread's RWReport record and leaves its answer in
// ReportResponse.
void ReportNameForm();
