// The program behind each system's entry point.
#pragma once

// Runs the command line `argv` (argv[0] the program's name, every argument
// UTF-8) and returns the exit status.
int DravelloMain(int argc, char** argv);
