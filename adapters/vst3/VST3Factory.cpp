/*
 * Offers the host one plug-in class, described by records built once from the product information,
 * and creates instances through a function pointer. The shared factory is handed out under a lock,
 * where its reference count decides whether the existing object can still be joined or a new one
 * is needed. The last release clears the shared pointer through a callback and then deletes the
 * object. Each class query converts the same stored record into the layout it was asked for.
 */
#include "adapters/vst3/VST3Factory.h"
#include "adapters/vst3/VST3Iid.h"

#include <cstring>
#include <mutex>

#include "adapters/vst3/VST3Plug.h"
#include "adapters/vst3/VST3Text.h"
#include "audio/dsp/FilterProductInfo.h"
#include "plugin/ProductHooks.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"

namespace WexelExt::VST3Plugin {

using namespace Steinberg;

CVST3PluginFactory::CVST3PluginFactory(const PFactoryInfo& factoryInfo, const PClassInfo2& classInfo,
                                       InstanceFunction create, void (*onDestroy)(CVST3PluginFactory*))
    : m_factoryInfo(factoryInfo), m_classInfo(classInfo), m_create(create), m_onDestroy(onDestroy) {}

tresult PLUGIN_API CVST3PluginFactory::queryInterface(const TUID iid, void** obj) {
  if (!obj) return kInvalidArgument;
  // The four interfaces form one inheritance chain, so a single pointer answers for all of them.
  if (IidEqual(iid, FUnknown::iid) || IidEqual(iid, IPluginFactory::iid) ||
      IidEqual(iid, IPluginFactory2::iid) || IidEqual(iid, IPluginFactory3::iid)) {
    addRef();
    *obj = static_cast<IPluginFactory3*>(this);
    return kResultOk;
  }
  *obj = nullptr;
  return kNoInterface;
}

uint32 PLUGIN_API CVST3PluginFactory::addRef() { return ++m_refCount; }

// Raises the count only from a nonzero value; a plain increment could turn 0 back into 1 while
// release is about to delete the object. A failed exchange reloads count, so the loop tests the
// fresh value.
bool CVST3PluginFactory::TryAddRef() noexcept {
  uint32 count = m_refCount.load();
  while (count != 0)
    if (m_refCount.compare_exchange_weak(count, count + 1)) return true;
  return false;
}

uint32 PLUGIN_API CVST3PluginFactory::release() {
  const uint32 left = --m_refCount;
  if (left == 0) {
    // Must come before the delete: the callback waits for the factory lock, under which another
    // thread may still be in TryAddRef on this object.
    if (m_onDestroy) m_onDestroy(this);
    delete this;
  }
  return left;
}

tresult PLUGIN_API CVST3PluginFactory::getFactoryInfo(PFactoryInfo* info) {
  if (!info) return kInvalidArgument;
  *info = m_factoryInfo;
  return kResultOk;
}

tresult PLUGIN_API CVST3PluginFactory::getClassInfo(int32 index, PClassInfo* info) {
  if (!info) return kInvalidArgument;
  // 0 is the one valid index, in step with countClasses.
  if (index != 0) return kInvalidArgument;
  *info = PClassInfo();
  std::memcpy(info->cid, m_classInfo.cid, sizeof(TUID));
  info->cardinality = m_classInfo.cardinality;
  CopyText(m_classInfo.category, info->category, sizeof info->category);
  CopyText(m_classInfo.name, info->name, sizeof info->name);
  return kResultOk;
}

tresult PLUGIN_API CVST3PluginFactory::getClassInfo2(int32 index, PClassInfo2* info) {
  if (!info) return kInvalidArgument;
  if (index != 0) return kInvalidArgument;
  *info = m_classInfo;
  return kResultOk;
}

tresult PLUGIN_API CVST3PluginFactory::getClassInfoUnicode(int32 index, PClassInfoW* info) {
  if (!info) return kInvalidArgument;
  if (index != 0) return kInvalidArgument;
  *info = PClassInfoW();
  std::memcpy(info->cid, m_classInfo.cid, sizeof(TUID));
  info->cardinality = m_classInfo.cardinality;
  CopyText(m_classInfo.category, info->category, sizeof info->category);
  // This layout holds name, vendor and versions as UTF-16, while category and subcategories stay
  // 8-bit.
  CopyUtf8ToUtf16(m_classInfo.name, info->name);
  info->classFlags = m_classInfo.classFlags;
  CopyText(m_classInfo.subCategories, info->subCategories, sizeof info->subCategories);
  CopyUtf8ToUtf16(m_classInfo.vendor, info->vendor);
  CopyUtf8ToUtf16(m_classInfo.version, info->version);
  CopyUtf8ToUtf16(m_classInfo.sdkVersion, info->sdkVersion);
  return kResultOk;
}

tresult PLUGIN_API CVST3PluginFactory::createInstance(FIDString cid, FIDString iid, void** obj) {
  if (!cid || !iid || !obj) return kInvalidArgument;
  *obj = nullptr;
  // Despite the string type, cid points to the 16 raw bytes of a class ID, not to text.
  if (!IidEqual(cid, m_classInfo.cid)) return kNoInterface;
  FUnknown* instance = m_create ? m_create(nullptr) : nullptr;
  if (!instance) return kResultFalse;
  const tresult result = instance->queryInterface(iid, obj);
  // Gives up the reference that came with creation. After a successful query the host's reference
  // remains; after a refused one the instance goes away here.
  instance->release();
  if (result != kResultOk) *obj = nullptr;
  return result;
}

tresult PLUGIN_API CVST3PluginFactory::setHostContext(FUnknown*) { return kNotImplemented; }

namespace {

std::mutex g_factoryLock;
// Not counted as a reference, or the count could never reach 0. ForgetFactory clears it before the
// object is deleted.
CVST3PluginFactory* g_factory = nullptr;

void ForgetFactory(CVST3PluginFactory* factory) {
  std::lock_guard lock(g_factoryLock);
  // While the dying factory waited for the lock, another caller may have installed a new one; the
  // comparison leaves that one in place.
  if (g_factory == factory) g_factory = nullptr;
}

FUnknown* CreateVST3Instance(void*) { return CVST3Plug::Create(); }

const PFactoryInfo& FactoryInfo() {
  static const PFactoryInfo info = [] {
    const auto* product = Wexel::Audio::Plugin::GetPluginProductInfo();
    return PFactoryInfo(product->GetManufacturer(), "", "", PFactoryInfo::kUnicode);
  }();
  return info;
}

const PClassInfo2& ClassInfo() {
  static const PClassInfo2 info = [] {
    const auto* product = Wexel::Audio::Plugin::GetPluginProductInfo();
    std::uint8_t id[16];
    Wexel::Audio::Plugin::GetPluginClassId(id);
    TUID cid;
    std::memcpy(cid, id, sizeof cid);
    return PClassInfo2(cid, PClassInfo::kManyInstances, kVstAudioEffectClass, product->GetName(), 0,
                       Wexel::Audio::DSP::FilterCategoryToVST3Text(product->GetCategory()),
                       product->GetManufacturer(), product->GetVersion(), kVstVersionString);
  }();
  return info;
}

}  // namespace

IPluginFactory* GetVST3PluginFactory() {
  std::lock_guard lock(g_factoryLock);
  // Joining fails only between a last release and its callback. The replacement's initial
  // reference then belongs to the caller.
  if (g_factory && g_factory->TryAddRef()) return g_factory;
  g_factory = new CVST3PluginFactory(FactoryInfo(), ClassInfo(), &CreateVST3Instance, &ForgetFactory);
  return g_factory;
}

}  // namespace WexelExt::VST3Plugin
