// The parameters of a hosted VST3 plug-in as live parameter objects over its edit controller.
// Values are plain units (the controller converts); the collection keeps the last known
// normalised value of every parameter for the audio processor, which sends changes to the
// plug-in's processing. Only automatable parameters up to the last one are shown.
// Made on a user-interface thread (one with a loop), the collection calls the controller on
// that thread only: values written elsewhere wait there for the loop's next flush, and values
// read elsewhere come from the caches.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/Command.h"

#include "core/Collections.h"
#include "core/MTEventProvider.h"
#include "datamodel/CaptureObject.h"
#include "datamodel/ParamInfo.h"
#include "datamodel/ParamValueToText.h"
#include "datamodel/PositionMapper.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

namespace Wexel::GUI {
class CGuiLoop;
}

namespace Wexel::Audio::VST3Host {

using Steinberg::Vst::ParamID;

// Which thread may call the controller, and whether writes from elsewhere wait for it.
struct CControllerThread {
  std::thread::id thread;
  bool routed = false;
  std::atomic<bool> pending{false};
  // Counts the writes of the normalised-value cache, so that readers skip a walk when none came.
  std::atomic<std::uint64_t> writes{0};
  bool IsCurrent() const noexcept { return !routed || std::this_thread::get_id() == thread; }
};

class CVST3HostParamAdapter : public virtual DataModel::ICaptureParam {
 public:
  // The description and value-to-text converter of one parameter. Off the controller's thread the
  // texts are the framework's number texts of the plain value.
  class CVST3ParamInfoAdapter : public virtual DataModel::IConstParamInfo,
                                public virtual DataModel::Objects::IParamValueToText {
   public:
    explicit CVST3ParamInfoAdapter(const CVST3HostParamAdapter& item) : m_item(item) {}
    const char* GetName() const override { return m_item.m_name.c_str(); }
    const char* GetComment() const override { return m_item.m_name.c_str(); }
    const Runtime::IClonableNamedObjectsFactory* GetMetadataFactory() const override { return nullptr; }
    Core::IEventProvider& GetChangedEventProvider() const override { return m_changed; }
    // stepCount 1 boolean (0), 2 or more integer (1), else real (2).
    int GetType() const override;
    const char* GetUnit() const override { return m_item.m_unit.c_str(); }
    const DataModel::Objects::IParamValueToText* GetValueToText() const override { return this; }
    const DataModel::Objects::IParamPositionMapper* GetPositionMapper() const override {
      return &m_item.m_mapper;
    }
    double GetMin() const override { return m_item.m_min; }
    double GetDefaultValue() const override { return m_item.m_default; }
    double GetMax() const override { return m_item.m_max; }
    void ValueToText(double value, char** text) const override;
    bool TextToValue(const char* text, double* value) const override;
    DataModel::Objects::IParamValueToText* Clone() const override {
      return new CVST3ParamInfoAdapter(m_item);
    }

   private:
    const CVST3HostParamAdapter& m_item;
    mutable Core::CEventProvider m_changed;
  };

  // Value to control position through the controller's normalisation; off its thread, through
  // the curve read beforehand.
  class CVST3PositionMapper : public DataModel::Objects::IParamPositionMapper {
   public:
    explicit CVST3PositionMapper(const CVST3HostParamAdapter& item) : m_item(item) {}
    double ValueToPosition(double value) const override { return m_item.ToNormalized(value); }
    double PositionToValue(double position) const override { return m_item.ToPlain(position); }
    DataModel::Objects::IParamPositionMapper* Clone() const override {
      return new CVST3PositionMapper(m_item);
    }

   private:
    const CVST3HostParamAdapter& m_item;
  };

  CVST3HostParamAdapter(Steinberg::Vst::IEditController* controller, int index, std::atomic<double>* cache,
                        CControllerThread* thread = nullptr);
  CVST3HostParamAdapter(const CVST3HostParamAdapter&) = delete;
  CVST3HostParamAdapter& operator=(const CVST3HostParamAdapter&) = delete;

  Core::IEventProvider& GetValueChangedEvents() const override { return m_valueChanged; }
  double GetValue() const override;
  // A different value goes to the controller, then to the listeners.
  void SetValue(double value) override;
  void SetValueLocked(double value) override { SetValue(value); }
  void SetValueFromText(const char* text) override;
  Core::IEventProvider& GetBeginCaptureEvents() const override { return m_beginCapture; }
  Core::IEventProvider& GetEndCaptureEvents() const override { return m_endCapture; }
  bool IsCapturing() const override { return m_capturing.load(); }
  void BeginCapture() override;
  void EndCapture() override;
  const DataModel::IConstParamInfo& GetInfo() const override { return m_info; }
  const DataModel::IConstParamInfo& GetConstInfo() const override { return m_info; }
  char* GetValueAsText() const override;

