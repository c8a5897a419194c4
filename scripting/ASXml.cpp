#include "scripting/ASXml.h"

#include <angelscript/scriptarray.h>
#include <angelscript/scriptdictionary.h>
#include <tinyxml2.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "scripting/ASEngine.h"

namespace Wexel::AngelScriptEngine {

using namespace AngelScript;

namespace {

// Scripts read and write the type field directly, so its size has to match the engine's 32-bit
// enums.
enum EXmlNodeType : std::int32_t { kXmlElement = 0, kXmlComment = 1, kXmlText = 2 };

// A tree deeper than this is taken for a node that contains itself.
constexpr int kMaxWriteDepth = 512;

// Holds one reference to its dictionary and one to its array, both taken in the constructor and
// given back when the count reaches 0.
struct CXmlNode {
  std::int32_t type = kXmlElement;
  std::string name;
  CScriptDictionary* attributes = nullptr;
  CScriptArray* childNodes = nullptr;
  std::int32_t refCount = 1;

  // The array's type is looked up by its declaration, so string, dictionary, array and XmlNode
  // must be registered before the first node is made.
  explicit CXmlNode(asIScriptEngine* engine)
      : attributes(CScriptDictionary::Create(engine)),
        childNodes(CScriptArray::Create(engine->GetTypeInfoByDecl("array<XmlNode@>"))) {}
  void AddRef() { ++refCount; }
  void Release() {
    if (--refCount > 0) return;
    attributes->Release();
    childNodes->Release();
    delete this;
  }
};

void XmlNodeFactory(asIScriptGeneric* generic) {
  *static_cast<CXmlNode**>(generic->GetAddressOfReturnLocation()) = new CXmlNode(generic->GetEngine());
}

CXmlNode* FromTinyXml(const tinyxml2::XMLNode& source, asIScriptEngine* engine, int stringTypeId) {
  CXmlNode* node = new CXmlNode(engine);
  // For an element the value is its tag name, for a comment or text node its content, so name
  // carries either one.
  node->name = source.Value() ? source.Value() : "";
  if (source.ToComment()) {
    node->type = kXmlComment;
  } else if (source.ToText()) {
    node->type = kXmlText;
  } else if (const tinyxml2::XMLElement* element = source.ToElement()) {
    for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
      // The dictionary wants the address of a script string, which is a std::string, and stores a
      // copy of it; the local may go out of scope afterwards.
      std::string value = a->Value();
      node->attributes->Set(a->Name(), &value, stringTypeId);
    }
    for (const tinyxml2::XMLNode* child = source.FirstChild(); child; child = child->NextSibling()) {
      CXmlNode* converted = FromTinyXml(*child, engine, stringTypeId);
      node->childNodes->InsertLast(&converted);
      // InsertLast took a reference for the array. Dropping the one from creation leaves the
      // parent's array as the sole owner.
      converted->Release();
    }
  }
  return node;
}

// A failed load or parse shows up as the document's error, so both parse functions end here
// without checking first. The result has a count of 1, which passes to the script; it is null
// after an error or when there is no root element.
CXmlNode* FromDocument(tinyxml2::XMLDocument& document) {
  asIScriptContext* context = asGetActiveContext();
  if (document.Error() || !context) return nullptr;
  asIScriptEngine* engine = context->GetEngine();
  // The search passes over a declaration or comments in front of the root element; they do not
  // become nodes.
  const tinyxml2::XMLElement* root = document.FirstChildElement();
  return root ? FromTinyXml(*root, engine, engine->GetTypeIdByDecl("string")) : nullptr;
}

void SetAttributes(const CXmlNode& node, tinyxml2::XMLElement& element, int stringTypeId, bool sort) {
  std::vector<std::pair<std::string, const std::string*>> attributes;
  for (const auto& entry : *node.attributes) {
    // Scripts can store values of other types in the dictionary. An entry holding the number 5 is
    // left out, not converted; the string "5" is written.
    if (entry.GetKey().empty() || entry.GetTypeId() != stringTypeId) continue;
    attributes.emplace_back(entry.GetKey(), static_cast<const std::string*>(entry.GetAddressOfValue()));
  }
  // Names are unique in the dictionary, so they alone decide the order and the pointers in the
  // pairs are never compared. Unsorted, the attributes follow the dictionary's own order.
  if (sort) std::sort(attributes.begin(), attributes.end());
  for (const auto& [name, value] : attributes) element.SetAttribute(name.c_str(), value->c_str());
}

// Null for a node of an unknown type; cyclic trees are refused by depth.
tinyxml2::XMLNode* ToTinyXml(const CXmlNode& node, tinyxml2::XMLDocument& document, int stringTypeId,
                             bool sort, int depth, bool& tooDeep) {
  // The root has depth 0, so 513 levels pass. A node in its own childNodes would otherwise recurse
  // without end, while a node that merely appears in two places is converted twice.
  if (depth > kMaxWriteDepth) {
    tooDeep = true;
    return nullptr;
  }
  if (node.type == kXmlComment) return document.NewComment(node.name.c_str());
  if (node.type == kXmlText) return document.NewText(node.name.c_str());
  if (node.type != kXmlElement) return nullptr;
  tinyxml2::XMLElement* element = document.NewElement(node.name.c_str());
  SetAttributes(node, *element, stringTypeId, sort);
  // Once the flag is set, the loops on every level stop, so the remaining siblings are not
  // visited.
  for (asUINT i = 0; i < node.childNodes->GetSize() && !tooDeep; ++i) {
    const CXmlNode* child = *static_cast<CXmlNode* const*>(node.childNodes->At(i));
    if (!child) continue;
    if (tinyxml2::XMLNode* converted = ToTinyXml(*child, document, stringTypeId, sort, depth + 1, tooDeep))
      element->InsertEndChild(converted);
  }
  return element;
}

bool ToDocument(const CXmlNode& root, tinyxml2::XMLDocument& document, bool sort) {
  asIScriptContext* context = asGetActiveContext();
  if (!context) return false;
  bool tooDeep = false;
  tinyxml2::XMLNode* converted =
      ToTinyXml(root, document, context->GetEngine()->GetTypeIdByDecl("string"), sort, 0, tooDeep);
  // When the depth was exceeded the root element exists but is incomplete, so the pointer alone
  // does not show success. The document owns the nodes made so far and frees them.
  if (!converted || tooDeep) return false;
  // Inserted before the root because an XML declaration has to come first.
  document.InsertEndChild(document.NewDeclaration());
  document.InsertEndChild(converted);
  return true;
}

// The sandbox's answer for a file of the running script, "" when refused.
std::string CheckFile(const std::string& path, bool write, const char* call) {
  CASEngine* engine = CASEngine::FromActiveContext();
  if (!engine) return {};
  return write ? engine->GetSandbox().CheckWrite(path, call, engine->GetMessageLog())
               : engine->GetSandbox().CheckRead(path, call, engine->GetMessageLog());
}

CXmlNode* XmlParseFile(const std::string& path) {
  const std::string allowed = CheckFile(path, false, "XmlParseFile");
  if (allowed.empty()) return nullptr;
  tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
  // Opens the resolved path from the sandbox, not the one the script gave, so that the file opened
  // is the one that was checked.
  document.LoadFile(allowed.c_str());
  return FromDocument(document);
}

CXmlNode* XmlParse(const std::string& text) {
  tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
  document.Parse(text.c_str());
  return FromDocument(document);
}

bool XmlWriteFile(const CXmlNode& root, const std::string& path, bool sortAttributes) {
  tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
  // The tree is converted before the path is checked, because a check for writing may create a
  // user folder; a tree that cannot be written leaves the disk untouched.
  if (!ToDocument(root, document, sortAttributes)) return false;
  const std::string allowed = CheckFile(path, true, "XmlWriteFile");
  if (allowed.empty()) return false;
  tinyxml2::XMLPrinter printer;
  document.Print(&printer);
  // Not null here: CheckFile returns a path only when it found the engine.
  CASEngine* engine = CASEngine::FromActiveContext();
  // CStrSize counts the terminating zero, so a size of 120 means 119 bytes in the file. This
  // printer uses the same non-compact layout as the SaveFile call below, which makes the count fit
  // the file.
  const auto bytes = std::int64_t(printer.CStrSize() > 0 ? printer.CStrSize() - 1 : 0);
  if (!engine->GetSandbox().ChargeWrite(allowed, bytes, "XmlWriteFile", engine->GetMessageLog()))
    return false;
  return document.SaveFile(allowed.c_str(), false) == tinyxml2::XML_SUCCESS;
}

// text: the script's output string (see AssignScriptString).
bool XmlWrite(const CXmlNode& root, void* text, bool sortAttributes) {
  tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
  if (!ToDocument(root, document, sortAttributes)) return false;
  // Compact output, without the line breaks and indentation that XmlWriteFile produces.
  tinyxml2::XMLPrinter printer(nullptr, true);
  document.Print(&printer);
  AssignScriptString(text, printer.CStr());
  return true;
}

}  // namespace

