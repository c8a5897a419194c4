/*
 * Prepares new custom property values with their description, the model's objects and the
 * processing layout, taken either from the live core or from the copy held for one state read.
 */
#include "plugin/AudioPluginCustomProperties.h"

#include "plugin/AudioPluginCoreObjects.h"

namespace Wexel::Audio::Plugin {

bool CAudioPluginCustomPropertyInit::Init(DataModel::Objects::IDynamicPropertyValue* value) {
  // Once shut down, the core has nothing left to give that would stay valid.
  if (!value || m_core.IsShutDown()) return false;
  // Asked of the core at each call, so the value gets the layout of that moment.
  PluginProcessInfo info;
  m_core.FillProcessInfo(info);
  return DataModel::InitCustomPropertyValue(value, m_info, m_core.GetPluginModelObjects(), &info);
}

void CCustomPropertyValuePostCreateCallback::OnCreated(DataModel::Objects::IDynamicPropertyValue* value,
                                                       const DataModel::IConstCustomPropertyInfo& info) {
  DataModel::InitCustomPropertyValue(value, &info, m_objects, &m_info);
}

void CCustomPropertyValuePostCreateCallback::OnFinalValue(int index,
                                                          DataModel::Objects::IDynamicPropertyValue* value) {
  // An index without a handler, or an empty slot, attaches nothing.
  if (!value || !m_handlers || index < 0 || std::size_t(index) >= m_handlers->size()) return;
  if (auto& handler = (*m_handlers)[std::size_t(index)]) handler->Attach(value);
}

}  // namespace Wexel::Audio::Plugin
