/*
 * Lets scripts load, create, draw on and save bitmaps, and draw on the canvas while one of its
 * draws is running. Scripts hold counted wrappers: a pattern keeps its context alive, and a
 * context built from a bitmap keeps that bitmap alive, so objects go in the reverse order of their
 * making. Drawing calls first ask the context for its surface, which is refused with a script
 * exception once a borrowed canvas draw has ended. Settings, path, font and the other parts are
 * small structs inside the context that lead back to it. RegisterScriptGraphics publishes all this
 * in one namespace, with types registered before the declarations that name them.
 */
#include "scripting/ASGraphics.h"

#include <angelscript.h>
#include <angelscript/scriptstdstring.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "gui/graphics/images/Bitmap.h"
#include "gui/graphics/images/ImageFile.h"
#include "gui/graphics/surface/CurrentDrawSurface.h"
#include "gui/graphics/surface/DrawSurface.h"
#include "gui/graphics/surface/NativeBridge.h"
#include "scripting/ASEngine.h"

namespace Wexel::AngelScriptEngine {

using namespace AngelScript;
using namespace Graphics;

namespace {

// SetException only marks the context: the script stops when the native function returns, so the
// C++ code after this call still runs and must cope without a surface. With no script running
// nothing happens.
void RaiseException(const char* text) {
  if (asIScriptContext* context = asGetActiveContext()) context->SetException(text);
}

class CASBitmap;

// The script type Context: a surface owned (over a bitmap the context keeps alive)
// or borrowed from the canvas draw that was running when it was made.
class CASContext : public Core::TOwnership<IDrawSurface> {
 public:
  // Takes over the surface and adds a reference to the bitmap, which the destructor gives back.
  CASContext(IDrawSurface* surface, CASBitmap* bitmap);  // owned
  explicit CASContext(IDrawSurface* surface)             // borrowed
      : TOwnership<IDrawSurface>(surface, 0), m_borrowed(true), m_serial(GetCurrentDrawSerial()) {}
  // Contexts start with a count of one for the script reference they are returned as, so the code
  // that makes them adds none.
  void AddRef() noexcept { ++m_refCount; }
  void Release() noexcept {
    if (--m_refCount == 0) delete this;
  }
  // The surface while it may be used; otherwise raises the script exception.
  IDrawSurface* Surface() const {
    // The pointer alone would not do, since a later draw may use the same surface or one at the
    // same address. A context made in draw 7 and used in draw 8 fails on the serial even if the
    // pointers match. An owned surface skips both tests.
    if (m_borrowed && (GetCurrentDrawSurface() != Get() || GetCurrentDrawSerial() != m_serial)) {
      RaiseException("Drawing context used after its canvas draw ended");
      return nullptr;
    }
    return Get();
  }

  // This method and the ones after it follow one pattern: a null surface means the exception is
  // already raised, so they return without drawing.
  void Paint() {
    if (IDrawSurface* s = Surface()) s->Paint();
  }
  void PaintWithAlpha(double alpha) {
    if (IDrawSurface* s = Surface()) s->PaintWithAlpha(alpha);
  }
  void PaintWithMask() {
    if (IDrawSurface* s = Surface()) s->PaintWithMask();
  }
  void StrokePath() {
    if (IDrawSurface* s = Surface()) s->StrokePath();
  }
  void FillPath() {
    if (IDrawSurface* s = Surface()) s->FillPath();
  }
  void ClipWithPath() {
    if (IDrawSurface* s = Surface()) s->ClipWithPath();
  }
  void WriteText(const std::string& text) {
    if (IDrawSurface* s = Surface()) s->WriteText(text.c_str());
  }
  void SaveState() {
    if (IDrawSurface* s = Surface()) s->SaveState();
  }
  void RestoreState() {
    if (IDrawSurface* s = Surface()) s->RestoreState();
  }

