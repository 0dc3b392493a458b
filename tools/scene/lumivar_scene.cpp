// lumivar-scene: the program.
#include <string>
#include <vector>

#include "tool.h"

// Passes the arguments after the program name to RunTool, shutting libvips down before returning
// its code.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    int code = scenetool::RunTool(args);
    scenetool::StopPictures();
    return code;
}
