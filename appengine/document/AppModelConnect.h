// The two ways a custom object meets the model: while the skin is pre-processed (every
// identifier asked for is recorded as needed, nothing exists yet) and once the model is
// built (the identifiers give the real objects); and the two passes of a custom action.
#pragma once

#include <memory>
#include <string>

#include "appengine/document/CustomAction.h"
#include "appengine/document/SkinModel.h"

namespace Wexel::AppEngine {

// What the element handler of a model pass offers the custom objects of the pass.
class ISkinModelBuildContext {
 public:
  // The model being built (may be null outside a load).
  virtual ISkinModel* GetSkinModel() = 0;
  // The identifiers the skin refers to: filled while pre-processing, the filter of the build.
  virtual ISkinModelExposure& GetReferencedIdentifiers() = 0;
  virtual Core::IMessageLog* GetMessageLog() = 0;
  // Takes over a command run, in the order given, once the model is built; its false
  // result fails the load.
  virtual void AddPostBuildCommand(Core::TIReturnCommand<bool>* command) = 0;
  // The attributes every action element shares, applied to action.
  virtual bool ReadCommonActionAttributes(const Containers::IConstNamedAttributes& attributes,
                                          DataModel::Objects::CAction& action) = 0;
  virtual ~ISkinModelBuildContext() = default;
};

// Records every identifier asked for and answers null.
class CPreProAppModel : public virtual IAppModelConnect {
 public:
  explicit CPreProAppModel(ISkinModelBuildContext& context) noexcept : m_context(context) {}
  Runtime::IDynamicObject* GetObject(const char* identifier) override;
  System::IThreadInvoker* GetThreadInvoker() override;
  System::ITimerProvider* GetTimerProvider() override;

 private:
  ISkinModelBuildContext& m_context;
};

// Answers the objects of the built model.
class CLinkAppModel : public virtual IAppModelConnect {
 public:
  explicit CLinkAppModel(ISkinModelBuildContext& context) noexcept : m_context(context) {}
  Runtime::IDynamicObject* GetObject(const char* identifier) override;
  System::IThreadInvoker* GetThreadInvoker() override;
  System::ITimerProvider* GetTimerProvider() override;

 private:
  ISkinModelBuildContext& m_context;
};

// Links a custom action to the built model, with the build's log.
class CCustomActionConnect : public virtual Core::TIReturnCommand<bool> {
 public:
  CCustomActionConnect(ISkinModelBuildContext& context, ICustomAction& action) noexcept
      : m_context(context), m_action(action) {}
  bool Execute() override;

 private:
  ISkinModelBuildContext& m_context;
  ICustomAction& m_action;
};

// One action type registered by name, and the two passes of its ACTION elements.
class CCustomActionType {
 public:
  // ownership 1: the entry owns factory.
  CCustomActionType(const char* name, ICustomActionFactory* factory, int ownership);
  CCustomActionType(const CCustomActionType&) = delete;
  CCustomActionType& operator=(const CCustomActionType&) = delete;
  ~CCustomActionType();

  const char* GetName() const noexcept { return m_name.c_str(); }
  ICustomActionFactory* GetFactory() const noexcept { return m_factory; }
  // The build of the current pass (null outside a load; not owned).
  void SetBuildContext(ISkinModelBuildContext* context) noexcept { m_context = context; }

  // First pass: a throw-away action links to the pre-processing model, so that the
  // identifiers it asks for are exposed.
  bool PrepareCustomAction(const Containers::IConstNamedAttributes& attributes);
  // Model pass: the kept action, wrapped and registered under "id", linked after the build.
  bool CreateCustomAction(const Containers::IConstNamedAttributes& attributes);

 private:
  std::string m_name;
  ICustomActionFactory* m_factory;
  int m_ownership;
  ISkinModelBuildContext* m_context = nullptr;
};

}  // namespace Wexel::AppEngine
