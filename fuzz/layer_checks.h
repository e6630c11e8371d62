// The decoding layer called directly, as the converter and the web page call
// it: every description and every converted row compared with the plain
// model of the formats.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "fuzz/fuzz_options.h"

// `data` is the whole input (an exactly sized copy), `hostHead` its first
// bytes padded to a host's 2 KB buffer.
void CheckDecodingLayer(const uint8_t* data, size_t size, const uint8_t* hostHead, size_t hostHeadSize,
                        const FuzzOptions& options, uint32_t transparentColor);
