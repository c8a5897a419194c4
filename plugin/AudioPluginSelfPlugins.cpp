// The running plug-in as the plug-in of its own "self_plugin" slots.
#include <memory>

#include "core/ObjectFactory.h"
#include "datamodel/CaptureObject.h"
#include "plugin/AudioPluginCoreWrapper.h"
#include "plugin/AudioPluginInternals.h"
#include "plugin/SelfPluginValue.h"

namespace Wexel::Audio::Plugin {

using DataModel::Objects::IDynamicPropertyValue;

bool CAudioPluginInternalsBase::IsSelfPlugin(int index) const {
  const auto* metadata = m_inputCustomProperties->GetAt(index).GetInfo().GetMetadataFactory();
  if (!metadata) return false;
  const char* type = Runtime::TInterfaceIdentifier<DataModel::IConstCaptureParam>::Get();
  auto* flag =
      static_cast<DataModel::IConstCaptureParam*>(metadata->CreateObject("self_plugin", type, nullptr));
  if (!flag) return false;
  const bool marked = flag->GetValue() != 0.0;
  metadata->DestroyObject(flag, type);
  return marked;
}

void CAudioPluginInternalsBase::InstallSelfPlugins() {
  m_selfPlugins.clear();
  for (int i = 0; i < m_inputCustomProperties->GetCount(); ++i) {
    if (!IsSelfPlugin(i)) continue;
    // The value's class lives in the hosting code: a program without it has no such slots.
    std::unique_ptr<IDynamicPropertyValue> value(static_cast<IDynamicPropertyValue*>(
        Runtime::CreateObject(kBuiltInPluginValueClassId, IDynamicPropertyValue::InterfaceId)));
    auto* self =
        value ? static_cast<ISelfPluginValue*>(value->GetInterface(ISelfPluginValue::InterfaceId)) : nullptr;
    if (!self) continue;
    self->HoldPlugin(new CAudioPluginCoreWrapper(*this),
                     m_options.selfPluginText ? m_options.selfPluginText : "");
    m_inputCustomProperties->GetAt(i).SetValue(*value);
    m_selfPlugins.push_back(i);
  }
}

void CAudioPluginInternalsBase::ReleaseSelfPlugins() {
  for (int i : m_selfPlugins) {
    m_inputCustomProperties->GetElement(i).WithCurrentObject([](IDynamicPropertyValue& value) {
      if (auto* self = static_cast<ISelfPluginValue*>(value.GetInterface(ISelfPluginValue::InterfaceId)))
        self->HoldPlugin(nullptr, nullptr);
    });
  }
  m_selfPlugins.clear();
}

}  // namespace Wexel::Audio::Plugin
