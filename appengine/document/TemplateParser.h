// Records element streams into templates: TEMPLATE definitions, REPEAT bodies and
// recorded content, kept by id.
#pragma once

#include <memory>
#include <vector>

#include "appengine/document/TemplateNode.h"
#include "serialization/KeyMap.h"
#include "serialization/MessageLog.h"

namespace Wexel::AppEngine {

class CTemplateParser {
 public:
  class CTemplatesMap : public virtual IParsedTemplatesMap {
   public:
    explicit CTemplatesMap(Core::IMessageLog* log) noexcept : m_log(log) {}
    IParsedTemplate* FindTemplate(const char* id) override;
    IParsedTemplate* TakeTemplate(const char* id) override;
    bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

    // Inserts root under id unless id is taken; the root is kept only when inserted.
    CTemplateRootNode* Insert(const char* id, std::unique_ptr<CTemplateRootNode> root);
    bool Contains(const char* id) const;
    void Clear() { m_templates.clear(); }
    int GetCount() const noexcept { return static_cast<int>(m_templates.size()); }
    void CopyFrom(const CTemplatesMap& other);
    void SetMessageLog(Core::IMessageLog* log) noexcept { m_log = log; }

   private:
    Core::IMessageLog* m_log;
    Serialization::TKeyMap<std::unique_ptr<CTemplateRootNode>> m_templates;
  };

  // elementName: the element whose definitions this records ("TEMPLATE", "REPEAT" or
  // ""); innerContentName: the element that marks the content slot, or "".
  CTemplateParser(const char* elementName, const char* innerContentName, Core::IMessageLog* log);
  CTemplateParser(const CTemplateParser&) = delete;
  CTemplateParser& operator=(const CTemplateParser&) = delete;
  virtual ~CTemplateParser() = default;

  // Starts recording a template named by the "id" attribute; the other attributes are
  // its parameters with their defaults. False when refused (then nothing is recorded
  // until EndDefinition).
  virtual bool BeginDefinition(const Containers::IConstNamedAttributes& attributes);
  virtual bool EndDefinition();
  virtual void RecordBeginElement(const char* name, const Containers::IConstNamedAttributes& attributes);
  // True when name is the recorder's own element.
  virtual bool RecordEndElement(const char* name);
  virtual bool AddTemplate(const char* id, const Containers::IConstNamedAttributes& attributes);

  void Clear();
  void CopyFrom(const CTemplateParser& other);
  CTemplatesMap* GetTemplatesMap() noexcept { return &m_map; }
  const CTemplatesMap* GetTemplatesMap() const noexcept { return &m_map; }
  // Nodes open in the definition being recorded (the template itself included).
  int GetOpenNodeCount() const noexcept { return static_cast<int>(m_stack.size()); }
  int GetNestingCount() const noexcept { return m_nesting; }
  void SetMessageLog(Core::IMessageLog* log) noexcept;

 private:
  void Log(int type, const Core::CCharString& text) const;

  CTemplatesMap m_map;
  Core::IMessageLog* m_log;
  std::vector<CTemplateNode*> m_stack;
  Core::CCharString m_elementName;
  Core::CCharString m_innerContentName;
  bool m_innerContentUsed = false;
  int m_nesting = 0;
};

}  // namespace Wexel::AppEngine
