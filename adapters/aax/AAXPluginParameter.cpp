/*
 * Builds a host parameter out of one core parameter, with its taper, display text, default, steps,
 * type and names. A normalized value goes through the base class first and then to the adapter,
 * which links it to the core. Name reads and renames take the same lock, since they can come from
 * different threads.
 */
#include "adapters/aax/AAXPluginParameter.h"

#include "adapters/aax/AAXParameterDelegates.h"
#include "adapters/aax/AAXParameterNames.h"

namespace WexelExt::AAXPlugin {

CAAXPluginParameter::CAAXPluginParameter(CAAXPluginParamAdapter& adapter,
                                         const Wexel::Audio::Plugin::IMIDICCSetting& setting,
                                         const char* prefix)
    : AAX_CParameter<double>(
          adapter.GetIdentifier().c_str(), "", adapter.GetInfo().GetDefaultValue(),
          CAAXCustomTaperDelegate(adapter.GetInfo(), setting),
          CAAXPluginDisplayDelegate(adapter.GetInfo().GetValueToText(), adapter.GetInfo().GetUnit()), true),
      m_adapter(adapter) {
  m_adapter.SetParameter(this);
  SetValue(adapter.GetInfo().GetDefaultValue());
  const CAAXParameterSteps steps = GetAAXParameterSteps(adapter.GetInfo());
  SetNumberOfSteps(std::uint32_t(steps.steps));
  SetType(steps.type);
  SetAAXParameterName(adapter.GetInfo().GetName(), prefix);
}

std::string CAAXPluginParameter::Name() const {
  Wexel::System::CLockScope lock(m_nameLock);
  return AAX_CParameter<double>::Name();
}

std::string CAAXPluginParameter::ShortenedName(std::int32_t maxChars) const {
  Wexel::System::CLockScope lock(m_nameLock);
  return AAX_CParameter<double>::ShortenedName(maxChars);
}

void CAAXPluginParameter::UpdateNormalizedValue(double normalized) {
  AAX_CParameter<double>::UpdateNormalizedValue(normalized);
  m_adapter.OnHostNormalizedValue(normalized);
}

void CAAXPluginParameter::SetAAXParameterName(const char* name, const char* prefix) {
  Wexel::System::CLockScope lock(m_nameLock);
  const CAAXParameterNames names = BuildAAXParameterNames(name, prefix);
  // The base's Name is called directly because the lock is already held. The first naming can't
  // return here, since the shortened names have yet to be added.
  if (m_named && names.full == AAX_CParameter<double>::Name()) return;
  SetName(names.full);
  const std::string* shortened[3] = {&names.short16, &names.short8, &names.short4};
  for (int k = 0; k < 3; ++k) {
    // The first naming adds three entries and keeps their indexes; later ones overwrite those
    // entries, so the list stays at three instead of growing with each rename.
    if (m_named)
      SetShortenedName(m_shortIndexes[k], *shortened[k]);
    else
      m_shortIndexes[k] = AddShortenedName(*shortened[k]);
  }
  m_named = true;
}

}  // namespace WexelExt::AAXPlugin
