// The class ids and format ids of DravelloWIC.dll, the same in both
// bitnesses and in every version, as plain numbers: the DLL makes its GUIDs
// of them (wic/wic_ids.h) and the registration table its texts, so that the
// installer, built on Linux, names the same classes.
#pragma once

#include <stdint.h>

struct ClassId {
  uint32_t data1;
  uint16_t data2;
  uint16_t data3;
  uint8_t data4[8];
};

// The WIC decoder of PGD pictures, PID icons and PSP sprites.
const ClassId kDecoderClass = {0x7ed66ff1, 0xada4, 0x416c, {0xbd, 0xb7, 0x4a, 0x4c, 0xfa, 0xae, 0xc2, 0x47}};
// Explorer's thumbnail handler of the pictures and the packs.
const ClassId kThumbnailClass = {
    0x347dfb16, 0xdd49, 0x4941, {0xa8, 0xbd, 0x65, 0x32, 0x25, 0x26, 0x41, 0x52}};
// The container format the decoder reports.
const ClassId kContainerFormatClass = {
    0xb0282212, 0x8dd6, 0x41d1, {0x9c, 0x3e, 0xfa, 0x8e, 0xd7, 0xbd, 0xff, 0x2b}};
// The vendor its registration names.
const ClassId kVendorClass = {0x94091ae4, 0x0422, 0x4533, {0xab, 0x91, 0xae, 0xd2, 0x30, 0x60, 0x1d, 0x9a}};

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" and its end, as the registry
// writes class ids.
const int kClassIdText = 39;
void ClassIdText(const ClassId& id, char text[kClassIdText]);
