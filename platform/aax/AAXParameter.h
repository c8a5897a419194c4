// A host-visible parameter of an AAX effect: an identifier, names with their shortened forms,
// a normalised value held by the parameter, and delegates that map and print it. Changes made
// by the plug-in go to the host's automation delegate when one is attached.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/aax/AAXInterfaces.h"
#include "platform/aax/AAXParameterDelegates.h"

// The host's side of automation: touch, value requests and release of one parameter.
class AAX_IAutomationDelegate {
 public:
  virtual AAX_Result PostTouchRequest(const char* parameterId) = 0;
  virtual AAX_Result PostSetValueRequest(const char* parameterId, double normalized) = 0;
  virtual AAX_Result PostReleaseRequest(const char* parameterId) = 0;

 protected:
  virtual ~AAX_IAutomationDelegate() = default;
};

class AAX_IParameter {
 public:
  virtual const char* Identifier() const = 0;
  virtual std::string Name() const = 0;
  // The longest shortened name that fits, else the full name cut to the length.
  virtual std::string ShortenedName(std::int32_t maxChars) const = 0;
  // A change of the normalised value from the host.
  virtual void UpdateNormalizedValue(double normalized) = 0;
  virtual double GetNormalizedValue() const = 0;
  virtual bool GetValueString(std::int32_t maxChars, std::string* text) const = 0;
  virtual bool SetValueFromString(const std::string& text) = 0;
  virtual void SetAutomationDelegate(AAX_IAutomationDelegate* automation) = 0;
  virtual ~AAX_IParameter() = default;
};

template <typename T>
class AAX_CParameter : public AAX_IParameter {
 public:
  // Takes its own clones of both delegates.
  AAX_CParameter(const char* identifier, const char* name, T defaultValue, const AAX_ITaperDelegate<T>& taper,
                 const AAX_IDisplayDelegate<T>& display, bool automatable)
      : m_identifier(identifier ? identifier : ""),
        m_name(name ? name : ""),
        m_default(defaultValue),
        m_taper(taper.Clone()),
        m_display(display.Clone()),
        m_automatable(automatable) {}

  const char* Identifier() const override { return m_identifier.c_str(); }
  std::string Name() const override { return m_name; }
  std::string ShortenedName(std::int32_t maxChars) const override {
    const std::string* best = ShortenedNameEntry(maxChars);
    if (best) return *best;
    if (std::int32_t(m_name.size()) <= maxChars) return m_name;
    return m_name.substr(0, std::size_t(std::max(maxChars, 0)));
  }
  void UpdateNormalizedValue(double normalized) override {
    m_normalized.store(normalized < 0.0 ? 0.0 : normalized > 1.0 ? 1.0 : normalized);
  }
  double GetNormalizedValue() const override { return m_normalized.load(); }
  bool GetValueString(std::int32_t maxChars, std::string* text) const override {
    return m_display->ValueToString(GetValue(), maxChars, text);
  }
  bool SetValueFromString(const std::string& text) override {
    T value{};
    if (!m_display->StringToValue(text, &value)) return false;
    SetValue(value);
    return true;
  }
  void SetAutomationDelegate(AAX_IAutomationDelegate* automation) override { m_automation.store(automation); }
  AAX_IAutomationDelegate* GetAutomationDelegate() const { return m_automation.load(); }

  T GetValue() const { return m_taper->NormalizedToReal(GetNormalizedValue()); }
  // A change from the plug-in: recorded by the host when automation is attached, else taken
  // as it is.
  void SetValue(T value) {
    const double normalized = m_taper->RealToNormalized(m_taper->ConstrainRealValue(value));
    AAX_IAutomationDelegate* automation = m_automation.load();
    if (automation && m_automatable) {
      automation->PostTouchRequest(Identifier());
      automation->PostSetValueRequest(Identifier(), normalized);
      automation->PostReleaseRequest(Identifier());
    } else {
      UpdateNormalizedValue(normalized);
    }
  }
  void Touch() {
    if (AAX_IAutomationDelegate* automation = m_automation.load()) automation->PostTouchRequest(Identifier());
  }
  void Release() {
    if (AAX_IAutomationDelegate* automation = m_automation.load())
      automation->PostReleaseRequest(Identifier());
  }
  T GetDefaultValue() const { return m_default; }
  void SetDefaultValue(T value) { m_default = value; }
  void SetNumberOfSteps(std::uint32_t steps) {
    if (steps == 0) AAX_ReportAssertFailure("AAX_CParameter", __LINE__, "0 < numSteps");
    m_steps = steps;
  }
  std::uint32_t GetNumberOfSteps() const { return m_steps; }
  void SetType(AAX_EParameterType type) { m_type = type; }
  AAX_EParameterType GetType() const { return m_type; }
  const AAX_ITaperDelegate<T>& GetTaperDelegate() const { return *m_taper; }
  bool IsAutomatable() const { return m_automatable; }

  void SetName(const std::string& name) { m_name = name; }
  // Files a shortened name under its own length; the index names it for SetShortenedName.
  std::size_t AddShortenedName(const std::string& name) {
    m_shortened.push_back(name);
    return m_shortened.size() - 1;
  }
  void SetShortenedName(std::size_t index, const std::string& name) {
    if (index < m_shortened.size()) m_shortened[index] = name;
  }
  std::size_t GetShortenedNameCount() const { return m_shortened.size(); }
  // The index of the entry ShortenedName gives for the length, or the count when none.
  std::size_t FindShortenedName(std::int32_t maxChars) const {
    const std::string* entry = ShortenedNameEntry(maxChars);
    return entry ? std::size_t(entry - m_shortened.data()) : m_shortened.size();
  }

 private:
  const std::string* ShortenedNameEntry(std::int32_t maxChars) const {
    const std::string* best = nullptr;
    for (const std::string& entry : m_shortened)
      if (std::int32_t(entry.size()) <= maxChars && (!best || entry.size() > best->size())) best = &entry;
    return best;
  }

  std::string m_identifier;
  std::string m_name;
  std::vector<std::string> m_shortened;
  T m_default;
  std::unique_ptr<AAX_ITaperDelegate<T>> m_taper;
  std::unique_ptr<AAX_IDisplayDelegate<T>> m_display;
  bool m_automatable;
  std::atomic<double> m_normalized{0.0};
  std::atomic<AAX_IAutomationDelegate*> m_automation{nullptr};
  std::uint32_t m_steps = 1024;
  AAX_EParameterType m_type = AAX_eParameterType_Continuous;
};
