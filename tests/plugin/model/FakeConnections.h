// A plug-in core made of parts for the exposure tests: three input parameters, two
// outputs, two I/O configurations (one named), a MIDI controller, a curve, a string and
// a custom property marked read-only, a load meter and an engine with a transport.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/MTRefCountCaptureObjectFactory.h"
#include "datamodel/CaptureParam.h"
#include "datamodel/CurveInfo.h"
#include "datamodel/CustomPropertyInfo.h"
#include "datamodel/ObjectInfo.h"
#include "datamodel/SharedMetadata.h"
#include "datamodel/StringInfo.h"
#include "math/Constant.h"
#include "math/FunctionPropertyValue.h"
#include "plugin/GUIConnections.h"
#include "plugin/MTCaptureObjectFactory.h"

namespace PluginModelTest {

using namespace Wexel;
using namespace Wexel::Audio::Plugin;

// Elements live behind unique_ptr, so a reference returned by Add stays valid while later Adds
// grow the vector. E is the concrete class kept in items, and GetAt shows it only as I, which is
// why tests that need the concrete type go through items. GetAt checks no range: i must be from 0
// to GetCount() - 1.
template <class I, class E>
class TVector : public Containers::IVector<I> {
 public:
  std::int32_t GetCount() const override { return std::int32_t(items.size()); }
  const I& GetAt(int i) const override { return *items[std::size_t(i)]; }
  I& GetAt(int i) override { return *items[std::size_t(i)]; }
  E& Add() {
    items.push_back(std::make_unique<E>());
    return *items.back();
  }
  std::vector<std::unique_ptr<E>> items;
};

// Same ownership as TVector, but for the interface that only reads: there is no writable GetAt, so
// changes go through the reference from Add or through items.
template <class I, class E>
class TConstVector : public Containers::IConstVector<I> {
 public:
  std::int32_t GetCount() const override { return std::int32_t(items.size()); }
  const I& GetAt(int i) const override { return *items[std::size_t(i)]; }
  E& Add() {
    items.push_back(std::make_unique<E>());
    return *items.back();
  }
  std::vector<std::unique_ptr<E>> items;
};

// Only the playing state can change. The event getters all hand out the one provider, so
// SetPlaying also wakes whoever listens for recording, tempo or time signature; a test that counts
// notifications has to allow for that.
class CFakeTransport : public ITransportControl {
 public:
  bool IsPlaying() const override { return playing; }
  // The value is stored before the notification, so a listener that calls IsPlaying from it reads
  // the new state. Setting the same value notifies again.
  void SetPlaying(bool v) override {
    playing = v;
    events.Notify();
  }
  Core::IEventProvider& GetPlayingEvents() override { return events; }
  bool IsRecording() const override { return false; }
  void SetRecording(bool) override {}
  Core::IEventProvider& GetRecordingEvents() override { return events; }
  std::int64_t GetPosition() const override { return 0; }
  void SetPosition(std::int64_t) override {}
  double GetTempo() const override { return 120; }
  void SetTempo(double) override {}
  Core::IEventProvider& GetTempoEvents() override { return events; }
  int GetTimeSigNumerator() const override { return 3; }
  void SetTimeSigNumerator(int) override {}
  int GetTimeSigDenominator() const override { return 4; }
  void SetTimeSigDenominator(int) override {}
  Core::IEventProvider& GetTimeSigEvents() override { return events; }
  bool playing = false;
  Core::CEventProvider events;
};

// SetRunning changes the flag without notifying. The transport is borrowed and may be null, which
// the variables test uses to get an engine that has no transport.
class CFakeEngine : public IAudioEngineControl {
 public:
  void SetRunning(bool v) override { running = v; }
  bool IsRunning() const override { return running; }
  Core::IEventProvider& GetRunningEvents() override { return events; }
  ITransportControl* GetTransportControl() const override { return transport; }
  bool running = true;
  ITransportControl* transport = nullptr;
  Core::CEventProvider events;
};

class CFakeMeter : public ICpuMeter {
 public:
  double GetLoad() const override { return 0.25; }
  double GetPeakLoad() const override { return 0.5; }
};

// The record also answers the engine control, which the core's record never has.
class CConnections : public CGUIConnections {
 public:
  IAudioEngineControl* GetAudioEngineControl() const override { return engine; }
  IAudioEngineControl* engine = nullptr;
};

using CInputCurve = TMTRefCountCaptureObjectFactory<const Math::IFunction&, DataModel::IConstCurveInfo,
                                                    DataModel::Objects::CCurveInfo>;
using CInputProperty = TMTRefCountCaptureObjectFactory<const DataModel::Objects::IDynamicPropertyValue&,
                                                       DataModel::IConstCustomPropertyInfo,
                                                       DataModel::Objects::CCustomPropertyInfo>;
using COutputString = TMTCaptureObjectFactory<DataModel::IConstStringInfo, DataModel::Objects::CStringInfo>;

// connections holds raw pointers to the other members, so a FakeCore must stay at one address for
// as long as it is used. Being declared last, connections is destroyed before the members it
// points to.
struct FakeCore {
  TVector<DataModel::ICaptureParam, DataModel::Objects::CMTCaptureParam> inputs, outputs;
  TVector<DataModel::TICaptureObjectFactory<const Math::IFunction&, DataModel::IConstCurveInfo>, CInputCurve>
      curves;
  TVector<DataModel::TICaptureObjectFactory<const DataModel::Objects::IDynamicPropertyValue&,
                                            DataModel::IConstCustomPropertyInfo>,
          CInputProperty>
      properties;
  TConstVector<DataModel::TIConstCaptureObjectFactory<const char*, DataModel::IConstStringInfo>,
               COutputString>
      strings;
  std::unique_ptr<Audio::DSP::CProcessInfo> process;
  Audio::DSP::CFilterProductInfo product{"Maker", "Fake", "1.2", "(c) Maker"};
  // The selection -1 reads as "Auto" in the model; 0 and 1 are indices into the two I/O
  // configurations built in the constructor.
  Core::TValue<std::int32_t, Core::CEventProvider> selected{-1}, inputCount{2}, outputCount{2},
      connectedIn{2}, connectedOut{2};
  Core::TValue<double, Core::CEventProvider> sampleRate{48000.0}, blockSize{512.0};
  // One setting for each parameter: three for inputs and two for outputs. Setting i takes its
  // description from parameter i, so these numbers must follow the loops in the constructor.
  CMIDIController midi{3, 2};
  DataModel::CObjectInfo midiInfo;
  DataModel::Objects::CMTSharedMetadata midiMetadata, readOnlyMetadata;
  CFakeTransport transport;
  CFakeEngine engine;
  CFakeMeter meter;
  CConnections connections;

