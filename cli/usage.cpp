#include "cli/usage.h"

#ifndef DRAVELLO_VERSION
#define DRAVELLO_VERSION "3.10"
#endif

void PrintUsage(FILE* out) {
  fputs(
      "Usage: dravello info FILE|FOLDER... [--icons] [--sprites]\n"
      "       dravello convert FILE|FOLDER... [-o OUT] [options]\n"
      "\n"
      "Reads P/ECE pictures: PGD pictures, PID icons (with --icons) and PSP\n"
      "sprites (with --sprites). A folder stands for the picture files in it.\n"
      "\n"
      "info     prints one line a file: kind, size, depth, masked or not.\n"
      "convert  writes each picture as a palettised PNG (or BMP). Where two\n"
      "         inputs would get the same name, both keep their extension in it\n"
      "         (kamyu.pgd.png, kamyu.pid.png).\n"
      "\n"
      "Options:\n"
      "  -o, --output OUT        the output file for one picture, or the folder for\n"
      "                          several (made when missing); by default each\n"
      "                          picture goes next to its source\n"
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
