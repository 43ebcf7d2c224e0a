// Waits until its standard input closes: a process that stays alive for as long as a test needs.
#include <unistd.h>

int main()
{
    char buffer[64];
    while (read(STDIN_FILENO, buffer, sizeof buffer) > 0) { }
    return 0;
}
