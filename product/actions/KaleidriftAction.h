// A skin action that applies the next ready Kaleidrift parameter set to the plug-in's input
// parameters as one edit. The skin value "mldmScope" picks the group of knowledge entries the
// sets come from. The product registers no factory for it, so no engine is started here.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "appengine/document/CustomAction.h"
#include "core/Command.h"
#include "datamodel/CaptureObject.h"
#include "product/filter/KaleidriftEngine.h"

namespace Qoravel::Kaleidrift {

// Where the action takes its sets from: the process's engine, or a test's source.
class IKaleidriftSource {
 public:
  virtual KaleidriftResult GetNext(int scope) = 0;
  virtual void Wake(int scope) = 0;
  virtual ~IKaleidriftSource() = default;
};

// The product's parameter list: the input parameters 56 to 198 without the four modulator LFO
// mono rates, with the integer flag of the stepped ones.
const KaleidriftParameterList& ProductKaleidriftParameters();

class CQorWexelPluginKaleidriftAction : public virtual Wexel::AppEngine::ICustomAction {
 public:
  // parameters: borrowed, outlives the action.
  CQorWexelPluginKaleidriftAction(std::shared_ptr<IKaleidriftSource> engine,
                                  const KaleidriftParameterList& parameters);
  ~CQorWexelPluginKaleidriftAction() override;
  CQorWexelPluginKaleidriftAction(const CQorWexelPluginKaleidriftAction&) = delete;
  CQorWexelPluginKaleidriftAction& operator=(const CQorWexelPluginKaleidriftAction&) = delete;

  Wexel::Core::IMessageLog* SetMessageLog(Wexel::Core::IMessageLog* log) override;
  bool Link(Wexel::AppEngine::IAppModelConnect& connect) override;
  void Unlink() override;
  // Works linked or not: unlinked, the set drawn is discarded.
  void Execute() override;
  int GetCurrentScope() const noexcept { return m_scope; }

 private:
  void OnScopeChanged();

  std::shared_ptr<IKaleidriftSource> m_engine;
  const KaleidriftParameterList& m_parameters;
  std::vector<Wexel::DataModel::ICaptureParam*> m_linked;
  Wexel::DataModel::ICaptureString* m_macroName = nullptr;
  Wexel::DataModel::ICaptureParam* m_scopeValue = nullptr;
  int m_scope = -1;
  Wexel::Core::TCommand<CQorWexelPluginKaleidriftAction> m_scopeCommand{
      this, &CQorWexelPluginKaleidriftAction::OnScopeChanged};
  Wexel::Core::IMessageLog* m_context = nullptr;
};

class CQorWexelPluginKaleidriftActionFactory : public Wexel::AppEngine::ICustomActionFactory {
 public:
  // The four lists are the caller's, held by reference and handed to the engine.
  CQorWexelPluginKaleidriftActionFactory(const KaleidriftParameterList& parameters,
                                         const std::vector<std::string>& modelPaths,
                                         const KaleidriftScopes& scopes, const KaleidriftKnowledge& knowledge)
      : m_parameters(parameters), m_modelPaths(modelPaths), m_scopes(scopes), m_knowledge(knowledge) {}
  ICustomActionFactory* Clone() const override {
    return new CQorWexelPluginKaleidriftActionFactory(m_parameters, m_modelPaths, m_scopes, m_knowledge);
  }
  Wexel::Core::IMessageLog* SetMessageLog(Wexel::Core::IMessageLog*) override { return nullptr; }
  // Starts the process's engine when none lives yet.
  Wexel::AppEngine::ICustomAction* CreateAction(
      const Wexel::Containers::IConstNamedAttributes& attributes) override;

 private:
  const KaleidriftParameterList& m_parameters;
  const std::vector<std::string>& m_modelPaths;
  const KaleidriftScopes& m_scopes;
  const KaleidriftKnowledge& m_knowledge;
};

}  // namespace Qoravel::Kaleidrift
