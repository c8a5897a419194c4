// The receiving side of a skin parse: element events after preprocessing, and the
// recorded element trees (templates, repeated blocks, recorded content) that can be
// played back into a receiver.
#pragma once

#include "datamodel/SkinAttributes.h"
#include "serialization/DataStream.h"
#include "serialization/NamedAttributes.h"

namespace Wexel::AppEngine {

class IParserElementHandler {
 public:
  // An element starts; false marks the parse as failed without stopping it.
  virtual bool BeginElement(const char* name, const Containers::IConstNamedAttributes& attributes) = 0;
  virtual bool EndElement(const char* name) = 0;
  // What expanding parameters in played elements may cost; null: unbounded.
  virtual CExpansionBudget* GetExpansionBudget() { return nullptr; }
  virtual ~IParserElementHandler() = default;
};

class IParsedTemplateInstance {
 public:
  // Plays the recorded elements into the handler. False: paused at the inner-content
  // slot (call again to play the rest); true: finished.
  virtual bool Play() = 0;
  // out receives a new[] text (the caller frees it): text with each "$name$" naming a
  // parameter of this instance replaced.
  virtual void ReplaceParameters(const char* text, char** out) = 0;
  virtual ~IParsedTemplateInstance() = default;
};

class IParsedTemplate {
 public:
  // A new instance (the caller owns it) whose parameters are the template's defaults
  // overridden by parameters (may be null). It must not outlive the template.
  virtual IParsedTemplateInstance* CreateInstance(const Containers::IConstNamedAttributes* parameters,
                                                  IParserElementHandler* handler) = 0;
  // Instances of this template alive now.
  virtual int GetInstanceCount() const = 0;
  virtual ~IParsedTemplate() = default;
};

class IParsedTemplatesMap : public virtual Serialization::ISerializable {
 public:
  virtual IParsedTemplate* FindTemplate(const char* id) = 0;
  // Removes the template from the map and hands it to the caller; null when absent.
  virtual IParsedTemplate* TakeTemplate(const char* id) = 0;
};

}  // namespace Wexel::AppEngine
