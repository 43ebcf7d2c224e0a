#include "CNullController.h"

CNullController *sharedNullController()
{
    static CNullController nullController;
    return &nullController;
}
