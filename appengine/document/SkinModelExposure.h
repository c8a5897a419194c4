// Which model objects a skin refers to: identifiers and wildcard patterns. Objects that
// nothing refers to are never built.
#pragma once

#include <boost/unordered_set.hpp>
#include <set>
#include <string>

namespace Wexel::AppEngine {

class ISkinModelExposure {
 public:
  // Registers the identifier and its prefixes ("a.b[*].c": a, a.b[], a.b[].c, a.b).
  virtual void Expose(const char* identifier) = 0;
  // True when the identifier, or its form with every index dropped ("list[3].x" as
  // "list[].x"), is held or matches a pattern.
  virtual bool IsExposed(const char* identifier) const = 0;
  // Exposes everything held into target; strings beginning with fromPrefix + "." get
  // toPrefix in place of fromPrefix (with toPrefix null: lose fromPrefix + ".").
  virtual void ExposeTo(ISkinModelExposure& target, const char* fromPrefix, const char* toPrefix) const = 0;
  virtual ~ISkinModelExposure() = default;
};

// Whether a skin refers to the object; without an exposure every object counts.
inline bool IsCovered(const ISkinModelExposure* exposure, const char* id) {
  return !exposure || exposure->IsExposed(id);
}

// Patterns are matched case-sensitively; '*' matches any run (dots and brackets
// included), '?' one character.
class CSkinModelExposure : public virtual ISkinModelExposure {
 public:
  CSkinModelExposure();

  void Expose(const char* identifier) override;
  bool IsExposed(const char* identifier) const override;
  void ExposeTo(ISkinModelExposure& target, const char* fromPrefix, const char* toPrefix) const override;

  void Clear();
  bool IsEmpty() const noexcept { return m_exact.empty() && m_patterns.empty(); }
  const boost::unordered_set<std::string>& GetIdentifiers() const noexcept { return m_exact; }
  const std::set<std::string>& GetPatterns() const noexcept { return m_patterns; }

 private:
  void AddIdentifier(const std::string& text);
  bool TestIdentifier(const std::string& text) const;

  boost::unordered_set<std::string> m_exact;
  std::set<std::string> m_patterns;
};

}  // namespace Wexel::AppEngine
