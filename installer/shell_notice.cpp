// The installer's one custom action: after installing and after removal it
// tells the shell that file associations changed, so that Explorer asks
// for the new thumbnails without being restarted. The package carries this
// DLL in its Binary table; it is not installed.
#include <shlobj.h>
#include <windows.h>

// MSIHANDLE, as msi.h declares it.
typedef unsigned long InstallerHandle;

extern "C" UINT __stdcall TellShellOfAssociations(InstallerHandle) {
  SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
  return ERROR_SUCCESS;
}
