// boardsim: serves a simulated board over Modbus TCP or on a pseudo-terminal until
// interrupted. "boardsim j7 --pty" prints the pseudo-terminal's path on one line.
#include "sim/Simulator.h"
#include "sim/personalities/Registry.h"

#include <cstdio>

int main(int, char**)
{
    std::fprintf(stderr, "boardsim: not ready yet\n");
    return 2;
}
