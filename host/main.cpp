// The `sprout` executable: the desktop host's entry point.
#include "SproutSettings.h"

#include <cstdio>

int main(int, char**) {
    std::printf("sprout %s\n", SPROUT_VERSION);
    return 0;
}
