#include "application_main.h"

// The arguments go to the application as they are; the shell reads none.
int main(int argc, char **argv)
{
    orbelin::shell::applicationMain(argc, argv);
    return 0;
}
