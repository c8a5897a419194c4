/*
 * Stores element trees and replays them into a handler as begin and end calls, filling in "$name$"
 * references on the way. Creating a node's instance plays it at once, and an instance comes back
 * only if playback stopped at a content node. Each ancestor then keeps its stopped child in
 * m_active, so a paused position is a chain from the root instance down to the slot. The next Play
 * on the root instance walks down that chain and carries on. Instances hold plain pointers into
 * the tree, which must outlive them and keep its children unchanged meanwhile.
 */
#include "appengine/document/TemplateNode.h"

#include "datamodel/SkinAttributes.h"
#include "serialization/StreamSupport.h"

namespace Wexel::AppEngine {

using Containers::CNamedAttributes;
using Containers::IConstNamedAttributes;

namespace {

// Borrows source by reference, so an instance must not outlive the attributes it looks names up
// in.
class CAttributesResolver : public IDelimitedNameResolver {
 public:
  explicit CAttributesResolver(const IConstNamedAttributes& source) noexcept : m_source(source) {}
  const char* GetReplacement(const char* name) override { return m_source.GetAttribute(name); }

 private:
  const IConstNamedAttributes& m_source;
};

}  // namespace

void ReplaceAttributeParameters(const IConstNamedAttributes& resolver,
                                Containers::INamedAttributes& attributes, CExpansionBudget* budget) {
  CAttributesResolver names(resolver);
  ExpandAttributes(names, attributes, '$', budget);
}

CTemplateNode::CTemplateNode(const char* name, const IConstNamedAttributes* attributes, bool content)
    : m_name(name), m_attributes(attributes), m_content(content) {}

// The returned pointer stays good when m_children grows, because only the owning pointers move,
// not the nodes; the recorder keeps such pointers on its stack.
CTemplateNode* CTemplateNode::AppendChild(std::unique_ptr<CTemplateNode> child) {
  m_children.push_back(std::move(child));
  return m_children.back().get();
}

void CTemplateNode::CopyTreeFrom(const CTemplateNode& source) {
  m_name = source.m_name;
  m_attributes = source.m_attributes;
  m_content = source.m_content;
  // The old children are destroyed before source's are read, so source must lie outside this
  // node's own tree.
  m_children.clear();
  for (const auto& child : source.m_children) {
    auto copy = std::make_unique<CTemplateNode>(nullptr, nullptr, false);
    copy->CopyTreeFrom(*child);
    m_children.push_back(std::move(copy));
  }
}

std::unique_ptr<CParsedTemplateNodeInstance> CTemplateNode::CreateInstance(
    const IConstNamedAttributes& resolver, IParserElementHandler* handler) const {
  // A content node is returned unplayed, and that non-null result is what pauses the parent.
  // Children recorded under it are not replayed, since its Play returns without visiting them.
  if (m_content) return std::make_unique<CParsedTemplateContentNodeInstance>(handler, this);
  auto instance = std::make_unique<CParsedTemplateNodeInstance>(handler, this);
  if (instance->Play(resolver)) return nullptr;
  return instance;
}

bool CTemplateNode::SerializeTo(Serialization::IWriteDataStream& stream) const {
  bool ok = stream.WriteString("name", m_name.CStr());
  // The write stands left of "&& ok" so that it still runs after an earlier field has failed.
  ok = stream.WriteBool("contentNode", m_content) && ok;
  ok = stream.WriteObject("attributes", Serialization::CNamedAttributesSerializer(&m_attributes)) && ok;
  ok = stream.WriteInt("childrenCount", static_cast<std::int32_t>(m_children.size())) && ok;
  if (!ok) return false;
  for (std::size_t i = 0; i < m_children.size(); ++i)
    stream.WriteObject(Serialization::IndexedKey("child", static_cast<std::int32_t>(i)).CStr(),
                       *m_children[i]);
  return true;
}

bool CTemplateNode::DeSerializeFrom(const Serialization::IReadDataStream& stream) {
  char* name = nullptr;
  const bool nameRead = stream.ReadString("name", name);
  // A name read as null becomes an allocated empty string.
  if (nameRead) m_name.Attach(name ? name : Core::DuplicateCString(""));
  const bool contentRead = stream.ReadBool("contentNode", m_content);
  Serialization::CNamedAttributesDeSerializer attributes(&m_attributes);
  const bool attributesRead = stream.ReadObject("attributes", attributes);
  std::int32_t count = 0;
  const bool countRead = stream.ReadInt("childrenCount", count);
  // The four fields are read before the results are judged; the count is then checked before it
  // drives the loop.
  if (!(nameRead && contentRead && attributesRead && countRead)) return false;
  if (!Serialization::IsAcceptableCount(count)) return false;
  bool ok = true;
  for (std::int32_t i = 0; i < count; ++i) {
    auto child = std::make_unique<CTemplateNode>(nullptr, nullptr, false);
    // A child that fails does not stop the loop: it is still appended and its siblings are read,
    // but the result is false.
    ok = stream.ReadObject(Serialization::IndexedKey("child", i).CStr(), *child) && ok;
    m_children.push_back(std::move(child));
  }
  return ok;
}

IParsedTemplateInstance* CTemplateRootNode::CreateInstance(const IConstNamedAttributes* parameters,
                                                           IParserElementHandler* handler) {
  return new CParsedTemplateRootNodeInstance(this, parameters, handler);
}

std::unique_ptr<CTemplateRootNode> CTemplateRootNode::Clone() const {
  auto copy = std::make_unique<CTemplateRootNode>(nullptr, nullptr);
  copy->CopyTreeFrom(*this);
  return copy;
}

bool CParsedTemplateNodeInstance::Play(const IConstNamedAttributes& resolver) {
  if (!m_started) {
    m_started = true;
    // Replacement works on a copy, so the node keeps its "$name$" text and can be played again
    // with other parameters.
    CNamedAttributes attributes(m_node->GetAttributes());
    ReplaceAttributeParameters(resolver, attributes, m_handler->GetExpansionBudget());
    m_handler->BeginElement(m_node->GetName(), attributes);
  }
  if (!PlayChildren(resolver)) return false;
  m_handler->EndElement(m_node->GetName());
  return true;
}

// Example: the root holds A, and A holds a content node and then B. The first Play begins A, meets
// the content node and returns false at both levels. The second finishes the content node, plays B
// whole and ends A.
bool CParsedTemplateNodeInstance::PlayChildren(const IConstNamedAttributes& resolver) {
  if (m_active) {
    if (!m_active->Play(resolver)) return false;
    m_active.reset();
  }
  while (m_cursor < m_node->GetChildCount()) {
    // The cursor moves on before the child plays, so a resume continues with the next sibling and
    // does not begin the paused one twice.
    const CTemplateNode& child = m_node->GetChild(m_cursor++);
    m_active = child.CreateInstance(resolver, m_handler);
    if (m_active) return false;
  }
  return true;
}

CParsedTemplateRootNodeInstance::CParsedTemplateRootNodeInstance(CTemplateRootNode* root,
                                                                 const IConstNamedAttributes* parameters,
                                                                 IParserElementHandler* handler)
    : CParsedTemplateNodeInstance(handler, root), m_root(root), m_parameters(root->GetAttributes()) {
  if (parameters) {
    std::unique_ptr<Containers::IConstValueIterator<const char*>> names(parameters->CreateNamesIterator());
    std::unique_ptr<Containers::IConstValueIterator<const char*>> values(parameters->CreateValuesIterator());
    for (names->First(), values->First(); !names->IsDone(); names->Next(), values->Next())
      m_parameters.SetAttribute(names->Current(), values->Current());
  }
  // Counts live instances on the root; the destructor writes there again, so the root must still
  // exist then.
  ++m_root->m_instanceCount;
}

CParsedTemplateRootNodeInstance::~CParsedTemplateRootNodeInstance() {
  // The paused chain goes first: it points into the root's nodes.
  m_active.reset();
  --m_root->m_instanceCount;
}

void CParsedTemplateRootNodeInstance::ReplaceParameters(const char* text, char** out) {
  Core::CCharString result(text);
  CAttributesResolver names(m_parameters);
  // The handler may be null here, and the text is then expanded without a budget; playing elements
  // does need a handler.
  ExpandDelimitedNames(names, result, '$', m_handler ? m_handler->GetExpansionBudget() : nullptr);
  *out = result.Duplicate();
}

}  // namespace Wexel::AppEngine
