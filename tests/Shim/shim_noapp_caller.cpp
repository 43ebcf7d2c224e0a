// Calls the shim from a program that has no Qt application object, as a plain C caller would:
// shim_noapp_caller <profile path> <display index>; the exit code is the shim's error code.
#include "VetrixInterpose.h"
#include "VnxUniString.h"

#include <cstdlib>

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    VnxUniString *path = VnxUniStringCreate(argv[1]);
    int error = -1;
    VetrixInterposeInstallActivateDisplayProfile(path, std::atoi(argv[2]), &error);
    VnxUniStringRelease(path);
    return error;
}
