// Drag and drop of model objects between a skin's widgets without a display: the
// attributes read into a drag source and a drop target, their binding when the model
// links with its messages, a move that resets the source only after a drop here stored
// the data, and dropped files taken by type and published relative to their root.
#include "appengine/skinui/handler/SkinDragDrop.h"
#include "datamodel/Action.h"
#include "datamodel/CaptureString.h"
#include "tests/appengine/skinui/SkinUITestHost.h"

namespace SkinUITest {
namespace {

using GUI::kDragDropCopy;
using GUI::kDragDropMove;

// Copy is 1, move 2 and link 4, so "copy; link" gives 1 | 4 = 5 and all three give 7. Case does
// not matter, and an unknown word such as "paste" adds nothing while the rest of the list still
// counts.
TEST(DragOperations, WordsAreTrimmedAndOred) {
  struct Case {
    const char* text;
    int flags;
  };
  for (const Case& c :
       {Case{"copy; link", 5}, {"Move", 2}, {"copy;paste", 1}, {"", 0}, {" link ;copy;move", 7}})
    EXPECT_EQ(ReadDragOperations(c.text), c.flags) << c.text;
}

// The pattern has to match the end of the file name with its exact case: a folder called "s.wav"
// does not make its content a wave file. An empty list accepts everything, even a file without an
// extension.
TEST(FileReceiver, AcceptsTheListedTypesExactly) {
  GUIActions::CObjectFileDataReceiver receiver;
  struct Case {
    const char* types;
    const char* file;
    bool accepted;
  };
  const Case cases[] = {{"*.wav,*.aif", "/s/x.wav", true},
                        {"*.wav,*.aif", "/s/x.aif", true},
                        {"*.wav,*.aif", "/s/x.WAV", false},
                        {"*.wav,*.aif", "/s/x.mp3", false},
                        {"*.wav,*.aif", "/s.wav/x", false},
                        {"*.*", "/s/x.mp3", true},
                        {"", "/s/noext", true}};
  for (const Case& c : cases) {
    receiver.fileTypes = c.types;
    EXPECT_EQ(receiver.Accepts(c.file), c.accepted) << c.types << " " << c.file;
  }
}

// Fills the model directly with two parameters, two strings and an action, then plays a drag by
// calling source and target in the order a window system would. The maps keep plain pointers for
// setting and reading values behind the model's back.
class SkinDragDropTest : public CSkinFixture {
 protected:
  void SetUp() override {
    CSkinFixture::SetUp();
    ISkinModel& model = widget.skin.Model();
    for (const char* id : {"gain", "pan"}) {
      auto* param = new DataModel::Objects::CCaptureParam();
      param->GetInfoObject().SetMax(10);
      // The default of 1 differs from the values the tests assign later, so a reset can be told
      // apart from a value left alone.
      param->GetInfoObject().SetDefaultValue(1);
      param->SetValue(1);
      params[id] = param;
      ASSERT_TRUE(model.AddParam(id, param, nullptr, 1));
    }
    for (const char* id : {"path", "name"}) {
      auto* string = new DataModel::Objects::CCaptureString();
      strings[id] = string;
      ASSERT_TRUE(model.AddString(id, string, nullptr, 1));
    }
    // An object that the skin can find but not serialise, for the refusal of a drag source.
    ASSERT_TRUE(model.AddAction("go", new DataModel::Objects::CAction(nullptr, 0), nullptr, 1));
  }
  bool Load(const std::string& body) {
    return factory->ParseSkin(Write("dnd.wexml", Skin(body)).c_str(), nullptr);
  }
  // The point lies inside the 12 by 8 widgets of kWidgets. The result is null when the widget has
  // no drag source or one of another type.
  CModelDragSourceCapture* Source(std::size_t widget) {
    return dynamic_cast<CModelDragSourceCapture*>(
        this->widget.skin.lightWidgets.at(widget)->GetDragSourceAt({1, 1}));
  }
  CModelDropTargetCapture* Target(std::size_t widget) {
    return dynamic_cast<CModelDropTargetCapture*>(
        this->widget.skin.lightWidgets.at(widget)->GetDropTargetAt({1, 1}));
  }
  // The caller owns the iterator that is built, hence the unique_ptr, and First has to position it
  // before IsDone is asked.
  static std::vector<std::string> Formats(const GUI::IClipboardDataProvider& source) {
    std::vector<std::string> names;
    std::unique_ptr<Containers::IConstValueIterator<const char*>> it(source.BuildSupportedTypesIterator());
    for (it->First(); !it->IsDone(); it->Next()) names.emplace_back(it->Current());
    return names;
  }
  // A drag from the source to the target that ends as the target's drop says.
  GUI::DragDropOperation Drag(CModelDragSourceCapture& source, CModelDropTargetCapture& target,
                              const std::string& format, std::uint32_t keys) {
    // The event carries the left button together with the modifier keys; the modifiers decide
    // between copy and move.
    const GUI::CDragDropMouseEvent event(GUI::DragKey::Left | keys, {1, 1});
    const int allowed = source.BeginDrag(event);
    clipboard.Clear();
    // Just the one format is put on the clipboard, so the target can react to that object alone.
    EXPECT_TRUE(source.SaveDataForType(clipboard, format.c_str()));
    const GUI::DragDropOperation offered = target.CanDrop(clipboard, event, allowed);
    // A target that offers nothing gets no Drop, as in a real drag.
    const GUI::DragDropOperation done = offered ? target.Drop(clipboard, event, offered) : GUI::kDragDropNone;
    // The source is told the outcome even when it is none, since this call ends its capture and,
    // for a move, decides about the reset. It has to follow Drop, which is what stores the data.
    source.EndDrag(done);
    return done;
  }

