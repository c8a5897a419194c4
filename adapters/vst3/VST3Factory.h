// The class factory through which a VST3 host learns what the bundle offers and creates
// instances: one audio module class, which also answers for its edit controller.
#pragma once

#include <atomic>

#include "pluginterfaces/base/ipluginbase.h"

namespace WexelExt::VST3Plugin {

// Makes one instance; null when it cannot be made.
using InstanceFunction = Steinberg::FUnknown* (*)(void* context);

class CVST3PluginFactory final : public Steinberg::IPluginFactory3 {
 public:
  // The records are copied; the factory starts with one reference.
  CVST3PluginFactory(const Steinberg::PFactoryInfo& factoryInfo, const Steinberg::PClassInfo2& classInfo,
                     InstanceFunction create, void (*onDestroy)(CVST3PluginFactory*));
  CVST3PluginFactory(const CVST3PluginFactory&) = delete;
  CVST3PluginFactory& operator=(const CVST3PluginFactory&) = delete;

  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
  Steinberg::uint32 PLUGIN_API addRef() override;
  Steinberg::uint32 PLUGIN_API release() override;

  // One more reference unless the last one is already gone (the object is being destroyed).
  bool TryAddRef() noexcept;

  Steinberg::tresult PLUGIN_API getFactoryInfo(Steinberg::PFactoryInfo* info) override;
  Steinberg::int32 PLUGIN_API countClasses() override { return 1; }
  Steinberg::tresult PLUGIN_API getClassInfo(Steinberg::int32 index, Steinberg::PClassInfo* info) override;
  Steinberg::tresult PLUGIN_API createInstance(Steinberg::FIDString cid, Steinberg::FIDString iid,
                                               void** obj) override;
  Steinberg::tresult PLUGIN_API getClassInfo2(Steinberg::int32 index, Steinberg::PClassInfo2* info) override;
  Steinberg::tresult PLUGIN_API getClassInfoUnicode(Steinberg::int32 index,
                                                    Steinberg::PClassInfoW* info) override;
  Steinberg::tresult PLUGIN_API setHostContext(Steinberg::FUnknown* context) override;

 private:
  ~CVST3PluginFactory() = default;

  Steinberg::PFactoryInfo m_factoryInfo;
  Steinberg::PClassInfo2 m_classInfo;
  InstanceFunction m_create;
  void (*m_onDestroy)(CVST3PluginFactory*);
  std::atomic<Steinberg::uint32> m_refCount{1};
};

// The process-wide factory: the same object while the host holds it, one more reference
// per call; made again, from the records built the first time, after the last release.
Steinberg::IPluginFactory* GetVST3PluginFactory();

}  // namespace WexelExt::VST3Plugin