  // From the host's automation: to the cache and the controller, no comparison, no notification.
  void SetValueFromHost(double value);
  // The plug-in's own edit: notifies unless one of our own writes is under way.
  void NotifyPluginEdit();
  // On the controller's thread: the writes that waited, and the plain value after edits made
  // elsewhere.
  void Flush();
  void MarkStale() noexcept { m_stale.store(true); }
  void Detach() noexcept;

  ParamID GetId() const noexcept { return m_parameter.id; }
  int GetIndex() const noexcept { return m_index; }
  const Steinberg::Vst::ParameterInfo& GetParameterInfo() const noexcept { return m_parameter; }

 private:
  double ToPlain(double normalized) const;
  double ToNormalized(double plain) const;
  // Other threads map values through plain values sampled at even normalised positions: one
  // per step of a stepped parameter, else kCurvePoints.
  static constexpr int kCurvePoints = 65;
  static constexpr int kMaxCurveSteps = 256;
  void ReadCurve();
  double CurvePlain(double normalized) const;
  double CurveNormalized(double plain) const;
  // Writes to the controller; edits it reports back meanwhile notify nobody.
  void WriteNormalized(double normalized);
  // Keeps a write for the controller's thread: 1 from the host, 2 an edit that notifies.
  void Defer(double plain, int kind);
  bool OnControllerThread() const noexcept { return !m_thread || m_thread->IsCurrent(); }

  int m_index;
  Steinberg::Vst::ParameterInfo m_parameter{};
  Steinberg::Vst::IEditController* m_controller;
  std::atomic<double>* m_cache;
  CControllerThread* m_thread;
  std::atomic<double> m_plain{0.0};
  std::atomic<double> m_deferred{0.0};
  std::atomic<int> m_deferredKind{0};
  std::atomic<bool> m_stale{false};
  double m_min = 0.0, m_max = 0.0, m_default = 0.0;
  std::vector<double> m_curve;
  std::string m_name, m_unit;
  mutable System::CMTEventProvider m_valueChanged;
  mutable System::CMTEventProvider m_beginCapture;
  mutable System::CMTEventProvider m_endCapture;
  std::atomic<bool> m_capturing{false};
  std::atomic<int> m_guard{0};
  CVST3ParamInfoAdapter m_info{*this};
  CVST3PositionMapper m_mapper{*this};
};

class CVST3HostParamsAdapter : public Containers::IVector<DataModel::ICaptureParam> {
 public:
  // Without controller the collection is empty.
  explicit CVST3HostParamsAdapter(Steinberg::Vst::IEditController* controller);
  ~CVST3HostParamsAdapter() override;
  CVST3HostParamsAdapter(const CVST3HostParamsAdapter&) = delete;
  CVST3HostParamsAdapter& operator=(const CVST3HostParamsAdapter&) = delete;

  // The visible count: up to the last automatable parameter.
  std::int32_t GetCount() const override { return m_visible; }
  const DataModel::ICaptureParam& GetAt(int index) const override { return *m_items[std::size_t(index)]; }
  DataModel::ICaptureParam& GetAt(int index) override { return *m_items[std::size_t(index)]; }
  CVST3HostParamAdapter& Item(int index) noexcept { return *m_items[std::size_t(index)]; }

  std::int32_t GetTotalCount() const noexcept { return m_total; }
  // The last known normalised value of the parameter at index; any thread.
  double GetCachedValue(int index) const noexcept { return m_cache[std::size_t(index)].load(); }
  // Grows with every write of the cache (after the value is stored).
  std::uint64_t GetCacheWrites() const noexcept { return m_thread.writes.load(); }
  // -1 for an index whose description could not be read.
  ParamID GetParamId(int index) const noexcept { return m_ids[std::size_t(index)]; }
  // The plug-in's own edit (from its editor): cached, and notified for automatable parameters.
  void OnPluginEdit(ParamID id, double normalized);
  int FindAutomatableIndex(ParamID id) const;
  // Forgets the controller; the items then answer as without one. On the controller's thread.
  void Detach() noexcept;
  // Whether writes from other threads wait for the loop of the thread that made the collection.
  bool IsRouted() const noexcept { return m_thread.routed; }
  // The loop's flush of what waited; also for tests.
  void Flush();

 private:
  static constexpr int kFlushPeriodMs = 20;
  Steinberg::Vst::IEditController* m_controller;
  CControllerThread m_thread;
  GUI::CGuiLoop* m_loop = nullptr;
  Core::TCommand<CVST3HostParamsAdapter> m_flush{this, &CVST3HostParamsAdapter::Flush};
  std::int32_t m_total = 0;
  std::int32_t m_visible = 0;
  std::unique_ptr<std::atomic<double>[]> m_cache;
  std::vector<ParamID> m_ids;
  std::map<ParamID, int> m_all;
  std::map<ParamID, int> m_automatable;
  std::vector<std::unique_ptr<CVST3HostParamAdapter>> m_items;
};

}  // namespace Wexel::Audio::VST3Host
