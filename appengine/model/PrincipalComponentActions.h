// A map of presets by principal components: PCAnalyze reads one value per listed
// parameter from XML files and stores the analysis in a custom property; PCProject
// places the parameters' current values on the map; PCSynthesize writes parameter values
// interpolated at a map position.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "appengine/model/ModelActions.h"
#include "core/EventProvider.h"
#include "math/DynamicPropertyValue.h"
#include "math/PrincipalComponents.h"

namespace Wexel::AppEngine::ModelActions {

// The analysis as a custom property value: the samples are its stored form, the
// decomposition and the map are rebuilt from them.
class CPCADataPropertyValue : public virtual DataModel::Objects::IDynamicPropertyValue {
 public:
  static constexpr const char* ClassId = "{8A0BC79F-ADAB-4435-9537-FBEF9CBB138C}";
  // The most doubles a stored form may bring (256 MiB): its counts are outside input.
  static constexpr std::int64_t kMaxStoredValues = std::int64_t(1) << 25;

  CPCADataPropertyValue() : m_map(m_model) {}
  CPCADataPropertyValue(const CPCADataPropertyValue& other);
  CPCADataPropertyValue& operator=(const CPCADataPropertyValue&) = delete;

  const void* GetConstInterface(const char* id) const override;
  void* GetInterface(const char* id) override { return const_cast<void*>(GetConstInterface(id)); }
  const char* GetTypeId() const override { return ClassId; }
  // "variables_count", "values_count" and the samples column by column as "binary_data".
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  // Negative counts, counts over the limit or data of another size than the counts
  // give an empty analysis and false.
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;
  IDynamicPropertyValue* Clone() const override { return new CPCADataPropertyValue(*this); }
  // Same dimensions and no element pair ordered either way (NaN equals anything).
  bool Equals(const IDynamicPropertyValue& other) const override;

  Math::CPrincipalComponents& GetModel() noexcept { return m_model; }
  const Math::CPrincipalComponents& GetModel() const noexcept { return m_model; }
  const Math::CPrincipalComponentsMap& GetMap() const noexcept { return m_map; }
  // Analyses the samples and rebuilds the map.
  void Recompute();

 private:
  Math::CPrincipalComponents m_model;
  Math::CPrincipalComponentsMap m_map;
};

struct CPCSettings {
  std::string propertyId;
  std::string paramIds;
  std::string paramPaths;
  std::string resultsStringId;
  std::string ioFilesCollectionId;
  std::string resultsCollectionId;
  std::string wildcards;
  std::string wildcardsStringId;
  std::string accuracyParamId;
  std::string currentFilePathStringId;
  std::string xParamId;
  std::string yParamId;
  std::string closestItemParamId;
  bool ignoreLocked = true;
  CRootPathsList roots;
};

class CPCAnalyzeAction : public CBaseCustomAction {
 public:
  // Deeper folders are not entered: links can make a walk endless.
  static constexpr int kMaxDepth = 64;

  explicit CPCAnalyzeAction(CPCSettings settings) : m_settings(std::move(settings)) {}

 protected:
  bool OnLink(IAppModelConnect& connect) override;
  void OnUnlink() override;
  void Run() override;

 private:
  using CFolderIds = std::set<std::pair<std::uint64_t, std::uint64_t>>;
  void Scan(const std::string& root, const std::string& relative, int depth, CFolderIds& entered);
  void ReadFile(const std::string& root, std::string path);
  bool ReadValues(const char* fullPath, std::vector<double>& values) const;
  void PublishResults();

  CPCSettings m_settings;
  DataModel::ICaptureCustomProperty* m_property = nullptr;
  DataModel::ICaptureString* m_resultsString = nullptr;
  const DataModel::IConstCaptureString* m_wildcardsString = nullptr;
  DataModel::ICaptureParam* m_accuracy = nullptr;
  DataModel::ICaptureString* m_currentFile = nullptr;
  DataModel::ICollection* m_resultsCollection = nullptr;
  DataModel::ICollection* m_filesCollection = nullptr;
  std::vector<const DataModel::IConstCaptureParam*> m_params;
  std::vector<std::string> m_names;
  std::vector<std::string> m_relativePaths;
  std::vector<std::string> m_fullPaths;
  CPCADataPropertyValue m_working;
};

class CPCProjectAction : public CBaseCustomAction {
 public:
  explicit CPCProjectAction(CPCSettings settings) : m_settings(std::move(settings)) {}

 protected:
  bool OnLink(IAppModelConnect& connect) override;
  void OnUnlink() override;
  void Run() override;

 private:
  CPCSettings m_settings;
  const DataModel::IConstCaptureCustomProperty* m_property = nullptr;
  DataModel::ICaptureParam* m_x = nullptr;
  DataModel::ICaptureParam* m_y = nullptr;
  std::vector<DataModel::ICaptureParam*> m_params;
};

class CPCSynthesizeAction : public CBaseCustomAction {
 public:
  explicit CPCSynthesizeAction(CPCSettings settings) : m_settings(std::move(settings)) {}
  ~CPCSynthesizeAction() override { OnUnlink(); }

 protected:
  bool OnLink(IAppModelConnect& connect) override;
  void OnUnlink() override;
  void Run() override;

 private:
  // A capture held open on every target from the first to the last of nested begins.
  void BeginNested();
  void EndNested();
  bool IsLocked(const DataModel::ICaptureParam& target) const;

  CPCSettings m_settings;
  const DataModel::IConstCaptureCustomProperty* m_property = nullptr;
  const DataModel::IConstCaptureParam* m_x = nullptr;
  const DataModel::IConstCaptureParam* m_y = nullptr;
  DataModel::ICaptureParam* m_closest = nullptr;
  std::vector<DataModel::ICaptureParam*> m_targets;
  int m_captureDepth = 0;
  Core::TCommand<CPCSynthesizeAction> m_begin{this, &CPCSynthesizeAction::BeginNested};
  Core::TCommand<CPCSynthesizeAction> m_end{this, &CPCSynthesizeAction::EndNested};
};

class CPCAnalyzeActionFactory : public CActionFactoryBase {
 public:
  ICustomActionFactory* Clone() const override { return new CPCAnalyzeActionFactory(); }
  ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) override;
};

class CPCProjectActionFactory : public CActionFactoryBase {
 public:
  ICustomActionFactory* Clone() const override { return new CPCProjectActionFactory(); }
  ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) override;
};

class CPCSynthesizeActionFactory : public CActionFactoryBase {
 public:
  ICustomActionFactory* Clone() const override { return new CPCSynthesizeActionFactory(); }
  ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) override;
};

}  // namespace Wexel::AppEngine::ModelActions
