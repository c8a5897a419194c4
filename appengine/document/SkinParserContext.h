// The preprocessing state a skin parse builds up, which a deferred parse can copy:
// definitions, templates, variables, the base folder and the current file.
#pragma once

#include "appengine/document/DefineParser.h"
#include "appengine/document/SkinKeywords.h"
#include "appengine/document/TemplateParser.h"

namespace Wexel::AppEngine {

class CSkinParserContext {
 public:
  // What CSkinParser::CopyContext copies.
  enum ECopyFlags : int {
    kCopyLocation = 1,  // base folder and current file
    kCopyVariables = 2,
    kCopyTemplates = 4,
    kCopyDefinitions = 8,
  };

  explicit CSkinParserContext(Core::IMessageLog* log = nullptr)
      : m_definitions(log), m_templates(SkinKeywords::kTemplate, SkinKeywords::kTemplateInnerContent, log) {}
  CSkinParserContext(const CSkinParserContext&) = delete;
  CSkinParserContext& operator=(const CSkinParserContext&) = delete;

  CDefineParser m_definitions;
  CTemplateParser m_templates;
  Containers::CNamedAttributes m_variables;
  Core::CCharString m_baseFolder;
  Core::CCharString m_currentFile;
};

}  // namespace Wexel::AppEngine