  std::map<std::string, DataModel::Objects::CCaptureParam*> params;
  std::map<std::string, DataModel::Objects::CCaptureString*> strings;
  System::CInProcessClipboardBackend backend;
  // Holds a reference to the backend, which is therefore declared first and destroyed last.
  System::CClipboard clipboard{backend};
};

// The semicolon lists run parallel to the id lists by position. An empty first field stands for
// "pan", so "pan" takes no files, while "gain" takes *.wav and *.aif and publishes to "path" and
// "name". In the source, "level" belongs to "gain", and the spaces around "go" must be trimmed.
// ROOTS is a placeholder for WithRoots.
constexpr char kWidgets[] =
    R"(<COLOR_WIDGET id="src" width="12" height="8" drag_source_ids="gain; go ;pan" drag_applicative_types="level"
  drag_operations="copy; move"/>
<COLOR_WIDGET id="dst" width="12" height="8" drop_target_ids="pan;gain" drop_file_types=" ;*.wav,*.aif"
  dropped_file_path_string_ids=";path" dropped_file_name_string_ids=";name" dropped_file_root_paths="; ROOTS"/>
<REQUIRED_OBJECTS object_ids="src.dragging;dst.dropping;dst.drop_operation"/>)";

// The length 5 is that of the word ROOTS. If the placeholder were missing, find would return npos
// and replace would throw.
std::string WithRoots(const std::string& roots) {
  std::string text = kWidgets;
  text.replace(text.find("ROOTS"), 5, roots);
  return text;
}

// The action cannot be serialised, so the load answers false and logs why, but "gain" and "pan"
// are still bound and usable. The source therefore offers two formats for its three ids.
TEST_F(SkinDragDropTest, SourcesAndTargetsBindWhatTheyCanAndSayWhatNot) {
  EXPECT_FALSE(Load(WithRoots("/samples,/sets")));
  EXPECT_TRUE(log.HasErrorContaining("go: cannot use as drag source, object is not serializable."));
  CModelDragSourceCapture* source = Source(0);
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->GetAllowedOperations(), kDragDropCopy | kDragDropMove);
  // The second provider has no applicative type of its own.
  const std::string param = "{A94BDC9F-2AAA-4E3B-B357-9653AF2678CC}{99671D9A-E4F3-4fd8-BCCD-6F28E23A6B3F}";
  EXPECT_EQ(Formats(*source),
            (std::vector<std::string>{"_PellowinAudio_-[]-" + param, "_PellowinAudio_-[level]-" + param}));
  ASSERT_NE(Target(1), nullptr);
  // Both count as edits of the skin in its host.
  EXPECT_EQ(widget.skin.captureSources, (std::vector<const Core::IConstCapture*>{source, Target(1)}));
  EXPECT_TRUE(Has("src.dragging"));
  EXPECT_TRUE(Has("dst.drop_operation"));
}

