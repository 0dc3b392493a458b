// lumivar-scene: the program.
#include <string>
#include <vector>

#include "tool.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return scenetool::RunTool(args);
}
