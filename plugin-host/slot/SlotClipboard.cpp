/*
 * Moves a slot's value, custom name and mapped parameters through the clipboard as separate
 * entries. Copy clears the clipboard and writes them; Paste rebuilds the value, reads the name,
 * and only then changes the slot under the GUI lock. PasteWithMap builds on a successful Paste and
 * adds the mapping afterwards as one captured edit. The name goes through the system clipboard
 * directly, the value and the map through the object clipboard wrapped around it.
 */
#include "plugin-host/slot/SlotClipboard.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "plugin-host/PluginActionSupport.h"
#include "plugin-host/slot/LoadAudioPluginAction.h"

namespace Wexel::Audio::PluginHost {

namespace {

constexpr char kNameDataType[] = "{A4DF3AE3-ED5B-4804-9290-FDBC9350A708}";
constexpr char kNameTag[] = "PluginName";
constexpr char kMapTag[] = "PluginParamsMap";
// A damaged entry cannot ask for more.
constexpr std::int32_t kMaxMapItems = CParamsMappingTable::kMaxPairs;

// The parameter indexes of a copied slot's mapping: "itemCount", then "item0", "item1", ...
class CParamsMapList : public virtual Serialization::ISerializable {
 public:
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override {
    bool ok = stream.WriteInt("itemCount", std::int32_t(items.size()));
    // The call stands before "&& ok" so that a failed item does not stop the later ones from being
    // written. Items {5, 9} give itemCount 2, item0 5, item1 9.
    for (std::size_t i = 0; i < items.size(); ++i)
      ok = stream.WriteInt(("item" + std::to_string(i)).c_str(), items[i]) && ok;
    return ok;
  }
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override {
    std::int32_t count = std::int32_t(items.size());
    // With the stream flag set, a missing count is tolerated and the list keeps its present size.
    if (!stream.ReadInt("itemCount", count) && !stream.GetStreamFlag()) return false;
    // Checked before the resize, where a negative count would turn into a huge unsigned size.
    if (count < 0 || count > kMaxMapItems) return false;
    items.resize(std::size_t(count));
    bool ok = true;
    for (std::int32_t i = 0; i < count; ++i)
      ok = stream.ReadInt(("item" + std::to_string(i)).c_str(), items[std::size_t(i)]) && ok;
    return ok;
  }
  std::vector<std::int32_t> items;
};

}  // namespace

// Both members are set together, so Copy and Paste test only m_clipboard before using
// m_systemClipboard.
void CSlotClipboard::SetClipboard(System::IClipboard* clipboard) {
  m_systemClipboard = clipboard;
  m_clipboard = clipboard ? std::make_unique<Serialization::CObjectClipboard>(*clipboard) : nullptr;
}

bool CSlotClipboard::CanPaste(bool withMap) const {
  const bool canPaste =
      m_clipboard && m_clipboard->HasObject(IAudioPluginPropertyValue::InterfaceId, nullptr);
  return withMap ? canPaste && m_clipboard->HasObject(nullptr, kMapTag) : canPaste;
}

void CSlotClipboard::Copy() {
  // An empty slot returns before Clear, so the earlier clipboard content survives.
  if (!m_clipboard || !PluginValueOf(m_slot.constProperty)) return;
  m_clipboard->Clear();
  m_clipboard->CopyTypedObject(m_slot.constProperty->GetValue(), IAudioPluginPropertyValue::InterfaceId,
                               nullptr);
  if (m_slot.customName) {
    const char* name = m_slot.customName->GetValue();
    const std::string text = name ? name : "";
    // The size counts the terminating null: "Lead" is stored as 5 bytes, an empty name as 1.
    m_systemClipboard->SetData(text.c_str(), std::int32_t(text.size() + 1),
                               Serialization::ClipboardFormatName(kNameTag, kNameDataType).CStr());
  }
  if (const CParamsMappingTable* table = m_slot.CurrentTable()) {
    CParamsMapList list;
    for (std::int32_t c = 0; c < table->GetCount(); ++c)
      for (const auto& pair : table->GetAt(c).pairs)
        if (pair.pluginPropIndex == m_slot.mappingIndex && pair.paramIndex >= 0)
          list.items.push_back(pair.paramIndex);
    // Without mapped parameters no map entry is written, and CanPaste(true) then answers false.
    if (!list.items.empty()) m_clipboard->CopyObject(list, nullptr, kMapTag);
  }
}

void CSlotClipboard::Cut() {
  // Copy reads the value from the slot, so it must come before the removal.
  Copy();
  m_action.RemovePlugin();
}

bool CSlotClipboard::Paste() {
  if (!m_slot.property || !m_clipboard) return false;
  auto* created = static_cast<IAudioPluginPropertyValue*>(
      m_clipboard->CreatePastedObject(IAudioPluginPropertyValue::InterfaceId, nullptr));
  std::unique_ptr<CAudioPluginPropertyValue> value(dynamic_cast<CAudioPluginPropertyValue*>(created));
  if (!value) {
    // Not a value of ours: given back as the interface it was made for.
    delete dynamic_cast<DataModel::Objects::IDynamicPropertyValue*>(created);
    return false;
  }
  m_action.ConnectNewValue(*value);
  // The value's own state reading loads a module only from inside the plug-in folders.
  if (!m_clipboard->PasteObject(*value, IAudioPluginPropertyValue::InterfaceId, nullptr)) return false;
  std::string name;
  const std::string format = Serialization::ClipboardFormatName(kNameTag, kNameDataType).CStr();
  // A missing entry leaves the name empty, which later clears the previous plug-in's custom name.
  // The length stops at the first null or at the data's end, so an unterminated entry is not read
  // beyond its size.
  if (std::unique_ptr<Core::IConstBuffer> data{m_systemClipboard->GetData(format.c_str())}) {
    if (const auto* bytes = static_cast<const char*>(data->GetData()))
      name.assign(bytes, strnlen(bytes, std::size_t(data->GetSize())));
  }
  const bool loading = m_action.WatchLoading(*value);
  if (m_slot.guiLock) m_slot.guiLock->Lock();
  // Runs while the property still holds the old value; mapping, name and value then change under
  // one lock.
  m_mapping.ApplyParameterAssignment(-1);
  if (m_slot.customName) m_slot.customName->SetValue(name.c_str());
  m_slot.property->SetValue(*value);
  if (m_slot.guiLock) m_slot.guiLock->Unlock();
  // Has to run while the value still lives: the unique_ptr deletes it on return.
  m_action.ReleaseNewValue(*value);
  // A value that is still loading has no editor opened from here.
  if (!loading) m_action.ShowNewEditor();
  return true;
}

void CSlotClipboard::PasteWithMap() {
  if (!Paste() || !m_slot.mapping) return;
  CParamsMapList list;
  // Without a readable map the pasted plug-in stays in the slot, unmapped.
  if (!m_clipboard->PasteObject(list, nullptr, kMapTag)) return;
  bool failed = false;
  if (m_slot.guiLock) m_slot.guiLock->Lock();
  const CParamsMappingTable* current = m_slot.CurrentTable();
  m_slot.mapping->BeginCapture();
  // Assignments go to a copy, so the mapping parameter changes once, with the complete result.
  CParamsMappingTable copy = current ? *current : CParamsMappingTable();
  bool any = false;
  // Stops at the first parameter that finds no control but keeps those before it: three parameters
  // and two free controls give two mappings and the message.
  for (std::int32_t p : list.items) {
    if (!m_mapping.AssignParameter(copy, p)) {
      failed = true;
      break;
    }
    any = true;
  }
  if (any) m_slot.mapping->SetValue(copy);
  m_slot.mapping->EndCapture();
  if (m_slot.guiLock) m_slot.guiLock->Unlock();
  // Shown after the unlock, since the box runs a modal loop and would otherwise hold the GUI lock
  // until it is closed.
  if (failed && m_slot.dialogs)
    m_slot.dialogs->ShowMessage(ISlotDialogs::kError, "Incomplete Parameter Mapping",
                                "Could not map all parameters: all controls are already assigned.");
}

}  // namespace Wexel::Audio::PluginHost
