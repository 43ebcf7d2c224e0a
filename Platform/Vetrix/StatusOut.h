#pragma once

// Writes a status through the caller's out-pointer; a null pointer is allowed.
inline void setStatus(int *status, int value)
{
    if (status)
        *status = value;
}
