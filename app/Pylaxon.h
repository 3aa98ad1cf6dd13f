#pragma once
// The program: the application object, the main form and the event loop.

namespace app {

// Returns the process's exit code.
int RunPylaxon(int& argc, char** argv);

}  // namespace app
