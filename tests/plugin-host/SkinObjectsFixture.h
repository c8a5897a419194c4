// A skin model's objects for the hosting actions without a skin: parameters, strings, custom
// properties and actions by identifier, an invoker the test pumps, a log that keeps its errors,
// and a plug-in with named parameters held by a plug-in property.
#pragma once

#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "appengine/document/CustomAction.h"
#include "audio/dsp/FilterProductInfo.h"
#include "core/DynamicObject.h"
#include "datamodel/Action.h"
#include "datamodel/CaptureCustomProperty.h"
#include "datamodel/CaptureParam.h"
#include "datamodel/CaptureString.h"
#include "gui/windowing/WidgetInterfaceId.h"
#include "plugin-host/BuiltInPluginPropertyValue.h"
#include "serialization/NamedAttributes.h"
#include "testing/IdentityProcessor.h"

namespace HostSkin {

namespace W = Wexel;
using W::DataModel::Objects::CCaptureCustomProperty;
using W::DataModel::Objects::CCaptureParam;
using W::DataModel::Objects::CParamInfo;

class CQueueInvoker : public W::System::IThreadInvoker {
 public:
  ~CQueueInvoker() override { Drop(); }
  // Runs at once on the caller, ahead of anything still in the queue.
  bool InvokeSync(W::Core::ICommand* command, bool owned) override {
    command->Execute();
    if (owned) delete command;
    return true;
  }
  // Nothing runs here. A command that is not owned must stay alive until it is pumped or dropped.
  bool InvokeAsync(W::Core::ICommand* command, bool owned) override {
    queue.emplace_back(command, owned);
    return true;
  }
  bool IsCurrentThread() override { return current; }
  void Pump() {
    while (!queue.empty()) {
      // The entry is copied and removed before it runs, so a command may post more work without
      // upsetting the loop. Such work runs in the same Pump, which returns only when the queue is
      // empty.
      const auto [command, owned] = queue.front();
      queue.pop_front();
      command->Execute();
      if (owned) delete command;
    }
  }
  // Deletes owned commands without running them. The destructor relies on this for whatever a test
  // left unpumped.
  void Drop() {
    for (const auto& [command, owned] : queue)
      if (owned) delete command;
    queue.clear();
  }
  std::deque<std::pair<W::Core::ICommand*, bool>> queue;
  // False: events come as from another thread.
  bool current = true;
};

class CErrors : public W::Core::IMessageLog {
 public:
  // Keeps only the text, so tests compare messages and not the two numbers. The text must not be
  // null.
  void Log(std::int32_t, const char* text, std::int32_t) override { lines.emplace_back(text); }
  std::vector<std::string> lines;
};

class CAttributes : public W::Containers::IConstNamedAttributes {
 public:
  // When a name is listed twice the first value stays, as a std::map built from a list ignores
  // later duplicates.
  CAttributes(std::initializer_list<std::pair<const std::string, std::string>> values) : m_values(values) {}
  // A null name and an unknown name both give null, which differs from an attribute present with
  // an empty value. The pointer is good until that attribute is set again or this object goes.
  const char* GetAttribute(const char* name) const override {
    auto it = name ? m_values.find(name) : m_values.end();
    return it == m_values.end() ? nullptr : it->second.c_str();
  }
  // Iteration is not provided: both iterators are null, so only code that looks attributes up by
  // name can use this class.
  W::Containers::IConstValueIterator<const char*>* CreateNamesIterator() const override { return nullptr; }
  W::Containers::IConstValueIterator<const char*>* CreateValuesIterator() const override { return nullptr; }
  void Set(const std::string& name, const std::string& value) { m_values[name] = value; }