  // The parts of the surface, as script references that cannot outlive the context;
  // the selectors of the source and of the mask are parts of their own.
  struct CPart {
    // Points back to the enclosing context, so a CASContext must not be copied or moved: the parts
    // of the copy would still lead to the first object.
    CASContext* owner;
    bool mask;
    // Goes through the owner on each use instead of keeping the surface, so a part that a script
    // reached earlier is still refused after the draw has ended.
    IDrawSurface* Surface() const { return owner->Surface(); }
    // Only this method reads the mask flag; null means that the surface was refused.
    IDrawPatternSelect* Select() const {
      IDrawSurface* s = owner->Surface();
      return s ? &(mask ? s->GetMask() : s->GetSource()) : nullptr;
    }
  };
  // One part serves settings, path, transform, font and patterns, since those differ only in the
  // functions registered for them. Source and mask need objects of their own because the flag is
  // all that tells them apart.
  CPart m_part{this, false};
  CPart m_source{this, false};
  CPart m_mask{this, true};

 private:
  ~CASContext() override;
  std::int32_t m_refCount = 1;
  // Stays null for a borrowed context, so its destructor has no bitmap to release.
  CASBitmap* m_bitmap = nullptr;
  bool m_borrowed = false;
  std::uint64_t m_serial = 0;
};

// Owns the native bitmap and counts the references of scripts and contexts together. A script can
// drop its bitmap handle and go on drawing through a context built from it.
class CASBitmap {
 public:
  explicit CASBitmap(IBitmap* bitmap) : m_bitmap(bitmap) {}
  void AddRef() noexcept { ++m_refCount; }
  void Release() noexcept {
    if (--m_refCount == 0) delete this;
  }
  IBitmap& Bitmap() const { return *m_bitmap; }
  int GetWidth() const { return m_bitmap->GetSize().width; }
  int GetHeight() const { return m_bitmap->GetSize().height; }
  // Makes a new surface and context on each call; this bitmap gains a reference for as long as
  // that context lives. A null surface becomes a null handle in the script.
  CASContext* BuildContext() {
    IDrawSurface* surface = m_bitmap->CreateDrawSurface();
    return surface ? new CASContext(surface, this) : nullptr;
  }

 private:
  ~CASBitmap() = default;
  std::int32_t m_refCount = 1;
  std::unique_ptr<IBitmap> m_bitmap;
};

CASContext::CASContext(IDrawSurface* surface, CASBitmap* bitmap)
    : TOwnership<IDrawSurface>(surface, 1), m_bitmap(bitmap) {
  // Balanced by the Release in the destructor; without it the bitmap could go while the surface
  // still draws into it.
  if (m_bitmap) m_bitmap->AddRef();
}

CASContext::~CASContext() {
  // The base class would drop the surface by itself, but only after this body has run and the
  // bitmap may be gone. Hence the explicit call ahead of Release.
  SetObject(nullptr, 0);  // the surface goes before the bitmap it draws into
  if (m_bitmap) m_bitmap->Release();
}

using CPart = CASContext::CPart;

// A pattern keeps the context, and so the surface, that made it alive.
class CASPattern {
 public:
  // Takes ownership of the pattern and a reference to the context, so the owner must not be null.
  CASPattern(IDrawPattern* pattern, CASContext* owner) : m_pattern(pattern), m_owner(owner) {
    owner->AddRef();
  }
  // Virtual because gradients are released through this class as well. The pattern is reset by
  // hand, as members are otherwise destroyed after the body, when the Release below may already
  // have deleted the context and its surface.
  virtual ~CASPattern() {
    m_pattern.reset();
    m_owner->Release();
  }
  void AddRef() noexcept { ++m_refCount; }
  void Release() noexcept {
    if (--m_refCount == 0) delete this;
  }
  // The surface is fetched here just for its test: a pattern from an ended canvas draw raises the
  // exception instead of reaching native code. The other methods of both pattern classes do the
  // same.
  void SelectAsSource() {
    if (m_owner->Surface()) m_pattern->SelectAsSource();
  }
  void SelectAsMask() {
    if (m_owner->Surface()) m_pattern->SelectAsMask();
  }
  void SetExtend(int extend) {
    // The script's enum value is cast unchanged, so the numbers in RegisterEnums have to match the
    // C++ enum.
    if (m_owner->Surface()) m_pattern->SetExtend(static_cast<PatternExtend>(extend));
  }
  void SetFilter(int filter) {
    if (m_owner->Surface()) m_pattern->SetFilter(static_cast<PatternFilter>(filter));
  }