  FakeCore() {
    // Yields p0, p1 and p2, each from 0 to 10 dB with default 1. The descriptions of the MIDI min
    // and max values repeat this name, unit and range, as in "p1 min".
    for (int i = 0; i < 3; ++i) {
      auto& p = inputs.Add();
      p.GetInfoObject().CopyFrom(
          static_cast<const DataModel::IConstParamInfo&>(DataModel::Objects::CParamInfo(
              DataModel::kReal, 0, 10, 1, ("p" + std::to_string(i)).c_str(), "dB")));
      // Puts the live value at the described default, the 1.0 that the pause test still reads
      // while its proxy is stopped.
      p.SetValue(1.0);
    }
    for (int i = 0; i < 2; ++i) outputs.Add().GetInfoObject().SetName(("out" + std::to_string(i)).c_str());
    curves.Add().SetValue(Math::CConstantFunction(1.0));
    auto& property = properties.Add();
    // This flag set to 1 is what makes the property read-only under its plain identifier and
    // writable only under the ".rw" one. It has to be attached before the objects are exposed.
    readOnlyMetadata.AddConstParam("read_only", DataModel::Objects::CParamInfo(DataModel::kBoolean, 0, 1, 1))
        ->SetValue(1.0);
    property.GetInfoObject().AttachMetadataFactory(&readOnlyMetadata, 0);
    property.SetValue(DataModel::Objects::GenericPropertyValueWrapper<Math::IFunction>());
    strings.Add();
    // One named and one unnamed configuration cover both text forms: "Stereo (2 in-2 out)" and "1
    // in-1 out".
    Audio::DSP::CIOConfiguration configurations[2] = {Audio::DSP::CIOConfiguration(2, 2, "Stereo"),
                                                      Audio::DSP::CIOConfiguration(1, 1, "")};
    process = std::make_unique<Audio::DSP::CProcessInfo>(2, configurations, 0);
    // This metadata, attached to the controller's info below, is what appears in the model as
    // dsp.controller.meta.locked.
    midiMetadata.AddLockedParamWithDefault(false);
    midiInfo.AttachMetadataFactory(&midiMetadata, 0);
    engine.transport = &transport;
    GUIConnectionEntries& e = connections.Entries();
    e.productInfo = &product;
    e.processInfo = process.get();
    e.selectedIOConfiguration = &selected;
    e.inputCount = &inputCount;
    e.outputCount = &outputCount;
    e.connectedInputCount = &connectedIn;
    e.connectedOutputCount = &connectedOut;
    e.inputParams = &inputs;
    // The two outputs are published through this entry. With outputParams null they count as
    // PLUGIN_OUTPUT_PARAMS_COUNT 2, while PLUGIN_PRIVATE_OUTPUT_PARAMS_COUNT stays 0.
    e.hostOutputParams = &outputs;
    e.inputCurves = &curves;
    e.inputCustomProperties = &properties;
    e.outputStrings = &strings;
    e.midiController = &midi;
    e.midiControllerInfo = &midiInfo;
    e.sampleRate = &sampleRate;
    e.maxBlockSize = &blockSize;
    e.cpuMeter = &meter;
    // The engine is no entry of the record but a field of the derived class, returned by its
    // override of GetAudioEngineControl.
    connections.engine = &engine;
  }
};

}  // namespace PluginModelTest
