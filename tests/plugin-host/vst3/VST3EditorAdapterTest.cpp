/*
 * Drives CVST3EditorAdapter against a fake plug-in view and checks how the adapter attaches,
 * measures, resizes and lets go of it. Open hands a made-up window handle to the view and reads
 * its size; the fake logs attached, removed and onSize by name, so the tests can compare the
 * sequence. Calls also run the other way, from view to host, through resizeView. The adapter is
 * reference counted and made with new, so each test ends with release, after any listeners are
 * removed.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/Command.h"
#include "plugin-host/vst3/VST3EditorAdapter.h"

using namespace Wexel::Audio::VST3Host;
using namespace Steinberg;

namespace {

struct Counter : Wexel::Core::ICommand {
  void Execute() override { ++count; }
  int count = 0;
};

// A view that records what its host calls, of a size it changes when attached.
class CFakeView final : public IPlugView {
 public:
  tresult PLUGIN_API queryInterface(const TUID, void** obj) override {
    *obj = nullptr;
    return kNoInterface;
  }
  uint32 PLUGIN_API addRef() override { return ++refs; }
  // Counts without deleting, because the tests keep the view on the stack. refs starts at 1 for
  // the test itself, so 2 means that the adapter holds one reference.
  uint32 PLUGIN_API release() override { return --refs; }
  tresult PLUGIN_API isPlatformTypeSupported(FIDString type) override {
    return supported && std::strcmp(type, kPlatformTypeX11EmbedWindowID) == 0 ? kResultOk : kResultFalse;
  }
  // Widens the view from 200 to 400, so a host that measured only before attaching would report
  // the wrong width.
  tresult PLUGIN_API attached(void* parent, FIDString) override {
    calls.push_back("attached");
    this->parent = parent;
    width = 400;
    return kResultOk;
  }
  tresult PLUGIN_API removed() override {
    calls.push_back("removed");
    return kResultOk;
  }
  tresult PLUGIN_API onWheel(float) override { return kResultFalse; }
  tresult PLUGIN_API onKeyDown(char16, int16, int16) override { return kResultFalse; }
  tresult PLUGIN_API onKeyUp(char16, int16, int16) override { return kResultFalse; }
  tresult PLUGIN_API getSize(ViewRect* size) override {
    *size = ViewRect(0, 0, width, 300);
    return kResultOk;
  }
  tresult PLUGIN_API onSize(ViewRect*) override {
    calls.push_back("onSize");
    return kResultOk;
  }
  tresult PLUGIN_API onFocus(TBool) override { return kResultOk; }
  tresult PLUGIN_API setFrame(IPlugFrame* frame) override {
    this->frame = frame;
    return kResultOk;
  }
  tresult PLUGIN_API canResize() override { return kResultOk; }
  tresult PLUGIN_API checkSizeConstraint(ViewRect*) override { return kResultOk; }

  std::vector<std::string> calls;
  bool supported = true;
  uint32 refs = 1;
  int width = 200;
  void* parent = nullptr;
  IPlugFrame* frame = nullptr;
};

}  // namespace

TEST(VST3EditorAdapterTest, OpenAttachesCloseRemovesOnce) {
  CFakeView view;
  auto* editor = new CVST3EditorAdapter(&view);
  EXPECT_EQ(view.frame, editor);
  EXPECT_EQ(view.refs, 2u);
  Counter sizes;
  editor->GetSizeEvents().AddListener(sizes);
  void* first = reinterpret_cast<void*>(0x1234);
  ASSERT_TRUE(editor->Open(first));
  EXPECT_EQ(view.parent, first);
  EXPECT_EQ(editor->GetSize().width, 400);  // read again after attaching
  EXPECT_EQ(editor->GetSize().height, 300);
  // One Open gives two size events, with the fake 200 wide before attached and 400 after it.
  EXPECT_EQ(sizes.count, 2);
  // Opening again first removes the view from its old parent.
  ASSERT_TRUE(editor->Open(reinterpret_cast<void*>(0x5678)));
  EXPECT_EQ(view.calls, (std::vector<std::string>{"attached", "removed", "attached"}));
  editor->Close();
  EXPECT_EQ(editor->GetSize().width, 0);
  // The first Close may raise an event itself, so the count is taken after it and compared across
  // the second Close.
  const int events = sizes.count;
  editor->Close();  // closed already: nothing
  EXPECT_EQ(view.calls.size(), 4u);
  EXPECT_EQ(sizes.count, events);
  // The listener lives on this stack frame and release gives up the test's only reference to the
  // editor, so the listener has to go first.
  editor->GetSizeEvents().RemoveListener(&sizes);
  editor->release();
  EXPECT_EQ(view.refs, 1u);
  EXPECT_EQ(view.frame, nullptr);
}

TEST(VST3EditorAdapterTest, ResizeRequestsOfTheViewItself) {
  CFakeView view, other;
  auto* editor = new CVST3EditorAdapter(&view);
  ASSERT_TRUE(editor->Open(reinterpret_cast<void*>(0x1234)));
  Counter sizes;
  editor->GetSizeEvents().AddListener(sizes);
  // larger starts at 10, 10, so its size must come from the differences: 610 - 10 = 600 wide and
  // 460 - 10 = 450 high. same equals the current size and is accepted without an event.
  ViewRect same(0, 0, 400, 300), larger(10, 10, 610, 460);
  EXPECT_EQ(editor->resizeView(&view, &same), kResultOk);
  EXPECT_EQ(sizes.count, 0);
  EXPECT_EQ(editor->resizeView(&other, &larger), kInvalidArgument);
  EXPECT_EQ(editor->resizeView(&view, nullptr), kInvalidArgument);
  EXPECT_EQ(editor->GetSize().width, 400);
  // Opening, the unchanged size and both refused requests must not have reached the view's onSize.
  EXPECT_EQ(std::count(view.calls.begin(), view.calls.end(), "onSize"), 0);
  EXPECT_EQ(editor->resizeView(&view, &larger), kResultOk);
  EXPECT_EQ(editor->GetSize().width, 600);
  EXPECT_EQ(editor->GetSize().height, 450);
  EXPECT_EQ(sizes.count, 1);
  EXPECT_EQ(view.calls.back(), "onSize");
  editor->GetSizeEvents().RemoveListener(&sizes);
  editor->release();
}

TEST(VST3EditorAdapterTest, AViewOfAnotherPlatformIsNotOpened) {
  CFakeView view;
  view.supported = false;
  auto* editor = new CVST3EditorAdapter(&view);
  EXPECT_FALSE(editor->Open(reinterpret_cast<void*>(0x1234)));
  EXPECT_TRUE(view.calls.empty());
  void* obj = nullptr;
  ASSERT_EQ(editor->queryInterface(IPlugFrame::iid, &obj), kResultOk);
  EXPECT_EQ(obj, static_cast<IPlugFrame*>(editor));
  // queryInterface hands out a reference of its own, which is given back here; the last release
  // below drops the one from new.
  static_cast<IPlugFrame*>(obj)->release();
  EXPECT_TRUE(editor->isA("CVST3EditorAdapter"));
  editor->release();
}
