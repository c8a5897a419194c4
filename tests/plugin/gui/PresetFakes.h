// A preset manager over lists in memory and a history that counts its steps, for the tests of
// the current preset and of the editor controller.
#pragma once

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/EventProvider.h"
#include "plugin/PresetsManager.h"
#include "serialization/HistoryManager.h"

namespace PluginGUITest {

using namespace Wexel;
using namespace Wexel::Audio::Plugin;

// Holds the items by value, for plain data such as preset indices. GetAt doesn't check its index,
// so callers must stay below GetCount.
template <class T>
class TItems : public Containers::IVector<T> {
 public:
  std::int32_t GetCount() const override { return std::int32_t(items.size()); }
  const T& GetAt(int i) const override { return items[std::size_t(i)]; }
  T& GetAt(int i) override { return items[std::size_t(i)]; }
  std::vector<T> items;
};

// Shows a list of owned E objects through their interface I, so E has to derive from I. Because
// each object sits behind its own pointer, references to it stay valid when the list grows.
template <class I, class E>
class TOwned : public Containers::IVector<I> {
 public:
  std::int32_t GetCount() const override { return std::int32_t(items.size()); }
  const I& GetAt(int i) const override { return *items[std::size_t(i)]; }
  I& GetAt(int i) override { return *items[std::size_t(i)]; }
  std::vector<std::unique_ptr<E>> items;
};

class CTree : public IPresetFolder {
 public:
  explicit CTree(std::string n) : name(std::move(n)) {}
  const char* GetName() const override { return name.c_str(); }
  Containers::IVector<std::int32_t>& GetItems() override { return items; }
  Containers::IVector<IPresetFolder>& GetSubFolders() override { return folders; }
  // Adds a new folder on each call, even if the name is already there. The returned reference
  // survives later additions, so calls can be chained to build nested folders.
  CTree& Folder(const std::string& folder) {
    folders.items.push_back(std::make_unique<CTree>(folder));
    return *folders.items.back();
  }
  std::string name;
  TItems<std::int32_t> items;
  TOwned<IPresetFolder, CTree> folders;
};

class CPreset : public IPreset {
 public:
  // The log is borrowed and has to outlive the preset. Load appends the name to it, which tells a
  // test which presets were loaded and in what order.
  CPreset(std::string n, std::vector<std::string>* log) : name(std::move(n)), loads(log) {}
  const char* GetName() const override { return name.c_str(); }
  bool Load() override {
    loads->push_back(name);
    return true;
  }
  std::string name;
  std::vector<std::string>* loads;
};

// The caller owns the returned array and must free it with delete[]. The extra byte holds the
// terminating zero.
inline char* Copy(const std::string& text) {
  char* copy = new char[text.size() + 1];
  std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

class CFakePresets : public IPresetsManager {
 public:
  IPresets& GetFactoryPresets() override { return factory; }
  IPresetFolder& GetFactoryPresetsTree() override { return factoryTree; }
  IPresets& GetUserPresets() override { return user; }
  IPresetFolder& GetUserPresetsTree() override { return userTree; }
  void RescanUserPresets() override { ++rescans; }
  char* GetCurrentPresetName() const override { return Copy(currentName); }
  char* GetCurrentPresetPath() const override { return Copy(currentPath); }
  std::int32_t GetCurrentPresetIndex() const override { return currentIndex; }
  // The step is just logged. currentIndex and the current name stay as the test set them.
  void SelectPreviousPreset() override { calls.push_back("previous"); }
  void SelectNextPreset() override { calls.push_back("next"); }
  Core::IEventProvider& GetPresetEvents() override { return events; }
  void SetCurrentPresetPath(const char* path) override { currentPath = path; }
  bool SavePreset(const char* path, const char*) override {
    calls.push_back(std::string("save ") + path);
    // The hook runs after the call is logged and before the result is read, so it can act as the
    // manager would during a save, or change saveWorks for this very call.
    if (onSave) onSave();
    return saveWorks;
  }
  bool LoadPresetFile(const char* path, const char* context) override {
    // The context is added after a space when there is one: path "a" gives "load a", and with
    // context "b" it gives "load a b".
    calls.push_back(std::string("load ") + path + (context ? std::string(" ") + context : ""));
    if (onLoad) onLoad();
    return loadWorks;
  }
  bool SaveAsDefaultPreset() override {
    calls.push_back("save default");
    if (onSave) onSave();
    return saveWorks;
  }
  bool LoadInitState() override { return true; }
  void DeleteDefaultPreset() override { calls.push_back("clear default"); }

  void AddFactory(const std::string& name, CTree& node) { Add(factory, name, node); }
  void AddUser(const std::string& name, CTree& node) { Add(user, name, node); }
  void Add(TOwned<IPreset, CPreset>& list, const std::string& name, CTree& node) {
    // The index is read before the preset is added, so it equals the preset's position in the
    // list: the first gets 0, the second 1. Swapping these two lines would make each folder entry
    // point one too far.
    node.items.items.push_back(list.GetCount());
    // Each preset keeps the address of loads, so this manager must not be moved or copied once it
    // has presets.
    list.items.push_back(std::make_unique<CPreset>(name, &loads));
  }

  TOwned<IPreset, CPreset> factory, user;
  CTree factoryTree{"Factory"}, userTree{"User"};
  std::string currentName, currentPath;
  // No preset is current until a test sets an index.
  std::int32_t currentIndex = -1;
  Core::CEventProvider events;
  std::vector<std::string> calls, loads;
  std::function<void()> onLoad, onSave;
  bool saveWorks = true, loadWorks = true;
  int rescans = 0;
};

class CFakeHistory : public Serialization::IHistoryManager {
 public:
  bool CanRedo() const override { return false; }
  bool CanUndo() const override { return canUndo; }
  void Redo() override {}
  // Undoes the one step there is.
  void Undo() override {
    ++undos;
    // Cleared before the listeners are told, so one that asks CanUndo during the notification
    // already gets false.
    canUndo = false;
    events.Notify();
  }
  void RecordState() override { ++records; }
  void UpdateCurrentState() override {}
  void Clear() override {}
  bool IsRestoring() const override { return restoring; }
  // Undo and redo share one provider, so a listener added to both is notified twice for a single
  // Undo.
  Core::IEventProvider& GetRedoStateEvents() override { return events; }
  Core::IEventProvider& GetUndoStateEvents() override { return events; }
  int records = 0, undos = 0;
  bool restoring = false, canUndo = false;
  Core::CEventProvider events;
};

}  // namespace PluginGUITest
