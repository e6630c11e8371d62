// What the DLL keeps for its whole life: its instance handle and the count of
// objects and locks that keep it loaded (DllCanUnloadNow).
#pragma once

#include <windows.h>

extern HINSTANCE wicModule;

void ModuleAddRef();
void ModuleRelease();
