#!/bin/sh
# A program's import list, read with objdump: system DLLs only (the C and
# C++ runtimes, the thread library, libpng and zlib are linked in), so that
# the program runs without any DLL beside it.
# Usage: check_program_imports.sh OBJDUMP PROGRAM.exe
set -u
objdump=$1
program=$2

# objdump speaks the locale's language; its English headings are parsed below.
if ! dump=$(LC_ALL=C "$objdump" -p "$program"); then
  echo "FAIL: $objdump cannot read $program"
  exit 1
fi
imports=$(echo "$dump" | sed -n 's/^[[:space:]]*DLL Name: //p')
echo "imports:"
echo "$imports" | sed 's/^/  /'
if [ -z "$imports" ]; then
  echo "FAIL: no import list"
  exit 1
fi
failures=0
for dll in $imports; do
  case "$(echo "$dll" | tr 'A-Z' 'a-z')" in
    kernel32.dll | msvcrt.dll) ;;
    *)
      echo "FAIL: imports $dll, which is not a system DLL the program needs"
      failures=$((failures + 1))
      ;;
  esac
done
[ "$failures" -eq 0 ] || exit 1
echo "imports: every check passed"