 protected:
  std::unique_ptr<IDrawPattern> m_pattern;
  CASContext* m_owner;

 private:
  std::int32_t m_refCount = 1;
};

class CASGradientPattern : public CASPattern {
 public:
  CASGradientPattern(IGradientDrawPattern* gradient, CASContext* owner)
      : CASPattern(gradient, owner), m_gradient(gradient) {}
  void AddColorStopRGB(double offset, double r, double g, double b) {
    if (m_owner->Surface()) m_gradient->AddColorStopRGB(offset, r, g, b);
  }
  void AddColorStopRGBA(double offset, double r, double g, double b, double a) {
    if (m_owner->Surface()) m_gradient->AddColorStopRGBA(offset, r, g, b, a);
  }

 private:
  // The same object that m_pattern owns, kept under its wider interface. It must not be deleted
  // here, and it is valid as long as the base holds the pattern.
  IGradientDrawPattern* m_gradient;
};

// Global functions.

CASBitmap* LoadImageFile(const std::string& path) {
  CASEngine* engine = CASEngine::FromActiveContext();
  if (path.empty() || !engine) return nullptr;
  const std::string allowed = engine->GetSandbox().CheckRead(path, "LoadImageFile", engine->GetMessageLog());
  if (allowed.empty()) return nullptr;
  bool hasAlpha = false;
  NativeBitmap* image = LoadImageFromFile(allowed.c_str(), hasAlpha);
  return image ? new CASBitmap(new CBitmap(image)) : nullptr;
}

bool SaveImageFile(const CASBitmap& bitmap, const std::string& path) {
  CASEngine* engine = CASEngine::FromActiveContext();
  if (!engine) return false;
  const CScriptSandbox& sandbox = engine->GetSandbox();
  const std::string allowed = sandbox.CheckWrite(path, "SaveImageFile", engine->GetMessageLog());
  // The size of a PNG is unknown until it is encoded, so zero bytes are charged first to give the
  // budget a chance to refuse. The size on disk is added after the write: a file of 12000 bytes
  // adds 12000, and a failed write adds nothing.
  if (allowed.empty() || !sandbox.ChargeWrite(allowed, 0, "SaveImageFile", engine->GetMessageLog()))
    return false;
  const bool written = WriteBitmapToPNG(bitmap.Bitmap(), allowed.c_str());
  std::error_code error;
  sandbox.AddWritten(written ? std::int64_t(std::filesystem::file_size(allowed, error)) : 0);
  return written;
}

CASBitmap* CreateBitmap(int width, int height, int format) {
  // The format travels as a plain number, such as 32 for k32Bits, the default in the script
  // declaration.
  return new CASBitmap(new CDIBBitmap(Core::C2DSize(width, height), format));
}

// Gives null outside a canvas draw. Each call makes a new wrapper stamped with the serial of the
// draw in progress, so a script should fetch it again in each draw rather than store it.
CASContext* GetCurrentContext() {
  IDrawSurface* surface = GetCurrentDrawSurface();
  return surface ? new CASContext(surface) : nullptr;
}

// Context parts (the object is the context's CPart).

CPart* ContextPart(CASContext* context) { return &context->m_part; }

// The functions from here on are registered with the object as first argument, which is how the
// part arrives. They ask it for the surface each time and do nothing when it is refused.
void SetLineWidth(CPart* part, double width) {
  if (IDrawSurface* s = part->Surface()) s->GetSettings().SetLineWidth(width);
}
void SetBlendMode(CPart* part, int mode) {
  if (IDrawSurface* s = part->Surface()) s->GetSettings().SetBlendMode(mode);
}

// Path calls add to the path held by the surface, so contexts that borrow the same surface within
// one draw build on the same path.
void PathMoveTo(CPart* part, double x, double y) {
  if (IDrawSurface* s = part->Surface()) s->GetPath().MoveTo(x, y);
}
void PathRelMoveTo(CPart* part, double dx, double dy) {
  if (IDrawSurface* s = part->Surface()) s->GetPath().RelMoveTo(dx, dy);
}
void PathLineTo(CPart* part, double x, double y) {
  if (IDrawSurface* s = part->Surface()) s->GetPath().LineTo(x, y);
}
void PathRelLineTo(CPart* part, double dx, double dy) {
  if (IDrawSurface* s = part->Surface()) s->GetPath().RelLineTo(dx, dy);
}
void PathCurveTo(CPart* part, double x1, double y1, double x2, double y2, double x3, double y3) {
  if (IDrawSurface* s = part->Surface()) s->GetPath().CurveTo(x1, y1, x2, y2, x3, y3);
}
void PathRelCurveTo(CPart* part, double x1, double y1, double x2, double y2, double x3, double y3) {
  if (IDrawSurface* s = part->Surface()) s->GetPath().RelCurveTo(x1, y1, x2, y2, x3, y3);
}
void PathArc(CPart* part, double xc, double yc, double radius, double angle1, double angle2) {
  if (IDrawSurface* s = part->Surface()) s->GetPath().Arc(xc, yc, radius, angle1, angle2);
}
void PathArcNegative(CPart* part, double xc, double yc, double radius, double angle1, double angle2) {
  if (IDrawSurface* s = part->Surface()) s->GetPath().ArcNegative(xc, yc, radius, angle1, angle2);
}
void PathRectangle(CPart* part, double x, double y, double w, double h) {
  if (IDrawSurface* s = part->Surface()) s->GetPath().Rectangle(x, y, w, h);
}
// The text is handed over as a C string, so it ends at the first zero byte; WriteText and the font
// calls below share this limit.
void PathText(CPart* part, const std::string& text) {
  if (IDrawSurface* s = part->Surface()) s->GetPath().Text(text.c_str());
}
void PathNewSubPath(CPart* part) {
  if (IDrawSurface* s = part->Surface()) s->GetPath().NewSubPath();
}
void PathClose(CPart* part) {
  if (IDrawSurface* s = part->Surface()) s->GetPath().Close();
}
void PathClear(CPart* part) {
  if (IDrawSurface* s = part->Surface()) s->GetPath().Clear();
}

void Translate(CPart* part, double x, double y) {
  if (IDrawSurface* s = part->Surface()) s->GetTransform().Translate(x, y);
}
void Scale(CPart* part, double x, double y) {
  if (IDrawSurface* s = part->Surface()) s->GetTransform().Scale(x, y);
}
void Rotate(CPart* part, double degrees) {
  if (IDrawSurface* s = part->Surface()) s->GetTransform().Rotate(degrees);
}

CPart* ContextSource(CASContext* context) { return &context->m_source; }
CPart* ContextMask(CASContext* context) { return &context->m_mask; }

// Source and mask share these setters; the part's flag has already chosen the selector that Select
// returns.
void SelectRGB(CPart* part, double r, double g, double b) {
  if (IDrawPatternSelect* select = part->Select()) select->SetRGB(r, g, b);
}
void SelectRGBA(CPart* part, double r, double g, double b, double a) {
  if (IDrawPatternSelect* select = part->Select()) select->SetRGBA(r, g, b, a);
}
// Extend and filter arrive as script enum numbers and are cast without a range check, as in
// CASPattern.
void SelectBitmap(CPart* part, const CASBitmap& bitmap, double x, double y, int extend, int filter) {
  if (IDrawPatternSelect* select = part->Select())
    select->SetBitmap(bitmap.Bitmap(), x, y, static_cast<PatternExtend>(extend),
                      static_cast<PatternFilter>(filter));
}

// The wrapper is built only around a real pattern: a refused surface or a null from the factory
// becomes a null handle. The new pattern holds the context, so a script may keep it after dropping
// its own context handle.
CASPattern* NewRGB(CPart* part, double r, double g, double b) {
  IDrawSurface* s = part->Surface();
  IDrawPattern* pattern = s ? s->GetPatterns().NewRGB(r, g, b) : nullptr;
  return pattern ? new CASPattern(pattern, part->owner) : nullptr;
}
CASPattern* NewRGBA(CPart* part, double r, double g, double b, double a) {
  IDrawSurface* s = part->Surface();
  IDrawPattern* pattern = s ? s->GetPatterns().NewRGBA(r, g, b, a) : nullptr;
  return pattern ? new CASPattern(pattern, part->owner) : nullptr;
}
// Returns the gradient wrapper, since color stops can only be added through that type.
CASGradientPattern* NewLinearGradient(CPart* part, double x0, double y0, double x1, double y1) {
  IDrawSurface* s = part->Surface();
  IGradientDrawPattern* pattern = s ? s->GetPatterns().NewLinearGradient(x0, y0, x1, y1) : nullptr;
  return pattern ? new CASGradientPattern(pattern, part->owner) : nullptr;
}
CASGradientPattern* NewRadialGradient(CPart* part, double cx0, double cy0, double radius1, double cx1,
                                      double cy1, double radius2) {
  IDrawSurface* s = part->Surface();
  IGradientDrawPattern* pattern =
      s ? s->GetPatterns().NewRadialGradient(cx0, cy0, radius1, cx1, cy1, radius2) : nullptr;
  return pattern ? new CASGradientPattern(pattern, part->owner) : nullptr;
}

void SelectFontFace(CPart* part, const std::string& family, int slant, int weight) {
  if (IDrawSurface* s = part->Surface())
    s->GetFont().SelectFontFace(family.c_str(), static_cast<FontSlant>(slant),
                                static_cast<FontWeight>(weight));
}
void SetFontSize(CPart* part, double size) {
  if (IDrawSurface* s = part->Surface()) s->GetFont().SetFontSize(size);
}
// Needs a surface because the measurement is made with the font selected on it. A refused surface
// returns an empty value, which the script never sees, as the exception ends it.
XYCoordinates GetTextSize(CPart* part, const std::string& text, int mode) {
  IDrawSurface* s = part->Surface();
  return s ? s->GetFont().GetTextSize(text.c_str(), static_cast<TextExtentMode>(mode)) : XYCoordinates{};
}
Rectangle GetTextExtents(CPart* part, const std::string& text, int mode) {
  IDrawSurface* s = part->Surface();
  return s ? s->GetFont().GetTextExtents(text.c_str(), static_cast<TextExtentMode>(mode)) : Rectangle{};
}

void RegisterEnums(asIScriptEngine* engine) {
  struct SValue {
    const char* type;
    const char* name;
    int value;
  };
  // Rows of one enum must stay together, because the loop below compares a row only with the one
  // before it. The numbers go to the C++ side as they are.
  static constexpr SValue kValues[] = {
      {"PatternExtend", "kExtendNone", 0},
      {"PatternExtend", "kExtendRepeat", 1},
      {"PatternExtend", "kExtendReflect", 2},
      {"PatternExtend", "kExtendPad", 3},
      {"PatternFilter", "kFilterFast", 0},
      {"PatternFilter", "kFilterGood", 1},
      {"PatternFilter", "kFilterBest", 2},
      {"PatternFilter", "kFilterNearest", 3},
      {"PatternFilter", "kFilterBilinear", 4},
      {"PatternFilter", "kFilterGaussian", 5},
      {"FontSlant", "kFontSlantNormal", 0},
      {"FontSlant", "kFontSlantItalic", 1},
      {"FontWeight", "kFontWeightNormal", 0},
      {"FontWeight", "kFontWeightBold", 1},
      {"TextExtentMode", "kTextBoundaries", 0},
      {"TextExtentMode", "kTextAsTypographicLine", 1},
      {"EPixelFormat", "k8Bits", 8},
      {"EPixelFormat", "k24Bits", 24},
      {"EPixelFormat", "k32Bits", 32},
      {"BlendMode", "kDrawOpOver", 2},
      {"BlendMode", "kDrawOpXor", 11},
      {"BlendMode", "kDrawOpAdd", 12},
      {"BlendMode", "kDrawOpMultiply", 14},
      {"BlendMode", "kDrawOpDifference", 23},
  };
  std::string registered;
  for (const SValue& value : kValues) {
    // Registers a type at its first row: the second PatternExtend row finds its name already in
    // the string and only adds a value. A type split over two places would be registered twice.
    if (registered != value.type) engine->RegisterEnum(value.type);
    registered = value.type;
    engine->RegisterEnumValue(value.type, value.name, value.value);
  }
  // POD makes the engine copy these types as raw bytes, without constructor or destructor. The
  // all-floats flag describes their members to the native calling convention, which decides how a
  // struct comes back from GetTextSize and GetTextExtents; adding an integer member would make it
  // wrong.
  const asDWORD plain = asOBJ_VALUE | asOBJ_POD | asOBJ_APP_CLASS | asOBJ_APP_CLASS_ALLFLOATS;
  engine->RegisterObjectType("XYCoordinates", sizeof(XYCoordinates), plain);
  engine->RegisterObjectProperty("XYCoordinates", "double x", asOFFSET(XYCoordinates, x));
  engine->RegisterObjectProperty("XYCoordinates", "double y", asOFFSET(XYCoordinates, y));
  // Comes after XYCoordinates, since its two properties are declared with that type.
  engine->RegisterObjectType("Rectangle", sizeof(Rectangle), plain);
  engine->RegisterObjectProperty("Rectangle", "XYCoordinates origin", asOFFSET(Rectangle, origin));
  engine->RegisterObjectProperty("Rectangle", "XYCoordinates size", asOFFSET(Rectangle, size));
}

struct SMethod {
  const char* declaration;
  asSFuncPtr function;
};

// Registers a part type without handles or counting: scripts can call through the reference but
// can't store it. The script type alone decides which functions can be reached, as the C++ object
// behind it is a CPart in each case.
void RegisterParts(asIScriptEngine* engine, const char* type, std::initializer_list<SMethod> methods) {
  engine->RegisterObjectType(type, 0, asOBJ_REF | asOBJ_NOHANDLE);
  for (const SMethod& method : methods)
    engine->RegisterObjectMethod(type, method.declaration, method.function, asCALL_CDECL_OBJFIRST);
}

template <class T>
void RegisterCounted(asIScriptEngine* engine, const char* type) {
  engine->RegisterObjectType(type, 0, asOBJ_REF);
  engine->RegisterObjectBehaviour(type, asBEHAVE_ADDREF, "void f()", asMETHOD(T, AddRef), asCALL_THISCALL);
  engine->RegisterObjectBehaviour(type, asBEHAVE_RELEASE, "void f()", asMETHOD(T, Release), asCALL_THISCALL);
}

void RegisterPatterns(asIScriptEngine* engine) {
  // The script sees two unrelated types, so the shared methods are registered for both. They can
  // all come from CASPattern because a gradient wrapper derives from it alone and starts at the
  // same address.
  for (const char* type : {"DrawPattern", "GradientDrawPattern"}) {
    RegisterCounted<CASPattern>(engine, type);
    engine->RegisterObjectMethod(type, "void SelectAsSource()", asMETHOD(CASPattern, SelectAsSource),
                                 asCALL_THISCALL);
    engine->RegisterObjectMethod(type, "void SelectAsMask()", asMETHOD(CASPattern, SelectAsMask),
                                 asCALL_THISCALL);
    engine->RegisterObjectMethod(type, "void SetExtend(PatternExtend ext)", asMETHOD(CASPattern, SetExtend),
                                 asCALL_THISCALL);
    engine->RegisterObjectMethod(type, "void SetFilter(PatternFilter filter)",
                                 asMETHOD(CASPattern, SetFilter), asCALL_THISCALL);
  }
  engine->RegisterObjectMethod("GradientDrawPattern",
                               "void AddColorStopRGB(double offset,double r,double g,double b)",
                               asMETHOD(CASGradientPattern, AddColorStopRGB), asCALL_THISCALL);
  engine->RegisterObjectMethod("GradientDrawPattern",
                               "void AddColorStopRGBA(double offset,double r,double g,double b,double a)",
                               asMETHOD(CASGradientPattern, AddColorStopRGBA), asCALL_THISCALL);
}

void RegisterSurfaceParts(asIScriptEngine* engine) {
  // The set_ prefix marks property accessors, so a script can assign to lineWidth where the
  // engine's accessor mode accepts them without a keyword. There are no matching getters, which
  // makes both properties write-only.
  RegisterParts(engine, "DrawSettings",
                {{"void set_lineWidth(double x)", asFUNCTION(SetLineWidth)},
                 {"void set_blendMode(BlendMode x)", asFUNCTION(SetBlendMode)}});
  // Declarations use string references without "in". AngelScript takes those for value types only
  // if the engine allows unsafe references, so that engine property has to be set before this
  // runs.
  RegisterParts(
      engine, "DrawPath",
      {{"void MoveTo(double x,double y)", asFUNCTION(PathMoveTo)},
       {"void RelMoveTo(double dx,double dy)", asFUNCTION(PathRelMoveTo)},
       {"void LineTo(double x,double y)", asFUNCTION(PathLineTo)},
       {"void CurveTo(double x1,double y1,double x2, double y2,double x3, double y3)",
        asFUNCTION(PathCurveTo)},
       {"void RelLineTo(double x,double y)", asFUNCTION(PathRelLineTo)},
       {"void RelCurveTo(double x1,double y1,double x2, double y2,double x3, double y3)",
        asFUNCTION(PathRelCurveTo)},
       {"void Arc(double xc,double yc,double radius, double angle1,double angle2)", asFUNCTION(PathArc)},
       {"void ArcNegative(double xc,double yc,double radius, double angle1,double angle2)",
        asFUNCTION(PathArcNegative)},
       {"void Rectangle(double x1,double y1,double w, double h)", asFUNCTION(PathRectangle)},
       {"void Text(const string&)", asFUNCTION(PathText)},
       {"void NewSubPath()", asFUNCTION(PathNewSubPath)},
       {"void Close()", asFUNCTION(PathClose)},
       {"void Clear()", asFUNCTION(PathClear)}});
  RegisterParts(engine, "DrawTransform",
                {{"void Translate(double x,double y)", asFUNCTION(Translate)},
                 {"void Scale(double sx,double sy)", asFUNCTION(Scale)},
                 {"void Rotate(double x)", asFUNCTION(Rotate)}});
  // Must come before the pattern factory, whose declarations return handles to these two types.
  RegisterPatterns(engine);
  RegisterParts(engine, "DrawPatternSelect",
                {{"void SetRGB(double r,double g,double b)", asFUNCTION(SelectRGB)},
                 {"void SetRGBA(double r,double g,double b,double a)", asFUNCTION(SelectRGBA)},
                 {"void SetBitmap(const Bitmap& bmp,double x=0, double y=0,PatternExtend "
                  "ext=Wz::Graphics::kExtendNone,PatternFilter filter=Wz::Graphics::kFilterBilinear)",
                  asFUNCTION(SelectBitmap)}});
  RegisterParts(
      engine, "DrawPatternFactory",
      {{"DrawPattern@ NewRGB(double r,double g,double b)", asFUNCTION(NewRGB)},
       {"DrawPattern@ NewRGBA(double r,double g,double b,double a)", asFUNCTION(NewRGBA)},
       {"GradientDrawPattern@ NewLinearGradient(double x0,double y0,double x1,double y1)",
        asFUNCTION(NewLinearGradient)},
       {"GradientDrawPattern@ NewRadialGradient(double cx0,double cy0,double radius1,double cx1,double "
        "cy1,double radius2)",
        asFUNCTION(NewRadialGradient)}});
  RegisterParts(engine, "DrawFont",
                {{"void SelectFontFace(const string& family, FontSlant slant=Wz::Graphics::kFontSlantNormal, "
                  "FontWeight weight=Wz::Graphics::kFontWeightNormal)",
                  asFUNCTION(SelectFontFace)},
                 {"void SetFontSize(double size)", asFUNCTION(SetFontSize)},
                 {"XYCoordinates GetTextSize(const string& text,TextExtentMode "
                  "mode=Wz::Graphics::kTextAsTypographicLine)",
                  asFUNCTION(GetTextSize)},
                 {"Rectangle GetTextExtents(const string& text,TextExtentMode "
                  "mode=Wz::Graphics::kTextAsTypographicLine)",
                  asFUNCTION(GetTextExtents)}});
}

void RegisterContext(asIScriptEngine* engine) {
  RegisterCounted<CASContext>(engine, "Context");
  // Five accessors share one function because they return the same part under different script
  // types. Only source and mask need their own, to pick the object with the right flag.
  const SMethod parts[] = {
      {"DrawSettings& get_settings()", asFUNCTION(ContextPart)},
      {"DrawPath& get_path()", asFUNCTION(ContextPart)},
      {"DrawPatternSelect& get_source()", asFUNCTION(ContextSource)},
      {"DrawPatternSelect& get_mask()", asFUNCTION(ContextMask)},
      {"DrawTransform& get_transform()", asFUNCTION(ContextPart)},
      {"DrawFont& get_font()", asFUNCTION(ContextPart)},
      {"DrawPatternFactory& get_patterns()", asFUNCTION(ContextPart)},
  };
  // Accessors are free functions that take the context first, while the methods below are members
  // of CASContext. The two tables are kept apart because the calling conventions differ.
  for (const SMethod& part : parts)
    engine->RegisterObjectMethod("Context", part.declaration, part.function, asCALL_CDECL_OBJFIRST);
  const SMethod methods[] = {
      {"void Paint()", asMETHOD(CASContext, Paint)},
      {"void PaintWithAlpha(double alpha)", asMETHOD(CASContext, PaintWithAlpha)},
      {"void PaintWithMask()", asMETHOD(CASContext, PaintWithMask)},
      {"void StrokePath()", asMETHOD(CASContext, StrokePath)},
      {"void FillPath()", asMETHOD(CASContext, FillPath)},
      {"void ClipWithPath()", asMETHOD(CASContext, ClipWithPath)},
      {"void SaveState()", asMETHOD(CASContext, SaveState)},
      {"void RestoreState()", asMETHOD(CASContext, RestoreState)},
      {"void WriteText(const string&)", asMETHOD(CASContext, WriteText)},
  };
  for (const SMethod& method : methods)
    engine->RegisterObjectMethod("Context", method.declaration, method.function, asCALL_THISCALL);
}

}  // namespace

// Registers nothing when the owner has no script engine. The string type must exist already, since
// many declarations use it.
void RegisterScriptGraphics(CASEngine& owner) {
  asIScriptEngine* engine = owner.GetScriptEngine();
  if (!engine) return;
  // Puts the names below into this namespace, which the default arguments in the declarations
  // spell out in full.
  engine->SetDefaultNamespace("Wz::Graphics");
  RegisterEnums(engine);
  // Comes before the surface parts because SetBitmap names this type in its declaration.
  RegisterCounted<CASBitmap>(engine, "Bitmap");
  engine->RegisterObjectMethod("Bitmap", "int get_width()const", asMETHOD(CASBitmap, GetWidth),
                               asCALL_THISCALL);
  engine->RegisterObjectMethod("Bitmap", "int get_height()const", asMETHOD(CASBitmap, GetHeight),
                               asCALL_THISCALL);
  engine->RegisterGlobalFunction("Bitmap@ LoadImageFile(const string& filePath)", asFUNCTION(LoadImageFile),
                                 asCALL_CDECL);
  engine->RegisterGlobalFunction("bool SaveImageFile(const Bitmap& bmp,const string& filePath)",
                                 asFUNCTION(SaveImageFile), asCALL_CDECL);
  engine->RegisterGlobalFunction(
      "Bitmap@  CreateBitmap(int width,int height,EPixelFormat format=Wz::Graphics::k32Bits)",
      asFUNCTION(CreateBitmap), asCALL_CDECL);
  RegisterSurfaceParts(engine);
  RegisterContext(engine);
  // Separate from the other Bitmap methods because its return type, Context, is not known until
  // RegisterContext has run.
  engine->RegisterObjectMethod("Bitmap", "Context@ BuildContext()", asMETHOD(CASBitmap, BuildContext),
                               asCALL_THISCALL);
  engine->RegisterGlobalFunction("Context@ GetCurrentContext()", asFUNCTION(GetCurrentContext), asCALL_CDECL);
  // Back to the global namespace, so that whatever is registered on this engine next does not land
  // in the graphics one.
  engine->SetDefaultNamespace("");
}

}  // namespace Wexel::AngelScriptEngine