// The reset needs two things: the drag ends as a move, and a target of this program has stored the
// data in between.
TEST_F(SkinDragDropTest, AMoveResetsTheSourceOnlyWhenADropHereStoredIt) {
  Load(WithRoots("/samples,/sets"));
  CModelDragSourceCapture* source = Source(0);
  CModelDropTargetCapture* target = Target(1);
  ASSERT_TRUE(source && target);
  const std::string format = Formats(*source).front();  // pan's, which "pan" of the target takes
  params["pan"]->SetValue(7);
  EXPECT_EQ(Drag(*source, *target, format, GUI::DragKey::Control), kDragDropCopy);
  EXPECT_EQ(params["pan"]->GetValue(), 7) << "a copy leaves the source";
  params["pan"]->SetValue(6);
  // "pan" is source and target at once: the drop writes 6 into it, then EndDrag resets it, so it
  // ends at its default 1 and not at 6.
  EXPECT_EQ(Drag(*source, *target, format, 0), kDragDropMove);
  EXPECT_EQ(params["pan"]->GetValue(), 1) << "the moved object is back at its default";

  // Another program said "move": nothing here stored the data, so nothing is reset.
  params["pan"]->SetValue(5);
  const GUI::CDragDropMouseEvent event(GUI::DragKey::Left, {1, 1});
  source->BeginDrag(event);
  EXPECT_TRUE(source->IsCapturing());
  // Reports a move although no Drop ran since BeginDrag. The value 5 must survive, and the capture
  // must end all the same.
  source->EndDrag(kDragDropMove);
  EXPECT_EQ(params["pan"]->GetValue(), 5);
  EXPECT_FALSE(source->IsCapturing());
  EXPECT_FALSE(target->IsCapturing());
}

// A file is accepted by type, loaded into "gain", and then described by two strings: its path
// relative to the root that contains it, and its name without the extension.
TEST_F(SkinDragDropTest, DroppedFilesLoadIntoTheirTargetAndPublishWhereTheyCameFrom) {
  const std::filesystem::path sets = folder / "sets";
  std::filesystem::create_directories(sets / "pad");
  // The file lies under the second root, so the first one must be passed over: "sets/pad/f.wav" is
  // published as "pad/f.wav".
  Load(WithRoots((folder / "samples").string() + "," + sets.string()));
  CModelDropTargetCapture* target = Target(1);
  ASSERT_NE(target, nullptr);
  // A parameter file for "gain", written the way SaveObject writes one.
  params["gain"]->SetValue(9);
  Runtime::IDynamicObject* gain = widget.skin.Model().GetObjectsDictionary().GetObject("gain");
  const std::string file = (sets / "pad" / "f.wav").string();
  ASSERT_TRUE(GUIActions::SaveObjectToFile(*gain, file, "", ""));
  // Moves the parameter away from the saved 9, so that finding 9 after the drop proves that it
  // came from the file.
  params["gain"]->SetValue(2);

  const GUI::CDragDropMouseEvent event(GUI::DragKey::Left, {1, 1});
  // Both fail the type test of "gain", one by its case and one by its extension, and "pan" takes
  // no files at all.
  for (const std::string& refused : {(sets / "pad" / "f.WAV").string(), (sets / "pad" / "f.mp3").string()}) {
    clipboard.Clear();
    SetClipboardFilePath(clipboard, refused.c_str());
    EXPECT_EQ(target->CanDrop(clipboard, event, kDragDropCopy), GUI::kDragDropNone) << refused;
  }
  clipboard.Clear();
  SetClipboardFilePath(clipboard, file.c_str());
  ASSERT_EQ(target->CanDrop(clipboard, event, kDragDropCopy), kDragDropCopy);
  EXPECT_EQ(target->Drop(clipboard, event, kDragDropCopy), kDragDropCopy);
  EXPECT_EQ(params["gain"]->GetValue(), 9);
  EXPECT_STREQ(strings["path"]->GetValue(), "pad/f.wav");
  EXPECT_STREQ(strings["name"]->GetValue(), "f");
  EXPECT_EQ(widget.skin.Model().GetObjectsDictionary().GetObject("alive"), nullptr)
      << "a skin without a model has no alive object, and the receivers work without it";
}

}  // namespace
}  // namespace SkinUITest
