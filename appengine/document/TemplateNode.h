// Recorded element trees (templates, repeated blocks, recorded content) and their
// playback into an element handler, with "$name$" parameters replaced on the way.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "appengine/document/ParserElementHandler.h"
#include "core/CharString.h"

namespace Wexel::AppEngine {

class CParsedTemplateNodeInstance;

// One recorded element: its name, its attributes as written and its children. The
// content node marks where a template's user puts its own inner elements.
class CTemplateNode : public virtual Serialization::ISerializable {
 public:
  CTemplateNode(const char* name, const Containers::IConstNamedAttributes* attributes, bool content);
  CTemplateNode(const CTemplateNode&) = delete;
  CTemplateNode& operator=(const CTemplateNode&) = delete;
  ~CTemplateNode() override = default;

  // Plays this node into handler, parameters taken from resolver. Returns the paused
  // instance (the caller owns it), or null when the node has finished playing.
  virtual std::unique_ptr<CParsedTemplateNodeInstance> CreateInstance(
      const Containers::IConstNamedAttributes& resolver, IParserElementHandler* handler) const;

  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

  const char* GetName() const noexcept { return m_name.CStr(); }
  const Containers::CNamedAttributes& GetAttributes() const noexcept { return m_attributes; }
  bool IsContentNode() const noexcept { return m_content; }
  std::size_t GetChildCount() const noexcept { return m_children.size(); }
  const CTemplateNode& GetChild(std::size_t index) const { return *m_children[index]; }
  CTemplateNode* AppendChild(std::unique_ptr<CTemplateNode> child);
  // Copies name, attributes, content flag and the children (deep) of source.
  void CopyTreeFrom(const CTemplateNode& source);

 protected:
  Core::CCharString m_name;
  Containers::CNamedAttributes m_attributes;
  std::vector<std::unique_ptr<CTemplateNode>> m_children;
  bool m_content;
};

// A template: its name is the template's id, its attributes the parameters with their
// defaults; the root itself plays no element, only its body.
class CTemplateRootNode : public CTemplateNode, public virtual IParsedTemplate {
 public:
  CTemplateRootNode(const char* id, const Containers::IConstNamedAttributes* defaults)
      : CTemplateNode(id, defaults, false) {}
  ~CTemplateRootNode() override = default;

  IParsedTemplateInstance* CreateInstance(const Containers::IConstNamedAttributes* parameters,
                                          IParserElementHandler* handler) override;
  using CTemplateNode::CreateInstance;
  int GetInstanceCount() const override { return m_instanceCount; }

  // A deep copy with no live instance.
  std::unique_ptr<CTemplateRootNode> Clone() const;

 private:
  friend class CParsedTemplateRootNodeInstance;
  int m_instanceCount = 0;
};

// Playback of one node: plays its begin, its children (pausing where a child pauses)
// and its end.
class CParsedTemplateNodeInstance {
 public:
  CParsedTemplateNodeInstance(IParserElementHandler* handler, const CTemplateNode* node) noexcept
      : m_handler(handler), m_node(node) {}
  CParsedTemplateNodeInstance(const CParsedTemplateNodeInstance&) = delete;
  CParsedTemplateNodeInstance& operator=(const CParsedTemplateNodeInstance&) = delete;
  virtual ~CParsedTemplateNodeInstance() = default;

  // True when finished, false when paused at the content slot.
  virtual bool Play(const Containers::IConstNamedAttributes& resolver);

 protected:
  // Resumes the paused child, then plays the remaining children in order.
  bool PlayChildren(const Containers::IConstNamedAttributes& resolver);

  IParserElementHandler* m_handler;
  const CTemplateNode* m_node;
  std::size_t m_cursor = 0;
  std::unique_ptr<CParsedTemplateNodeInstance> m_active;
  bool m_started = false;
};

// The content slot: emits nothing; it pauses its parent once and then finishes.
class CParsedTemplateContentNodeInstance : public CParsedTemplateNodeInstance {
 public:
  using CParsedTemplateNodeInstance::CParsedTemplateNodeInstance;
  bool Play(const Containers::IConstNamedAttributes&) override { return true; }
};

class CParsedTemplateRootNodeInstance : public CParsedTemplateNodeInstance,
                                        public virtual IParsedTemplateInstance {
 public:
  CParsedTemplateRootNodeInstance(CTemplateRootNode* root,
                                  const Containers::IConstNamedAttributes* parameters,
                                  IParserElementHandler* handler);
  ~CParsedTemplateRootNodeInstance() override;

  bool Play() override { return PlayChildren(m_parameters); }
  void ReplaceParameters(const char* text, char** out) override;
  const Containers::CNamedAttributes& GetParameters() const noexcept { return m_parameters; }

 private:
  CTemplateRootNode* m_root;
  Containers::CNamedAttributes m_parameters;
};

// Replaces "$name$" references in every attribute value by the texts resolver holds,
// within the budget when there is one.
void ReplaceAttributeParameters(const Containers::IConstNamedAttributes& resolver,
                                Containers::INamedAttributes& attributes, CExpansionBudget* budget = nullptr);

}  // namespace Wexel::AppEngine
