/*
 * Entry point: passes the command line to execute and exits with its result.
 */
#include "TintoroDisplayProgram.h"

int main(int argc, char *argv[])
{
    return execute(argc, argv);
}