// XmlNode must be known before array<XmlNode@> can be named in a property. The field offsets tie
// the script properties to the layout of CXmlNode.
void RegisterScriptXml(asIScriptEngine* engine) {
  engine->RegisterEnum("XmlNodeType");
  engine->RegisterEnumValue("XmlNodeType", "kXmlElement", kXmlElement);
  engine->RegisterEnumValue("XmlNodeType", "kXmlComment", kXmlComment);
  engine->RegisterEnumValue("XmlNodeType", "kXmlText", kXmlText);
  engine->RegisterObjectType("XmlNode", 0, asOBJ_REF);
  engine->RegisterObjectBehaviour("XmlNode", asBEHAVE_FACTORY, "XmlNode@ f()", asFUNCTION(XmlNodeFactory),
                                  asCALL_GENERIC);
  engine->RegisterObjectBehaviour("XmlNode", asBEHAVE_ADDREF, "void f()", asMETHOD(CXmlNode, AddRef),
                                  asCALL_THISCALL);
  engine->RegisterObjectBehaviour("XmlNode", asBEHAVE_RELEASE, "void f()", asMETHOD(CXmlNode, Release),
                                  asCALL_THISCALL);
  engine->RegisterObjectProperty("XmlNode", "XmlNodeType type", asOFFSET(CXmlNode, type));
  engine->RegisterObjectProperty("XmlNode", "string name", asOFFSET(CXmlNode, name));
  // Reference properties: the node holds pointers to its dictionary and array.
  engine->RegisterObjectProperty("XmlNode", "dictionary& attributes", asOFFSET(CXmlNode, attributes));
  engine->RegisterObjectProperty("XmlNode", "array<XmlNode@>& childNodes", asOFFSET(CXmlNode, childNodes));
  engine->RegisterGlobalFunction("XmlNode@ XmlParseFile(const string& file)", asFUNCTION(XmlParseFile),
                                 asCALL_CDECL);
  engine->RegisterGlobalFunction("XmlNode@ XmlParse(const string& str)", asFUNCTION(XmlParse), asCALL_CDECL);
  engine->RegisterGlobalFunction(
      "bool XmlWriteFile(const XmlNode& in xml,const string& file,bool sortAttributes=false)",
      asFUNCTION(XmlWriteFile), asCALL_CDECL);
  engine->RegisterGlobalFunction(
      "bool XmlWrite(const XmlNode& in xml,string& out str,bool sortAttributes=false)", asFUNCTION(XmlWrite),
      asCALL_CDECL);
}

}  // namespace Wexel::AngelScriptEngine
