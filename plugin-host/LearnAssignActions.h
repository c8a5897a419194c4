// Two toggling skin actions that watch the parameters of the plug-in of one plug-in property:
// while on, learning writes each touched parameter's index (and the slot number) into skin
// parameters, and assigning adds each touched parameter to one entry of the mapping table.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "plugin-host/ParameterListener.h"
#include "plugin-host/PluginParameterActions.h"

namespace Wexel::Audio::PluginHost {

// What learning and assigning share: the toggle, the learners and their life on the invoker.
class CPluginParameterWatchAction : public AppEngine::CBaseCustomAction {
 public:
  explicit CPluginParameterWatchAction(const Containers::IConstNamedAttributes& attributes);
  ~CPluginParameterWatchAction() override;

  bool IsLearning() const noexcept { return m_learning; }
  std::int32_t GetSlotNumber() const noexcept { return m_slot; }
  // The number of learners (empty slots not counted).
  int GetLearnerCount() const;

 protected:
  class CParamLearner : public CParameterListener {
   public:
    CParamLearner(System::IThreadInvoker* invoker, DataModel::ICaptureParam* parameter,
                  CPluginParameterWatchAction& owner, std::int32_t index)
        : CParameterListener(invoker, parameter), m_owner(owner), m_index(index) {}

   protected:
    void OnBeginEdit() override { m_owner.OnParameterTouched(m_index); }
    void OnValueChanged() override { m_owner.OnParameterTouched(m_index); }
    void OnEndEdit() override { m_owner.OnParameterTouched(m_index); }

   private:
    CPluginParameterWatchAction& m_owner;
    std::int32_t m_index;
  };

  // The property, the slot number and the GUI actions; the rest is the subclass's.
  bool LinkCommon(AppEngine::IAppModelConnect& connect);
  void OnUnlink() override;
  void Run() override;
  virtual void OnParameterTouched(std::int32_t index) = 0;
  void BeginGuiCapture();
  void EndGuiCapture();

  std::string m_propertyId, m_statusId;
  std::int32_t m_slot;
  const DataModel::IConstCaptureCustomProperty* m_property = nullptr;
  DataModel::ICaptureParam* m_status = nullptr;

 private:
  void OnPropertyChanged();
  void StartLearning();
  void StopLearning();

  System::IThreadInvoker* m_invoker = nullptr;
  DataModel::Objects::IConstAction* m_beginCapture = nullptr;
  DataModel::Objects::IConstAction* m_endCapture = nullptr;
  bool m_learning = false;
  PluginHolder* m_holder = nullptr;
  std::vector<CParamLearner*> m_learners;
  Core::TCommand<CPluginParameterWatchAction> m_propertyChanged{
      this, &CPluginParameterWatchAction::OnPropertyChanged};
};

class CLearnPluginParameterAction : public CPluginParameterWatchAction {
 public:
  explicit CLearnPluginParameterAction(const Containers::IConstNamedAttributes& attributes);
  ~CLearnPluginParameterAction() override;

 protected:
  bool OnLink(AppEngine::IAppModelConnect& connect) override;
  void OnUnlink() override;
  void OnParameterTouched(std::int32_t index) override;

 private:
  std::string m_pluginIndexId, m_paramIndexId;
  DataModel::ICaptureParam* m_pluginIndex = nullptr;
  DataModel::ICaptureParam* m_paramIndex = nullptr;
};

class CAssignPluginParametersAction : public CPluginParameterWatchAction {
 public:
  // mappedIndex: the table entry to fill, 0 or more.
  CAssignPluginParametersAction(const Containers::IConstNamedAttributes& attributes,
                                std::int32_t mappedIndex);
  ~CAssignPluginParametersAction() override;

 protected:
  bool OnLink(AppEngine::IAppModelConnect& connect) override;
  void OnUnlink() override;
  void OnParameterTouched(std::int32_t index) override;

 private:
  std::string m_mappingId;
  std::int32_t m_mappedIndex;
  DataModel::ICaptureCustomProperty* m_mapping = nullptr;
};

using CLearnPluginParameterActionFactory = TPluginActionFactory<CLearnPluginParameterAction>;

class CAssignPluginParametersActionFactory : public CBaseCustomActionFactory {
 public:
  static constexpr char BadIndexMessage[] =
      "cannot create action: mapped_parameter_index attribute should be a valid positive integer value";
  AppEngine::ICustomActionFactory* Clone() const override {
    return new CAssignPluginParametersActionFactory();
  }
  // Null (the message logged) unless "mapped_parameter_index" is a whole decimal integer of 0 or more.
  AppEngine::ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) override;
};

}  // namespace Wexel::Audio::PluginHost
