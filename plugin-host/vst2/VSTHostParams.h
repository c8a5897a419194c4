// The parameters of a hosted VST2 plug-in as live parameter objects: every parameter is a real
// value 0..1 read from and written to the plug-in itself (values are never cached); texts come
// from the plug-in where it gives them, else the value shows as a percentage. The plug-in's own
// automation and edit gestures come back through the host callback.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "core/Collections.h"
#include "core/EventProvider.h"
#include "core/MTEventProvider.h"
#include "datamodel/CaptureObject.h"
#include "datamodel/ParamInfo.h"
#include "datamodel/ParamValueToText.h"
#include "datamodel/PositionMapper.h"
#include "platform/vst2/VSTInterface.h"

namespace Wexel::Audio::VSTHost {

class CVSTHostParamAdapter;

// A parameter's description and its value-to-text converter.
class CVSTParamInfoAdapter : public virtual DataModel::IConstParamInfo,
                             public virtual DataModel::Objects::IParamValueToText {
 public:
  explicit CVSTParamInfoAdapter(const CVSTHostParamAdapter& item) : m_item(item) {}

  const char* GetName() const override { return m_name.c_str(); }
  const char* GetComment() const override { return ""; }
  const Runtime::IClonableNamedObjectsFactory* GetMetadataFactory() const override { return nullptr; }
  Core::IEventProvider& GetChangedEventProvider() const override { return m_changed; }
  int GetType() const override { return 2; }
  const char* GetUnit() const override { return m_unit.c_str(); }
  const DataModel::Objects::IParamValueToText* GetValueToText() const override { return this; }
  const DataModel::Objects::IParamPositionMapper* GetPositionMapper() const override { return &m_mapper; }
  double GetMin() const override { return 0.0; }
  double GetDefaultValue() const override { return 0.0; }
  double GetMax() const override { return 1.0; }

  void ValueToText(double value, char** text) const override;
  bool TextToValue(const char* text, double* value) const override;
  // Converts in the percent form, whatever this one uses.
  DataModel::Objects::IParamValueToText* Clone() const override { return new CVSTParamInfoAdapter(m_item); }

  // Reads name and unit (and whether the plug-in shows any value) from the plug-in.
  void ReadTexts();
  void SetExtensionFlag(bool on) { m_extensions = on; }
  bool UsesExtensions() const noexcept { return m_extensions; }
  bool IsPercent() const noexcept { return m_percent; }

 private:
  bool m_extensions = false;
  const CVSTHostParamAdapter& m_item;
  std::string m_unit, m_name;
  mutable Core::CEventProvider m_changed;
  DataModel::Objects::CLinearPositionMapper m_mapper{2, 0.0, 1.0};
  bool m_percent = true;
};

class CVSTHostParamAdapter : public virtual DataModel::ICaptureParam {
 public:
  CVSTHostParamAdapter(Vst2::AEffect* effect, Vst2::audioMasterCallback host, int index);
  CVSTHostParamAdapter(const CVSTHostParamAdapter&) = delete;
  CVSTHostParamAdapter& operator=(const CVSTHostParamAdapter&) = delete;

  Core::IEventProvider& GetValueChangedEvents() const override { return m_valueChanged; }
  double GetValue() const override;
  // A different value goes to the plug-in and, through the host callback, to the listeners.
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

  // Straight to the plug-in: no comparison, no notification.
  void SetValueFromHost(double value);
  void SetExtensionFlag(bool on);
  // From the host callback.
  void NotifyValueChanged() { m_valueChanged.Notify(); }
  void NotifyBeginEdit();
  void NotifyEndEdit();

  Vst2::AEffect* GetEffect() const noexcept { return m_effect; }
  int GetIndex() const noexcept { return m_index; }
  Vst2::VstIntPtr Dispatch(Vst2::VstInt32 opcode, Vst2::VstInt32 index, Vst2::VstIntPtr value, void* ptr,
                           float opt) const;

 private:
  int m_index;
  Vst2::AEffect* m_effect;
  mutable System::CMTEventProvider m_valueChanged;
  mutable System::CMTEventProvider m_beginCapture;
  mutable System::CMTEventProvider m_endCapture;
  // Changed by whichever thread edits.
  std::atomic<bool> m_capturing{false};
  Vst2::audioMasterCallback m_host;
  CVSTParamInfoAdapter m_info;
  std::string m_label;
};

class CVSTHostParamsAdapter : public Containers::IVector<DataModel::ICaptureParam> {
 public:
  CVSTHostParamsAdapter(Vst2::AEffect* effect, Vst2::audioMasterCallback host);
  std::int32_t GetCount() const override { return std::int32_t(m_items.size()); }
  const DataModel::ICaptureParam& GetAt(int index) const override { return *m_items[std::size_t(index)]; }
  DataModel::ICaptureParam& GetAt(int index) override { return *m_items[std::size_t(index)]; }
  CVSTHostParamAdapter& Item(int index) noexcept { return *m_items[std::size_t(index)]; }

 private:
  std::vector<std::unique_ptr<CVSTHostParamAdapter>> m_items;
};

}  // namespace Wexel::Audio::VSTHost
