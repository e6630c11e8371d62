// Sample packs of every kind holding the sample pictures, as games keep
// them: a PAR with LZSS and zlib entries, a PVA and a plain FPK.
#pragma once

#include <vector>

#include "sample_pictures.h"

std::vector<SamplePicture> BuildSamplePacks(const std::vector<SamplePicture>& pictures);
