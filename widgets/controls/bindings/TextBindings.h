// Text bindings: a parameter shown as text (and edited as text), and a string of the
// model shown (and edited). They follow their model object, never own it, and carry the
// widget's edits as a begin, changes and an end.
#pragma once

#include <string>

#include "core/Connect.h"
#include "core/StateObjects.h"
#include "datamodel/CaptureObject.h"
#include "datamodel/ParamDataToText.h"
#include "datamodel/StringInfo.h"

namespace Wexel::DataModel::Controls {

class IParamTextViewer : public virtual Core::TIConstValue<const char*>, public virtual Core::IDisconnect {
 public:
  virtual IConstCaptureParam* GetCaptureObject() const = 0;
};

// Keeps the text of a bound parameter up to date; listeners hear only real changes.
class CBaseParamTextViewer : public virtual IParamTextViewer, public virtual Core::IUpdate {
 public:
  // A capture given here of a stepped type (boolean, integer, switch) formats with "%.0f".
  explicit CBaseParamTextViewer(IConstCaptureParam* capture = nullptr);
  CBaseParamTextViewer(const CBaseParamTextViewer&) = delete;
  CBaseParamTextViewer& operator=(const CBaseParamTextViewer&) = delete;
  ~CBaseParamTextViewer() override;

  virtual void SetCaptureObject(IConstCaptureParam* capture);

  Core::IEventProvider& GetValueChangedEvents() const override { return m_valueChanged; }
  // Never null.
  const char* GetValue() const override { return m_text.c_str(); }
  void Disconnect() override { SetCaptureObject(nullptr); }
  IConstCaptureParam* GetCaptureObject() const override { return m_capture; }
  void Update() override;

  // The template and number format, for the element handler to configure.
  Objects::CParamDataToText& GetConverter() noexcept { return m_converter; }

 protected:
  // The text control shows what was typed until the parameter's text replaces it.
  void StoreShownText(const char* text);
  void NotifyShownText() { m_valueChanged.Notify(); }
  // Raised only by the text control's edits.
  mutable Core::CEventProvider m_beginCapture;
  mutable Core::CEventProvider m_endCapture;

 private:
  Objects::CParamDataToText m_converter{"%.1f", false, "{as_string}"};
  std::string m_text;
  IConstCaptureParam* m_capture = nullptr;
  mutable Core::CEventProvider m_valueChanged;
  Core::TCommand<CBaseParamTextViewer> m_updateCommand{this, &CBaseParamTextViewer::Update};
  Core::TCommand<CBaseParamTextViewer> m_infoCommand{this, &CBaseParamTextViewer::Update};
};

class CParamTextViewer : public CBaseParamTextViewer, public virtual Core::TIConnect<IConstCaptureParam> {
 public:
  explicit CParamTextViewer(IConstCaptureParam* capture = nullptr) : CBaseParamTextViewer(capture) {}
  void Connect(IConstCaptureParam* capture) override { SetCaptureObject(capture); }
};

class IParamTextControl : public virtual IParamTextViewer, public virtual TICaptureValue<const char*> {
 public:
  virtual ICaptureParam* GetControlledParam() const = 0;
};

// A parameter edited as text: a typed text is parsed by the description, clamped and set;
// a text that does not parse leaves the value and the formatted value is shown again.
class CParamTextControl : public CBaseParamTextViewer,
                          public virtual IParamTextControl,
                          public virtual Core::TIConnect<ICaptureParam> {
 public:
  explicit CParamTextControl(ICaptureParam* param = nullptr);
  ~CParamTextControl() override;

  void Connect(ICaptureParam* param) override;
  void Disconnect() override { Connect(nullptr); }
  ICaptureParam* GetControlledParam() const override { return m_controlled; }

  const char* GetValue() const override { return CBaseParamTextViewer::GetValue(); }
  void SetValue(const char* text) override;

  Core::IEventProvider& GetBeginCaptureEvents() const override { return m_beginCapture; }
  Core::IEventProvider& GetEndCaptureEvents() const override { return m_endCapture; }
  bool IsCapturing() const override { return m_capturing; }
  void BeginCapture() override;
  void EndCapture() override;

 private:
  ICaptureParam* m_controlled = nullptr;
  bool m_capturing = false;
};

// Mirrors a string of the model as a read-only observable string with a description;
// unconnected it shows no text and its own empty description.
class CBaseStringViewer : public virtual IConstCaptureString {
 public:
  explicit CBaseStringViewer(IConstCaptureString* source = nullptr);
  CBaseStringViewer(const CBaseStringViewer&) = delete;
  CBaseStringViewer& operator=(const CBaseStringViewer&) = delete;
  ~CBaseStringViewer() override;

  Core::IEventProvider& GetValueChangedEvents() const override { return m_valueChanged; }
  // Null while unconnected.
  const char* GetValue() const override { return m_source ? m_source->GetValue() : nullptr; }
  Core::IEventProvider& GetBeginCaptureEvents() const override { return m_beginCapture; }
  Core::IEventProvider& GetEndCaptureEvents() const override { return m_endCapture; }
  bool IsCapturing() const override { return m_capturing; }
  const IConstStringInfo& GetInfo() const override { return m_source ? m_source->GetInfo() : m_ownInfo; }
  const IConstStringInfo& GetConstInfo() const override { return GetInfo(); }
  // Null while unconnected.
  char* GetValueAsText() const override { return m_source ? m_source->GetValueAsText() : nullptr; }

  IConstCaptureString* GetSource() const noexcept { return m_source; }

 protected:
  // Follows the source (null: none); notifies when the shown text changes, also when a
  // disconnection empties it.
  void ConnectSource(IConstCaptureString* source);

  bool m_capturing = false;
  mutable Core::CEventProvider m_beginCapture;
  mutable Core::CEventProvider m_endCapture;

 private:
  void OnSourceChanged() { m_valueChanged.Notify(); }

  IConstCaptureString* m_source = nullptr;
  Core::TCommand<CBaseStringViewer> m_sourceListener{this, &CBaseStringViewer::OnSourceChanged};
  mutable Core::CEventProvider m_valueChanged;
  Objects::CStringInfo m_ownInfo;
};

class CStringViewer : public CBaseStringViewer,
                      public virtual Core::TIConnect<IConstCaptureString>,
                      public virtual Core::IDisconnect {
 public:
  explicit CStringViewer(IConstCaptureString* source = nullptr) : CBaseStringViewer(source) {}
  void Connect(IConstCaptureString* source) override { ConnectSource(source); }
  void Disconnect() override { ConnectSource(nullptr); }
};

// A writable string: writes pass to the connected string (nothing while unconnected), and
// so do the begin and end of an edit, once each.
class CStringControl : public CBaseStringViewer,
                       public virtual ICaptureString,
                       public virtual Core::TIConnect<ICaptureString>,
                       public virtual Core::IDisconnect {
 public:
  explicit CStringControl(ICaptureString* source = nullptr);
  ~CStringControl() override;

  void Connect(ICaptureString* source) override;
  void Disconnect() override { Connect(nullptr); }
  ICaptureString* GetControlledString() const noexcept { return m_controlled; }

  void SetValue(const char* text) override;
  void SetValueLocked(const char* text) override;
  void SetValueFromText(const char* text) override;
  void BeginCapture() override;
  void EndCapture() override;

 private:
  ICaptureString* m_controlled = nullptr;
};

}  // namespace Wexel::DataModel::Controls
