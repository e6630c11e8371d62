// The DLL's COM entry points: the class objects of the decoder and the
// thumbnail handler, and whether the DLL may be unloaded.
#include "wic/module.h"

#include <new>

#include "wic/bitmap_decoder.h"
#include "wic/thumbnail_provider.h"
#include "wic/wic_ids.h"

// Set when the DLL is attached; registration uses it to find the DLL's own path.
HINSTANCE wicModule = nullptr;

namespace {

// Counts decoders, references to the class objects and server locks together; the DLL may go only
// at 0.
volatile LONG moduleReferences = 0;

typedef HRESULT (*CreateObject)(REFIID iid, void** object);

// The class object of one class: static, it lives as long as the DLL; each
// reference to it holds the DLL.
class ClassFactory final : public IClassFactory {
 public:
  explicit ClassFactory(CreateObject create) : create_(create) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (iid == __uuidof(IUnknown) || iid == __uuidof(IClassFactory)) {
      *object = static_cast<IClassFactory*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // The object is static and not deleted, so the count goes to the module, and the fixed results 2
  // and 1 merely say that it is still alive.
  ULONG STDMETHODCALLTYPE AddRef() override {
    ModuleAddRef();
    return 2;
  }
  ULONG STDMETHODCALLTYPE Release() override {
    ModuleRelease();
    return 1;
  }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    // An outer object would need a class that supports aggregation, and these do not.
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    return create_(iid, object);
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
    if (lock)
      ModuleAddRef();
    else
      ModuleRelease();
    return S_OK;
  }

 private:
  CreateObject create_;
};

ClassFactory decoderFactory(CreatePictureDecoder);
ClassFactory thumbnailFactory(CreateThumbnailProvider);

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
