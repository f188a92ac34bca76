/*
 * Holds the two process-wide tag queues and empties them on request.
 */
#include "data/TagQueues.h"

TagQueue<std::string> TagQueuePos;
TagQueue<std::int32_t> TagQueuePtr;

void FreeTagQueuePos() { TagQueuePos.Free(); }
void FreeTagQueuePtr() { TagQueuePtr.Free(); }
