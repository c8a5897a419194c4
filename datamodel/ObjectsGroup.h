// Objects groups: model objects gathered under aliases into one object with one change
// event, one capture state and one block of persistent state.
#pragma once

#include "core/CaptureObject.h"
#include "core/Command.h"
#include "core/Disconnect.h"
#include "core/EventProvider.h"
#include "core/TypeInfo.h"
#include "core/Value.h"
#include "datamodel/DynamicObjectsDictionary.h"
#include "datamodel/ObjectInfo.h"

namespace Wexel::DataModel {

class IConstObjectsGroup : public virtual Core::IDisconnect,
                           public virtual Core::IValueChangedEventProvider,
                           public virtual Core::IConstCapture {
 public:
  static constexpr char InterfaceId[] = "{0779F8E6-34E0-4DA5-9307-ECC37BE0FA8A}";
  virtual const IObjectInfo& GetInfo() const = 0;
  virtual IObjectInfo& GetInfo() = 0;
  virtual const Runtime::IConstDynamicObjectsDictionary& GetObjects() const = 0;
};

class IObjectsGroup : public virtual IConstObjectsGroup, public virtual Core::ICapture {
 public:
  static constexpr char InterfaceId[] = "{12663D68-42B5-49C5-B0FD-980E2E9CC844}";
  using IConstObjectsGroup::GetObjects;
  // Adds a member (never owned); false when the name is taken.
  virtual bool Add(const char* name, Runtime::IDynamicObject* object) = 0;
  virtual void Remove(const char* name) = 0;
  virtual const Runtime::IConstDynamicObjectsDictionary& GetObjects() = 0;
};

// Single-threaded: used on its model's thread; notifications run synchronously on the
// thread of the member's change. Reports exactly one begin when its first member starts
// an interactive edit and one end when its last editing member stops.
class CObjectsGroup : public virtual IObjectsGroup {
 public:
  CObjectsGroup();
  CObjectsGroup(const CObjectsGroup&) = delete;
  CObjectsGroup& operator=(const CObjectsGroup&) = delete;
  // Stops following the dictionary, then removes the members (without notifying this
  // group's listeners).
  ~CObjectsGroup() override;

  const IObjectInfo& GetInfo() const override { return m_info; }
  IObjectInfo& GetInfo() override { return m_info; }
  const Runtime::IConstDynamicObjectsDictionary& GetObjects() const override { return m_objects; }
  const Runtime::IConstDynamicObjectsDictionary& GetObjects() override { return m_objects; }

  bool Add(const char* name, Runtime::IDynamicObject* object) override;
  void Remove(const char* name) override;
  // Removes every member.
  void Disconnect() override;

  Core::IEventProvider& GetValueChangedEvents() const override { return m_valueChanged; }
  Core::IEventProvider& GetBeginCaptureEvents() const override { return m_beginCapture; }
  Core::IEventProvider& GetEndCaptureEvents() const override { return m_endCapture; }
  bool IsCapturing() const override { return m_captureCount > 0; }
  // Passed to every member that offers ICapture, in dictionary order.
  void BeginCapture() override;
  void EndCapture() override;

  int GetCaptureCount() const noexcept { return m_captureCount; }

 private:
  using Entry = Runtime::IConstDynamicObjectsDictionary::Entry;
  void OnMemberAdded(Entry& entry);
  void OnMemberRemoved(Entry& entry);
  void OnMemberChanged() { m_valueChanged.Notify(); }
  void OnMemberBegan();
  void OnMemberEnded();

  CObjectInfo m_info;
  Runtime::CDynamicObjectsDictionary m_objects;
  mutable Core::CEventProvider m_valueChanged;
  mutable Core::CEventProvider m_beginCapture;
  mutable Core::CEventProvider m_endCapture;
  Core::TArgCommand<CObjectsGroup, Entry&> m_memberAdded{this, &CObjectsGroup::OnMemberAdded};
  Core::TArgCommand<CObjectsGroup, Entry&> m_memberRemoved{this, &CObjectsGroup::OnMemberRemoved};
  Core::TCommand<CObjectsGroup> m_memberChanged{this, &CObjectsGroup::OnMemberChanged};
  Core::TCommand<CObjectsGroup> m_memberBegan{this, &CObjectsGroup::OnMemberBegan};
  Core::TCommand<CObjectsGroup> m_memberEnded{this, &CObjectsGroup::OnMemberEnded};
  int m_captureCount = 0;
};

}  // namespace Wexel::DataModel

WEXEL_TYPE_NAME(Wexel::DataModel::IConstObjectsGroup, "IConstObjectsGroup")
WEXEL_TYPE_NAME(Wexel::DataModel::IObjectsGroup, "IObjectsGroup")
