/*
 * Turns one class of a module into a running plug-in, takes it apart again, and walks the classes
 * a module declares. Create gathers the component, the processor and an optional controller, and
 * gives its references back once the adapter exists. The constructor takes references of its own,
 * connects component and controller, copies the component's state across, then builds the audio
 * processor, handler, editor and presets in that order. The destructor cuts these links first and
 * lets the library go only after the last interface was released.
 */
#include "plugin-host/vst3/VST3PluginAdapter.h"

#include <cstring>

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstmessage.h"
#include "public.sdk/source/common/memorystream.h"

namespace Wexel::Audio::VST3Host {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// The class record's texts and the factory's vendor as the product information.
DSP::CFilterProductInfo DescribeClass(IPluginFactory* factory, const FUID& classId) {
  DSP::CFilterProductInfo info;
  bool found = false;
  // The second factory interface has vendor, version and sub-categories in its records, so it is
  // asked first. A match there sets found, which keeps the plain loop below, able to give a name
  // only, from running.
  if (auto* factory2 = QueryInterface<IPluginFactory2>(factory)) {
    for (int32 i = 0, n = factory2->countClasses(); i < n && !found; ++i) {
      PClassInfo2 record{};
      if (factory2->getClassInfo2(i, &record) != kResultOk || !(FUID::fromTUID(record.cid) == classId))
        continue;
      found = true;
      info.SetName(record.name);
      info.SetManufacturer(record.vendor);
      info.SetCopyright(record.vendor);
      info.SetVersion(record.version);
      info.SetCategory(DSP::FilterCategoryFromVST3Text(record.subCategories));
    }
    factory2->release();
  }
  for (int32 i = 0, n = factory->countClasses(); i < n && !found; ++i) {
    PClassInfo record{};
    if (factory->getClassInfo(i, &record) != kResultOk || !(FUID::fromTUID(record.cid) == classId)) continue;
    found = true;
    info.SetName(record.name);
  }
  // A class record with an empty vendor, or the plain record without one, takes the factory's
  // vendor instead.
  PFactoryInfo factoryInfo{};
  if (!*info.GetManufacturer() && factory->getFactoryInfo(&factoryInfo) == kResultOk) {
    info.SetManufacturer(factoryInfo.vendor);
    info.SetCopyright(factoryInfo.vendor);
  }
  return info;
}

// The component's own controller, the class it names, or else the last controller class of
// the factory that can be made.
IEditController* FindController(IPluginFactory* factory, IComponent* component) {
  // A component that is its own controller answers the query with an added reference, so the
  // caller owes one release whichever of the three ways succeeds.
  if (auto* controller = QueryInterface<IEditController>(component)) return controller;
  TUID controllerId{};
  void* obj = nullptr;
  if (component->getControllerClassId(controllerId) == kResultOk &&
      factory->createInstance(controllerId, IEditController::iid, &obj) == kResultOk && obj)
    return static_cast<IEditController*>(obj);
  IEditController* last = nullptr;
  for (int32 i = 0, n = factory->countClasses(); i < n; ++i) {
    PClassInfo record{};
    if (factory->getClassInfo(i, &record) != kResultOk ||
        std::strcmp(record.category, kVstComponentControllerClass))
      continue;
    obj = nullptr;
    if (factory->createInstance(record.cid, IEditController::iid, &obj) != kResultOk || !obj) continue;
    // Each later success replaces the earlier one, so at most one reference is left. With three
    // controller classes of which the third cannot be made, the first is released and the second
    // returned.
    if (last) last->release();
    last = static_cast<IEditController*>(obj);
  }
  return last;
}

}  // namespace

tresult PLUGIN_API CVST3HostApplication::getName(String128 name) {
  static const char kName[] = "Pellowin's VST3 Host";
  std::size_t i = 0;
  for (; kName[i] && i < 127; ++i) name[i] = TChar(kName[i]);
  name[i] = 0;
  return kResultOk;
}

// The early returns release by hand the interfaces gathered so far. The module is a local that
// unloads when the function is left, after those releases.
std::unique_ptr<CVST3PluginAdapter> CVST3PluginAdapter::Create(const char* path, const FUID& classId) {
  std::string error;
  auto module = path ? CVST3Module::Load(path, error) : nullptr;
  if (!module) return nullptr;
  IPluginFactory* factory = module->GetFactory();
  if (!factory) return nullptr;
  void* obj = nullptr;
  TUID cid;
  classId.toTUID(cid);
  if (factory->createInstance(cid, IComponent::iid, &obj) != kResultOk || !obj) {
    factory->release();
    return nullptr;
  }
  auto* component = static_cast<IComponent*>(obj);
  auto* processor = QueryInterface<IAudioProcessor>(component);
  if (!processor) {
    component->release();
    factory->release();
    return nullptr;
  }
  const DSP::CFilterProductInfo info = DescribeClass(factory, classId);
  auto host = std::make_unique<CVST3HostApplication>();
  if (component->initialize(host.get()) != kResultOk) {
    component->terminate();
    processor->release();
    component->release();
    factory->release();
    return nullptr;
  }
  IEditController* controller = FindController(factory, component);
  if (controller) controller->initialize(host.get());
  std::unique_ptr<CVST3PluginAdapter> adapter(new CVST3PluginAdapter(
      std::move(module), classId, std::move(host), component, processor, controller, info));
  // The adapter holds its own references.
  if (controller) controller->release();
  processor->release();
  component->release();
  factory->release();
  return adapter;
}

