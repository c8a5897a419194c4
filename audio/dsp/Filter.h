// The filter interface: the one interface through which the plug-in core, the bypass
// manager and the format adapters prepare, feed, run and read a signal-processing
// filter, and the records a filter receives when it is prepared and for each block.
#pragma once

#include <cstdint>

#include "audio/dsp/AudioStream.h"
#include "audio/dsp/FilterProductInfo.h"
#include "audio/dsp/IOConfiguration.h"
#include "audio/dsp/MIDIEvent.h"
#include "audio/dsp/OutputDataSync.h"
#include "audio/dsp/ParamsValues.h"
#include "core/Collections.h"
#include "core/Dirty.h"
#include "datamodel/CurveInfo.h"
#include "datamodel/CustomPropertyInfo.h"
#include "datamodel/ParamInfo.h"
#include "datamodel/StringInfo.h"
#include "math/DynamicPropertyValue.h"
#include "math/Function.h"
#include "serialization/DataStream.h"

namespace Wexel::Audio::DSP {

class IConstFilterPropertiesVariations;
class IConstFilterProperties;

// The host's transport as a format adapter presents it. The adapters give it its
// operations; this layer only carries it to the filter.
class ITransportInfo {
 public:
  virtual ~ITransportInfo() = default;
};

using IConstParamInfos = Containers::IConstVector<DataModel::IConstParamInfo>;
using IConstStringInfos = Containers::IConstVector<DataModel::IConstStringInfo>;
using IConstCurveInfos = Containers::IConstVector<DataModel::IConstCurveInfo>;
using IConstSurfaceInfos = Containers::IConstVector<DataModel::IConstSurfaceInfo>;
using IConstCustomPropertyInfos = Containers::IConstVector<DataModel::IConstCustomPropertyInfo>;
using IConstStringValues = Containers::IConstValueVector<const char*>;
using IConstCurveValues = Containers::IConstValueVector<const Math::IFunction&>;
using IConstSurfaceValues = Containers::IConstValueVector<const Math::IBinaryFunction&>;
using IConstCustomPropertyValues =
    Containers::IConstValueVector<const DataModel::Objects::IDynamicPropertyValue&>;
using IConstDirtyFlags = Containers::IConstVector<Core::IDirty>;

// What Setup receives besides the sample rate.
struct FilterSetup {
  bool applyDefaultValues = false;         // hand every input's default to SetInputValues
  std::int32_t maxBlockSize = 0;           // largest block Process will get, samples
  std::int32_t variationsCount = 1;        // for the core's property variations; not read by filters
  std::int32_t ioConfigurationIndex = -1;  // -1 or out of range: the main configuration
  std::int32_t inputChannels = -1;         // negative: all inputs of the configuration
  std::int32_t outputChannels = -1;        // negative: all outputs
  // False for a set-up made before the host's own (a host's scan may never process): the
  // filter may leave what only processing needs to the first set-up for processing.
  bool forProcessing = true;
};

// What Process, ProcessSilentInput and NeedsProcessing receive.
struct FilterProcessData {
  const IConstAudioStreams* inputs = nullptr;  // one per input channel, side chain included
  IAudioStreams* outputs = nullptr;
  std::int32_t sampleCount = 0;  // at most the maximum block size
  // The input value changes within the block; none when the core did not get its lock.
  const IConstFilterPropertiesVariations* propertyVariations = nullptr;
  const MIDI::IConstMIDIEvents* inputEvents = nullptr;  // stably sorted by time
  MIDI::IMIDITarget* midiOutput = nullptr;
  const ITransportInfo* transport = nullptr;
  std::int32_t coreValue = 0;  // passed along by the core, not read here
};

// Output kinds of FindOutputIndex.
enum EFilterOutputKind : std::int32_t {
  kOutputParameters = 0,
  kOutputStrings = 1,
  kOutputCurves = 2,
  kOutputSurfaces = 3,
  kOutputCustomProperties = 4,
};

// Calling order: construction, then the core reads every description list once
// (their lengths never change); preparing (Setup, the bypass manager's Prepare,
// Reset, RunUpdate); per block on the audio thread OnDeferredUpdate when a loaded
// state is pending, Process or ProcessSilentInput, UpdatePersistentState; outputs
// are read after the block. The virtual destructor is the destroy operation.
// For every output kind the info list, the values and the change marks correspond
// index by index.
class IFilter {
 public:
  virtual IFilter* Clone() const = 0;
  virtual const IConstFilterProductInfo* GetProductInfo() const = 0;
  // (Re)configures processing; called by the core when it prepares.
  virtual void Setup(double sampleRate, const FilterSetup& setup) = 0;
  virtual void Reserved3() = 0;

