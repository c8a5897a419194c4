// The per-instance object an AAX host creates: it owns the plug-in core, the parameter adapters
// and AAX parameters, the algorithm object and the state chunk; it answers the host's chunk,
// curve and custom-data calls, counts the core's changes for the host and renames the AAX
// parameters when the core's parameter names change.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "adapters/aax/AAXParamAdapter.h"
#include "adapters/aax/AAXPluginAlgo.h"
#include "core/Command.h"
#include "core/CriticalSection.h"
#include "core/MessageLoop.h"
#include "core/SingletonInstance.h"
#include "platform/aax/AAXEffectParameters.h"
#include "plugin/AudioPluginInternals.h"

namespace WexelExt::AAXPlugin {

inline constexpr char kMasterBypassID[] = "MasterBypassID";
inline constexpr char kOutputPrefix[] = "OUT:";
inline constexpr AAX_CTypeID kGUICustomDataBlock = AAX_FourCharCode("igui");
inline constexpr AAX_CTypeID kParameterNamesChanged = AAX_FourCharCode("AXpm");
inline constexpr AAX_CTypeID kDynamicsCurve = AAX_FourCharCode("AXdy");
inline constexpr AAX_CTypeID kEQCurve = AAX_FourCharCode("AXeq");
inline constexpr int kNameRefreshPeriodMs = 100;

class CAAXPluginParameters final : public AAX_CEffectParameters,
                                   private Wexel::Audio::Plugin::IHostConnection {
 public:
  // Takes the core over; gui is the core's GUI object handed out as custom data. timers run
  // the name refresh (null: the cores' process-wide loop).
  CAAXPluginParameters(std::unique_ptr<Wexel::Audio::Plugin::CAudioPluginInternalsBase> core,
                       Wexel::Audio::Plugin::IPluginGUI* gui, std::uint32_t chunkId,
                       Wexel::System::ITimerProvider* timers = nullptr);
  ~CAAXPluginParameters() override;
  // An instance from the product's hooks; null when none can be made.
  static CAAXPluginParameters* CreateFromProduct();

  AAX_Result EffectInit() override;
  AAX_Result Uninitialize() override;
  AAX_Result GetNumberOfChunks(std::int32_t* count) const override;
  AAX_Result GetChunkIDFromIndex(std::int32_t index, AAX_CTypeID* id) const override;
  AAX_Result GetChunkSize(AAX_CTypeID id, std::uint32_t* size) const override;
  AAX_Result GetChunk(AAX_CTypeID id, AAX_SPlugInChunk* chunk) const override;
  AAX_Result SetChunk(AAX_CTypeID id, const AAX_SPlugInChunk* chunk) override;
  AAX_Result CompareActiveChunk(const AAX_SPlugInChunk* chunk, bool* isEqual) const override;
  AAX_Result GetCurveData(AAX_CTypeID curveType, const float* values, std::uint32_t count,
                          float* out) const override;
  AAX_Result GetCustomData(AAX_CTypeID block, std::uint32_t size, void* data,
                           std::uint32_t* written) const override;

  // The refresh timer's body (also after a state is set).
  void RefreshParameterNames();

  Wexel::Audio::Plugin::CAudioPluginInternalsBase& GetCore() noexcept { return *m_core; }
  CAAXPluginParamsAdapter& GetInputAdapters() noexcept { return m_inputs; }
  CAAXPluginConstParamsAdapter& GetOutputAdapters() noexcept { return m_outputs; }
  CAAXPluginAlgo& GetAlgorithm() noexcept { return m_algo; }

 private:
  void NotifyOutputsUpdated() override { m_algo.PushOutputValues(); }
  // A state load counts as one change, told when it is applied.
  void OnCoreChanged() {
    if (m_restoringThread.load() != std::this_thread::get_id()) ++mNumPlugInChanges;
  }
  bool ApplyState(const Wexel::Serialization::IReadDataStream& document);
  // The state as text; false when it cannot be written.
  bool SerializeState(std::string& text) const;
  void AddAAXParameters(CAAXPluginParamsAdapter& adapters,
                        const Wexel::Containers::IConstVector<Wexel::Audio::Plugin::IMIDICCSetting>& settings,
                        const char* prefix, bool savedByHost);
  void RenameAAXParameters(CAAXPluginParamsAdapter& adapters,
                           const Wexel::Containers::IConstVector<Wexel::DataModel::IConstParamInfo>& infos,
                           std::int32_t first, const char* prefix);

  std::unique_ptr<Wexel::Audio::Plugin::CAudioPluginInternalsBase> m_core;
  Wexel::Audio::Plugin::IPluginGUI* m_gui;
  CAAXPluginParamsAdapter m_inputs;
  CAAXPluginConstParamsAdapter m_outputs;
  Wexel::Core::TCommand<CAAXPluginParameters> m_changeListener{this, &CAAXPluginParameters::OnCoreChanged};
  CAAXPluginAlgo m_algo;
  std::uint32_t m_chunkId;
  mutable Wexel::System::CCriticalSection m_chunkLock;
  mutable std::string m_cachedText;
  // The size the host was last told: a chunk never grows past it.
  mutable std::size_t m_toldSize = 0;
  Wexel::Core::TCommand<CAAXPluginParameters> m_refresh{this, &CAAXPluginParameters::RefreshParameterNames};
  Wexel::System::TSingletonInstance<Wexel::System::CMessageLoopThread,
                                    Wexel::Audio::Plugin::CAudioPluginInternalsBase>
      m_loop;
  Wexel::System::ITimerProvider* m_timers;
  bool m_initialized = false;
  bool m_listening = false;
  bool m_invokerRebound = false;
  std::atomic<std::thread::id> m_restoringThread{};
};

}  // namespace WexelExt::AAXPlugin