CVST3PluginAdapter::CVST3PluginAdapter(std::unique_ptr<CVST3Module> module, const FUID& classId,
                                       std::unique_ptr<CVST3HostApplication> host, IComponent* component,
                                       IAudioProcessor* processor, IEditController* controller,
                                       const DSP::CFilterProductInfo& info)
    : m_module(std::move(module)),
      m_classId(classId),
      m_host(std::move(host)),
      m_component(component),
      m_processor(processor),
      m_controller(controller),
      m_info(info),
      m_presetFile(classId, component, controller) {
  m_component->addRef();
  m_processor->addRef();
  if (m_controller) {
    m_controller->addRef();
    Connect(true);
    auto* state = new MemoryStream;
    int64 position = 0;
    // Writing leaves the stream's position at the end, so it is rewound before the controller
    // reads; without the seek the controller would find no data.
    if (m_component->getState(state) == kResultOk &&
        state->seek(0, IBStream::kIBSeekSet, &position) == kResultOk)
      m_controller->setComponentState(state);
    state->release();
  }
  m_audio = std::make_unique<CVST3AudioProcessor>(m_processor, m_component, m_controller);
  if (!m_controller) return;
  // The handler is given the address of the processor's parameters, so m_audio has to exist by
  // now.
  m_handler = new CVST3ComponentHandler(&m_audio->Params());
  m_controller->setComponentHandler(m_handler);
  if (auto* controller2 = QueryInterface<IEditController2>(m_controller)) {
    controller2->setKnobMode(kLinearMode);
    controller2->release();
  }
  MakeEditor();
  m_presets.Build(m_controller, m_handler);
}

void CVST3PluginAdapter::MakeEditor() {
  IPlugView* view = m_controller->createView(ViewType::kEditor);
  if (!view) return;
  if (view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID) == kResultOk)
    m_editor = new CVST3EditorAdapter(view);
  view->release();
}

CVST3PluginAdapter::~CVST3PluginAdapter() {
  // Disconnecting comes first, while both sides are still initialised. The helpers built on the
  // plug-in then let go of it before terminate is called.
  if (m_controller) Connect(false);
  m_presetFile.Forget();
  m_audio->ReleasePlugin();
  if (m_editor) m_editor->Detach();
  if (m_handler) m_handler->Detach();
  if (m_controller) {
    m_controller->setComponentHandler(nullptr);
    m_controller->terminate();
    m_controller->release();
  }
  m_processor->release();
  m_component->terminate();
  m_component->release();
  // The interfaces' code lives in the library, so it may be unloaded only after their final
  // releases above. m_host goes later still, because the plug-in was handed its plain address and
  // ModuleExit may run here.
  m_module.reset();
  if (m_handler) m_handler->release();
  if (m_editor) m_editor->release();
  m_audio.reset();
  m_host.reset();
}

void CVST3PluginAdapter::Connect(bool connect) {
  auto* ours = QueryInterface<IConnectionPoint>(m_controller);
  auto* theirs = QueryInterface<IConnectionPoint>(m_component);
  if (ours && theirs) {
    if (connect) {
      ours->connect(theirs);
      theirs->connect(ours);
    } else {
      ours->disconnect(theirs);
      theirs->disconnect(ours);
    }
  }
  if (ours) ours->release();
  if (theirs) theirs->release();
}

bool CVST3PluginAdapter::ModuleHasClass(const char* path, const FUID& classId) {
  std::string error;
  auto module = path ? CVST3Module::Load(path, error) : nullptr;
  if (!module) return false;
  IPluginFactory* factory = module->GetFactory();
  if (!factory) return false;
  bool found = false;
  for (int32 i = 0, n = factory->countClasses(); i < n && !found; ++i) {
    PClassInfo info{};
    found = factory->getClassInfo(i, &info) == kResultOk && FUID::fromTUID(info.cid) == classId;
  }
  factory->release();
  return found;
}

// The factory goes before the module that holds its code. Index -1 makes IsDone true, and a second
// call finds nothing left to release.
void CVST3PluginAdapter::CVST3ShellIterator::End() {
  if (m_factory) m_factory->release();
  m_factory = nullptr;
  m_module.reset();
  m_index = -1;
}

void CVST3PluginAdapter::CVST3ShellIterator::First() {
  m_index = -1;
  std::string error;
  // A restart reuses the module and factory already held. A failed load leaves the index at -1, so
  // the walk is over at once.
  if (!m_module) m_module = CVST3Module::Load(m_path, error);
  if (!m_module) return;
  if (!m_factory) m_factory = m_module->GetFactory();
  if (!m_factory) return;
  Next();
}

void CVST3PluginAdapter::CVST3ShellIterator::Next() {
  if (!m_factory) return;
  // For an effect, a controller and another effect, First stops at 0, the following Next at 2, and
  // the one after sets -1. Yet another call would begin at 0 again, so IsDone has to be checked
  // after each step.
  for (int32 i = m_index + 1, n = m_factory->countClasses(); i < n; ++i) {
    PClassInfo info{};
    if (m_factory->getClassInfo(i, &info) == kResultOk &&
        std::strcmp(info.category, kVstAudioEffectClass) == 0) {
      m_info = info;
      m_index = i;
      return;
    }
  }
  m_index = -1;
}

}  // namespace Wexel::Audio::VST3Host
