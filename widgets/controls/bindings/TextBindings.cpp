/*
 * Binds text widgets to parameters and strings of the model. A viewer subscribes to its model
 * object's events and passes changes on to its own listeners; the parameter viewer caches the
 * formatted text, while the string viewer reads through to its source. The controls keep a second,
 * writable pointer to the same object, so Connect switches both together.
 */
#include "widgets/controls/bindings/TextBindings.h"

#include <cstring>
#include <memory>

#include "datamodel/ParamInfo.h"

namespace Wexel::DataModel::Controls {

namespace {

const char* OrEmpty(const char* text) noexcept { return text ? text : ""; }

}  // namespace

// The format is chosen only here; a capture set later leaves it as it is.
CBaseParamTextViewer::CBaseParamTextViewer(IConstCaptureParam* capture) {
  SetCaptureObject(capture);
  if (capture != nullptr) {
    const int type = capture->GetInfo().GetType();
    if (type == kBoolean || type == kInteger || type == kTwoState)
      m_converter.m_valueToText.SetFormat("%.0f");
  }
  m_converter.GetChangedEvents().AddListener(&m_updateCommand);
}

// Unsubscribes from the parameter, which must still exist here unless it was disconnected first.
CBaseParamTextViewer::~CBaseParamTextViewer() {
  m_converter.GetChangedEvents().RemoveListener(&m_updateCommand);
  if (m_capture != nullptr) {
    m_capture->GetValueChangedEvents().RemoveListener(&m_updateCommand);
    m_capture->GetInfo().GetChangedEventProvider().RemoveListener(&m_infoCommand);
  }
}

void CBaseParamTextViewer::SetCaptureObject(IConstCaptureParam* capture) {
  if (m_capture != nullptr) {
    m_capture->GetValueChangedEvents().RemoveListener(&m_updateCommand);
    m_capture->GetInfo().GetChangedEventProvider().RemoveListener(&m_infoCommand);
  }
  m_capture = capture;
  // Null ends here: the last text stays and nobody is notified.
  if (m_capture == nullptr) return;
  m_capture->GetValueChangedEvents().AddListener(&m_updateCommand);
  m_capture->GetInfo().GetChangedEventProvider().AddListener(&m_infoCommand);
  Update();
}

void CBaseParamTextViewer::Update() {
  if (m_capture == nullptr) return;
  char* raw = nullptr;
  m_converter.FormatText(*m_capture, &raw);
  std::unique_ptr<char[]> text(raw);
  // A change too small to show is silent: with one decimal, 0.51 and 0.52 both read 0.5.
  if (m_text == OrEmpty(text.get())) return;
  m_text = OrEmpty(text.get());
  m_valueChanged.Notify();
}

void CBaseParamTextViewer::StoreShownText(const char* text) { m_text = OrEmpty(text); }

CParamTextControl::CParamTextControl(ICaptureParam* param) { Connect(param); }

CParamTextControl::~CParamTextControl() { m_controlled = nullptr; }

void CParamTextControl::Connect(ICaptureParam* param) {
  // Set before the base subscribes, since its Update may notify a listener that writes back at
  // once.
  m_controlled = param;
  SetCaptureObject(param);
}

void CParamTextControl::SetValue(const char* text) {
  // Copied first: the text may be the one shown, which the parse below may replace.
  const std::string typed = OrEmpty(text);
  StoreShownText(typed.c_str());
  if (m_controlled != nullptr) m_controlled->SetValueFromText(typed.c_str());
  // StoreShownText has already put the typed text in m_text, so the Update below stays silent when
  // the formatted text is the same; this call tells the listeners in that case too.
  NotifyShownText();
  // An unreadable text is replaced by the formatted current value.
  Update();
}

void CParamTextControl::BeginCapture() {
  if (m_capturing) return;
  // Raised before the calls, so a nested begin from a listener returns at once.
  m_capturing = true;
  m_beginCapture.Notify();
  if (m_controlled != nullptr) m_controlled->BeginCapture();
}

void CParamTextControl::EndCapture() {
  if (!m_capturing) return;
  m_capturing = false;
  if (m_controlled != nullptr) m_controlled->EndCapture();
  m_endCapture.Notify();
}

CBaseStringViewer::CBaseStringViewer(IConstCaptureString* source) { ConnectSource(source); }

CBaseStringViewer::~CBaseStringViewer() {
  if (m_source != nullptr) m_source->GetValueChangedEvents().RemoveListener(&m_sourceListener);
  m_source = nullptr;
}

void CBaseStringViewer::ConnectSource(IConstCaptureString* source) {
  std::string previous;
  if (m_source != nullptr) {
    m_source->GetValueChangedEvents().RemoveListener(&m_sourceListener);
    // Copied before the switch, because the comparison below needs the old text.
    previous = OrEmpty(m_source->GetValue());
  }
  m_source = source;
  if (m_source != nullptr) m_source->GetValueChangedEvents().AddListener(&m_sourceListener);
  // Null and empty text compare equal, so connecting an empty string to an unconnected viewer
  // notifies nobody.
  if (previous != OrEmpty(GetValue())) m_valueChanged.Notify();
}

CStringControl::CStringControl(ICaptureString* source) { Connect(source); }

CStringControl::~CStringControl() { m_controlled = nullptr; }

void CStringControl::Connect(ICaptureString* source) {
  m_controlled = source;
  ConnectSource(source);
}

void CStringControl::SetValue(const char* text) {
  // Nothing is stored here; listeners hear of the write when the connected string raises its
  // value-changed event.
  if (m_controlled != nullptr) m_controlled->SetValue(text);
}

void CStringControl::SetValueLocked(const char* text) {
  if (m_controlled != nullptr) m_controlled->SetValueLocked(text);
}

void CStringControl::SetValueFromText(const char* text) {
  if (m_controlled != nullptr) m_controlled->SetValueFromText(text);
}

void CStringControl::BeginCapture() {
  if (m_capturing) return;
  m_capturing = true;
  m_beginCapture.Notify();
  if (m_controlled != nullptr) m_controlled->BeginCapture();
}

void CStringControl::EndCapture() {
  if (!m_capturing) return;
  m_capturing = false;
  if (m_controlled != nullptr) m_controlled->EndCapture();
  m_endCapture.Notify();
}

}  // namespace Wexel::DataModel::Controls