 private:
  std::map<std::string, std::string> m_values;
};

// A parameter over [min, max] with the description's own text and linear position.
inline std::unique_ptr<CCaptureParam> MakeParam(const char* name, double min = 0.0, double max = 1.0,
                                                const char* unit = nullptr, double value = 0.0) {
  auto param = std::make_unique<CCaptureParam>();
  // The range goes in before the value, so the value is set against the final limits. The minimum
  // also serves as the default.
  param->GetInfoObject().CopyFrom(CParamInfo(W::DataModel::kReal, min, max, min, name, unit));
  param->SetValue(value);
  return param;
}

// Indices are not checked; callers stay within 0 to GetCount() - 1.
class CParams : public W::Audio::Plugin::IParamList {
 public:
  std::int32_t GetCount() const override { return std::int32_t(items.size()); }
  const W::DataModel::ICaptureParam& GetAt(int i) const override { return *items[std::size_t(i)]; }
  W::DataModel::ICaptureParam& GetAt(int i) override { return *items[std::size_t(i)]; }
  // Held by pointer, so a reference to a parameter survives further additions to the list.
  std::vector<std::unique_ptr<CCaptureParam>> items;
};

class CParamsProcessor : public TestKit::CIdentityProcessor {
 public:
  explicit CParamsProcessor(int channels) : CIdentityProcessor(channels) {}
  // Both getters return the same list, so a change made through one is seen through the other.
  W::Audio::Plugin::IParamList& GetParams() override { return params; }
  const W::Audio::Plugin::IConstParamList& GetConstParams() const override { return params; }
  // Stores the state before notifying, so a listener that asks IsBypassed sees the new one. It
  // notifies even when the state is unchanged.
  void SetBypass(bool on) override {
    bypassed = on;
    bypassEvents.Notify();
  }
  bool IsBypassed() const override { return bypassed; }
  W::Core::IEventProvider* GetBypassEvents() override { return &bypassEvents; }
  CParams params;
  bool bypassed = false;
  W::Core::CEventProvider bypassEvents;
};

// Presets that count their loads.
class CPresetList : public W::Audio::Plugin::IPresets {
 public:
  class CPreset : public W::Audio::Plugin::IPreset {
   public:
    explicit CPreset(std::string name) : m_name(std::move(name)) {}
    const char* GetName() const override { return m_name.c_str(); }
    // Only counts the request and reports success; no parameter changes.
    bool Load() override {
      ++loads;
      return true;
    }
    int loads = 0;

   private:
    std::string m_name;
  };
  std::int32_t GetCount() const override { return std::int32_t(items.size()); }
  const W::Audio::Plugin::IPreset& GetAt(int i) const override { return *items[std::size_t(i)]; }
  W::Audio::Plugin::IPreset& GetAt(int i) override { return *items[std::size_t(i)]; }
  void Add(const std::string& name) { items.push_back(std::make_unique<CPreset>(name)); }
  std::vector<std::unique_ptr<CPreset>> items;
};

// The current preset path and the loads asked for; the lists are never asked for here.
class CPresetsManager : public W::Audio::Plugin::IPresetsManager {
 public:
  // The four list getters abort, so code that starts to use them stops the test run at once
  // instead of working on made-up lists.
  W::Audio::Plugin::IPresets& GetFactoryPresets() override { std::abort(); }
  W::Audio::Plugin::IPresetFolder& GetFactoryPresetsTree() override { std::abort(); }
  W::Audio::Plugin::IPresets& GetUserPresets() override { std::abort(); }
  W::Audio::Plugin::IPresetFolder& GetUserPresetsTree() override { std::abort(); }
  void RescanUserPresets() override {}
  // Each call allocates a new array through Copy, and the caller has to release it.
  char* GetCurrentPresetName() const override { return Copy(""); }
  char* GetCurrentPresetPath() const override { return Copy(current); }
  std::int32_t GetCurrentPresetIndex() const override { return -1; }
  void SelectPreviousPreset() override {}
  void SelectNextPreset() override {}
  W::Core::IEventProvider& GetPresetEvents() override { return events; }
  // Changes the path without an event, unlike LoadPresetFile. Null clears it.
  void SetCurrentPresetPath(const char* path) override { current = path ? path : ""; }
  bool SavePreset(const char*, const char*) override { return false; }
  // Succeeds without touching the disk. The current path is stored before the event, so a listener
  // that reads it gets the new one. A null context is recorded as empty text after the bar, but
  // the path must not be null.
  bool LoadPresetFile(const char* path, const char* context) override {
    loads.push_back(std::string(path) + "|" + (context ? context : ""));
    current = path;
    events.Notify();
    return true;
  }
  bool SaveAsDefaultPreset() override { return false; }
  bool LoadInitState() override { return false; }
  void DeleteDefaultPreset() override {}

