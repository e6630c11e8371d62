// The DLL's COM entry points: the class objects of the decoder and the
// thumbnail handler, and whether the DLL may be unloaded.
#include "wic/module.h"

#include "wic/bitmap_decoder.h"
#include "wic/com_object.h"
#include "wic/thumbnail_provider.h"
#include "wic/wic_ids.h"

// Set when the DLL is attached; registration uses it to find the DLL's own path.
HINSTANCE wicModule = nullptr;

namespace {

// Counts decoders, references to the class objects and server locks together; the DLL may go only
// at 0.
volatile LONG moduleReferences = 0;

ClassFactory<CreatePictureDecoder> decoderFactory;
ClassFactory<CreateThumbnailProvider> thumbnailFactory;

}  // namespace

void ModuleAddRef() { InterlockedIncrement(&moduleReferences); }
void ModuleRelease() { InterlockedDecrement(&moduleReferences); }

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    wicModule = instance;
    // Nothing here is kept per thread, so the notices of threads starting and ending are turned
    // off.
    DisableThreadLibraryCalls(instance);
  }
  return TRUE;
}

extern "C" HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID classId, REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  // QueryInterface also takes the reference for the caller, which keeps the DLL loaded while the
  // class object is held.
  if (classId == kDecoderClassId) return decoderFactory.QueryInterface(iid, object);
  if (classId == kThumbnailClassId) return thumbnailFactory.QueryInterface(iid, object);
  return CLASS_E_CLASSNOTAVAILABLE;
}

// S_FALSE keeps the DLL in memory; COM may ask again later.
extern "C" HRESULT STDAPICALLTYPE DllCanUnloadNow() { return moduleReferences == 0 ? S_OK : S_FALSE; }
