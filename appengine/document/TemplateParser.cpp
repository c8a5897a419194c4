/*
 * Turns a stream of begin and end calls into template trees kept by id. A definition puts its root
 * into the map and onto m_stack; each recorded begin appends a node to the top of the stack and
 * becomes the new top, and each end pops one. The map owns the trees while the stack only points
 * into them, so the order must be begin definition, balanced elements, end definition, without
 * removing the open template in between. A separate nesting count follows the recorder's own
 * element name inside a recording.
 */
#include "appengine/document/TemplateParser.h"

#include "appengine/document/SkinKeywords.h"
#include "serialization/StreamSupport.h"

namespace Wexel::AppEngine {

using Containers::CNamedAttributes;
using Containers::IConstNamedAttributes;
using Core::CCharString;

namespace {

// One template as a stream item: "name" (its id) and "value" (the tree).
class CTemplateItem : public virtual Serialization::ISerializable {
 public:
  // Both references must outlive the item: reading fills the caller's name and tree in place.
  CTemplateItem(CCharString& name, CTemplateRootNode& root) : m_name(name), m_root(root) {}
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override {
    const bool name = stream.WriteString("name", m_name.CStr());
    const bool value = stream.WriteObject("value", m_root);
    return name && value;
  }
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override {
    char* name = nullptr;
    // A failed read returns the stream's own flag, so the stream decides whether it counts as an
    // error.
    if (!stream.ReadString("name", name)) return stream.GetStreamFlag();
    m_name.Attach(name ? name : Core::DuplicateCString(""));
    if (!stream.ReadObject("value", m_root)) return stream.GetStreamFlag();
    return true;
  }

