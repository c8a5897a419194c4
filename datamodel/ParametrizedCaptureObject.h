// A formula over model objects as a read-only captured object: each free variable of
// the formula is bound to the model object of the same name, follows its value and
// passes its edits (captures) on.
#pragma once

#include <boost/unordered_map.hpp>
#include <memory>
#include <string>

#include "core/Command.h"
#include "datamodel/CaptureObject.h"
#include "math/ParametrizedFunction.h"

namespace Wexel::DataModel::Objects {

// TFormula: the formula interface (IConstant, IFunction, IBinaryFunction). TBase: the
// captured object presenting the formula's root; it is built from (root, ownership 0)
// and offers FireValueChanged and SetCapturing to its owner. TWrapper: the read-only
// wrapper interface the model sees. Single-threaded, on the model's thread.
template <class TFormula, class TBase, class TWrapper>
class TParametrizedCaptureObject : public TBase, public virtual TWrapper {
 public:
  // Takes formula over (not null).
  explicit TParametrizedCaptureObject(Math::TIParametrizedFunction<TFormula>* formula)
      : TBase(formula->GetRootFunction(), 0), m_formula(formula) {}
  TParametrizedCaptureObject(const TParametrizedCaptureObject&) = delete;
  TParametrizedCaptureObject& operator=(const TParametrizedCaptureObject&) = delete;
  ~TParametrizedCaptureObject() override { Disconnect(); }

  // The members the deferred connections call; a name bound again keeps the last source.
  void SetParamVariable(const char* name, const IConstCaptureParam& source) { Bind(m_params, name, source); }
  void SetCurveVariable(const char* name, const IConstCaptureCurve& source) { Bind(m_curves, name, source); }
  void SetSurfaceVariable(const char* name, const IConstCaptureSurface& source) {
    Bind(m_surfaces, name, source);
  }

  void Disconnect() override {
    m_captureCount = 0;
    m_params.clear();
    m_curves.clear();
    m_surfaces.clear();
  }

  int GetCaptureCount() const noexcept { return m_captureCount; }
  const Math::TIParametrizedFunction<TFormula>& GetFormula() const noexcept { return *m_formula; }

 private:
  template <class TSource>
  class TBinding {
   public:
    TBinding(TParametrizedCaptureObject& owner, std::string name, const TSource& source)
        : m_owner(owner), m_name(std::move(name)), m_source(source) {
      m_source.GetBeginCaptureEvents().AddListener(&m_begin);
      m_source.GetEndCaptureEvents().AddListener(&m_end);
      m_source.GetValueChangedEvents().AddListener(&m_update);
    }
    TBinding(const TBinding&) = delete;
    TBinding& operator=(const TBinding&) = delete;
    ~TBinding() {
      m_source.GetBeginCaptureEvents().RemoveListener(&m_begin);
      m_source.GetEndCaptureEvents().RemoveListener(&m_end);
      m_source.GetValueChangedEvents().RemoveListener(&m_update);
    }
    void Update() {
      if (m_owner.Assign(m_name.c_str(), m_source.GetValue())) m_owner.FireValueChanged();
    }
    const TSource& Source() const noexcept { return m_source; }

   private:
    void OnBegin() { m_owner.SourceBegan(); }
    void OnEnd() { m_owner.SourceEnded(); }

    TParametrizedCaptureObject& m_owner;
    std::string m_name;
    const TSource& m_source;
    Core::TCommand<TBinding> m_begin{this, &TBinding::OnBegin};
    Core::TCommand<TBinding> m_end{this, &TBinding::OnEnd};
    Core::TCommand<TBinding> m_update{this, &TBinding::Update};
  };
  template <class TSource>
  using Bindings = boost::unordered_map<std::string, std::unique_ptr<TBinding<TSource>>>;

  template <class TSource>
  void Bind(Bindings<TSource>& map, const char* name, const TSource& source) {
    const std::string key = name ? name : "";
    map.erase(key);
    auto binding = std::make_unique<TBinding<TSource>>(*this, key, source);
    if (source.IsCapturing()) SourceBegan();
    binding->Update();
    map.emplace(key, std::move(binding));
  }
  bool Assign(const char* name, double value) { return m_formula->SetParameter(name, value); }
  bool Assign(const char* name, const Math::IFunction& value) { return m_formula->SetFunction(name, &value); }
  bool Assign(const char* name, const Math::IBinaryFunction& value) {
    return m_formula->SetBinaryFunction(name, &value);
  }
  void SourceBegan() {
    if (m_captureCount++ == 0) this->SetCapturing(true);
  }
  void SourceEnded() {
    if (m_captureCount == 0) return;
    if (--m_captureCount == 0) this->SetCapturing(false);
  }

  std::unique_ptr<Math::TIParametrizedFunction<TFormula>> m_formula;
  Bindings<IConstCaptureParam> m_params;
  Bindings<IConstCaptureCurve> m_curves;
  Bindings<IConstCaptureSurface> m_surfaces;
  int m_captureCount = 0;
};

}  // namespace Wexel::DataModel::Objects
