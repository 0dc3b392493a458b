// The program's start-up: reads the host settings, brings the platform up on the
// chosen backend and calls the saver's WinMain.
#include "runtime.h"

int main(int argc, char** argv) { return lv::platform::RunProgram(argc, argv); }
