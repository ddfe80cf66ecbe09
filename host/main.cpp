// The `sprout` executable: the desktop host's entry point. Everything lives in SproutMain.
#include "SproutMain.h"

#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return host::runSprout(args);
}
