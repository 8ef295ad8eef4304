/*
 * Hands the arguments to the launcher, whose result becomes the exit status.
 */
#include "app/launcher.h"

int main(int argc, char *argv[])
{
    return Launcher::main(argc, argv);
}
