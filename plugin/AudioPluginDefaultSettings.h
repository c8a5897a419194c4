// The user's preferences shared by every instance of the plug-in in the process:
// the editor's skin file, default MIDI assignments, the output refresh rate, the
// program change channel and the MIDI-out flag; kept in "global.pref".
#pragma once

#include <cstdint>
#include <string>

#include "core/CharString.h"
#include "core/Collections.h"
#include "core/CriticalSection.h"
#include "core/MTEventProvider.h"
#include "datamodel/ParamInfo.h"
#include "plugin/AudioPluginDataPath.h"
#include "plugin/MIDIController.h"
#include "serialization/XmlDataObject.h"

namespace Wexel::Audio::Plugin {

using CParamInfoList = Containers::IConstVector<DataModel::IConstParamInfo>;

// The fields of each setting below the smaller count, in the order listeners have always
// seen; settings beyond it are left as they are.
void CopyControllerSettings(const Containers::IConstVector<IMIDICCSetting>& from,
                            Containers::IVector<IMIDICCSetting>& to);

class IAudioPluginDefaultSettings {
 public:
  // Resets to the defaults and reads the file over them. A file that exists but
  // cannot be read is reported (false, and a debug line) and the current settings
  // are kept; no file is not an error.
  virtual bool Load() = 0;
  // Writes the file through a temporary file in the same folder that replaces the
  // old one only once it is complete; false when anything failed (old file kept).
  virtual bool Save() = 0;
  virtual void SetSkinFile(const char* path) = 0;
  virtual void SetInputCCSettings(const Containers::IConstVector<IMIDICCSetting>& settings) = 0;
  virtual void SetOutputCCSettings(const Containers::IConstVector<IMIDICCSetting>& settings) = 0;
  virtual void SetOutputRefreshRate(double rate) = 0;
  virtual void SetProgramChangeChannel(int channel) = 0;
  virtual void SetMIDIOutForInputParamsEnabled(bool enabled) = 0;
  // A new[] copy the caller frees.
  virtual void GetSkinFile(char*& path) const = 0;
  virtual void GetInputCCSettings(Containers::IVector<IMIDICCSetting>& settings) const = 0;
  virtual void GetOutputCCSettings(Containers::IVector<IMIDICCSetting>& settings) const = 0;
  virtual double GetOutputRefreshRate() const = 0;
  virtual int GetProgramChangeChannel() const = 0;
  virtual bool IsMIDIOutForInputParamsEnabled() const = 0;
  virtual void GetDefaultSkinFile(char*& path) const = 0;
  virtual void InitInputCCSettings(Containers::IVector<IMIDICCSetting>& settings) const = 0;
  virtual void InitOutputCCSettings(Containers::IVector<IMIDICCSetting>& settings) const = 0;
  virtual double GetDefaultOutputRefreshRate() const = 0;
  virtual Core::IEventProvider& GetInputCCSettingsChangedEvents() = 0;
  virtual Core::IEventProvider& GetOutputCCSettingsChangedEvents() = 0;
  virtual Core::IEventProvider& GetOtherChangedEvents() = 0;
  virtual Core::IEventProvider& GetOutputRefreshRateChangedEvents() = 0;
  virtual Core::IEventProvider& GetMIDIOutChangedEvents() = 0;
  virtual ~IAudioPluginDefaultSettings() = default;
};

class CAudioPluginDefaultSettings : public virtual IAudioPluginDefaultSettings,
                                    public virtual Serialization::ISerializable {
 public:
  // paths: borrowed, outlives this object.
  explicit CAudioPluginDefaultSettings(const IAudioPluginDataPath& paths);

  bool Load() override;
  bool Save() override;
  void SetSkinFile(const char* path) override;
  void SetInputCCSettings(const Containers::IConstVector<IMIDICCSetting>& settings) override;
  void SetOutputCCSettings(const Containers::IConstVector<IMIDICCSetting>& settings) override;
  void SetOutputRefreshRate(double rate) override;
  void SetProgramChangeChannel(int channel) override { m_programChangeChannel = channel; }
  void SetMIDIOutForInputParamsEnabled(bool enabled) override;
  void GetSkinFile(char*& path) const override;
  void GetInputCCSettings(Containers::IVector<IMIDICCSetting>& settings) const override;
  void GetOutputCCSettings(Containers::IVector<IMIDICCSetting>& settings) const override;
  double GetOutputRefreshRate() const override { return m_outputRefreshRate; }
  int GetProgramChangeChannel() const override { return m_programChangeChannel; }
  bool IsMIDIOutForInputParamsEnabled() const override { return m_midiOut; }
  void GetDefaultSkinFile(char*& path) const override;
  void InitInputCCSettings(Containers::IVector<IMIDICCSetting>& settings) const override;
  void InitOutputCCSettings(Containers::IVector<IMIDICCSetting>& settings) const override;
  double GetDefaultOutputRefreshRate() const override { return m_defaultOutputRefreshRate; }
  Core::IEventProvider& GetInputCCSettingsChangedEvents() override { return m_inputEvents; }
  Core::IEventProvider& GetOutputCCSettingsChangedEvents() override { return m_outputEvents; }
  Core::IEventProvider& GetOtherChangedEvents() override { return m_otherEvents; }
  Core::IEventProvider& GetOutputRefreshRateChangedEvents() override { return m_refreshRateEvents; }
  Core::IEventProvider& GetMIDIOutChangedEvents() override { return m_midiOutEvents; }

  virtual void SetDefaultOutputRefreshRate(double rate) { m_defaultOutputRefreshRate = rate; }
  // The first call sizes the default lists to the descriptions, fills them with the
  // default rule and reads the file; later calls do nothing. The descriptions are
  // borrowed: process-wide tables that outlive this object.
  void InitParameterDescriptions(const CParamInfoList& inputs, const CParamInfoList& outputs);

  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

 private:
  void ResetToDefaults();

  CInputMIDICCSettings m_inputs;
  COutputMIDICCSettings m_outputs;
  Core::CCharString m_skinFile;
  const IAudioPluginDataPath& m_paths;
  std::int32_t m_programChangeChannel = -1;
  bool m_midiOut = false;
  System::CMTEventProvider m_inputEvents;
  System::CMTEventProvider m_outputEvents;
  System::CMTEventProvider m_otherEvents;
  System::CMTEventProvider m_refreshRateEvents;
  System::CMTEventProvider m_midiOutEvents;
  const CParamInfoList* m_inputInfos = nullptr;
  const CParamInfoList* m_outputInfos = nullptr;
  mutable System::CCriticalSection m_inputLock;
  mutable System::CCriticalSection m_outputLock;
  mutable System::CCriticalSection m_skinLock;
  Core::CCharString m_factoryDataFolder;
  double m_outputRefreshRate = 50.0;
  double m_defaultOutputRefreshRate = 50.0;
  bool m_descriptionsSet = false;
  System::CCriticalSection m_initLock;
};

// Writes the document beside path and renames it over path once it is on disk, so a
// failed or interrupted write never leaves a truncated file: the previous one stays.
bool SaveReplacing(const Serialization::CXmlDataObject& document, const std::string& path);

// The first damaged key of one stored MIDI assignment, "" when none: the one set of checks of the
// settings file and of a state. Its range lies within its parameter's (any range without one).
std::string FindDamagedMIDISetting(const Serialization::IReadDataStream& record,
                                   const DataModel::IConstParamInfo* parameter);
// The same for a preset trigger, which has no curve, range or type of an assignment.
std::string FindDamagedMIDITrigger(const Serialization::IReadDataStream& record);

}  // namespace Wexel::Audio::Plugin