  static char* Copy(const std::string& text) {
    // One byte more than the text, for the terminating zero that memcpy brings along.
    char* copy = new char[text.size() + 1];
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
  }
  std::string current;
  std::vector<std::string> loads;
  W::Core::CEventProvider events;
};

class CParamsPlugin : public W::Audio::Plugin::IAudioPlugin {
 public:
  explicit CParamsPlugin(int channels = 2) : processor(channels) {}
  const W::Audio::DSP::IConstFilterProductInfo& GetProductInfo() const override { return info; }
  W::Audio::Plugin::IAudioProcessor& GetAudioProcessor() override { return processor; }
  W::Audio::Plugin::IPluginEditor* GetEditor() override { return nullptr; }
  W::Audio::Plugin::IPresets& GetPresets() override { return list; }
  // Null until a test assigns presets, which is the case of a plug-in without a preset manager.
  W::Audio::Plugin::IPresetsManager* GetPresetsManager() override { return presets.get(); }
  CCaptureParam& Param(int i) { return *processor.params.items[std::size_t(i)]; }
  // Takes the parameter over and returns the plug-in for chaining. The order of the calls gives
  // the indices that the actions report.
  CParamsPlugin& Add(std::unique_ptr<CCaptureParam> param) {
    processor.params.items.push_back(std::move(param));
    return *this;
  }

  // Public so that a test can attach metadata to it before the plug-in is loaded.
  W::Audio::DSP::CFilterProductInfo info{"Maker", "Params", nullptr, "Maker", "Params", 0};
  CParamsProcessor processor;
  CPresetList list;
  std::unique_ptr<CPresetsManager> presets;
};

// The objects a connect hands out, each under the interfaces the model's objects answer.
class CSkinObjects : public W::AppEngine::IAppModelConnect {
 public:
  // Null for an unknown identifier. The entry stays owned here, and registering the same
  // identifier again destroys it.
  W::Runtime::IDynamicObject* GetObject(const char* id) override {
    auto it = m_objects.find(id);
    return it == m_objects.end() ? nullptr : it->second.get();
  }
  // Setting withInvoker to false gives an action a model without a thread invoker.
  W::System::IThreadInvoker* GetThreadInvoker() override { return withInvoker ? &invoker : nullptr; }
  W::System::ITimerProvider* GetTimerProvider() override { return nullptr; }

