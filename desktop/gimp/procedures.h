// The plug-in's procedures, which both GIMPs register from this one table:
// their names, file types, magics and arguments. Only the calls that
// register them differ between GIMP 2.10 and GIMP 3.
#pragma once

#include "artwork/artwork_encoder.h"
#include "desktop/gimp/plug_in_words.h"
#include "file_types/file_types.h"

// The plug-in's name: its executable and the folder it sits in
// (plug-ins/dravello/dravello), and its gettext domain.
#define DRAVELLO_PLUG_IN_NAME "dravello"

// How GIMP picks a loader for a file: first a loader without magics that
// claims the file's extension, then the best magic of any loader, and last
// the loaders that claim the extension, in the order of their priority (the
// lowest first). Icons and sprites carry no identifying bytes, so their
// loaders come last: they have a magic that no file matches, which keeps
// them out of the first step, and a priority ahead of GIMP's own, so that in
// the last step a .psp that is no Paint Shop Pro image (whose signature
// GIMP's own loader claims in the second step) comes to this plug-in.
#define DRAVELLO_NO_FILE_MATCHES "0,size,<0"
const int kBeforeGimpsOwn = -1;

struct LoadProcedure {
  const char* name;
  const char* label;  // marked for translation
  const char* extensions;
  const char* mimeTypes;
  const char* magics;
  int priority;
  bool pack;
  ImageKind kind;  // of a picture
};

inline constexpr LoadProcedure kLoadProcedures[] = {
    {"file-pece-pgd-load", N_("P/ECE picture"), "pgd", "image/x-pece-pgd", "0,string,PMBP", 0, false, Pgd},
    {"file-pece-pid-load", N_("P/ECE icon"), "pid", "image/x-pece-pid", DRAVELLO_NO_FILE_MATCHES,
     kBeforeGimpsOwn, false, Icon},
    {"file-pece-psp-load", N_("P/ECE sprite"), "psp", "image/x-pece-psp", DRAVELLO_NO_FILE_MATCHES,
     kBeforeGimpsOwn, false, Sprite},
    {"file-pece-pack-load", N_("P/ECE pack (FPK, PAR, PVA)"), "fpk,par,pva",
     "application/x-pece-fpk,application/x-pece-par,application/x-pece-pva",
     "0,string,KAPF,0,string,CRAP,0,string,PVNA", 0, true, Pgd},
};

// The export procedures; GIMP 2.10 names them "-save", GIMP 3 "-export".
struct ExportProcedure {
  const char* name2;
  const char* name3;
  const char* label;
  const char* extension;
  const char* mimeType;
  int priority;  // GIMP 3 exports Paint Shop Pro images as .psp too
  ImageKind kind;
  bool depthAndMask;  // PGD pictures only
  bool pad;           // not for icons, which are 32 x 32
};

inline constexpr ExportProcedure kExportProcedures[] = {
    {"file-pece-pgd-save", "file-pece-pgd-export", N_("P/ECE picture"), "pgd", "image/x-pece-pgd", 0, Pgd,
     true, true},
    {"file-pece-pid-save", "file-pece-pid-export", N_("P/ECE icon"), "pid", "image/x-pece-pid", 0, Icon,
     false, false},
    {"file-pece-psp-save", "file-pece-psp-export", N_("P/ECE sprite"), "psp", "image/x-pece-psp",
     kBeforeGimpsOwn, Sprite, false, true},
};

// The export arguments after GIMP's own, with their names, their
// descriptions and the labels of the dialog (with the mnemonic after "_").
#define DRAVELLO_DEPTH_ARGUMENT "depth"
#define DRAVELLO_MASK_ARGUMENT "mask"
#define DRAVELLO_PAD_ARGUMENT "pad"
#define DRAVELLO_STRICT_ARGUMENT "strict"

struct ChoiceValue {
  const char* nick;  // as GIMP 3 takes it; GIMP 2.10 takes the value
  int value;
  const char* label;
};

inline constexpr ChoiceValue kDepthValues[] = {
    {"auto", 0, N_("As the picture was opened (2 bits for other images)")},
    {"1", 1, N_("1 bit: white and transparent the background, the rest the foreground")},
    {"2", 2, N_("2 bits (4 levels)")},
};
inline constexpr ChoiceValue kMaskValues[] = {
    {"auto", kMaskAuto, N_("auto: when some pixel is transparent, or the picture opened had one")},
    {"on", kMaskOn, N_("on")},
    {"off", kMaskOff, N_("off: transparent pixels refused")},
};

#define DRAVELLO_DEPTH_LABEL N_("_Depth (PGD)")
#define DRAVELLO_DEPTH_HELP N_("Bits a pixel: as the picture was opened (auto; 2 for other images), 1 or 2")
#define DRAVELLO_MASK_LABEL N_("_Mask (2-bit PGD)")
#define DRAVELLO_MASK_HELP                                                                                   \
  N_("The mask plane of a 2-bit PGD: auto (when some pixel is transparent, or the picture opened had one), " \
     "on or off")
#define DRAVELLO_PAD_LABEL N_("_Widen to a multiple of 8 (transparent, or white, columns)")
#define DRAVELLO_PAD_HELP N_("Widen a picture whose width is not a multiple of 8 rather than refuse it")
#define DRAVELLO_STRICT_LABEL N_("Refuse _greys between the four levels")
#define DRAVELLO_STRICT_HELP N_("Refuse greys between the four levels rather than take each to the nearest")

// What the procedures are, for GIMP's procedure browser.
#define DRAVELLO_LOAD_HELP                                                                        \
  N_("Opens the pictures of the P/ECE handheld as indexed images of its four grey levels, their " \
     "transparent "                                                                               \
     "pixels transparent; a pack as one image with a layer per picture")
#define DRAVELLO_EXPORT_HELP                                                                                \
  N_("Makes a picture of the P/ECE handheld of the image: white, grey 170, grey 85 and black are its four " \
     "levels, other greys the nearest, any other colour and pixels less than half opaque transparent")
#define DRAVELLO_AUTHOR "Larkmoor"
#define DRAVELLO_DATE "2026"
