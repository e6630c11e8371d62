// The COM plumbing every class of the DLL shares, written once: reference
// counting, QueryInterface over the interfaces a class lists, its memory
// from the DLL's one allocator (the platform layer's buffers, which the
// thumbnail maker uses too), the DLL held loaded while an object lives, and
// the class factory.
#pragma once

#include <windows.h>

#include <new>

#include "platform/platform.h"
#include "wic/module.h"

// Which interface ids an object answers for with interface I: I's own, and
// the ids of the interfaces I extends (specialise it for those).
template <typename I>
struct InterfaceIds {
  static bool Match(REFIID iid) { return iid == __uuidof(I); }
};

namespace com_object_detail {

template <typename Object>
bool Find(Object*, REFIID, void**) {
  return false;
}

template <typename Object, typename First, typename... Rest>
bool Find(Object* object, REFIID iid, void** found) {
  if (InterfaceIds<First>::Match(iid)) {
    *found = static_cast<First*>(object);
    return true;
  }
  return Find<Object, Rest...>(object, iid, found);
}

template <typename First, typename... Rest>
struct FirstOf {
  typedef First Type;
};

}  // namespace com_object_detail

// QueryInterface of `object` over `Interfaces` (IUnknown being the first's).
template <typename... Interfaces, typename Object>
HRESULT QueryInterfaceOf(Object* object, REFIID iid, void** found) {
  if (found == nullptr) return E_POINTER;
  *found = nullptr;
  if (iid == __uuidof(IUnknown))
    *found = static_cast<typename com_object_detail::FirstOf<Interfaces...>::Type*>(object);
  else if (!com_object_detail::Find<Object, Interfaces...>(object, iid, found))
    return E_NOINTERFACE;
  static_cast<IUnknown*>(*found)->AddRef();
  return S_OK;
}

// A COM object with the interfaces `Interfaces`: made with `new
// (std::nothrow)` at one reference, deleted at its last Release.
template <typename... Interfaces>
class ComObject : public Interfaces... {
 public:
  ComObject() : references_(1) { ModuleAddRef(); }
  virtual ~ComObject() { ModuleRelease(); }
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    return QueryInterfaceOf<Interfaces...>(this, iid, object);
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&references_)); }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG left = InterlockedDecrement(&references_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }

  static void* operator new(size_t size, const std::nothrow_t&) noexcept { return PlatformAllocBuffer(size); }
  static void operator delete(void* object) noexcept { PlatformFreeBuffer(static_cast<uint8_t*>(object)); }
  static void operator delete(void* object, const std::nothrow_t&) noexcept {
    PlatformFreeBuffer(static_cast<uint8_t*>(object));
  }

 private:
  volatile LONG references_;
};

// A new object of class T (a ComObject made with no arguments), asked for
// `iid`.
template <typename T>
HRESULT CreateComObject(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  T* made = new (std::nothrow) T();
  if (made == nullptr) return E_OUTOFMEMORY;
  const HRESULT result = made->QueryInterface(iid, object);
  made->Release();
  return result;
}

// The class object of a class whose objects `Create` makes (a
// CreateComObject): static, it lives as long as the DLL; each reference to
// it holds the DLL.
template <HRESULT (*Create)(REFIID iid, void** object)>
class ClassFactory final : public IClassFactory {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    return QueryInterfaceOf<IClassFactory>(this, iid, object);
  }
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
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    return Create(iid, object);
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
    if (lock)
      ModuleAddRef();
    else
      ModuleRelease();
    return S_OK;
  }
};
