#include "CNullController.h"

CNullController *sharedNullController()
{
    // Never destroyed: monitors of the library's global state still point at it at exit.
    static CNullController *const nullController = new CNullController;
    return nullController;
}
