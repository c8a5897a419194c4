// The host's window an editor view embeds in, on an X connection of its own, and a PNG of its pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct _XDisplay;

namespace VST3TestHost {

class CHostWindow {
 public:
  CHostWindow(int width, int height);
  ~CHostWindow();
  CHostWindow(const CHostWindow&) = delete;
  CHostWindow& operator=(const CHostWindow&) = delete;
  unsigned long Id() const { return m_window; }
  bool IsOpen() const { return m_display != nullptr; }
  // As a host answers a view's resize request.
  void Resize(int width, int height);
  // What a host does when its plug-in window is closed: the window goes (and the editor's in it),
  // the connection stays; no pixels are read afterwards.
  void Destroy();
  std::vector<unsigned long> Children();
  // Whether the window's top-left width x height lies on the screen, the only pixels the server
  // can read back.
  bool OnScreen(int width, int height);
  // The window's pixels as 0xRRGGBB, row by row; none when they are not all on the screen.
  std::vector<std::uint32_t> Pixels(int width, int height);

 private:
  _XDisplay* m_display;
  unsigned long m_window = 0;
};

void WritePng(const std::vector<std::uint32_t>& pixels, int width, int height, const std::string& path);

}  // namespace VST3TestHost
