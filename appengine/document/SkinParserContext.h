// The preprocessing state a skin parse builds up, which a deferred parse can copy:
// definitions, templates, variables, the base folder and the current file.
#pragma once

#include <cstring>
#include <string>
#include <vector>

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

  // What an importing element (a nested skin, a collection) copies from its parser: the
  // location always, and each of variables, templates and defines as its "import_"
  // attribute says: "false" or "0" refuses it, "true" or "1" takes it, and anything else,
  // absence included, leaves the element's default.
  static int ReadImportFlags(const Containers::IConstNamedAttributes& attributes, int defaults) {
    int flags = kCopyLocation;
    const auto choose = [&](const char* name, int flag) {
      const char* text = attributes.GetAttribute(name);
      bool taken = (defaults & flag) != 0;
      if (text && (std::strcmp(text, "false") == 0 || std::strcmp(text, "0") == 0)) taken = false;
      if (text && (std::strcmp(text, "true") == 0 || std::strcmp(text, "1") == 0)) taken = true;
      if (taken) flags |= flag;
    };
    choose("import_variables", kCopyVariables);
    choose("import_templates", kCopyTemplates);
    choose("import_defines", kCopyDefinitions);
    return flags;
  }

  explicit CSkinParserContext(Core::IMessageLog* log = nullptr)
      : m_definitions(log), m_templates(SkinKeywords::kTemplate, SkinKeywords::kTemplateInnerContent, log) {}
  CSkinParserContext(const CSkinParserContext&) = delete;
  CSkinParserContext& operator=(const CSkinParserContext&) = delete;

  CDefineParser m_definitions;
  CTemplateParser m_templates;
  Containers::CNamedAttributes m_variables;
  Core::CCharString m_baseFolder;
  Core::CCharString m_currentFile;
  // Copied with the location: the resolved folders the parse it was copied in reads from,
  // which the items and nested skins made from it read from too.
  std::vector<std::string> m_skinFolders;
};

}  // namespace Wexel::AppEngine
