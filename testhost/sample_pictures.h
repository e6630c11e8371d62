// Sample pictures of every kind the plug-in opens, drawn from simple shapes
// so that a converted picture can be checked by eye.
#pragma once

#include <string>
#include <vector>

#include "tests/fixtures/picture_builders.h"

struct SamplePicture {
  std::string fileName;
  std::string description;
  Bytes bytes;
};

// A 2-bit PGD, a masked 2-bit PGD, a 1-bit PGD, a PID icon and a PSP sprite.
std::vector<SamplePicture> BuildSamplePictures();
