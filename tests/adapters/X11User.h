// A user at an X display in the editor tests: its own connection hears every top-level window
// mapped, waits for focus and for the screen to change, and reads the screen back. Included after
// the test framework: X's macros clash with its names.
#pragma once

#include <poll.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace X11Testing {

// The user at the display: its own connection hears every top-level window mapped.
class CUser {
 public:
  CUser() : m_display(XOpenDisplay(nullptr)) {
    if (!m_display) return;
    XSelectInput(m_display, DefaultRootWindow(m_display), SubstructureNotifyMask);
    XSync(m_display, False);
  }
  ~CUser() {
    if (m_display) XCloseDisplay(m_display);
  }
  CUser(const CUser&) = delete;
  CUser& operator=(const CUser&) = delete;
  // The next top-level window mapped: a pop-up menu (override-redirect) once it has drawn
  // itself, or a framed window; 0 when none comes within the time. A pop-up takes the keyboard
  // and the pointer only after it is mapped, and draws after that: keys sent at its mapping may
  // still go to the window below it.
  Window NextMapped(bool popup, int timeoutMs = 10000) {
    for (int waited = 0; waited < timeoutMs;) {
      while (XPending(m_display)) {
        XEvent event;
        XNextEvent(m_display, &event);
        if (event.type != MapNotify || bool(event.xmap.override_redirect) != popup) continue;
        // One that goes again undrawn (a tip passing by) is not the one waited for.
        if (popup && !Drawn(event.xmap.window, timeoutMs)) continue;
        return event.xmap.window;
      }
      pollfd fd{ConnectionNumber(m_display), POLLIN, 0};
      if (poll(&fd, 1, 100) == 0) waited += 100;
    }
    return 0;
  }
  // Waits for the window to show more than the one colour of its background; false when it
  // does not within the time or goes.
  bool Drawn(Window window, int timeoutMs = 10000) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      XSync(m_display, False);
      XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
      XWindowAttributes attributes{};
      const bool there =
          XGetWindowAttributes(m_display, window, &attributes) && attributes.map_state == IsViewable;
      std::string bytes;
      if (there) bytes = Grab(attributes.x, attributes.y, attributes.width, attributes.height);
      XSync(m_display, False);
      XSetErrorHandler(previous);
      if (!there) return false;
      for (std::size_t at = 4; at + 4 <= bytes.size(); at += 4)
        if (bytes.compare(at, 3, bytes, 0, 3) != 0) return true;
      if (std::chrono::steady_clock::now() >= until) return false;
      Wait(5);
    }
  }
  // The screen's bytes in a rectangle, to compare what two controls show.
  std::string Grab(int x, int y, int w, int h) {
    XImage* image = XGetImage(m_display, DefaultRootWindow(m_display), x, y, unsigned(w), unsigned(h),
                              AllPlanes, ZPixmap);
    std::string out;
    if (!image) return out;
    out.assign(image->data, std::size_t(image->bytes_per_line) * std::size_t(h));
    XDestroyImage(image);
    return out;
  }
  // At most this long for the server to say something (the loop's next look at the screen).
  void Wait(int ms) {
    pollfd fd{ConnectionNumber(m_display), POLLIN, 0};
    poll(&fd, 1, ms);
  }
  // Waits for the window to go; false when it stays.
  bool Unmapped(Window window, int timeoutMs = 10000) {
    for (int waited = 0; waited < timeoutMs;) {
      while (XPending(m_display)) {
        XEvent event;
        XNextEvent(m_display, &event);
        if ((event.type == UnmapNotify && event.xunmap.window == window) ||
            (event.type == DestroyNotify && event.xdestroywindow.window == window))
          return true;
      }
      pollfd fd{ConnectionNumber(m_display), POLLIN, 0};
      if (poll(&fd, 1, 100) == 0) waited += 100;
    }
    return false;
  }
  // Waits for the keyboard's focus to be in the window or a window inside it: keys sent
  // before then go to the window that had it.
  bool Focused(Window window, int timeoutMs = 10000) {
    XSelectInput(m_display, window, FocusChangeMask);
    for (int waited = 0; waited < timeoutMs;) {
      if (FocusIsIn(window)) return true;
      while (XPending(m_display)) {
        XEvent event;
        XNextEvent(m_display, &event);
      }
      pollfd fd{ConnectionNumber(m_display), POLLIN, 0};
      if (poll(&fd, 1, 100) == 0) waited += 100;
    }
    return FocusIsIn(window);
  }
  // Waits for the screen's rectangle to show something other than it did.
  bool Changed(int x, int y, int w, int h, const std::string& before, int timeoutMs = 10000) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Grab(x, y, w, h) == before) {
      if (std::chrono::steady_clock::now() >= until) return false;
      Wait(5);
    }
    return true;
  }
  std::pair<int, int> Size(Window window) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(m_display, window, &attributes)) return {0, 0};
    return {attributes.width, attributes.height};
  }
  // The window's title ("" when it has none or is gone).
  std::string Title(Window window) {
    XSync(m_display, False);
    XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    char* name = nullptr;
    XFetchName(m_display, window, &name);
    XSync(m_display, False);
    XSetErrorHandler(previous);
    std::string title = name ? name : "";
    if (name) XFree(name);
    return title;
  }
  // The window's origin on the screen.
  std::pair<int, int> Origin(Window window) {
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(m_display, window, DefaultRootWindow(m_display), 0, 0, &x, &y, &child);
    return {x, y};
  }

 private:
  bool FocusIsIn(Window window) {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(m_display, &focus, &revert);
    while (focus != None && focus != PointerRoot && focus != window) {
      Window root = 0, parent = 0, *children = nullptr;
      unsigned count = 0;
      if (!XQueryTree(m_display, focus, &root, &parent, &children, &count)) return false;
      if (children) XFree(children);
      focus = parent == root ? None : parent;
    }
    return focus == window;
  }

  Display* m_display;
};

// A click at (x, y) in the window while the script plays the user on a thread of its own; the
// calling thread serves the editor (and the loops of its menus and dialogs) through pumpUntil
// until the script ends.
// A menu or dialog the script leaves open (its keys lost to a window that did not yet take them)
// holds the calling thread in its loop: Escape closes it after a while, so that the test fails
// instead of hanging.
inline void ClickAndPlay(unsigned long window, int x, int y, const std::function<void()>& script,
                         const std::function<bool(const std::function<bool()>&)>& pumpUntil) {
  std::atomic<bool> done{false};
  std::mutex mutex;
  std::condition_variable changed;
  bool served = false;
  std::thread player([&] {
    script();
    done = true;
    std::unique_lock<std::mutex> lock(mutex);
    for (int tries = 0;
         tries < 20 && !changed.wait_for(lock, std::chrono::seconds(3), [&] { return served; }); ++tries)
      (void)std::system("xdotool key Escape");
  });
  const std::string click = "xdotool mousemove --window " + std::to_string(window) + " " + std::to_string(x) +
                            " " + std::to_string(y) + " click 1";
  (void)std::system(click.c_str());
  pumpUntil([&] { return done.load(); });
  {
    const std::lock_guard<std::mutex> lock(mutex);
    served = true;
  }
  changed.notify_all();
  player.join();
}

}  // namespace X11Testing
