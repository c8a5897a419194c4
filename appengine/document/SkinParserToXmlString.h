// A skin parser that writes the elements no handler takes as XML text, one tag per
// line (used to turn recorded inline SVG content back into markup).
#pragma once

#include "appengine/document/SkinParser.h"

namespace Wexel::AppEngine {

class CSkinParserToXmlString : public CSkinParser {
 public:
  explicit CSkinParserToXmlString(Core::IMessageLog* log) : CSkinParser(log) {}

  bool HandleBeginElement(const char* name, const Containers::IConstNamedAttributes& attributes,
                          bool* handled) override;
  bool HandleEndElement(const char* name, bool* handled) override;

  const char* GetText() const noexcept { return m_text.CStr(); }
  void ClearText() { m_text.Clear(); }

 private:
  Core::CCharString m_text;
};

}  // namespace Wexel::AppEngine
