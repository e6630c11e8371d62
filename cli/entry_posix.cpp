// The program's entry on POSIX systems, where arguments arrive as the
// bytes typed: UTF-8 on every system of today.
#include "cli/dravello_main.h"

int main(int argc, char** argv) { return DravelloMain(argc, argv); }
