#pragma once

namespace orbelin::shell {

// Runs the application: makes it from the process's arguments, loads the
// main interface file, shows the main window and turns the event loop until
// the application quits, then returns. When the interface file cannot be
// loaded it prints one line on stderr and ends the process with a failure
// status instead: there is no window to run.
void applicationMain(int &argc, char **argv);

} // namespace orbelin::shell
