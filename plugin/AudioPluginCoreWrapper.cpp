/*
 * Forwards the plug-in interface to the running core and keeps a cached bypass flag in step with
 * the core's first input parameter. A change can start at either end: a listener on the parameter
 * picks up one made elsewhere, and SetBypass writes the parameter itself. Both compare with the
 * cached flag before they notify. Without input parameters the flag and its event still work.
 */
#include "plugin/AudioPluginCoreWrapper.h"

#include "datamodel/ParamInfo.h"
#include "datamodel/SharedMetadata.h"

namespace Wexel::Audio::Plugin {

namespace {

// The core's description with "self_plugin" added to its metadata.
void MarkAsSelf(DSP::CFilterProductInfo& info) {
  DataModel::Objects::CMTSharedMetadata metadata;
  const DataModel::Objects::CParamInfo wrapped(DataModel::kReal, 0.0, 1.0, 1.0, "Wrapped");
  metadata.AddConstParam("self_plugin", wrapped);
  // The earlier factory is added to the new one because the call below replaces it.
  if (const Runtime::IClonableNamedObjectsFactory* own = info.GetMetadataFactory())
    metadata.AddMetadataFactory(own);
  info.SetMetadataFactory(&metadata);
}

}  // namespace

CAudioPluginCoreWrapper::CAudioProcessor::CAudioProcessor(CAudioPluginInternalsBase& core)
    : m_core(core), m_params(core.GetInputParamValues()) {
  if (m_params && m_params->GetCount() > 0)
    m_params->GetAt(0).GetValueChangedEvents().AddListener(m_bypassWatcher);
}

CAudioPluginCoreWrapper::CAudioProcessor::~CAudioProcessor() {
  // The listener is a member of this object, so it must leave the parameter's list before it is
  // destroyed.
  if (m_params && m_params->GetCount() > 0)
    m_params->GetAt(0).GetValueChangedEvents().RemoveListener(&m_bypassWatcher);
}

const DSP::IIOConfiguration& CAudioPluginCoreWrapper::CAudioProcessor::GetCurrentIOConfiguration() const {
  const DSP::IIOConfiguration* current = m_core.GetFilter()->GetCurrentIOConfiguration();
  return current ? *current : GetProcessInfo();
}

void CAudioPluginCoreWrapper::CAudioProcessor::BypassChanged() {
  // Exactly 0.5 counts as not bypassed. A move from 0.7 to 0.9 stays on one side and notifies
  // nobody.
  const bool bypassed = m_params->GetAt(0).GetValue() > 0.5;
  if (bypassed == m_bypassed) return;
  m_bypassed = bypassed;
  m_bypassEvents.Notify();
}

void CAudioPluginCoreWrapper::CAudioProcessor::SetBypass(bool bypassed) {
  const bool before = m_bypassed;
  // Stored first: the watcher then sees no change, and one change notifies once.
  m_bypassed = bypassed;
  if (m_params && m_params->GetCount() > 0) m_params->GetAt(0).SetValue(bypassed ? 1.0 : 0.0);
  if (bypassed != before) m_bypassEvents.Notify();
}

void CAudioPluginCoreWrapper::CAudioProcessor::SetParamValue(std::int32_t index, double value) {
  if (m_params && index >= 0 && index < m_params->GetCount()) m_params->GetAt(index).SetValue(value);
}

CAudioPluginCoreWrapper::CAudioPluginCoreWrapper(CAudioPluginInternalsBase& core)
    : m_core(core), m_processor(core), m_info(*core.GetProductInfo()) {
  MarkAsSelf(m_info);
}

}  // namespace Wexel::Audio::Plugin