 private:
  CCharString& m_name;
  CTemplateRootNode& m_root;
};

}  // namespace

// The map keeps ownership; the pointer is good until the entry is replaced or cleared, or until
// whoever takes the template destroys it.
IParsedTemplate* CTemplateParser::CTemplatesMap::FindTemplate(const char* id) {
  auto it = Serialization::FindKey(m_templates, id);
  return it == m_templates.end() ? nullptr : it->second.get();
}

IParsedTemplate* CTemplateParser::CTemplatesMap::TakeTemplate(const char* id) {
  auto it = Serialization::FindKey(m_templates, id);
  if (it == m_templates.end()) return nullptr;
  // The tree is released before the entry is erased, otherwise erasing would destroy it. From here
  // on the caller owns it.
  CTemplateRootNode* root = it->second.release();
  m_templates.erase(it);
  return root;
}

CTemplateRootNode* CTemplateParser::CTemplatesMap::Insert(const char* id,
                                                          std::unique_ptr<CTemplateRootNode> root) {
  // When refused, root is destroyed on return and the template already stored under id is
  // untouched.
  if (!id || Contains(id)) return nullptr;
  auto [it, inserted] = m_templates.emplace(CCharString(id), std::move(root));
  return inserted ? it->second.get() : nullptr;
}

bool CTemplateParser::CTemplatesMap::Contains(const char* id) const {
  return Serialization::FindKey(m_templates, id) != m_templates.end();
}

void CTemplateParser::CTemplatesMap::CopyFrom(const CTemplatesMap& other) {
  Clear();
  // Each tree is cloned, so the two maps share no nodes and live instances of the other's
  // templates are unaffected.
  for (const auto& [id, root] : other.m_templates) m_templates.emplace(id, root->Clone());
}

bool CTemplateParser::CTemplatesMap::SerializeTo(Serialization::IWriteDataStream& stream) const {
  if (!stream.WriteInt("itemsCount", static_cast<std::int32_t>(m_templates.size()))) return false;
  std::int32_t index = 0;
  for (const auto& [id, root] : m_templates) {
    // Map keys are const while the item wants a modifiable name, hence the copy.
    CCharString name(id);
    CTemplateItem item(name, *root);
    if (!stream.WriteObject(Serialization::IndexedKey("item", index++).CStr(), item)) return false;
  }
  return true;
}

// Merges into what the map already holds. Items read before a failure stay in it.
bool CTemplateParser::CTemplatesMap::DeSerializeFrom(const Serialization::IReadDataStream& stream) {
  std::int32_t count = 0;
  if (!stream.ReadInt("itemsCount", count) || !Serialization::IsAcceptableCount(count)) return false;
  for (std::int32_t i = 0; i < count; ++i) {
    CCharString name;
    auto root = std::make_unique<CTemplateRootNode>(nullptr, nullptr);
    CTemplateItem item(name, *root);
    if (!stream.ReadObject(Serialization::IndexedKey("item", i).CStr(), item)) return false;
    auto it = Serialization::FindKey(m_templates, name.CStr());
    // emplace would keep an existing entry, so that one is erased first and the later item wins:
    // with items 0 and 1 both named "a", the tree of item 1 remains.
    if (it != m_templates.end()) m_templates.erase(it);
    m_templates.emplace(std::move(name), std::move(root));
  }
  return true;
}

CTemplateParser::CTemplateParser(const char* elementName, const char* innerContentName,
                                 Core::IMessageLog* log)
    : m_map(log), m_log(log), m_elementName(elementName), m_innerContentName(innerContentName) {}

void CTemplateParser::SetMessageLog(Core::IMessageLog* log) noexcept {
  m_log = log;
  m_map.SetMessageLog(log);
}

void CTemplateParser::Log(int type, const CCharString& text) const {
  if (m_log) m_log->Log(type, text.CStr(), 0);
}

bool CTemplateParser::BeginDefinition(const IConstNamedAttributes& attributes) {
  const char* id = attributes.GetAttribute(SkinKeywords::kId);
  if (!id) {
    Log(Core::kMessageError, "id attribute missing in template definition.");
    return m_log == nullptr;
  }
  if (AddTemplate(id, attributes)) return true;
  CCharString text("'");
  text.Append(id);
  text.Append("': template already defined.");
  Log(Core::kMessageError, text);
  return m_log == nullptr;
}

bool CTemplateParser::AddTemplate(const char* id, const IConstNamedAttributes& attributes) {
  CNamedAttributes defaults(attributes);
  // The id names the template and is not one of its parameters. It is removed from the copy only,
  // so an id pointing into attributes stays valid for the calls below.
  defaults.RemoveAttribute(SkinKeywords::kId);
  CTemplateRootNode* root = m_map.Insert(id, std::make_unique<CTemplateRootNode>(id, &defaults));
  if (!root) return false;
  m_stack.push_back(root);
  return true;
}

void CTemplateParser::RecordBeginElement(const char* name, const IConstNamedAttributes& attributes) {
  // Counted even when nothing is being recorded, because RecordEndElement counts down in that case
  // too.
  if (!m_elementName.IsEmpty() && m_elementName.Equals(name)) ++m_nesting;
  if (m_stack.empty()) return;
  bool content = false;
  // Only an element outside any nested definition can be this template's slot. Inside a nested one
  // m_nesting is 1 or more, and the same name is recorded as an ordinary element.
  if (!m_innerContentName.IsEmpty() && m_innerContentName.Equals(name) && m_nesting == 0) {
    if (!m_innerContentUsed) {
      content = true;
      m_innerContentUsed = true;
    } else {
      CCharString text(m_innerContentName);
      text.Append(": cannot be used multiple times within a TEMPLATE");
      // A second slot is only warned about; it is recorded below as an ordinary element and will
      // play as one.
      Log(Core::kMessageWarning, text);
    }
  }
  CTemplateNode* node =
      m_stack.back()->AppendChild(std::make_unique<CTemplateNode>(name, &attributes, content));
  m_stack.push_back(node);
}

bool CTemplateParser::RecordEndElement(const char* name) {
  // The stack is empty when elements arrive without an open definition, and popping an empty
  // vector is undefined.
  if (!m_stack.empty()) m_stack.pop_back();
  const bool own = !m_elementName.IsEmpty() && m_elementName.Equals(name);
  if (own) --m_nesting;
  return own;
}

bool CTemplateParser::EndDefinition() {
  if (!m_stack.empty()) m_stack.pop_back();
  // The slot is allowed once per definition, so the next one starts with it unused.
  m_innerContentUsed = false;
  return true;
}

void CTemplateParser::Clear() {
  m_map.Clear();
  // These pointers lead into the trees destroyed just above, so the stack has to be emptied
  // together with the map.
  m_stack.clear();
  m_nesting = 0;
  m_innerContentUsed = false;
}

// Takes over the templates only; this recorder keeps its element names and log, and any recording
// in progress here is dropped.
void CTemplateParser::CopyFrom(const CTemplateParser& other) {
  Clear();
  m_map.CopyFrom(other.m_map);
}

}  // namespace Wexel::AppEngine
