/*
 * Checks the OpenGL functions and constants that scripts see, first as declarations and then by
 * drawing with them. The constants are compared with numbers parsed from the system's GL headers,
 * and the functions by name, signature and trial compilation, none of which needs a window. For
 * drawing, a scene object compiles a script once and executes it from DrawContent, inside the
 * viewer's paint. The viewer then reads the pixels and runs a callback that can query GL state
 * while the context is current. The engine must be initialized and the namespace requested before
 * a script that uses these names is compiled.
 */
#include <GL/gl.h>
#include <angelscript.h>

#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>

#include "gui/windowing/FrameWindow.h"
#include "scripting/ASEngine.h"
#include "tests/scripting/ScriptTestSupport.h"
#include "tests/widgets/opengl/x11/GLTestSupport.h"
#include "widgets/opengl/Objects3D.h"

namespace Wexel::GUI::OpenGL::Testing {
namespace {

using namespace AngelScript;
using AngelScriptEngine::CASEngine;
using ScriptTest::CLineLog;
using ScriptTest::Evaluate;

// The numeric defines of the system's OpenGL headers, read as text.
std::map<std::string, std::uint64_t> HeaderValues() {
  // A missing header file just adds nothing, since reading a stream that failed to open ends the
  // loop at once.
  std::map<std::string, std::uint64_t> values;
  // The pattern takes plain hexadecimal or decimal values up to the end of the line; aliases and
  // expressions are passed over.
  const std::regex define(R"(^\s*#\s*define\s+(GL_\w+)\s+(0x[0-9A-Fa-f]+|[0-9]+)\s*$)");
  for (const char* path : {"/usr/include/GL/gl.h", "/usr/include/GL/glext.h"}) {
    std::ifstream in(path);
    std::string line;
    std::smatch m;
    while (std::getline(in, line)) {
      // The first definition of a name wins, so gl.h goes before glext.h. Base 0 lets stoull
      // accept 0x10 and 16 alike.
      if (std::regex_match(line, m, define) && !values.count(m[1]))
        values[m[1]] = std::stoull(m[2], nullptr, 0);
    }
  }
  return values;
}

class ScriptOpenGL : public ::testing::Test {
 protected:
  void SetUp() override {
    // The engine comes up before the namespace is requested, and a message from either would leave
    // the log non-empty.
    ASSERT_TRUE(engine.Initialize(&log));
    engine.SetMessageLog(&log);
    ASSERT_TRUE(engine.RequireNamespace("OpenGL"));
    EXPECT_TRUE(log.lines.empty()) << log.Joined();
  }
  // Compiles without running; the script is dropped on return and its messages stay in the log.
  bool Compiles(const std::string& code) {
    std::unique_ptr<AngelScriptEngine::IASScript> script(engine.CompileScript(code.c_str(), &log, "t", 0));
    return script != nullptr;
  }
  CLineLog log;
  CASEngine engine;
};

TEST_F(ScriptOpenGL, TheConstantsHaveTheValuesOfTheSystemHeaders) {
  const auto header = HeaderValues();
  asIScriptEngine* e = engine.GetScriptEngine();
  int constants = 0;
  for (asUINT i = 0; i < e->GetGlobalPropertyCount(); ++i) {
    const char* name = nullptr;
    bool isConst = false;
    void* cell = nullptr;
    int typeId = 0;
    e->GetGlobalPropertyByIndex(i, &name, nullptr, &typeId, &isConst, nullptr, &cell);
    if (std::string(name).rfind("GL_", 0) != 0) continue;
    ++constants;
    EXPECT_TRUE(isConst) << name;
    EXPECT_EQ(typeId, asTYPEID_UINT32) << name;
    // Stops the test before header.at, which would throw for an unknown name.
    ASSERT_TRUE(header.count(name)) << name << " is not in the headers";
    // Mesa's header gives every bit to the mask of all server attributes; 1.1 has twenty.
    const std::uint64_t expected = std::string(name) == "GL_ALL_ATTRIB_BITS" ? 0x000FFFFF : header.at(name);
    EXPECT_EQ(*static_cast<const std::uint32_t*>(cell), expected) << name;
  }
  // The exact count catches constants that were dropped, which the loop alone would not notice.
  EXPECT_EQ(constants, 572);
  // All 32 bits set must read as 4294967295 in a script, not as -1.
  std::uint32_t all = 0, client = 0;
  ASSERT_TRUE(Evaluate(engine, "return GL_ALL_ATTRIB_BITS;", "uint", all));
  ASSERT_TRUE(Evaluate(engine, "return GL_CLIENT_ALL_ATTRIB_BITS;", "uint", client));
  EXPECT_EQ(all, 0x000FFFFFu);
  EXPECT_EQ(client, 4294967295u);
}

TEST_F(ScriptOpenGL, TheFunctionsAreDeclaredWithTheirParameterNames) {
  asIScriptEngine* e = engine.GetScriptEngine();
  std::set<std::string> names;
  for (asUINT i = 0; i < e->GetGlobalFunctionCount(); ++i) {
    const std::string name = e->GetGlobalFunctionByIndex(i)->GetName();
    // The set folds overloads of one name together, so 187 counts distinct names.
    if (name.rfind("gl", 0) == 0) names.insert(name);
  }
  EXPECT_EQ(names.size(), 187u);
  for (const char* name :
       {"glAccum", "glBegin", "glVertex3f", "glViewport", "glRenderMode", "glLightfv", "glMaterialiv"})
    EXPECT_TRUE(names.count(name)) << name;
  for (const char* absent : {"glGetString", "glVertex3fv", "glGetFloatv", "glTexImage2D"})
    EXPECT_FALSE(names.count(absent)) << absent;
  asIScriptFunction* isEnabled = e->GetGlobalFunctionByDecl("GLboolean glIsEnabled(GLenum)");
  ASSERT_NE(isEnabled, nullptr);
  EXPECT_EQ(isEnabled->GetReturnTypeId(), asTYPEID_UINT8) << "a number, not a bool";
  asIScriptFunction* frustum =
      e->GetGlobalFunctionByDecl("void glFrustum(double, double, double, double, double, double)");
  ASSERT_NE(frustum, nullptr);
  EXPECT_STREQ(
      frustum->GetDeclaration(false, false, true),
      "void glFrustum(double left, double right, double bottom, double top, double zNear, double zFar)");

  // A named argument compiles only if the parameter names were registered.
  EXPECT_TRUE(Compiles("glAccum(op: GL_ACCUM, value: 0.5f);"));
  EXPECT_TRUE(Compiles("GLfloat f = 1; GLenum m = GL_TRIANGLES; glBegin(m); glEnd();"));
  log.Clear();
  EXPECT_FALSE(Compiles("GL_LIGHT0 = 3;")) << "the constants are read-only";
  EXPECT_FALSE(log.lines.empty());

  // A second request declares nothing again; a new world declares everything anew.
  log.Clear();
  EXPECT_TRUE(engine.RequireNamespace("OpenGL"));
  EXPECT_TRUE(log.lines.empty()) << log.Joined();
  // The pointer e taken earlier is not used after this; the engine is fetched again for each
  // lookup.
  ASSERT_TRUE(engine.Initialize(&log));
  EXPECT_EQ(engine.GetScriptEngine()->GetGlobalFunctionByDecl("void glEnd()"), nullptr);
  EXPECT_TRUE(engine.RequireNamespace("OpenGL"));
  EXPECT_NE(engine.GetScriptEngine()->GetGlobalFunctionByDecl("void glEnd()"), nullptr);
  EXPECT_TRUE(log.lines.empty()) << log.Joined();
}

// An object whose content is a render script.
class CScripted3DObject : public C3DObjectBase {
 public:
  CScripted3DObject(CASEngine& engine, const char* code, CLineLog& log) : m_log(log) {
    // Compiled once here and executed in each frame; a failed compile leaves null, and DrawContent
    // then draws nothing.
    m_script.reset(engine.CompileScript(code, &log, "render", 0));
  }
  bool compiled() const { return m_script != nullptr; }
  bool ran = false;

