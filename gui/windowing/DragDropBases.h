// The ready-made drag source and drop target the skins build on: a source filled
// with data providers and an allowed set of operations, a target with data receivers
// and the operations each takes. Both keep an observable state (dragging or
// dropping, and the operation) and an enabled flag. The mouse event the platform
// layer hands them during a drag carries the key state it read.
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/Command.h"
#include "core/EventProvider.h"
#include "core/StateObjects.h"
#include "gui/windowing/DragDrop.h"

namespace Wexel::GUI {

// Key state bits of a drag step.
namespace DragKey {
constexpr std::uint32_t Left = 0x01, Right = 0x02, Shift = 0x04, Control = 0x08, Middle = 0x10, Alt = 0x20;
}

class CDragDropMouseEvent : public virtual IMouseEvent {
 public:
  CDragDropMouseEvent(std::uint32_t keys, Core::C2DPoint position) noexcept
      : m_keys(keys), m_position(position) {}
  bool IsModifierDown(int modifier) const override;
  bool IsButtonDown(int button) const override;
  bool IsAnyButtonDown() const override {
    return (m_keys & (DragKey::Left | DragKey::Right | DragKey::Middle)) != 0;
  }
  Core::C2DPoint GetPosition() const override { return m_position; }
  // An empty native event: a drag step comes from no window message.
  INativeEvent& GetNativeEvent() const override { return m_native; }
  std::uint32_t GetKeys() const noexcept { return m_keys; }

 private:
  std::uint32_t m_keys;
  Core::C2DPoint m_position;
  mutable CNativeEvent m_native{0, 0, 0, 0};
};

// The operation of a drag step from the allowed set and the keys: Control copies,
// Alt links, otherwise move, then copy, then link, as allowed.
DragDropOperation ChooseDragDropOperation(int allowed, const IMouseEvent& event);

class CDragDropSourceBase : public Core::CEnable, public virtual IDragDropSource {
 public:
  CDragDropSourceBase() = default;

  bool HitTest(const Core::C2DPoint&) override { return IsEnabled(); }
  Graphics::I2DGraphics* GetDragImage() override { return m_image; }
  Core::C2DPoint GetDragImageOrigin() override { return {0, 0}; }
  bool HasDataType(const char* type) override;
  int BeginDrag(const IMouseEvent& event) override;
  bool GiveFeedback(DragDropOperation operation) override;
  void EndDrag(DragDropOperation operation) override;
  Containers::IConstValueIterator<const char*>* BuildSupportedTypesIterator() const override;
  bool SaveDataForType(System::IClipboard& clipboard, const char* type) const override;

  // Enters each of the provider's types not taken yet (the first provider keeps a
  // type); true when it entered any. Not owned.
  bool AddDataProvider(IClipboardDataProvider* provider);
  // Run after a move the source allows has completed. Not owned.
  void AddMoveDoneCommand(Core::ICommand* command) { m_moveDone.push_back(command); }
  void SetAllowedOperations(int operations) noexcept { m_allowed = operations; }
  int GetAllowedOperations() const noexcept { return m_allowed; }
  void SetDragImage(Graphics::I2DGraphics* image) noexcept { m_image = image; }
  bool IsDragging() const noexcept { return m_dragging; }
  DragDropOperation GetDragOperation() const noexcept { return m_operation; }
  Core::IEventProvider& GetDraggingEvents() { return m_draggingEvents; }
  Core::IEventProvider& GetDragOperationEvents() { return m_operationEvents; }

 private:
  void SetOperation(DragDropOperation operation);
  void SetDragging(bool dragging);

  std::map<std::string, IClipboardDataProvider*> m_providers;
  std::vector<Core::ICommand*> m_moveDone;
  DragDropOperation m_operation = kDragDropNone;
  bool m_dragging = false;
  Core::CEventProvider m_draggingEvents, m_operationEvents;
  Graphics::I2DGraphics* m_image = nullptr;
  int m_allowed = kDragDropCopy | kDragDropMove;
};

class CDragDropTargetBase : public Core::CEnable, public virtual IDragDropTarget {
 public:
  CDragDropTargetBase() = default;

  bool HitTest(const Core::C2DPoint&) override { return IsEnabled(); }
  Containers::IConstValueIterator<const char*>* BuildSupportedTypesIterator() const override;
  DragDropOperation DragEnter(System::IClipboard& clipboard, const IMouseEvent& event, int allowed) override {
    return Offer(clipboard, event, allowed);
  }
  DragDropOperation DragOver(System::IClipboard& clipboard, const IMouseEvent& event, int allowed) override {
    return Offer(clipboard, event, allowed);
  }
  void DragLeave() override;
  DragDropOperation CanDrop(System::IClipboard& clipboard, const IMouseEvent& event, int allowed) override {
    return Offer(clipboard, event, allowed);
  }
  DragDropOperation Drop(System::IClipboard& clipboard, const IMouseEvent& event, int allowed) override;

  // Not owned; operations: the set the receiver takes data with.
  bool AddDataReceiver(IClipboardDataReceiver* receiver, int operations);
  bool IsDropping() const noexcept { return m_dropping; }
  DragDropOperation GetDropOperation() const noexcept { return m_operation; }
  Core::IEventProvider& GetDroppingEvents() { return m_droppingEvents; }
  Core::IEventProvider& GetDropOperationEvents() { return m_operationEvents; }

 private:
  DragDropOperation Offer(System::IClipboard& clipboard, const IMouseEvent& event, int allowed);
  void SetOperation(DragDropOperation operation);
  void SetDropping(bool dropping);

  std::vector<std::pair<IClipboardDataReceiver*, int>> m_receivers;
  std::set<std::string> m_types;
  DragDropOperation m_operation = kDragDropNone;
  bool m_dropping = false;
  Core::CEventProvider m_droppingEvents, m_operationEvents;
};

}  // namespace Wexel::GUI
