/*
 * Defines the two shared values; both start at 0, which is RequestNone.
 */
#include "platform/classlib/Requests.h"

std::atomic<int> RequestedAction{0};
std::atomic<int> ActionResponse{0};
