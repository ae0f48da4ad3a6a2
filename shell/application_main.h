#pragma once

namespace orbelin::shell {

// Runs the application: makes it from the process's arguments, loads the
// main interface file, shows the main window and turns the event loop until
// the application quits; then it ends the process with status 0. When the
// interface file cannot be loaded it prints one line on stderr and ends the
// process with a failure status: there is no window to run. It does not
// return.
[[noreturn]] void applicationMain(int &argc, char **argv);

} // namespace orbelin::shell
