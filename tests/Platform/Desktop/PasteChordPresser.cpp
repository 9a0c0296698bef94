// Presses the paste chord again and again until it is killed, as the program
// does when it is ended in the middle of a paste, and says so after each one.
#include "Platform/Desktop/XTestKeyInjector.h"

#include <cstdio>

int main()
{
    platform::XTestKeyInjector keys;
    const platform::KeyCombination chord { "v", platform::modifiers({ platform::Modifier::control }) };
    for (;;) {
        keys.press(chord);
        std::puts("pressed");
        std::fflush(stdout);
    }
}
