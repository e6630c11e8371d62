// The start of the WIC test programs: the converter's path from the first
// argument, COM for the main thread (multithreaded, as the tests' own
// threads have it).
#include <gtest/gtest.h>

#include "tests/wic/wic_probe.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (argc > 1) converterPath = WideFromAnsi(argv[1]);
  ComThread com;
  return RUN_ALL_TESTS();
}
