// A skin model built from one MODEL text by a model factory, with a log that keeps
// "type file:line: text", timers fired by hand and an invoker pumped by hand.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "appengine/model/ObjectLookup.h"
#include "appengine/model/SkinModelFactory.h"
#include "testing/LinkSupport.h"
#include "tests/platform/TempTree.h"

namespace ModelTest {

using namespace Wexel;
using namespace Wexel::AppEngine;

class CLineLog : public Core::IMessageLog {
 public:
  void Log(std::int32_t type, const char* text, std::int32_t) override {
    static const char* const kTypes[] = {"error", "warning", "info"};
    if (type == Core::kMessageInformation) return;
    std::string where;
    if (parser && *parser->GetCurrentFile()) {
      where = std::filesystem::path(parser->GetCurrentFile()).filename().string() + ":" +
              std::to_string(parser->GetCurrentLine()) + ": ";
    }
    lines.push_back(std::string(kTypes[type]) + " " + where + text);
  }
  const CSkinParser* parser = nullptr;
  std::vector<std::string> lines;
};

// Posted commands wait until the test pumps them.
class CManualInvoker : public System::IThreadInvoker {
 public:
  ~CManualInvoker() override { Drop(); }
  bool InvokeSync(Core::ICommand* command, bool owned) override {
    command->Execute();
    if (owned) delete command;
    return true;
  }
  bool InvokeAsync(Core::ICommand* command, bool owned) override {
    if (refuse) {
      if (owned) delete command;
      return false;
    }
    queue.push_back({command, owned});
    return true;
  }
  bool IsCurrentThread() override { return true; }
  void Pump() {
    while (!queue.empty()) {
      const auto [command, owned] = queue.front();
      queue.pop_front();
      command->Execute();
      if (owned) delete command;
    }
  }
  void Drop() {
    for (const auto& [command, owned] : queue) {
      if (owned) delete command;
    }
    queue.clear();
  }
  std::deque<std::pair<Core::ICommand*, bool>> queue;
  bool refuse = false;
};

class CModelFixture : public testing::Test {
 protected:
  CModelFixture() { log.parser = &parser; }

  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = (folder / name).string();
    std::ofstream(path) << text;
    return path;
  }
  // Builds "<MODEL>" + body + "</MODEL>" (the body starts on line 2).
  bool Build(const std::string& body, bool preParse = false) {
    const std::string path = Write("test.model", "<MODEL>\n" + body + "\n</MODEL>\n");
    return factory.Parse(path.c_str(), preParse);
  }
  template <class I>
  I* Find(const char* id) {
    return FindObjectOrReport<I>(model.GetObjectsDictionary(), id, false);
  }
  ICaptureParam* Param(const char* id) { return Find<ICaptureParam>(id); }
  IConstCaptureParam* ConstParam(const char* id) { return Find<IConstCaptureParam>(id); }
  bool Has(const char* id) { return model.GetObjectsDictionary().GetObject(id) != nullptr; }
  // The errors and warnings logged so far; the list is emptied.
  std::vector<std::string> Messages() { return std::exchange(log.lines, {}); }

  // The files a test writes, removed after it (a parameterised test's name holds a slash).
  WexelTest::TempTree tree;
  std::filesystem::path folder = tree.Root();
  CLineLog log;
  DataModelTest::CManualTimers timers;
  CManualInvoker invoker;
  CSkinParser parser{&log};
  CSkinModel model{&timers, &invoker, nullptr, &log};
  CSkinModelFactory factory{&log, &parser, &model, nullptr};
};

}  // namespace ModelTest
