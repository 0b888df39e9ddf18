// A program that looks once whether a pad is attached and ends, with the session
// bus at the address given as its argument: the hub tests run it against a bus
// that never lets the controller library in.
#include <gamepad/gamepad.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    setenv("DBUS_SESSION_BUS_ADDRESS", argv[1], 1);
    std::printf("%s\n", gamepad::anyPadConnected() ? "pad" : "none");
    return 0;
}
