#include "datamodel/ObjectsGroup.h"

#include <memory>
#include <vector>

namespace Wexel::DataModel {

namespace {

Core::IValueChangedEventProvider* ValueEventsOf(Runtime::IDynamicObject* object) {
  return static_cast<Core::IValueChangedEventProvider*>(
      object->GetInterface(Core::IValueChangedEventProvider::InterfaceId));
}
Core::IConstCapture* ConstCaptureOf(Runtime::IDynamicObject* object) {
  return static_cast<Core::IConstCapture*>(object->GetInterface(Core::IConstCapture::InterfaceId));
}

}  // namespace

CObjectsGroup::CObjectsGroup() {
  m_objects.GetObjectAddedEvents().AddListener(&m_memberAdded);
  m_objects.GetObjectRemovedEvents().AddListener(&m_memberRemoved);
}

CObjectsGroup::~CObjectsGroup() {
  m_objects.GetObjectAddedEvents().RemoveListener(&m_memberAdded);
  m_objects.GetObjectRemovedEvents().RemoveListener(&m_memberRemoved);
  // The members outlive the group: take the group's listeners off them before the
  // dictionary forgets them.
  std::unique_ptr<Containers::IIterator<Runtime::IDynamicObject>> it(m_objects.CreateObjectsIterator());
  for (it->First(); !it->IsDone(); it->Next()) {
    Runtime::IDynamicObject* object = it->Current();
    if (auto* events = ValueEventsOf(object))
      events->GetValueChangedEvents().RemoveListener(&m_memberChanged);
    if (auto* capture = ConstCaptureOf(object)) {
      capture->GetBeginCaptureEvents().RemoveListener(&m_memberBegan);
      capture->GetEndCaptureEvents().RemoveListener(&m_memberEnded);
    }
  }
}

bool CObjectsGroup::Add(const char* name, Runtime::IDynamicObject* object) {
  return m_objects.AddObject(name, object, 0);
}

void CObjectsGroup::Remove(const char* name) { m_objects.RemoveObject(name); }

void CObjectsGroup::Disconnect() { m_objects.Clear(); }

void CObjectsGroup::OnMemberAdded(Entry& entry) {
  if (!entry.object) return;
  if (auto* events = ValueEventsOf(entry.object))
    events->GetValueChangedEvents().AddListener(&m_memberChanged);
  if (auto* capture = ConstCaptureOf(entry.object)) {
    capture->GetBeginCaptureEvents().AddListener(&m_memberBegan);
    capture->GetEndCaptureEvents().AddListener(&m_memberEnded);
    if (capture->IsCapturing() && m_captureCount++ == 0) m_beginCapture.Notify();
  }
}

void CObjectsGroup::OnMemberRemoved(Entry& entry) {
  if (!entry.object) return;
  if (auto* events = ValueEventsOf(entry.object))
    events->GetValueChangedEvents().RemoveListener(&m_memberChanged);
  if (auto* capture = ConstCaptureOf(entry.object)) {
    capture->GetBeginCaptureEvents().RemoveListener(&m_memberBegan);
    capture->GetEndCaptureEvents().RemoveListener(&m_memberEnded);
    if (capture->IsCapturing() && m_captureCount > 0 && m_captureCount-- == 1) m_endCapture.Notify();
  }
}

void CObjectsGroup::OnMemberBegan() {
  if (m_captureCount++ == 0) m_beginCapture.Notify();
}

void CObjectsGroup::OnMemberEnded() {
  // A member that ends an edit begun before it joined must not drive the count below 0.
  if (m_captureCount <= 0) return;
  if (m_captureCount-- == 1) m_endCapture.Notify();
}

void CObjectsGroup::BeginCapture() {
  // Collected first: a member's notification may change the group.
  std::vector<Core::ICapture*> members;
  std::unique_ptr<Containers::IIterator<Runtime::IDynamicObject>> it(m_objects.CreateObjectsIterator());
  for (it->First(); !it->IsDone(); it->Next())
    if (auto* c = static_cast<Core::ICapture*>(it->Current()->GetInterface(Core::ICapture::InterfaceId)))
      members.push_back(c);
  it.reset();
  for (Core::ICapture* c : members) c->BeginCapture();
}

void CObjectsGroup::EndCapture() {
  std::vector<Core::ICapture*> members;
  std::unique_ptr<Containers::IIterator<Runtime::IDynamicObject>> it(m_objects.CreateObjectsIterator());
  for (it->First(); !it->IsDone(); it->Next())
    if (auto* c = static_cast<Core::ICapture*>(it->Current()->GetInterface(Core::ICapture::InterfaceId)))
      members.push_back(c);
  it.reset();
  for (Core::ICapture* c : members) c->EndCapture();
}

}  // namespace Wexel::DataModel