  virtual const IConstParamInfos& GetInputParamInfos() const = 0;
  virtual const IConstStringInfos& GetInputStringInfos() const = 0;
  virtual const IConstCurveInfos& GetInputCurveInfos() const = 0;
  virtual const IConstSurfaceInfos& GetInputSurfaceInfos() const = 0;
  virtual const IConstCustomPropertyInfos& GetInputCustomPropertyInfos() const = 0;
  // New input values outside processing (idle tick, defaults, skipped blocks).
  virtual void SetInputValues(const IConstFilterProperties& properties) = 0;

  virtual const IProcessInfo* GetProcessInfo() const = 0;
  // The configuration chosen by the last Setup, or none.
  virtual const IIOConfiguration* GetCurrentIOConfiguration() const = 0;
  // Samples of output after the input falls silent; negative means endless.
  virtual std::int32_t GetTailSize() const = 0;
  virtual std::int32_t GetLatency() const = 0;
  // Whether a block with silent input must still be processed.
  virtual bool NeedsProcessing(const FilterProcessData& data) const = 0;
  virtual void Process(const FilterProcessData& data) noexcept = 0;
  // The variant for all-silent input: true when the filter ran and its outputs hold data.
  virtual bool ProcessSilentInput(const FilterProcessData& data) noexcept = 0;
  virtual void Reset() = 0;
  // True when the filter implements bypass itself.
  virtual bool HandlesBypass() const = 0;
  virtual void SetProcessingFlag(bool bypassed) = 0;
  // Bypass: add the filter's output onto the faded dry signal instead of crossfading.
  virtual bool GetBypassOption1() const = 0;
  // Bypass: route the block's MIDI events to the MIDI output while bypassed.
  virtual bool GetBypassOption2() const = 0;

  // The object the core saves as the filter's DSP state, or none.
  virtual Serialization::ISerializable* GetPersistentState() = 0;
  // Copy the live DSP state into the persistent state object (after each block).
  virtual void UpdatePersistentState() = 0;
  // Apply a loaded persistent state to the live DSP (start of a block or idle tick).
  virtual void OnDeferredUpdate() = 0;
  // The filter's own pacing of output publication, or none.
  virtual IOutputDataSync* GetOutputDataSync() = 0;
  virtual void RunUpdate() = 0;
  // Called under the core's outputs lock before non-parameter outputs are read.
  virtual void RefreshOutputs() = 0;

  virtual const IConstParamInfos& GetSecondaryOutputParamInfos() const = 0;
  virtual const IConstParamsValues& GetSecondaryOutputParamValues() const = 0;
  virtual const IConstParamInfos& GetOutputParamInfos() const = 0;
  virtual const IConstParamsValues& GetOutputParamValues() const = 0;
  virtual const IConstStringInfos& GetOutputStringInfos() const = 0;
  virtual const IConstStringValues& GetOutputStringValues() const = 0;
  virtual const IConstDirtyFlags& GetOutputStringsDirty() const = 0;
  virtual const IConstCurveInfos& GetOutputCurveInfos() const = 0;
  virtual const IConstCurveValues& GetOutputCurveValues() const = 0;
  virtual const IConstDirtyFlags& GetOutputCurvesDirty() const = 0;
  virtual const IConstSurfaceInfos& GetOutputSurfaceInfos() const = 0;
  virtual const IConstSurfaceValues& GetOutputSurfaceValues() const = 0;
  virtual const IConstDirtyFlags& GetOutputSurfacesDirty() const = 0;
  virtual const IConstCustomPropertyInfos& GetOutputCustomPropertyInfos() const = 0;
  virtual const IConstCustomPropertyValues& GetOutputCustomPropertyValues() const = 0;
  virtual const IConstDirtyFlags& GetOutputCustomPropertiesDirty() const = 0;
  virtual void* Reserved44() = 0;
  // Index of the output of the kind whose name matches, -1 when none.
  virtual std::int32_t FindOutputIndex(std::int32_t kind, const char* name, std::int32_t count) const = 0;

  virtual ~IFilter() = default;
};

}  // namespace Wexel::Audio::DSP
