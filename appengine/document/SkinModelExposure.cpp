#include "appengine/document/SkinModelExposure.h"

#include <cstring>

#include "core/TextFunctions.h"

namespace Wexel::AppEngine {

namespace {

bool IsPattern(const std::string& text) { return text.find_first_of("*?") != std::string::npos; }

// "a[3].b[12]" becomes "a[].b[]"; an unterminated '[' keeps the rest as it is.
std::string WithoutIndexes(const char* identifier) {
  std::string result;
  for (const char* p = identifier; *p; ++p) {
    result.push_back(*p);
    if (*p != '[') continue;
    const char* close = std::strchr(p, ']');
    if (!close) {
      result.append(p + 1);
      break;
    }
    p = close - 1;
  }
  return result;
}

}  // namespace

CSkinModelExposure::CSkinModelExposure() {
  m_exact.max_load_factor(1.0f);
  m_exact.rehash(16);
}

void CSkinModelExposure::Clear() {
  m_exact.clear();
  m_patterns.clear();
}

void CSkinModelExposure::AddIdentifier(const std::string& text) {
  if (IsPattern(text)) {
    m_patterns.insert(text);
  } else {
    m_exact.insert(text);
  }
}

void CSkinModelExposure::Expose(const char* identifier) {
  if (!identifier) return;
  std::string text(identifier);
  for (std::size_t at = text.find("[*]"); at != std::string::npos; at = text.find("[*]", at + 2)) {
    text.replace(at, 3, "[]");
  }
  for (std::size_t dot = text.find('.'); dot != std::string::npos; dot = text.find('.', dot + 1)) {
    AddIdentifier(text.substr(0, dot));
  }
  AddIdentifier(text);
  for (std::size_t open = text.find('['); open != std::string::npos; open = text.find('[', open + 1)) {
    AddIdentifier(text.substr(0, open));
  }
}

bool CSkinModelExposure::TestIdentifier(const std::string& text) const {
  if (m_exact.find(text) != m_exact.end()) return true;
  for (const std::string& pattern : m_patterns) {
    if (Core::WildcardMatch(text.c_str(), pattern.c_str(), true)) return true;
  }
  return false;
}

bool CSkinModelExposure::IsExposed(const char* identifier) const {
  if (!identifier) return false;
  if (std::strchr(identifier, '[')) {
    const std::string copy = WithoutIndexes(identifier);
    if (copy != identifier && TestIdentifier(copy)) return true;
  }
  return TestIdentifier(identifier);
}

void CSkinModelExposure::ExposeTo(ISkinModelExposure& target, const char* fromPrefix,
                                  const char* toPrefix) const {
  const std::string prefix = (fromPrefix && *fromPrefix) ? std::string(fromPrefix) + "." : std::string();
  const std::size_t fromLength = fromPrefix ? std::strlen(fromPrefix) : 0;
  auto pass = [&](const std::string& text) {
    if (prefix.empty() || text.compare(0, prefix.size(), prefix) != 0) {
      target.Expose(text.c_str());
    } else if (toPrefix) {
      target.Expose((std::string(toPrefix) + text.substr(fromLength)).c_str());
    } else {
      target.Expose(text.substr(prefix.size()).c_str());
    }
  };
  for (const std::string& text : m_exact) pass(text);
  for (const std::string& text : m_patterns) pass(text);
}

}  // namespace Wexel::AppEngine
