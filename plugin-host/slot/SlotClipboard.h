// The slot's copy, cut and paste commands over the object clipboard: the slot's value goes with
// its custom name and the parameters this slot maps, and a paste with the map gives these the
// first free controls.
#pragma once

#include <memory>

#include "plugin-host/slot/SlotObjects.h"
#include "plugin-host/slot/SlotParamMapping.h"
#include "serialization/ObjectClipboard.h"

namespace Wexel::Audio::PluginHost {

class CLoadAudioPluginAction;

class CSlotClipboard {
 public:
  // action: what empties the slot and makes a pasted value ready for it.
  CSlotClipboard(CSlotObjects& slot, CSlotParamMapping& mapping, CLoadAudioPluginAction& action)
      : m_slot(slot), m_mapping(mapping), m_action(action) {}
  CSlotClipboard(const CSlotClipboard&) = delete;
  CSlotClipboard& operator=(const CSlotClipboard&) = delete;

  // Borrowed; null: nothing to copy or paste.
  void SetClipboard(System::IClipboard* clipboard);
  // Whether the clipboard holds a slot's value (and, withMap, its map).
  bool CanPaste(bool withMap) const;
  // The slot's value with its custom name and the parameters this slot maps, in control order.
  void Copy();
  void Cut();
  // A value from the clipboard into the slot; with the map, its mapped parameters take the first
  // free controls.
  bool Paste();
  void PasteWithMap();

 private:
  CSlotObjects& m_slot;
  CSlotParamMapping& m_mapping;
  CLoadAudioPluginAction& m_action;
  System::IClipboard* m_systemClipboard = nullptr;
  std::unique_ptr<Serialization::CObjectClipboard> m_clipboard;
};

}  // namespace Wexel::Audio::PluginHost
