#include "cli/usage.h"

#ifndef DRAVELLO_VERSION
#define DRAVELLO_VERSION "3.10"
#endif

void PrintUsage(FILE* out) {
  fputs(
      "Usage: dravello info FILE|FOLDER... [--icons] [--sprites]\n"
      "       dravello convert FILE|FOLDER... [-o OUT] [options]\n"
      "       dravello extract PACK|FOLDER... -o FOLDER [--force]\n"
      "\n"
      "Reads P/ECE pictures: PGD pictures, PID icons (with --icons) and PSP\n"
      "sprites (with --sprites), as files or inside FPK, PAR and PVA packs\n"
      "(known by their content, whatever their extension). A folder stands for\n"
      "the picture files and packs in it.\n"
      "\n"
      "info     prints one line a file: kind, size, depth, masked or not; for a\n"
      "         pack, one line for it and one for each entry: its method, its\n"
      "         sizes packed and unpacked, and the picture it is.\n"
      "convert  writes each picture as a palettised PNG (or BMP); a pack stands\n"
      "         for the pictures in it. Where two inputs would get the same name,\n"
      "         both keep their extension in it (kamyu.pgd.png, kamyu.pid.png);\n"
      "         names still alike are numbered (kamyu.pgd~2.png).\n"
      "extract  writes every entry of the packs into FOLDER (made when missing)\n"
      "         as it was packed, under its name with characters that could lead\n"
      "         outside FOLDER replaced; alike names are numbered.\n"
      "\n"
      "Options:\n"
      "  -o, --output OUT        the output file for one picture, or the folder for\n"
      "                          several (made when missing); by default each\n"
      "                          picture goes next to its file or pack\n"
      "  -f, --format png|bmp    the output format (default: from the name given\n"
      "                          with -o, else png)\n"
      "      --no-invert         keep the device's levels (by default they are\n"
      "                          inverted, so that 0 shows as white)\n"
      "  -t, --transparent RRGGBB\n"
      "                          the colour of transparent pixels (default 00FF00)\n"
      "      --png-transparency  make the transparent colour really transparent in\n"
      "                          PNG output\n"
      "      --icons             recognise 256-byte files as PID icons\n"
      "      --sprites           recognise files of a multiple of 24 bytes as PSP\n"
      "                          sprites\n"
      "      --force             replace output files that already exist\n"
      "  -h, --help              show this help\n"
      "      --version           show the version\n"
      "\n"
      "Exit status: 0 when every file was done, 1 when any failed, 2 for a wrong\n"
      "command line.\n",
      out);
}

void PrintVersion(FILE* out) { fputs("dravello " DRAVELLO_VERSION "\n", out); }
