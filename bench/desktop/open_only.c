/* The least a thumbnailer can do: start, open its input and end. Linked
   statically, it is the limit the thumbnailer's time is measured against. */
#include <fcntl.h>

int main(int argc, char** argv) { return argc > 1 && open(argv[1], O_RDONLY) >= 0 ? 0 : 1; }