 protected:
  void DrawContent() override {
    // Holds the result of the latest frame, so a failure replaces an earlier success.
    if (m_script) ran = m_script->Execute(&m_log);
  }

 private:
  std::unique_ptr<AngelScriptEngine::IASScript> m_script;
  CLineLog& m_log;
};

class CPaintReadBackViewer : public CGUI3DObjectViewer {
 public:
  using CGUI3DObjectViewer::CGUI3DObjectViewer;
  ~CPaintReadBackViewer() override { Destroy(); }
  CGLPixels pixels;
  int paints = 0;
  std::function<void()> after;

 protected:
  void PaintGLArea(const Core::C2DRectangle& area) override {
    pixels.Read(area.width, area.height);
    // Runs while the context is current and before the count rises, so the test sees its results
    // once the wait ends.
    if (after) after();
    ++paints;
  }
};

class ScriptOpenGLWindow : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_TRUE(engine.Initialize(&log));
    engine.SetMessageLog(&log);
    ASSERT_TRUE(engine.RequireNamespace("OpenGL"));
    ASSERT_TRUE(Open(window, {220, 170}));
  }
  void TearDown() override {
    // The viewer is a child of the window, so it is dropped before the window is destroyed.
    viewer.reset();
    window.Destroy();
    GLTest::TearDown();
  }
  void Show(C3DObjectBase* object) {
    auto* root = new C3DCompositeObject;
    root->AddChild(object);
    viewer = std::make_unique<CPaintReadBackViewer>(root);
    viewer->SetDefaultTranslateZ(-3);
    viewer->ResetView();
    viewer->SetSize({200, 150});
    ASSERT_TRUE(viewer->Create(window.GetHandle()));
    ASSERT_TRUE(Pump([&] { return viewer->paints > 0; }));
  }

