// The DLL's class ids and format ids as COM's GUIDs, made of the numbers in
// wic/class_ids.h.
#pragma once

#include <windows.h>

#include "wic/class_ids.h"

constexpr GUID GuidOf(const ClassId& id) {
  return GUID{id.data1,
              id.data2,
              id.data3,
              {id.data4[0], id.data4[1], id.data4[2], id.data4[3], id.data4[4], id.data4[5], id.data4[6],
               id.data4[7]}};
}

constexpr CLSID kDecoderClassId = GuidOf(kDecoderClass);
constexpr CLSID kThumbnailClassId = GuidOf(kThumbnailClass);
constexpr GUID kContainerFormat = GuidOf(kContainerFormatClass);
constexpr GUID kVendorId = GuidOf(kVendorClass);
