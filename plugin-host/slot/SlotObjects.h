// What every part of a hosted-plug-in slot's action works on: the identifiers its attributes
// name, the model objects they were linked to, the GUI lock and the dialogs, and the way to the
// model's thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "appengine/document/CustomAction.h"
#include "core/TimerProvider.h"
#include "datamodel/CaptureObject.h"
#include "datamodel/CaptureString.h"
#include "plugin-host/AudioPluginPropertyValue.h"
#include "plugin-host/ParamsMappingTable.h"
#include "plugin-host/slot/SlotDialogs.h"
#include "serialization/NamedAttributes.h"

namespace Wexel::GUI {
class IWidget;
}

namespace Wexel::Audio::PluginHost {

// The class ids of the two formats' slot values (their libraries register the classes).
inline constexpr char kVST2ValueClass[] = "{37B3E375-2258-4189-8507-350088B68F4C}";
inline constexpr char kVST3ValueClass[] = "{F3E2022D-A285-4F68-9D9A-9BD01C3C1479}";
// The kinds of the two ends of a MIDI routing connection: the host's port and the slot's plug-in.
inline constexpr std::int32_t kRoutingPortKind = 0;
inline constexpr std::int32_t kRoutingPluginKind = 1;

struct CSlotObjects {
  // guiLock: the plug-in GUI's, not owned, may be null.
  CSlotObjects(Core::ILock* guiLock, const Containers::IConstNamedAttributes& attributes);

  // Finds the objects the identifiers name; a missing declared one is reported to log.
  void Link(AppEngine::IAppModelConnect& connect, Core::IMessageLog* log);
  // Adds command to events until Unsubscribe.
  void Subscribe(Core::IEventProvider& events, Core::ICommand& command);
  void Unsubscribe();
  // Forgets every linked object but the mapping property, which goes first on its own.
  void Clear();

  bool IsAlive() const { return !alive || alive->GetValue() != 0.0; }
  // The table the mapping property holds, or null.
  const CParamsMappingTable* CurrentTable() const;
  DataModel::ICaptureParam* Control(std::size_t i) const {
    return i < controls.size() ? controls[i] : nullptr;
  }
  DataModel::ICaptureString* ControlName(std::size_t i) const {
    return i < names.size() ? names[i] : nullptr;
  }
  Plugin::IAudioPlugin* BoundPlugin() const noexcept { return holder ? holder->GetValue() : nullptr; }
  // Runs command on the model's thread: at once there, else posted; a post that outlives the
  // token runs nothing.
  void OnModelThread(Core::ICommand& command);

  Core::ILock* guiLock;
  // Borrowed; null: the commands that need a dialog do nothing.
  ISlotDialogs* dialogs = nullptr;

  // Attributes.
  std::string propertyId, sampleRateId, maxBlockSizeId;
  std::int32_t mappingIndex;
  std::string nameId, customNameId, errorId, bypassId, loadedId, showEditorId, hPositionId, vPositionId,
      trackUndoId, alwaysOnTopId, vstPathId, messageId, mappingId, midiRoutingId;
  std::string displayPrefix, genericEditorSkin, noPluginString;
  bool copyPaste;
  std::vector<std::string> controlIds, controlNameIds, enabledIds, midiInputs, midiOutputs;

  // Linked objects.
  System::IThreadInvoker* invoker = nullptr;
  System::ITimerProvider* timers = nullptr;
  DataModel::ICaptureCustomProperty* property = nullptr;
  const DataModel::IConstCaptureCustomProperty* constProperty = nullptr;
  const DataModel::IConstCaptureParam *sampleRate = nullptr, *maxBlockSize = nullptr, *alive = nullptr,
                                      *alwaysOnTop = nullptr;
  const DataModel::IConstCaptureParam *connectedInputs = nullptr, *connectedOutputs = nullptr,
                                      *inputBuses = nullptr, *outputBuses = nullptr;
  DataModel::ICaptureString *name = nullptr, *customName = nullptr, *message = nullptr, *vstPath = nullptr;
  DataModel::ICaptureParam *error = nullptr, *bypass = nullptr, *loaded = nullptr, *showEditor = nullptr,
                           *hPosition = nullptr, *vPosition = nullptr, *trackUndo = nullptr;
  DataModel::ICaptureCustomProperty *mapping = nullptr, *midiRouting = nullptr;
  // One entry per declared identifier, null where it is missing.
  std::vector<DataModel::ICaptureParam*> controls, enabled;
  std::vector<DataModel::ICaptureString*> names;
  GUI::IWidget* widget = nullptr;
  // The global objects (preferences) new values take their settings from.
  const Runtime::INamedObjectsFactory* global = nullptr;

  // The plug-in bound to the slot, referenced while bound.
  PluginHolder* holder = nullptr;

  // Expires with the action: calls posted to the model's thread check it.
  std::shared_ptr<int> token = std::make_shared<int>(0);

 private:
  std::vector<std::pair<Core::IEventProvider*, Core::ICommand*>> m_subscribed;
};

}  // namespace Wexel::Audio::PluginHost