  CLineLog log;
  CASEngine engine;
  CFrameWindow window;
  std::unique_ptr<CPaintReadBackViewer> viewer;
};

TEST_F(ScriptOpenGLWindow, ARenderScriptDrawsATriangleThroughTheInterface) {
  auto* triangle = new CScripted3DObject(engine,
                                         "glColor4f(1, 0.5f, 0, 1);\n"
                                         "glBegin(GL_TRIANGLES);\n"
                                         "glVertex3f(-1, -1, 0); glVertex3f(1, -1, 0); glVertex3f(0, 1, 0);\n"
                                         "glEnd();",
                                         log);
  ASSERT_TRUE(triangle->compiled()) << log.Joined();
  Show(triangle);
  EXPECT_TRUE(triangle->ran) << log.Joined();
  // Green 0.5 of 255 rounds to 0x80, and (100, 80) lies near the centre of the 200 x 150 view.
  EXPECT_EQ(viewer->pixels.At(100, 80), 0xFF8000u) << std::hex << viewer->pixels.At(100, 80);
  // At this distance the point is about 1.6 units left of the centre, past the triangle's corner
  // at -1.
  EXPECT_EQ(viewer->pixels.At(5, 5), 0u);
}

TEST_F(ScriptOpenGLWindow, TheLightArrayFormsCheckTheirLength) {
  auto* lights = new CScripted3DObject(engine,
                                       "array<GLfloat> p = {1, 2, 3, 4};\n"
                                       "glLightfv(GL_LIGHT0, GL_POSITION, p);\n"
                                       "array<GLfloat> d = {0.25f, 0.5f, 0.75f, 1};\n"
                                       "glLightfv(GL_LIGHT1, GL_DIFFUSE, d);\n"
                                       "array<GLfloat> shortOne = {9, 9};\n"
                                       "glLightfv(GL_LIGHT1, GL_DIFFUSE, shortOne);\n",
                                       log);
  ASSERT_TRUE(lights->compiled()) << log.Joined();
  float position[4] = {}, diffuse[4] = {};
  // The first frame is drawn before the callback is set; the second one below fills the arrays.
  Show(lights);
  viewer->after = [&] {
    // Light state lives in the context, so it is queried here, during the paint, and not from the
    // test body.
    glGetLightfv(GL_LIGHT1, GL_DIFFUSE, diffuse);
    glGetLightfv(GL_LIGHT0, GL_POSITION, position);
  };
  viewer->InvalidateAll();
  ASSERT_TRUE(Pump([&] { return viewer->paints > 1; }));
  EXPECT_FALSE(lights->ran) << "the short array ends the script";
  EXPECT_NE(log.Joined().find("Index out of bounds"), std::string::npos) << log.Joined();
  EXPECT_EQ(diffuse[0], 0.25f);
  EXPECT_EQ(diffuse[3], 1.0f) << "the short array changed nothing";
  // The position is kept in eye coordinates: the view's model-view turned it.
  EXPECT_FLOAT_EQ(position[3], 4.0f);
  // The view moves by -3 along z, and w is 4, so z becomes 3 - 3 * 4 = -9 while x stays 1 and w
  // stays 4.
  EXPECT_FLOAT_EQ(position[0], 1.0f);
  EXPECT_FLOAT_EQ(position[2], 3.0f - 3 * 4.0f);
}

}  // namespace
}  // namespace Wexel::GUI::OpenGL::Testing
