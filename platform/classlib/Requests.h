#pragma once
// The request handed to a procedure being started and the response of the last one that finished.
// A procedure reads RequestedAction as it starts and leaves ActionResponse as it returns; both are
// shared by all threads (atomic, so a read on one thread of a value written on another is sound).

#include <atomic>

namespace rt {

enum RequestValue : int {
  RequestNone = 0,
  RequestInsert = 1,
  RequestChange = 2,
  RequestDelete = 3,
  RequestSelect = 4,
};

enum ResponseValue : int {
  RequestCompleted = 1,
  RequestCancelled = 2,
};

}  // namespace rt

extern std::atomic<int> RequestedAction;
extern std::atomic<int> ActionResponse;
