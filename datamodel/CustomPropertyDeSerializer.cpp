#include "datamodel/CustomPropertyDeSerializer.h"

#include <utility>

namespace Wexel::DataModel {

class CCustomPropertyDelayLoadHandler::CPostedApply : public virtual Core::ICommand {
 public:
  explicit CPostedApply(std::shared_ptr<CLife> life) noexcept : m_life(std::move(life)) {}
  void Execute() override {
    std::lock_guard<std::recursive_mutex> guard(m_life->mutex);
    if (m_life->handler) m_life->handler->Apply();
  }

 private:
  std::shared_ptr<CLife> m_life;
};

CCustomPropertyDelayLoadHandler::CCustomPropertyDelayLoadHandler(ICaptureCustomProperty& property,
                                                                 System::IThreadInvoker* invoker)
    : m_set([&property](const Objects::IDynamicPropertyValue& value) { property.SetValue(value); }),
      m_invoker(invoker),
      m_life(std::make_shared<CLife>()) {
  m_life->handler = this;
}

CCustomPropertyDelayLoadHandler::CCustomPropertyDelayLoadHandler(IValueFactory* factory,
                                                                 System::IThreadInvoker* invoker)
    : m_invoker(invoker), m_life(std::make_shared<CLife>()) {
  m_life->handler = this;
  Bind(factory);
}

void CCustomPropertyDelayLoadHandler::Bind(IValueFactory* factory) {
  std::lock_guard<std::recursive_mutex> guard(m_life->mutex);
  m_set = nullptr;
  if (factory) m_set = [factory](const Objects::IDynamicPropertyValue& value) { factory->SetValue(value); };
}

void CCustomPropertyDelayLoadHandler::Unbind() {
  Core::IDestroy* link;
  {
    std::lock_guard<std::recursive_mutex> guard(m_life->mutex);
    m_set = nullptr;
    std::lock_guard<std::mutex> slot(m_slotMutex);
    link = std::exchange(m_link, nullptr);
  }
  delete link;
}

bool CCustomPropertyDelayLoadHandler::HasLink() {
  std::lock_guard<std::mutex> guard(m_slotMutex);
  return m_link != nullptr;
}

CCustomPropertyDelayLoadHandler::~CCustomPropertyDelayLoadHandler() {
  {
    std::lock_guard<std::recursive_mutex> guard(m_life->mutex);
    m_life->handler = nullptr;
  }
  delete m_link;
  delete m_pending;
}

void CCustomPropertyDelayLoadHandler::Attach(Objects::IDynamicPropertyValue* value) {
  Core::IDestroy* old;
  {
    std::lock_guard<std::mutex> guard(m_slotMutex);
    old = std::exchange(m_link, nullptr);
  }
  delete old;
  auto* loading = value ? static_cast<IDelayLoadedPropertyValue*>(
                              value->GetInterface(IDelayLoadedPropertyValue::InterfaceId))
                        : nullptr;
  if (!loading) return;
  Core::IDestroy* link = loading->StartDelayedLoad(*this);
  std::lock_guard<std::mutex> guard(m_slotMutex);
  old = std::exchange(m_link, link);
  // A link from a racing attach is replaced by the newer one.
  delete old;
}

void CCustomPropertyDelayLoadHandler::Execute(Objects::IDynamicPropertyValue* value) {
  Objects::IDynamicPropertyValue* replaced;
  bool hold = false;
  {
    std::lock_guard<std::mutex> guard(m_slotMutex);
    replaced = std::exchange(m_pending, value);
    if (auto* gate = dynamic_cast<IDelayedLoadLink*>(m_link); gate && !gate->CanTakeNow(value)) {
      gate->SetFinishCommand(&m_finish);
      hold = true;
    }
  }
  delete replaced;
  if (!hold) Finish();
}

void CCustomPropertyDelayLoadHandler::Finish() {
  if (!m_invoker || m_invoker->IsCurrentThread()) {
    std::lock_guard<std::recursive_mutex> guard(m_life->mutex);
    Apply();
    return;
  }
  m_invoker->InvokeAsync(new CPostedApply(m_life), true);
}

void CCustomPropertyDelayLoadHandler::Apply() {
  Core::IDestroy* link;
  Objects::IDynamicPropertyValue* value;
  {
    std::lock_guard<std::mutex> guard(m_slotMutex);
    link = std::exchange(m_link, nullptr);
    value = std::exchange(m_pending, nullptr);
  }
  delete link;
  m_found.store(value != nullptr);
  if (value) {
    std::unique_ptr<Objects::IDynamicPropertyValue> owned(value);
    if (m_set) m_set(*owned);
  }
  m_applied.Notify();
}

CCustomPropertyDeSerializer::CCustomPropertyDeSerializer(ICaptureCustomProperty& property,
                                                         ICustomPropertyHook* hook,
                                                         System::IThreadInvoker* invoker)
    : ModelTypedValueDeSerializer<ICaptureCustomProperty>(property, hook, hook, hook),
      m_handler(property, invoker) {}

}  // namespace Wexel::DataModel
