#pragma once

namespace orbelin::shell {

// Runs the application: makes it from the process's arguments, loads the
// main interface file, shows the main window and turns the event loop until
// the application quits. Returns 0 then, and 1 when the interface file could
// not be loaded.
int applicationMain(int &argc, char **argv);

} // namespace orbelin::shell