  CCaptureParam& Param(const std::string& id, double min = 0.0, double max = 1.0, double value = 0.0) {
    auto& param = Keep(MakeParam(id.c_str(), min, max, nullptr, value));
    // Clipping is off so that values outside the range reach the action: an index of -0.6 on a
    // 0..10 parameter stays -0.6. The initial value is set earlier, inside MakeParam.
    param.SetValueClipping(false);
    Add<W::DataModel::ICaptureParam, W::DataModel::IConstCaptureParam>(id, &param);
    return param;
  }
  // text is also the description's default.
  W::DataModel::Objects::CCaptureString& String(const std::string& id, const char* text = "") {
    auto& string = Keep(std::make_unique<W::DataModel::Objects::CCaptureString>(text));
    string.GetInfoObject().SetDefaultValue(text);
    Add<W::DataModel::ICaptureString, W::DataModel::IConstCaptureString>(id, &string);
    return string;
  }
  CCaptureCustomProperty& Property(const std::string& id) {
    auto& property = Keep(std::make_unique<CCaptureCustomProperty>());
    Add<W::DataModel::ICaptureCustomProperty, W::DataModel::IConstCaptureCustomProperty>(id, &property);
    return property;
  }
  // An object without parts under id, for the test to give its own.
  W::Runtime::CDynamicObject& Object(const std::string& id) {
    // Makes the entry or replaces the one already there, so a reference from an earlier call with
    // the same identifier is no longer valid.
    auto& object = m_objects[id];
    object = std::make_unique<W::Runtime::CDynamicObject>();
    return *object;
  }
  // "gui.BeginCapture" and "gui.EndCapture", counted in order.
  void GuiCaptureActions() {
    for (const char* name : {"gui.BeginCapture", "gui.EndCapture"}) {
      // Both commands append to the one gui list, so a test sees the order of begin and end as
      // well as their number. The action is kept in m_owned, and the dynamic object only points at
      // it.
      auto& action = Keep(std::make_unique<W::DataModel::Objects::CAction>(new Counter(gui, name), 1));
      auto dynamic = std::make_unique<W::Runtime::CDynamicObject>();
      dynamic->AddPart<W::DataModel::Objects::IConstAction>(&action, 0,
                                                            W::DataModel::Objects::IConstAction::InterfaceId);
      m_objects[name] = std::move(dynamic);
    }
  }
  // The skin's widget ("wexelUI.widget"), borrowed.
  // The global objects under the name and interface the skin model shares them with.
  void Global(const W::Runtime::INamedObjectsFactory* objects, const char* interfaceId) {
    // The part is registered under the caller's interface identifier. The const is cast away only
    // because AddPart takes a plain pointer; the factory is borrowed and must outlive this entry.
    auto dynamic = std::make_unique<W::Runtime::CDynamicObject>();
    dynamic->AddPart<W::Runtime::INamedObjectsFactory>(const_cast<W::Runtime::INamedObjectsFactory*>(objects),
                                                       0, interfaceId);
    m_objects["global"] = std::move(dynamic);
  }
  // The part goes under the widget interface identifier whatever Widget is, so Widget has to be
  // the type that readers of that identifier expect.
  template <class Widget>
  void SkinWidget(Widget* widget) {
    auto dynamic = std::make_unique<W::Runtime::CDynamicObject>();
    dynamic->AddPart<Widget>(widget, 0, W::GUI::kWidgetInterfaceId);
    m_objects["wexelUI.widget"] = std::move(dynamic);
  }
  // Puts plugin into the property as a built-in plug-in value; the plug-in stays reachable.
  // Each load has an identifier of its own: values of one identifier compare equal.
  static CParamsPlugin& Load(CCaptureCustomProperty& property, std::unique_ptr<CParamsPlugin> plugin) {
    // Shared by all tests in the process, so no two loads get the same identifier and a second
    // load counts as a change. Counting from 10000 keeps five digits: the first load ends in
    // 10001, which makes the last group twelve digits long.
    static int loads = 0;
    // Taken before the move. Only the pointer changes hands, so the reference stays good while the
    // property holds this value.
    CParamsPlugin& kept = *plugin;
    W::Audio::PluginHost::CBuiltInPluginPropertyValue value;
    value.SetPlugin(std::move(plugin),
                    "{0A0A0A0A-0000-4000-8000-0000000" + std::to_string(10000 + ++loads) + "}");
    property.SetValue(value);
    return kept;
  }

  // Declared before the owned objects and so destroyed after them: a command posted while they go
  // still finds the queue, and is then dropped without running.
  CQueueInvoker invoker;
  bool withInvoker = true;
  std::vector<std::string> gui;

 private:
  class Counter : public W::Core::ICommand {
   public:
    Counter(std::vector<std::string>& log, const char* name) : m_log(log), m_name(name) {}
    void Execute() override { m_log.push_back(m_name); }

   private:
    // Refers to the gui list of the enclosing object, so the counter must not run after that
    // object is gone.
    std::vector<std::string>& m_log;
    std::string m_name;
  };
  // Keeps objects of unrelated types in one list and returns a reference that stays valid as the
  // list grows, since each object has its own allocation.
  template <class T>
  T& Keep(std::unique_ptr<T> object) {
    T& kept = *object;
    // shared_ptr<void> remembers how to delete the original type, so the right destructor runs
    // although the type is no longer visible.
    m_owned.push_back(std::shared_ptr<void>(std::move(object)));
    return kept;
  }
  template <class I, class C, class T>
  void Add(const std::string& id, T* object) {
    auto dynamic = std::make_unique<W::Runtime::CDynamicObject>();
    dynamic->AddPart<I>(object, 0, W::Runtime::TInterfaceIdentifier<I>::Get());
    dynamic->AddPart<C>(object, 0, W::Runtime::TInterfaceIdentifier<C>::Get());
    // Replaces an earlier entry with the same identifier. The object behind the old entry stays in
    // m_owned, so references that tests hold to it remain valid.
    m_objects[id] = std::move(dynamic);
  }
  // Declared first: the objects outlive the entries that point at them.
  std::vector<std::shared_ptr<void>> m_owned;
  std::map<std::string, std::unique_ptr<W::Runtime::CDynamicObject>> m_objects;
};

}  // namespace HostSkin
