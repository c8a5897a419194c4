// What a nested skin saves with its parent's model state: which skin it shows (a file
// or inline markup) and the state of its own model, as one custom property value, and
// the capture object that binds that value to the nested skin.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "appengine/document/ModelState.h"
#include "appengine/document/SkinModel.h"
#include "core/CaptureObject.h"
#include "core/EventProvider.h"
#include "datamodel/CustomPropertyInfo.h"
#include "math/DynamicPropertyValue.h"

namespace Wexel::AppEngine {

class CSubSkinPersistentData : public virtual DataModel::Objects::IDynamicPropertyValue {
 public:
  static constexpr char ClassId[] = "{C01F507E-1AD7-494C-819F-CD269B04257B}";
  enum ESourceType : int { kSourceFile = 0, kSourceString = 1 };

  CSubSkinPersistentData() = default;
  CSubSkinPersistentData(const CSubSkinPersistentData& other);
  CSubSkinPersistentData& operator=(const CSubSkinPersistentData&) = delete;

  const void* GetConstInterface(const char* id) const override;
  void* GetInterface(const char* id) override { return const_cast<void*>(GetConstInterface(id)); }
  // "srcType" ("file" or "string"; not written for another type), "src", "state".
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  // An unknown "srcType" keeps the type; without "src" or "state" only a tolerant stream succeeds.
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;
  const char* GetTypeId() const override { return ClassId; }
  IDynamicPropertyValue* Clone() const override { return new CSubSkinPersistentData(*this); }
  // Never equal: every assignment reloads the nested skin.
  bool Equals(const IDynamicPropertyValue&) const override { return false; }

  int sourceType = kSourceFile;
  std::string source;
  CModelState state;
};

// What the nested skin offers its persistence.
class ISubSkinSource {
 public:
  virtual int GetSourceType() = 0;
  // The path or the markup it shows now.
  virtual std::string GetSource() = 0;
  // What the element declares: its file ("src", made absolute) and its inline markup.
  virtual std::string GetDeclaredFile() = 0;
  virtual std::string GetDeclaredMarkup() = 0;
  // The folder of the skin that declares the element.
  virtual std::string GetDeclaringFolder() = 0;
  virtual ISkinModel& GetModel() = 0;
  virtual void Reload(int sourceType, const std::string& source, const CModelState& state) = 0;
  // Notified when the source or the shown skin changes.
  virtual Core::IEventProvider& GetSourceEvents() = 0;
  virtual Core::IEventProvider& GetLoadedEvents() = 0;
  virtual ~ISubSkinSource() = default;
};

// Whether a stored source may be loaded: the element's own source, or for a file one
// that lies, once resolved, inside one of the allowed folders or the declaring skin's
// folder. Skins run scripts: a state from a preset or the clipboard must not choose
// any other skin.
bool IsAcceptedSubSkinSource(ISubSkinSource& skin, const std::vector<std::string>& allowedFolders,
                             int sourceType, const std::string& source);

class CSubSkinPersistentWrapper : public virtual DataModel::ICaptureCustomProperty,
                                  public virtual Core::IDisconnect {
 public:
  // allowedFolders: the factory and user skin folders. log may be null.
  CSubSkinPersistentWrapper(ISubSkinSource* skin, std::vector<std::string> allowedFolders,
                            Core::IMessageLog* log);
  ~CSubSkinPersistentWrapper() override;

  const DataModel::IConstCustomPropertyInfo& GetInfo() const override { return m_info; }
  const DataModel::IConstCustomPropertyInfo& GetConstInfo() const override { return m_info; }
  char* GetValueAsText() const override;
  // A fresh snapshot when the nested model changed since the last read.
  const DataModel::Objects::IDynamicPropertyValue& GetValue() const override;
  void SetValue(const DataModel::Objects::IDynamicPropertyValue& value) override;
  void SetValueLocked(const DataModel::Objects::IDynamicPropertyValue& value) override { SetValue(value); }
  void SetValueFromText(const char*) override {}
  Core::IEventProvider& GetValueChangedEvents() const override { return m_changed; }
  Core::IEventProvider& GetBeginCaptureEvents() const override { return m_begin; }
  Core::IEventProvider& GetEndCaptureEvents() const override { return m_end; }
  bool IsCapturing() const override { return m_capturing; }
  void BeginCapture() override;
  void EndCapture() override;
  void Disconnect() override;
  int GetSaveCount() const noexcept { return m_saves; }

 private:
  void OnSourceChanged() { m_changed.Notify(); }
  void OnModelChanged();

  DataModel::Objects::CCustomPropertyInfo m_info;
  mutable Core::CEventProvider m_changed, m_begin, m_end;
  bool m_capturing = false;
  ISubSkinSource* m_skin;
  std::vector<std::string> m_allowed;
  Core::IMessageLog* m_log;
  std::unique_ptr<Core::TCommand<CSubSkinPersistentWrapper>> m_sourceListener, m_loadedListener,
      m_modelListener;
  mutable CSubSkinPersistentData m_value;
  mutable bool m_stale = true;
  bool m_applying = false;
  mutable int m_saves = 0;
};

}  // namespace Wexel::AppEngine
