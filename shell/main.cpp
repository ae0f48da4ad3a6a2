#include "application_main.h"

// The arguments go to the application as they are; the shell reads none.
// The application ends the process itself when it terminates; should it
// ever come back, the program ends with 0.
int main(int argc, char **argv)
{
    orbelin::shell::applicationMain(argc, argv);
    return 0;
}
