#pragma once
// The runtime's life in a process: started once before the program's first window and stopped
// after its last.

namespace rt {

// Starts the process-wide services (thread table, clock, error reporting hooks). Calling it
// again while started does nothing. Returns false when a service cannot start.
bool StartRuntime();

// Stops what StartRuntime started; the runtime can be started again afterwards.
void StopRuntime();

bool RuntimeStarted();

}  // namespace rt
